#!/usr/bin/env python3
"""Plays a bundled course the way a learner does, on a real X screen: Xvfb, xdotool clicks, keys
and typing, and captures of the screen as the X server shows it. What must be on the screen comes
from the course's description (its colours, places and picture) and, where a page is still, from
the player's own screenshot of the same page taken in another run; never from the player's code.

    playthrough.py PLAYER SAMPLE_BUILD_FOLDER SAMPLE_SOURCE_FOLDER COURSE

Exits 0 when the course was played to its end, 1 on a fault, 77 when no X screen can start."""
import glob
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen  # noqa: E402
from screen import close, colour, differing, unlike  # noqa: E402


class Play:
    def __init__(self, player, built, source):
        self.player, self.built, self.source = player, built, source
        self.s = screen.Screen()

    def course(self, name):
        return os.path.join(self.built, name + '.vcc')

    def own_rendering(self, course, ms):
        """The player's own drawing of its window ms after start (CORVANE_SCREENSHOT)."""
        return self.own_renderings(course, [ms])[0]

    def own_renderings(self, course, moments):
        """The player's own drawings of its window at each of moments (ms after start), from as
        many runs started at once."""
        runs = []
        for ms in moments:
            out = os.path.join(self.s.folder, 'own-%d.png' % ms)
            runs.append((self.s.start(self.player, [course], {'CORVANE_SCREENSHOT': out,
                                                              'CORVANE_SCREENSHOT_MS': str(ms)}), out))
        self.s.player = None
        for proc, out in runs:
            proc.wait(timeout=60)
            if not os.path.exists(out):
                raise AssertionError('no screenshot from the player; log:\n' + self.s.player_log())
        return [screen.read_png(out) for _, out in runs]

    def watch_pages(self, probe, order, timeout=10):
        """Captures the screen until the pages of colours order (0x00BBGGRR) have shown at probe one
        after the other, the last one included; a page of another of these colours in between is a
        fault. The captures of each page, by its colour."""
        shots = {c: [] for c in order}
        at = 0
        deadline = time.time() + timeout
        while at < len(order):
            shot = self.s.capture()
            seen = shot.pixel(*probe)
            if close(seen, colour(order[at])):
                shots[order[at]].append(shot)
                at += 1
            elif at and close(seen, colour(order[at - 1])):
                shots[order[at - 1]].append(shot)
            elif any(close(seen, colour(c)) for c in order):
                self.s.save(shot, 'failed.ppm')
                raise AssertionError('the page of colour %s showed where the page of colour %06X was due'
                                     % (seen, order[at]))
            if at < len(order) and time.time() > deadline:
                self.s.save(shot, 'failed.ppm')
                raise AssertionError('the page of colour %06X did not show (the screen shows %s at %s); '
                                     'player log:\n%s' % (order[at], seen, probe, self.s.player_log()))
        # The last page was caught the moment it showed: watch on for a moment so that it is drawn
        # whole.
        time.sleep(0.3)
        shot = self.s.capture()
        if close(shot.pixel(*probe), colour(order[-1])):
            shots[order[-1]].append(shot)
        return shots

    def start(self, course):
        self.s.start(self.player, [course])
        deadline = time.time() + 15
        while time.time() < deadline:
            found = self.s.main_window()
            if found:
                self.window = found
                return
            time.sleep(0.1)
        raise AssertionError('the player showed no window; log:\n' + self.s.player_log())

    def same_as_own(self, shot, own, width, height, what, at=(0, 0), allowed=0.002):
        """The screen's page area matches the player's own screenshot of it."""
        bad = differing(shot, own, at[0], at[1], at[0], at[1], width, height)
        if bad > allowed * width * height:
            self.s.save(shot, 'screen.ppm')
            raise AssertionError('%s: %d of %d pixels on the screen differ from the player\'s own picture'
                                 % (what, bad, width * height))

    def check_on_screen(self, window, what):
        x, y, w, h = self.s.geometry(window)
        if x < 0 or y < 0 or x + w > 1024 or y + h > 768:
            raise AssertionError('%s at %d,%d size %dx%d reaches off the screen' % (what, x, y, w, h))
        return x, y, w, h

    def finish(self):
        self.s.close()


def page_colour_at(x, y, bgr):
    return lambda shot: close(shot.pixel(x, y), colour(bgr))


def read_landscape(description, name='landscape.bmp'):
    """A 4-bit BMP of a description, decoded from its hex text: rows of palette colours, top row
    first."""
    text = open(description).read()
    hexes = re.search(r'subfile %s hex ([0-9a-f ]+)' % re.escape(name), text).group(1)
    data = bytes.fromhex(''.join(hexes.split()))
    offset = int.from_bytes(data[10:14], 'little')
    width = int.from_bytes(data[18:22], 'little')
    height = int.from_bytes(data[22:26], 'little', signed=True)
    header = int.from_bytes(data[14:18], 'little')
    palette = [(data[14 + header + 4 * i + 2], data[14 + header + 4 * i + 1], data[14 + header + 4 * i])
               for i in range(16)]
    stride = ((width * 4 + 31) // 32) * 4
    rows = []
    for r in range(abs(height)):
        line = data[offset + r * stride:offset + (r + 1) * stride]
        rows.append([palette[(line[x // 2] >> (4 if x % 2 == 0 else 0)) & 15] for x in range(width)])
    if height > 0:
        rows.reverse()
    return rows


def image_places(description):
    """(x, y, width, height) of each page's image, in page order."""
    places = []
    for block in re.findall(r'\n    image\n(.*?)\n    end', open(description).read(), re.S):
        values = dict(re.findall(r'^\s+(x|y|width|height) (\d+)$', block, re.M))
        places.append(tuple(int(values[k]) for k in ('x', 'y', 'width', 'height')))
    return places


def play_test_demo(p):
    course = p.course('test-demo')
    welcome = 0x00FFE0C0
    own = p.own_rendering(course, 2500)
    p.start(course)
    shot = p.s.wait_for('the welcome page', page_colour_at(600, 300, welcome))
    time.sleep(0.3)
    p.same_as_own(p.s.capture(), own, 640, 480, 'the welcome page')
    p.s.click(120, 136)  # "Start the test"
    take_the_test(p, (565, 436), (555, 436), 0x00E0FFE0, 0x00E0E0FF, 'Final exam')


def take_the_test(p, next_button, finish_button, first_colour, second_colour, title):
    """The login answered with "Smith", both test pages passed with their buttons, the test ended
    unanswered through Questions Left, the Score window shown and closed, the tracking file read."""
    login = p.s.wait_window('Login')
    main = p.s.geometry(p.s.main_window())
    x, y, w, h = p.check_on_screen(login, 'the Login window')
    if w <= main[2] and abs((x + w // 2) - (main[0] + main[2] // 2)) > 2:
        raise AssertionError('the Login window is not centred across its owner: %s over %s' % ((x, y, w, h), main))
    p.s.type('Smith', login)
    p.s.key('Return')
    p.s.wait_for('the first test page', page_colour_at(600, 20, first_colour))
    p.s.click(*next_button)
    p.s.wait_for('the second test page', page_colour_at(600, 20, second_colour))
    p.s.click(*finish_button)  # Next on the test's last page ends it
    left = p.s.wait_window('Questions Left')
    p.check_on_screen(left, 'Questions Left')
    p.s.xdotool('windowfocus', '--sync', left)
    p.s.key('Return')  # OK: end the test all the same
    # The score is written first; the player says where (the course's folder "C:\" is none here).
    told = p.s.wait_window('Halvenworks')
    p.check_on_screen(told, 'the message of the score folder')
    p.s.xdotool('windowfocus', '--sync', told)
    p.s.key('Return')
    score = p.s.wait_window('Score')
    p.check_on_screen(score, 'the Score window')
    p.s.save(p.s.capture(), 'score.ppm')
    p.s.xdotool('windowfocus', '--sync', score)
    p.s.key('Return')
    deadline = time.time() + 10
    files = []
    while time.time() < deadline and not files:
        files = glob.glob(os.path.join(p.s.folder, 'data', 'corvane', 'scores', '*'))
        time.sleep(0.1)
    if not files:
        raise AssertionError('no tracking file was written; log:\n' + p.s.player_log())
    text = open(files[0], 'rb').read()
    if b'Smith' not in text or title.encode() not in text:
        raise AssertionError('the tracking file lacks the learner or the test: %r' % text[:400])


def play_transitions_demo(p):
    description = os.path.join(p.source, 'transitions-demo.course')
    picture = read_landscape(description)
    places = image_places(description)
    background = colour(0x00202020)
    rows, cols = len(picture), len(picture[0])

    def shows(place):
        """The whole picture at exactly this place: a few of its pixels as the scaled window must
        show them once the effect is over, and the page's colour just outside its left and top
        edges (the pages' places differ, so this tells one page from the next)."""
        x, y, w, h = place

        def test(shot):
            for sx, sy in ((3, 3), (16, 12), (28, 20), (8, 18), (24, 6)):
                px = x + (2 * sx + 1) * w // (2 * cols)
                py = y + (2 * sy + 1) * h // (2 * rows)
                if not close(shot.pixel(px, py), picture[sy][sx]):
                    return False
            mid_row, mid_col = rows // 2, cols // 2
            return (close(shot.pixel(x, y + h // 2), picture[mid_row][0]) and
                    close(shot.pixel(x - 1, y + h // 2), background) and
                    close(shot.pixel(x + w // 2, y), picture[0][mid_col]) and
                    close(shot.pixel(x + w // 2, y - 1), background))
        return test
    p.start(p.course('transitions-demo'))
    for number, place in enumerate(places):
        p.s.wait_for('page %d of the transitions' % (number + 1), shows(place), timeout=8)
        p.s.click(575, 455)  # Next (Again on the last page)
    p.s.wait_for('the first page again', shows(places[0]), timeout=8)


def play_hotspots_demo(p):
    course = p.course('hotspots-demo')
    picture = read_landscape(os.path.join(p.source, 'hotspots-demo.course'), 'house.bmp')
    own = p.own_rendering(course, 2500)
    p.start(course)
    p.s.wait_for('the house page', lambda shot: not close(shot.pixel(260, 200), colour(0x00F0F0F0)))
    # Over a whole blink cycle (2 s) the still markers (the box, the transparent ellipse round the
    # sun, the line with its arrow) must show as the player's own picture does, the picture
    # through the transparent ones; the blinking label's place is left out.
    for moment in range(4):
        time.sleep(0.6)
        shot = p.s.capture()
        bad = differing(shot, own, 20, 20, 20, 20, 480, 240)
        if bad > 0.002 * 480 * 240:
            p.s.save(shot, 'hotspots-screen.ppm')
            raise AssertionError('moment %d: the picture with its markers differs from the player\'s own '
                                 'picture in %d pixels' % (moment, bad))
        # Inside the transparent ellipse round the sun: the picture itself, fifteen times larger.
        for sx, sy in ((23, 5), (26, 2), (29, 8), (26, 6)):
            want = picture[sy][sx]
            got = shot.pixel(20 + sx * 15 + 7, 20 + sy * 15 + 7)
            if not close(got, want):
                p.s.save(shot, 'hotspots-screen.ppm')
                raise AssertionError('moment %d: inside the transparent ellipse at picture pixel %d,%d the '
                                     'screen shows %s, the picture %s' % (moment, sx, sy, got, want))
    p.s.click(20 + 7 * 15, 20 + 10 * 15)  # the house
    p.s.wait_for('the inside page', lambda shot: close(shot.pixel(260, 200), colour(0x00F0F0F0)))


def play_opened_from_the_menu(p):
    """The player started without a course; File > Open (Ctrl+O) opens the test demo, whose whole
    640 x 480 page must lie below the menu bar."""
    p.s.start(p.player, [])
    deadline = time.time() + 15
    while time.time() < deadline and not p.s.windows():
        time.sleep(0.1)
    time.sleep(0.5)
    p.s.key('Escape')  # the splash goes at the first key
    main = p.s.main_window()
    p.s.xdotool('windowfocus', '--sync', main)
    p.s.key('ctrl+o')
    dialog = p.s.wait_window('Open')
    p.check_on_screen(dialog, 'the Open window')
    p.s.type(p.course('test-demo'), dialog)
    p.s.key('Return')
    welcome = colour(0x00FFE0C0)
    shot = p.s.wait_for('the welcome page', lambda shot: close(shot.pixel(600, 300), welcome))
    top = next(y for y in range(0, 200) if close(shot.pixel(600, y), welcome))
    x, y, w, h = p.s.geometry(p.s.main_window())
    if top < 10:
        raise AssertionError('no menu bar above the page (the page starts at row %d)' % top)
    if h < top + 480 or not close(shot.pixel(600, y + top + 479), welcome):
        raise AssertionError('the page is cut: it starts at row %d of a %d-row window' % (top, h))
    # File > Print Setup, through the menu's keys: centred on the player and whole on the screen.
    main_window = p.s.main_window()
    main = p.s.geometry(main_window)
    p.s.xdotool('windowfocus', '--sync', main_window)
    p.s.key('alt+f')
    time.sleep(0.3)
    p.s.key('r')
    setup = p.s.wait_window('Print Setup')
    x, y, w, h = p.check_on_screen(setup, 'the Print Setup window')
    if w <= main[2] and abs((x + w // 2) - (main[0] + main[2] // 2)) > 2:
        raise AssertionError('Print Setup is not centred across its owner: %s over %s' % ((x, y, w, h), main))
    p.s.xdotool('windowfocus', '--sync', setup)
    p.s.key('Escape')
    deadline = time.time() + 5
    while time.time() < deadline and p.s.windows('Print Setup'):
        time.sleep(0.1)
    # F1: the learner's help page beside the program goes to the desktop's opener.
    p.s.key('F1')
    help_page = os.path.join(os.path.dirname(os.path.abspath(p.player)), 'corvane-help.html')
    deadline = time.time() + 10
    while time.time() < deadline and p.s.opened() != [help_page]:
        time.sleep(0.1)
    if p.s.opened() != [help_page]:
        raise AssertionError('F1 opened %r, not %s' % (p.s.opened(), help_page))
    text = open(help_page).read()
    for topic in ('Contents', 'Bookmarks', 'Index', 'Taking a test', 'Answering questions'):
        if topic not in text:
            raise AssertionError('the help page says nothing of ' + topic)


def play_tour(p):
    course = p.course('tour')
    description = os.path.join(p.built, 'tour-files', 'tour.course')
    own = p.own_rendering(course, 2500)
    p.start(course)
    p.s.wait_for('the contents page', page_colour_at(20, 420, 0x00FFF4E8))
    time.sleep(0.3)
    p.same_as_own(p.s.capture(), own, 640, 480, 'the contents page')
    next_button = (580, 455)
    p.s.click(*next_button)
    p.s.wait_for('the text page', page_colour_at(10, 10, 0x00FFFFFF))
    p.s.click(*next_button)
    p.s.wait_for('the pictures page', page_colour_at(560, 300, 0x00F0F0F0))
    # Reached by a page change this time: the transparent ellipse still shows the picture inside.
    house = read_landscape(description, 'house.bmp')
    p.s.wait_for('the picture inside the transparent ellipse',
                 lambda shot: all(close(shot.pixel(20 + sx * 15 + 7, 20 + sy * 15 + 7), house[sy][sx])
                                  for sx, sy in ((23, 5), (26, 2), (29, 8), (26, 6))), timeout=5)
    p.s.click(20 + 7 * 15, 20 + 10 * 15)  # the house's hotspot goes on
    p.s.wait_for('the buttons page over its gradient',
                 lambda shot: shot.pixel(10, 300)[2] > shot.pixel(10, 300)[0] + 40)
    p.s.click(*next_button)
    picture = read_landscape(description)

    def shows(shot):
        for sx, sy in ((3, 3), (16, 12), (28, 20)):
            if not close(shot.pixel(80 + sx * 15 + 7, 40 + sy * 15 + 7), picture[sy][sx]):
                return False
        return True
    p.s.wait_for('the picture after its transition', shows)
    p.s.click(*next_button)
    p.s.wait_for('the sound and video page', page_colour_at(600, 300, 0x00E0FFE0))
    p.s.click(120, 56)  # a tone
    time.sleep(1.0)  # it lasts 0.6 s
    p.s.click(*next_button)
    # The web engine starts with the first page that holds a browser: tens of seconds on a machine
    # busy with other tests.
    p.s.wait_for('the web page', page_colour_at(630, 430, 0x00FFF0E0), timeout=100)
    p.s.click(*next_button)
    p.s.wait_for('the questions', page_colour_at(630, 430, 0x00FFF0E0))
    p.s.click(*next_button)
    p.s.wait_for('more questions', lambda shot: close(shot.pixel(630, 430), colour(0x00FFF0E0)))
    p.s.click(*next_button)
    p.s.wait_for('the test page', page_colour_at(630, 20, 0x00E0E0FF))
    p.s.click(130, 156)  # "Start the test"
    take_the_test(p, next_button, next_button, 0x00E0FFE0, 0x00E0E0FF, 'Sample test')


def ink(shot, x, y, width, height):
    """How many dark pixels (text) an area holds."""
    return sum(1 for v in range(y, y + height) for u in range(x, x + width) if max(shot.pixel(u, v)) < 100)


def shows_object(shot, place, bgr, what, outside=None):
    """An object fills its place over a page of colour bgr and has the page's colour just outside
    (at the middles of its four sides, or at the points outside)."""
    x, y, w, h = place
    page = colour(bgr)
    if unlike(shot, x, y, w, h, page) < 0.9 * w * h:
        raise AssertionError('%s does not show at %s' % (what, place))
    for px, py in outside or ((x - 1, y + h // 2), (x + w, y + h // 2), (x + w // 2, y - 1), (x + w // 2, y + h)):
        if not close(shot.pixel(px, py), page):
            raise AssertionError('%s reaches outside its place %s (at %d,%d)' % (what, place, px, py))


def inside(place, margin=3):
    """A place less its frame."""
    x, y, w, h = place
    return x + margin, y + margin, w - 2 * margin, h - 2 * margin


def hidden(shot, place, bgr, what):
    if unlike(shot, *place, colour(bgr)):
        raise AssertionError('%s shows at %s, though it is hidden' % (what, place))


def whole(shots, check):
    """The first of a page's captures on which check passes: a capture can fall while the page is
    still being drawn, or while the next one replaces it. The last fault when none passes."""
    fault = AssertionError('no capture')
    for shot in shots:
        try:
            check(shot)
            return shot
        except AssertionError as why:
            fault = why
    raise fault


def play_actions_demo(p):
    """Page one leaves by itself, page two jumps to the appendix by itself, the appendix's Return
    brings page two back, which jumps again."""
    course = p.course('actions-demo')
    one, two, appendix = 0x00FFE0C0, 0x00C0FFFF, 0x00C0F0C0
    text_box, hidden_button, return_button = (40, 40, 300, 80), (520, 400, 80, 28), (260, 220, 120, 40)
    probe = (600, 300)
    own = p.own_rendering(course, 4500)
    if not close(own.pixel(*probe), colour(appendix)):
        raise AssertionError('the player\'s own screenshot does not show the appendix at its still point')
    p.start(course)
    shots = p.watch_pages(probe, [one, two, appendix], timeout=15)
    for page, name in ((one, 'page one'), (two, 'page two'), (appendix, 'the appendix')):
        def text_shows(shot):
            shows_object(shot, text_box, page, 'the text box of ' + name)
            if ink(shot, *inside(text_box)) < 20:
                raise AssertionError('the text box of %s shows no text' % name)
        whole(shots[page], text_shows)
    for page, name in ((one, 'page one'), (two, 'page two')):
        for shot in shots[page]:
            hidden(shot, hidden_button, page, 'the button that leaves ' + name)

    def appendix_shows(shot):
        shows_object(shot, return_button, appendix, 'the Return button')
        p.same_as_own(shot, own, 640, 480, 'the appendix')
    whole(shots[appendix], appendix_shows)
    p.s.click(return_button[0] + return_button[2] // 2, return_button[1] + return_button[3] // 2)
    # Return shows page two again; its timed jump, armed anew with the page, leads back.
    p.watch_pages(probe, [two, appendix])


def play_buttons_demo(p):
    """The borders page (it leaves by itself), the buttons whose captions come from their actions,
    each of them pressed: the popup note opened and closed, the page's jump to itself, First and
    Prev (back to the borders page, which leaves again), Next and Last to the end page, and Exit."""
    course = p.course('buttons-demo')
    borders, captions, end = 0x00FFE0C0, 0x00C0FFFF, 0x00C0FFC0
    probe = (600, 300)
    # The borders page shows for about a second after start: the moment that shows it is looked for.
    moments = (700, 1000, 450, 1400)
    pictures = p.own_renderings(course, moments + (3000,))
    own_borders = next((own for own in pictures[:-1] if close(own.pixel(*probe), colour(borders))), None)
    if own_borders is None:
        raise AssertionError('the player\'s own screenshots at %s ms never show the borders page' % (moments,))
    own_captions = pictures[-1]
    if not close(own_captions.pixel(*probe), colour(captions)):
        raise AssertionError('the player\'s own screenshot does not show the captions page at its still point')
    p.start(course)
    shots = p.watch_pages(probe, [borders, captions], timeout=15)
    shot = whole(shots[borders], lambda shot: p.same_as_own(shot, own_borders, 640, 480, 'the borders page'))
    # The border looks the description gives each button: the frame's outermost ring.
    page = colour(borders)

    def ring(place):
        x, y, w, h = place
        return (shot.pixel(x + w // 2, y), shot.pixel(x, y + h // 2),
                shot.pixel(x + w // 2, y + h - 1), shot.pixel(x + w - 1, y + h // 2))

    def light(rgb):
        return sum(rgb)
    flat, sunken, outline, frameless, normal = ((40, 40, 110, 32), (170, 40, 110, 32), (300, 40, 110, 32),
                                                (430, 40, 110, 32), (40, 100, 110, 32))
    for place, what in ((flat, 'Flat'), (sunken, 'Sunken'), (outline, 'Outline'), (frameless, 'No frame'),
                        (normal, 'Normal')):
        shows_object(shot, place, borders, 'the %s button' % what)
    top, left, bottom, right = ring(flat)
    flat_face = shot.pixel(flat[0] + 3, flat[1] + 3)
    if not (close(top, bottom) and close(left, right) and close(top, left)) or close(top, flat_face):
        raise AssertionError('the Flat button has no even one-pixel frame: %s' % (ring(flat),))
    top, left, bottom, right = ring(sunken)
    if not (light(top) < light(bottom) and light(left) < light(right)):
        raise AssertionError('the Sunken button is not lit from below: %s' % (ring(sunken),))
    if not all(close(edge, (0, 0, 0)) for edge in ring(outline)):
        raise AssertionError('the Outline button has no black outline: %s' % (ring(outline),))
    face = shot.pixel(frameless[0] + 3, frameless[1] + 3)
    if not all(close(edge, face) for edge in ring(frameless)) or close(face, page):
        raise AssertionError('the No frame button shows a frame: %s inside %s' % (ring(frameless), face))
    top, left, bottom, right = ring(normal)
    if not (light(top) > light(bottom) and light(left) > light(right)):
        raise AssertionError('the Normal button is not raised: %s' % (ring(normal),))
    # The caption wider than its button (60 pixels from x 300): the button grows to both sides.
    row = 116
    wide = [x for x in range(200, 460) if not close(shot.pixel(x, row), page)]
    if not wide or wide[0] >= 300 or wide[-1] <= 359 or abs((wide[0] + wide[-1]) / 2 - 329.5) > 2:
        raise AssertionError('the growing caption\'s button spans %s on row %d, not around x 330'
                             % (wide and (wide[0], wide[-1]), row))
    if not close(shot.pixel(330, 99), page) or close(shot.pixel(330, 100), page):
        raise AssertionError('the growing caption\'s button does not keep its top at y 100')
    hidden(shot, (520, 400, 80, 28), borders, 'the button that leaves the borders page')

    shot = whole(shots[captions], lambda shot: p.same_as_own(shot, own_captions, 640, 480, 'the captions page'))
    first, prev, next_, last = (40, 40, 90, 32), (140, 40, 90, 32), (240, 40, 90, 32), (340, 40, 90, 32)
    jump, text, exit_ = (40, 100, 90, 32), (140, 100, 90, 32), (240, 100, 90, 32)
    for place in (first, prev, next_, last, jump, text, exit_):
        shows_object(shot, place, captions, 'the button at %s' % (place,))
        if ink(shot, *inside(place, 5)) < 10:
            raise AssertionError('the button at %s has no caption' % (place,))

    def press(place):
        p.s.click(place[0] + place[2] // 2, place[1] + place[3] // 2)
    # The popup note: 250 x 150 at (155, 130); a second press takes it away.
    note = (155, 130, 250, 150)
    note_probe = (300, 220)

    def note_shown(shot):
        return not close(shot.pixel(*note_probe), colour(captions)) and ink(shot, *inside(note)) > 10

    def note_gone(shot):
        return unlike(shot, note[0], text[1] + text[3], note[2], note[1] + note[3] - text[1] - text[3],
                      colour(captions)) == 0
    press(text)
    shot = p.s.wait_for('the popup note', note_shown)
    # Above its middle the Exit button stands; the page shows further right.
    shows_object(shot, note, captions, 'the popup note', ((154, 205), (405, 205), (350, 129), (280, 280)))
    press(text)
    shot = p.s.wait_for('the popup note gone after a second press', note_gone)
    p.same_as_own(shot, own_captions, note[2], note[3] - 3, 'where the popup note was', at=(note[0], note[1] + 3))
    # The jump to its own page makes the page anew: the popup note goes with the old page.
    press(text)
    p.s.wait_for('the popup note again', note_shown)
    press(jump)
    p.s.wait_for('the captions page made anew, without the popup note', note_gone)
    for place in (first, prev):
        press(place)
        p.watch_pages(probe, [borders, captions])
    press(next_)
    back = (40, 40, 90, 32)
    whole(p.watch_pages(probe, [end])[end], lambda shot: shows_object(shot, back, end, 'the end page\'s Prev button'))
    press(back)
    p.watch_pages(probe, [captions])
    press(last)
    p.watch_pages(probe, [end])
    press(back)
    p.watch_pages(probe, [captions])
    press(exit_)
    try:
        p.s.player.wait(timeout=10)
    except Exception:
        raise AssertionError('Exit did not end the player')
    if p.s.player.returncode != 0:
        raise AssertionError('the player ended with code %d after Exit; log:\n%s'
                             % (p.s.player.returncode, p.s.player_log()))


def link_places(shot, x, y, width, height):
    """The links of a text box's last line, left to right, as (x, y) to click: its runs of coloured
    (not grey) text, the plain text of a description being black."""
    def coloured(u, v):
        rgb = shot.pixel(u, v)
        return max(rgb) - min(rgb) > 100
    rows = [v for v in range(y, y + height) if any(max(shot.pixel(u, v)) < 100 or coloured(u, v)
                                                    for u in range(x, x + width))]
    if not rows:
        return []
    band = range(rows[-1] - 12, rows[-1] + 1)
    columns = [u for u in range(x, x + width) if any(coloured(u, v) for v in band)]
    runs = []
    for u in columns:
        if runs and u - runs[-1][1] <= 8:
            runs[-1][1] = u
        else:
            runs.append([u, u])
    return [((a + b) // 2, rows[-1] - 5) for a, b in runs]


def play_textbox_demo(p):
    """The boxes page: box C after its delay, box D flown in, box B transparent over the page and
    box A's edge; box A's links: the popup note (it goes by itself), the Extended Text window, and
    the jump to the last page."""
    course = p.course('textbox-demo')
    boxes, target = 0x00C0E0FF, 0x00C0FFC0
    white = colour(0x00FFFFFF)
    box_a, box_b, box_c, box_d = (20, 20, 360, 330), (340, 290, 260, 90), (400, 20, 220, 80), (400, 120, 220, 80)
    probe = (630, 470)
    own = p.own_rendering(course, 6000)
    p.start(course)
    shot = p.s.wait_for('the boxes page', page_colour_at(box_a[0] - 1, box_a[1] - 1, boxes))
    if unlike(shot, *box_c, colour(boxes)):
        raise AssertionError('box C shows before its delay of two seconds')
    # Box D's text (its colour 0x00800080) on its way from the left, before it reaches its place.
    purple = colour(0x00800080)
    p.s.wait_for('box D flying in', lambda shot: any(close(shot.pixel(u, v), purple)
                                                     for v in range(box_d[1], box_d[1] + 26)
                                                     for u in range(0, box_d[0] - 4)), timeout=5)

    def settled(shot):
        return (unlike(shot, *box_c, white) < 0.9 * box_c[2] * box_c[3] and
                close(shot.pixel(box_c[0] + box_c[2] - 5, box_c[1] + box_c[3] - 5), white) and
                close(shot.pixel(box_d[0] - 1, box_d[1] + 40), colour(boxes)) and
                close(shot.pixel(box_d[0] + box_d[2] - 3, box_d[1] + 40), white))
    p.s.wait_for('box C after its delay and box D at its place', settled)
    time.sleep(0.5)
    shot = p.s.capture()
    for place, what in ((box_a, 'box A'), (box_c, 'box C'), (box_d, 'box D')):
        shows_object(shot, place, boxes, what)
    # Box B is transparent: below its text, the page where it lies over the page and box A's white
    # where it lies over A.
    if not close(shot.pixel(590, 372), colour(boxes)) or not close(shot.pixel(365, 345), white):
        raise AssertionError('box B is not transparent: %s over the page, %s over box A'
                             % (shot.pixel(590, 372), shot.pixel(365, 345)))
    p.same_as_own(shot, own, 640, 480, 'the boxes page')
    links = link_places(shot, box_a[0], box_a[1], box_b[0] - box_a[0], box_b[1] - box_a[1])
    if len(links) != 3:
        p.s.save(shot, 'failed.ppm')
        raise AssertionError('box A\'s last line shows %d links, not three: %s' % (len(links), links))
    jump, popup, extended = links
    # The popup note: 250 x 150 at (155, 130), over box A and the page right of it.
    note = (155, 130, 250, 150)
    note_probe = (395, 260)
    p.s.click(*popup)
    shot = p.s.wait_for('the popup note', lambda shot: close(shot.pixel(*note_probe), white))
    if ink(shot, *inside(note)) < 10:
        raise AssertionError('the popup note shows no text')
    # A link's note stays while it runs, and the box's links wait for it: it must go by itself.
    p.s.wait_for('the popup note gone by itself', page_colour_at(note_probe[0], note_probe[1], boxes), timeout=8)
    time.sleep(0.3)
    p.same_as_own(p.s.capture(), own, note[2], note[3], 'where the popup note was', at=note[:2])
    p.s.click(*extended)
    window = p.s.wait_window('Extended Text')
    p.check_on_screen(window, 'the Extended Text window')
    x, y, w, h = p.s.geometry(window)
    shot = p.s.capture()
    # Its text shows on a white panel: the rows and columns of the window more than half white.
    rows = [v for v in range(y, y + h) if unlike(shot, x, v, w, 1, white, 0) < w // 2]
    columns = [u for u in range(x, x + w) if unlike(shot, u, y, 1, h, white, 0) < h // 2]
    if not rows or not columns or ink(shot, columns[0], rows[0], columns[-1] - columns[0] + 1,
                                      rows[-1] - rows[0] + 1) < 30:
        p.s.save(shot, 'failed.ppm')
        raise AssertionError('the Extended Text window shows no text on a white panel')
    p.s.xdotool('windowfocus', '--sync', window)
    p.s.key('Return')
    p.s.wait_gone('Extended Text')
    p.s.click(*jump)
    whole(p.watch_pages(probe, [target])[target],
          lambda shot: shows_object(shot, (40, 40, 300, 80), target, 'the text box of the last page'))


def still_page(name, page_colour, probe):
    """A one-page demo that stands still once shown: the real screen matches the player's own
    screenshot of the page."""
    def play(p):
        course = p.course(name)
        own = p.own_rendering(course, 3000)
        p.start(course)
        p.s.wait_for('the page', page_colour_at(probe[0], probe[1], page_colour))
        time.sleep(1.5)
        p.same_as_own(p.s.capture(), own, 640, 480, 'the page')
    return play


SCENARIOS = {
    'vector-demo': still_page('vector-demo', 0x00F0F0F0, (630, 470)),
    'questions-demo': still_page('questions-demo', 0x00FFF0E0, (630, 470)),
    'tour': play_tour,
    'opened-from-the-menu': play_opened_from_the_menu,
    'test-demo': play_test_demo,
    'transitions-demo': play_transitions_demo,
    'hotspots-demo': play_hotspots_demo,
    'actions-demo': play_actions_demo,
    'buttons-demo': play_buttons_demo,
    'textbox-demo': play_textbox_demo,
}


def main():
    if len(sys.argv) != 5 or sys.argv[4] not in SCENARIOS:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        p = Play(sys.argv[1], sys.argv[2], sys.argv[3])
    except screen.Skip as why:
        print('skipped: %s' % why)
        return screen.SKIP
    started = time.time()
    try:
        SCENARIOS[sys.argv[4]](p)
    except AssertionError as fault:
        print('%s: %s' % (sys.argv[4], fault), file=sys.stderr)
        return 1
    finally:
        p.finish()
    print('%s played to its end in %.1f s' % (sys.argv[4], time.time() - started))
    return 0


if __name__ == '__main__':
    sys.exit(main())
