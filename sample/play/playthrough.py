#!/usr/bin/env python3
"""Plays a bundled course the way a learner does, on a real X screen: Xvfb, xdotool clicks, keys
and typing, and captures of the screen as the X server shows it. What must be on the screen comes
from the course's description (its colours, places and picture) and, where a page is still, from
the player's own screenshot of the same page taken in another run; never from the player's code.

    playthrough.py PLAYER SAMPLE_BUILD_FOLDER SAMPLE_SOURCE_FOLDER COURSE

Exits 0 when the course was played to its end, 1 on a fault, 77 when no X screen can start (1 in
CI, which must not pass on what it did not run)."""
import email
import email.policy
import glob
import os
import pwd
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen  # noqa: E402
from screen import close, colour, differing, unlike  # noqa: E402


class Play:
    def __init__(self, player, built, source):
        self.player, self.built, self.source = player, built, source
        self.s = screen.Screen()
        self.servers = []

    def course(self, name):
        return os.path.join(self.built, name + '.vcc')

    def clip_course(self, name):
        """A bundled course whose clip the build makes with ffmpeg: made only where ffmpeg was found
        when the build was configured."""
        course = self.course(name)
        if not os.path.exists(course) and not shutil.which('ffmpeg'):
            raise screen.unavailable('ffmpeg is not installed, so the build made no %s course '
                                     '(scripts/setup.sh installs it; configure the build again)' % name)
        return course

    def build_course(self, name, description):
        """A course made by the course builder from the description's text, in the play's own
        folder (beside the files it names); its path."""
        return course_file(self, name + '.vcc', description, self.s.folder)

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

    def watch_pages(self, probe, order, timeout=10, leaving=None):
        """Captures the screen until the pages of colours order (0x00BBGGRR) have shown at probe one
        after the other, the last one included; a page of another of these colours in between is a
        fault. The captures of each page, by its colour: the first dozen and the last.

        leaving is the colour of the page the learner has just left with a click or a key: it shows
        on until the player has taken the input in, and may be one of order, shown again later.

        The screen is captured every 20 ms or so (a page that leaves by itself shows for a second),
        each capture a few milliseconds where the X server's frame buffer is read."""
        shots = {c: [] for c in order}

        def keep(page, shot):
            if len(shots[page]) < 12:
                shots[page].append(shot)
            else:
                shots[page][-1] = shot
        at = 0
        deadline = time.time() + timeout
        while at < len(order):
            shot = self.s.capture()
            seen = shot.pixel(*probe)
            if close(seen, colour(order[at])):
                keep(order[at], shot)
                at += 1
            elif at and close(seen, colour(order[at - 1])):
                keep(order[at - 1], shot)
            elif not at and leaving is not None and close(seen, colour(leaving)):
                pass
            elif any(close(seen, colour(c)) for c in order):
                self.s.save(shot, 'failed.ppm')
                raise AssertionError('the page of colour %s showed where the page of colour %06X was due'
                                     % (seen, order[at]))
            if at < len(order) and time.time() > deadline:
                self.s.save(shot, 'failed.ppm')
                raise AssertionError('the page of colour %06X did not show (the screen shows %s at %s); '
                                     'player log:\n%s' % (order[at], seen, probe, self.s.player_log()))
            time.sleep(0.02)
        # The last page was caught the moment it showed: watch on for a moment so that it is drawn
        # whole.
        time.sleep(0.3)
        shot = self.s.capture()
        if close(shot.pixel(*probe), colour(order[-1])):
            keep(order[-1], shot)
        return shots

    def new_screen(self, width, height):
        """Plays on a screen of width x height from here on, instead of the one it began with."""
        self.s.close()
        self.s = screen.Screen(width, height)

    def start(self, course, cwd=None):
        self.s.start(self.player, [course], cwd=cwd)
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
        if x < 0 or y < 0 or x + w > self.s.width or y + h > self.s.height:
            raise AssertionError('%s at %d,%d size %dx%d reaches off the screen' % (what, x, y, w, h))
        return x, y, w, h

    def other_windows(self):
        """The names of the player's windows on the screen besides its main window."""
        main = self.s.main_window()
        return [(w, self.s.name(w)) for w in self.s.windows() if w != main]

    def check_no_box(self, when, expected=()):
        stray = [name for _, name in self.other_windows() if name not in expected]
        if stray:
            self.s.save(self.s.capture(), 'box.ppm')
            raise AssertionError('%s an unexpected window showed: %s; player log:\n%s'
                                 % (when, stray, self.s.player_log()))

    def wait_window_alone(self, name, leaving=(), timeout=10):
        """Waits for the window of that name; any other window of the player that shows meanwhile
        (a box the learner has no reason to meet), besides those of leaving still closing, is a fault."""
        deadline = time.time() + timeout
        while True:
            others = self.other_windows()
            self.check_no_box('while "%s" was due' % name, (name,) + tuple(leaving))
            found = [w for w, n in others if n == name]
            if found:
                return found[-1]
            if time.time() > deadline:
                self.s.save(self.s.capture(), 'missing.ppm')
                raise AssertionError('no window "%s" appeared; player log:\n%s' % (name, self.s.player_log()))
            time.sleep(0.1)

    def check_frame_on_screen(self, window, wait=5):
        """The window manager's frame round the window (title bar included) is whole on the screen
        (within wait seconds of the window's showing: the manager frames and places it, and the
        player may place it again then)."""
        def on_screen(frame):
            return (frame and frame[0] >= 0 and frame[1] >= 0 and frame[0] + frame[2] <= self.s.width
                    and frame[1] + frame[3] <= self.s.height)
        deadline = time.time() + wait
        frame = self.s.frame(window)
        while not on_screen(frame) and time.time() < deadline:
            time.sleep(0.1)
            frame = self.s.frame(window)
        if frame is None:
            raise AssertionError('the window manager announced no frame round the player')
        x, y, w, h = frame
        if not on_screen(frame):
            self.s.save(self.s.capture(), 'frame.ppm')
            raise AssertionError('the frame round the player at %d,%d size %dx%d reaches off the screen (its title '
                                 'bar is %d rows above the window)' % (x, y, w, h, self.s.origin(window)[1] - y))

    def check_over_owner(self, window, owner, what, wait=15):
        """A window under a window manager lies over its owner: the frame the manager drew round it
        (title bar included) is whole on the screen, its middle lies within its owner's frame, and
        the manager stacks it above its owner; within wait seconds of its showing (the manager
        frames and places it, and the player may place it again then). Its frame."""
        def fault():
            frame, over = self.s.frame(window), self.s.frame(owner)
            if not frame or not over:
                return frame, 'has no frame of the window manager round it or its owner'
            x, y, w, h = frame
            if x < 0 or y < 0 or x + w > 1024 or y + h > 768:
                return frame, 'reaches off the screen'
            if not (over[0] <= x + w // 2 < over[0] + over[2] and over[1] <= y + h // 2 < over[1] + over[3]):
                return frame, 'does not lie over its owner\'s frame %s' % (over,)
            order = self.s.stacking()
            if int(window) not in order or int(owner) not in order:
                return frame, 'is missing from the window manager\'s stacking %s' % order
            if order.index(int(window)) < order.index(int(owner)):
                return frame, 'is stacked below its owner (%s)' % order
            return frame, None
        deadline = time.time() + wait
        frame, wrong = fault()
        while wrong and time.time() < deadline:
            time.sleep(0.1)
            frame, wrong = fault()
        if wrong:
            self.s.save(self.s.capture(), 'placed.ppm')
            raise AssertionError('%s (frame %s) %s; player log:\n%s' % (what, frame, wrong, self.s.player_log()))
        return frame

    def check_centred(self, window, what, main=None):
        """A dialog on the screen, centred across the player's window (when it is narrower)."""
        main = main or self.s.geometry(self.s.main_window())
        x, y, w, h = self.check_on_screen(window, what)
        if w <= main[2] and abs((x + w // 2) - (main[0] + main[2] // 2)) > 2:
            raise AssertionError('%s is not centred across its owner: %s over %s' % (what, (x, y, w, h), main))
        return x, y, w, h

    def clear_cache(self, course):
        """Removes the course's media cache (the folder beside it named by its whole file name)
        that a killed run may have left: a stale index there would spoil this run's clips."""
        shutil.rmtree(cache_folder(course), ignore_errors=True)

    def check_cache_cleared(self, course):
        """After a run that quit normally the course's media cache is gone, with whatever it held."""
        folder = cache_folder(course)
        if os.path.exists(folder):
            raise AssertionError('the player quit and left %s holding %s' % (folder, sorted(os.listdir(folder))))

    def finish(self):
        self.s.close()
        for server in self.servers:
            server.kill()
            server.wait()


def cache_folder(course):
    """The media cache beside a course: its whole file name and ".cache"."""
    return course + '.cache'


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


def keys_keep_the_questions(p, home, questions, what, origin=(0, 0), home_at=(600, 300), keys=('Next', 'Next', 'Prior')):
    """Outside a test, Page Down on a book's last page never turns to the next book when each of its
    pages holds questions a test asks (they show only behind the test's login), and Page Up on the
    course's first page does nothing: pressing keys leaves the page as it was. home is the colour
    of the page (at home_at of the page), questions that of the first question page (at 600,20)."""
    shot = keys_hold_the_page(p, list(keys), '%s: %s' % (what, ' '.join(keys)), origin=origin)
    if close(shot.pixel(origin[0] + 600, origin[1] + 20), colour(questions)):
        raise AssertionError('%s: the test\'s questions show outside the test' % what)
    if not close(shot.pixel(origin[0] + home_at[0], origin[1] + home_at[1]), colour(home)):
        raise AssertionError('%s: the page left after Page Down and Page Up' % what)


def keys_hold_the_page(p, keys, what, origin=(0, 0), size=(640, 480)):
    """Pressing keys leaves the page on the screen as it was. F1, pressed behind them, reaching the
    desktop's opener tells that the player has taken every key in (it takes them in the order
    pressed); the page is then watched for a second more, while a page change would show within
    milliseconds."""
    main = p.s.main_window()
    p.s.xdotool('windowfocus', '--sync', main)
    before = p.s.capture()
    told = len(p.s.opened())
    for key in keys:
        p.s.key(key)
    p.s.key('F1')
    deadline = time.time() + 10
    while len(p.s.opened()) <= told:
        if time.time() > deadline:
            raise AssertionError('%s: the player did not take the keys in; log:\n%s' % (what, p.s.player_log()))
        time.sleep(0.05)
    watched = time.time() + 1.0
    while True:
        shot = p.s.capture()
        bad = differing(shot, before, origin[0], origin[1], origin[0], origin[1], size[0], size[1])
        if bad > 0.002 * size[0] * size[1]:
            kept = p.s.save(shot, 'moved.ppm')
            raise AssertionError('%s: %s changed %d pixels of the page (capture kept in %s)' % (what, ' '.join(keys), bad, kept))
        p.check_no_box('%s, after %s,' % (what, ' '.join(keys)))
        if time.time() > watched:
            return shot
        time.sleep(0.05)


def welcome_names_the_learners(description):
    """The welcome page's text names every learner the test's login admits (the description's
    login-users)."""
    text = open(description).read()
    users = re.search(r'\nlogin-users\n(.*?)\nend', text, re.S).group(1)
    names = [fields[-1] for fields in (re.findall(r'"([^"]*)"', line) for line in users.splitlines()) if fields]
    welcome = re.search(r'\n  page\n    title "Welcome"\n(.*?)\n  end', text, re.S).group(1)
    said = ' '.join(re.findall(r'run "([^"]*)"', welcome))
    missing = [n for n in names if not re.search(r'\b%s\b' % re.escape(n), said)]
    if not names or missing:
        raise AssertionError('the welcome page does not say who may log in: %s missing from %r' % (missing, said))


def play_test_demo(p):
    course = p.course('test-demo')
    welcome_names_the_learners(os.path.join(p.source, 'test-demo.course'))
    welcome = 0x00FFE0C0
    own = p.own_rendering(course, 2500)
    p.start(course)
    shot = p.s.wait_for('the welcome page', page_colour_at(600, 300, welcome))
    time.sleep(0.3)
    p.same_as_own(p.s.capture(), own, 640, 480, 'the welcome page')
    # The exam's questions are the book after the welcome page's: the page keys never show them
    # outside the test.
    keys_keep_the_questions(p, welcome, 0x00E0FFE0, 'the welcome page, outside the test')
    p.s.click(120, 136)  # "Start the test"
    take_the_test(p, (565, 436), (555, 436), 0x00E0FFE0, 0x00E0E0FF, 'Final exam',
                  lambda p, next_button: answer_and_come_back(
                      p, next_button, [0x00E0FFE0, 0x00E0E0FF, 0x00FFE0E0, 0x00E0F0FF]))


FACE = (240, 240, 240)  # an answer button's face while it can be pressed


def answer_faces(shot, host):
    """The faces of a question's answer buttons, top to bottom: (x, y, width, height) of the part
    inside each button's frame, found as the runs of the pressable face colour down a column
    near the left of the question's host (x, y, width, height on the page)."""
    x = host[0] + 20
    faces, top = [], None
    for y in range(host[1], host[1] + host[3] + 1):
        on = y < host[1] + host[3] and close(shot.pixel(x, y), FACE)
        if on and top is None:
            top = y
        elif not on and top is not None:
            if y - top >= 8:
                faces.append((host[0] + 14, top + 2, host[2] - 28, y - top - 4))
            top = None
    return faces


GREYED = (62, 62, 62)  # a greyed button's fill (0x3E3E3E)


def locked(faces):
    """A test for a capture: each of the faces (answers not chosen) is greyed over most of its
    area: the question is there and locked."""
    return lambda shot: all(unlike(shot, x, y, w, h, GREYED, 8) < w * h // 2 for x, y, w, h in faces)


def face_brightness(shot, face):
    x, y, w, h = face
    return sum(sum(shot.pixel(u, v)) / 3 for v in range(y, y + h) for u in range(x, x + w)) / (w * h)


def face_runs(shot, x, top, bottom):
    """The runs (first row, last row + 1) of the pressable face colour down column x."""
    runs, start = [], None
    for y in range(top, bottom + 1):
        on = y < bottom and close(shot.pixel(x, y), FACE)
        if on and start is None:
            start = y
        elif not on and start is not None:
            if y - start >= 8:
                runs.append((start, y))
            start = None
    return runs


def centre(face):
    return face[0] + face[2] // 2, face[1] + face[3] // 2


def answer_and_come_back(p, next_button, colours):
    """Answers the test's four pages (Paris and Milan; False; Lille then Lyon in the ordered
    question, Seine and Loire in the multiple multiple choice question; "Swordfish" typed and each
    country paired with the capital in its row), then goes back to the first page and forth to
    the last: each page shows its questions as they were answered. The chosen answers' faces are
    told apart from the others' by a threshold measured on the screen right after the answers were
    given; the typed text and the drawn pairs show as they did then."""
    prev_button = (445, 436)
    probe = (625, 20)

    def page(what, colour):
        p.s.wait_for(what, page_colour_at(probe[0], probe[1], colour))
        time.sleep(0.5)
        return p.s.capture()

    def faces_of(shot, hosts, counts, what):
        found = [answer_faces(shot, h) for h in hosts]
        if [len(f) for f in found] != counts:
            p.s.save(shot, 'faces.ppm')
            raise AssertionError('%s shows answer buttons %s, not %s a question' % (what, found, counts))
        return found

    def answered(what, unchosen):
        p.s.wait_for(what, locked(unchosen))
        time.sleep(0.3)
        p.check_no_box('after ' + what)
        return p.s.capture()

    # The first page: two multiple choice questions.
    shot = page('the first test page', colours[0])
    (paris, lyon), (rome, milan) = faces_of(shot, [(40, 40, 400, 140), (40, 222, 400, 140)], [2, 2], 'the first page')
    p.s.click(*centre(paris))
    p.s.click(*centre(milan))
    live1 = answered('the first page\'s questions answered', [lyon, rome])
    p.s.click(*next_button)
    # The second: true or false.
    shot = page('the second test page', colours[1])
    [(true, false)] = faces_of(shot, [(40, 40, 400, 160)], [2], 'the second page')
    p.s.click(*centre(false))
    live2 = answered('the second page\'s question answered', [true])
    p.s.click(*next_button)
    # The third: the ordered question out of order on its only try, the multiple multiple
    # choice question's two rivers.
    shot = page('the third test page', colours[2])
    (lille, mid, lyon_south), (seine, danube, loire) = faces_of(
        shot, [(40, 40, 260, 140), (340, 40, 260, 140)], [3, 3], 'the third page')
    for face in (lille, lyon_south, seine, loire):
        p.s.click(*centre(face))
    live3 = answered('the third page\'s questions answered', [mid, danube])
    p.s.click(*next_button)
    # The fourth: the fish typed, the pairs drawn row by row.
    before4 = page('the fourth test page', colours[3])
    entry = (52, 54, 200, 20)  # inside the fill-in-the-blank question's field
    panel = (290, 134, 60, 200)  # the middle of the line panel between the matching columns
    left = face_runs(before4, 60, 124, 344)
    right = face_runs(before4, 580, 124, 344)
    if len(left) != 3 or len(right) != 3:
        p.s.save(before4, 'faces.ppm')
        raise AssertionError('the matching question shows rows %s and %s, not three a column' % (left, right))
    p.s.click(160, 64)
    p.s.type('Swordfish')
    p.s.key('Return')
    for (lt, lb), (rt, rb) in zip(left, right):
        p.s.click(60, (lt + lb) // 2)
        p.s.click(580, (rt + rb) // 2)
    live4 = answered('the fourth page\'s questions answered', [(55, lt + 2, 10, lb - lt - 4) for lt, lb in left])
    if differing(before4, live4, *panel[:2], *panel) < 50 or differing(before4, live4, *entry[:2], *entry) < 20:
        p.s.save(live4, 'answered.ppm')
        raise AssertionError('the typed text or the drawn pairs do not show on the fourth page')

    # What answered looks like, as the learner saw it the moment the answers were given.
    chosen = [(live1, paris), (live1, milan), (live2, false), (live3, lille), (live3, lyon_south), (live3, seine),
              (live3, loire)]
    others = [(live1, lyon), (live1, rome), (live2, true), (live3, mid), (live3, danube)]
    lit = [face_brightness(shot, f) for shot, f in chosen]
    unlit = [face_brightness(shot, f) for shot, f in others]
    if min(lit) - max(unlit) < 60:
        p.s.save(live1, 'answered.ppm')
        raise AssertionError('right after answering, the chosen faces (brightness %s) are not told apart from '
                             'the others (%s)' % (lit, unlit))
    threshold = (min(lit) + max(unlit)) / 2

    def check(shot, named, what):
        for name, face, was_chosen in named:
            seen = face_brightness(shot, face)
            if (seen > threshold) != was_chosen:
                p.s.save(shot, 'come-back.ppm')
                raise AssertionError('%s: the answer %s looks %s (face brightness %.0f, threshold %.0f)'
                                     % (what, name, 'chosen' if seen > threshold else 'not chosen', seen, threshold))

    def shown_again(what, colour, unchosen):
        p.s.wait_for(what, page_colour_at(probe[0], probe[1], colour))
        p.s.wait_for(what + ', its questions locked', locked(unchosen))
        time.sleep(0.3)
        return p.s.capture()

    p.s.click(*prev_button)
    check(shown_again('the third page again', colours[2], [mid, danube]),
          [('Lille', lille, True), ('Paris', mid, False), ('Lyon', lyon_south, True), ('Seine', seine, True),
           ('Danube', danube, False), ('Loire', loire, True)], 'the third page shown again')
    p.s.click(*prev_button)
    check(shown_again('the second page again', colours[1], [true]),
          [('True', true, False), ('False', false, True)], 'the second page shown again')
    p.s.click(*prev_button)
    check(shown_again('the first page again', colours[0], [lyon, rome]),
          [('Paris', paris, True), ('Lyon', lyon, False), ('Rome', rome, False), ('Milan', milan, True)],
          'the first page shown again')
    for colour in colours[1:]:
        p.s.click(*next_button)
        p.s.wait_for('the next page', page_colour_at(probe[0], probe[1], colour))
    back4 = shown_again('the fourth page again', colours[3], [(55, lt + 2, 10, lb - lt - 4) for lt, lb in left])
    for name, area in (('the typed text', entry), ('the drawn pairs', panel)):
        bad = differing(live4, back4, *area[:2], *area)
        if bad > 0.02 * area[2] * area[3]:
            p.s.save(back4, 'come-back.ppm')
            raise AssertionError('the fourth page shown again: %s differ from what was answered in %d of %d pixels'
                                 % (name, bad, area[2] * area[3]))


def take_the_test(p, next_button, finish_button, first_colour, second_colour, title, answering=None, turning=None):
    """The login answered with "Smith", the test's pages answered by answering (which leaves the
    player on the last page), or both pages passed unanswered with their buttons (or by turning,
    which leaves the player on the second page), the test ended
    (through Questions Left when unanswered, "Test Complete" when answered), the Score window shown
    and closed, the tracking file read."""
    login = p.s.wait_window('Login')
    p.check_centred(login, 'the Login window')
    p.s.type('Smith', login)
    p.s.key('Return')
    p.s.wait_for('the first test page', page_colour_at(600, 20, first_colour))
    if answering:
        answering(p, next_button)
    elif turning:
        turning(p)
    else:
        p.s.click(*next_button)
        p.s.wait_for('the second test page', page_colour_at(600, 20, second_colour))
    p.s.click(*finish_button)  # Next on the test's last page ends it
    if answering:
        # Every question answered: the box "Test Complete" instead of Questions Left.
        done = p.wait_window_alone('Halvenworks')
        p.check_on_screen(done, '"Test Complete"')
        p.s.xdotool('windowfocus', '--sync', done)
        p.s.key('Return')
        score = p.wait_window_alone('Score', leaving=('Halvenworks',))
    else:
        left = p.s.wait_window('Questions Left')
        p.check_on_screen(left, 'Questions Left')
        p.s.xdotool('windowfocus', '--sync', left)
        p.s.key('Return')  # OK: end the test all the same
        # The score goes into the learner's own folder (the course names none of this system)
        # without a word: the Score window is the next thing the learner sees.
        score = p.wait_window_alone('Score', leaving=('Questions Left',))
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
    p.s.wait_gone('Score')
    time.sleep(1.0)
    p.check_no_box('after the Score window')
    text = open(files[0], 'rb').read()
    if b'Smith' not in text or title.encode() not in text:
        raise AssertionError('the tracking file lacks the learner or the test: %r' % text[:400])


LANDSCAPE_SAMPLES = ((3, 3), (16, 12), (28, 20), (8, 18), (24, 6))


def landscape_shown(picture, place, background):
    """The whole picture at exactly this place: a few of its pixels as the scaled window must show
    them once the effect is over, and the page's colour just outside its left and top edges (the
    pages' places differ, so this tells one page from the next)."""
    x, y, w, h = place
    rows, cols = len(picture), len(picture[0])

    def test(shot):
        for sx, sy in LANDSCAPE_SAMPLES:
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


def play_transitions_demo(p):
    description = os.path.join(p.source, 'transitions-demo.course')
    picture = read_landscape(description)
    places = image_places(description)
    background = colour(0x00202020)

    def shows(place):
        return landscape_shown(picture, place, background)
    p.start(p.course('transitions-demo'))
    for number, place in enumerate(places):
        p.s.wait_for('page %d of the transitions' % (number + 1), shows(place), timeout=8)
        p.s.click(575, 455)  # Next (Again on the last page)
    p.s.wait_for('the first page again', shows(places[0]), timeout=8)


def play_long_transition(p):
    """A picture that fades in over 600 seconds (duration 600: an author who meant milliseconds),
    in a course built with the checks off, since the builder refuses it at its line: the player
    plays the fade for at most 10 seconds, and a SIGTERM during it ends the player at once with
    status 0, while the fade is still far from over."""
    demo = os.path.join(p.source, 'transitions-demo.course')
    picture = read_landscape(demo)
    landscape = re.search(r'^subfile landscape\.bmp .*$', open(demo).read(), re.M).group(0)
    place = (88, 64, 480, 360)
    background = colour(0x00202020)
    lines = ['settings', '  width 640', '  height 480', '  screen-size 0', '  background 0x00202020',
             '  frame-text "Long transition"', 'end', landscape,
             'book MAIN.NAV', '  title "Long"', '  id 1', '  page', '    title "Ten minutes of fading"',
             '    image', '      file landscape.bmp', '      x %d' % place[0], '      y %d' % place[1],
             '      width %d' % place[2], '      height %d' % place[3], '      scale 1', '      transition 6',
             '      duration 600', '    end', '  end', 'end']
    said, _ = build_course(p, 'checked', lines, status=1)
    if 'at most 10 seconds' not in said:
        raise AssertionError('the builder refused the 600-second fade without saying why: ' + said)
    build_course(p, 'long', ['unchecked-references'] + lines)
    course = os.path.join(p.s.folder, 'long')

    # Played out, the fade would take 600 s; bounded, the picture is whole after 10 s.
    p.start(course)
    p.s.wait_for('the picture after a fade bounded to 10 of its 600 seconds',
                 landscape_shown(picture, place, background), timeout=90)
    p.s.player.send_signal(signal.SIGTERM)
    status = wait_ended(p, p.s.player, 'SIGTERM after the fade')
    if status != 0:
        raise AssertionError('SIGTERM after the fade: the player ended with status %d' % status)

    def faded(shot):
        """How far the picture has faded in over the page's colour, 0 to 1, at its samples: the
        least of them."""
        least = 1.0
        x, y, w, h = place
        for sx, sy in LANDSCAPE_SAMPLES:
            seen = shot.pixel(x + (2 * sx + 1) * w // (2 * len(picture[0])),
                              y + (2 * sy + 1) * h // (2 * len(picture)))
            want = picture[sy][sx]
            spans = [(s - b, w_ - b) for s, b, w_ in zip(seen, background, want) if abs(w_ - b) >= 64]
            if spans:
                least = min(least, min(max(d / full, 0.0) for d, full in spans))
        return least

    # The signal comes early in the fade: what is left of it lasts seconds longer than the player is
    # given to end.
    player = p.s.start(p.player, [course])
    player_window(p, player, 'the second player')
    shot = p.s.capture()
    if faded(shot) > 0.3:
        kept = p.s.save(shot, 'late.ppm')
        raise AssertionError('the fade was %.0f%% in before the signal could be sent (capture kept in %s)'
                             % (100 * faded(shot), kept))
    player.send_signal(signal.SIGTERM)
    status = wait_ended(p, player, 'SIGTERM during the fade', timeout=4)
    if status != 0:
        raise AssertionError('SIGTERM during the fade: the player ended with status %d' % status)


def marker_boxes(description):
    """(left, top, right, bottom, transparent, blinks) of each marker on a page's picture, in the
    picture's own pixels, as the description gives them."""
    boxes = []
    for block in re.findall(r'\n\s+marker\b[^\n]*\n(.*?)\n\s+end\b', open(description).read(), re.S):
        rect = re.search(r'^\s+rect (\d+) (\d+) (\d+) (\d+)$', block, re.M)
        boxes.append(tuple(int(v) for v in rect.groups()) +
                     (bool(re.search(r'^\s+transparent 1$', block, re.M)), bool(re.search(r'^\s+blink 1$', block, re.M))))
    return boxes


def hidden_by_transparent_markers(shot, own, picture, description, origin):
    """Pixels of the transparent markers' boxes where the player's own picture leaves the picture
    file's pixel alone (outside the drawn outline, line and arrow) but the screen shows something
    else: what a marker hides that it should show through. The blinking marker's box is left out."""
    x0, y0, width, _ = image_places(description)[0]
    scale = width // len(picture[0])
    boxes = marker_boxes(description)
    blinking = [b for b in boxes if b[5]]
    hidden = 0
    for left, top, right, bottom, transparent, _ in boxes:
        if not transparent:
            continue
        for py in range(top * scale, bottom * scale):
            for px in range(left * scale, right * scale):
                if any(b[0] * scale <= px < b[2] * scale and b[1] * scale <= py < b[3] * scale for b in blinking):
                    continue
                want = picture[py // scale][px // scale]
                if close(own.pixel(x0 + px, y0 + py), want) and \
                        not close(shot.pixel(origin[0] + x0 + px, origin[1] + y0 + py), want):
                    hidden += 1
    return hidden


def play_hotspots_demo(p, placed=None):
    course = p.course('hotspots-demo')
    description = os.path.join(p.source, 'hotspots-demo.course')
    picture = read_landscape(description, 'house.bmp')
    own = p.own_rendering(course, 2500)
    p.start(course)
    if placed:
        placed(p)
    # Where the page lies on the screen: at the window's place (a window manager may move it).
    ox, oy = p.s.origin(p.window)
    p.s.wait_for('the house page', lambda shot: not close(shot.pixel(ox + 260, oy + 200), colour(0x00F0F0F0)))
    # Over a whole blink cycle (2 s) the still markers (the box, the transparent ellipse round the
    # sun, the line with its arrow) must show as the player's own picture does, the picture
    # through the transparent ones; the blinking label's place is left out.
    for moment in range(4):
        time.sleep(0.6)
        shot = p.s.capture()
        hidden = hidden_by_transparent_markers(shot, own, picture, description, (ox, oy))
        if hidden:
            p.s.save(shot, 'hotspots-screen.ppm')
            raise AssertionError('moment %d: the transparent markers hide %d pixels of the picture beneath them'
                                 % (moment, hidden))
        bad = differing(shot, own, ox + 20, oy + 20, 20, 20, 480, 240)
        if bad > 0.002 * 480 * 240:
            p.s.save(shot, 'hotspots-screen.ppm')
            raise AssertionError('moment %d: the picture with its markers differs from the player\'s own '
                                 'picture in %d pixels' % (moment, bad))
        # Inside the transparent ellipse round the sun: the picture itself, fifteen times larger.
        for sx, sy in ((23, 5), (26, 2), (29, 8), (26, 6)):
            want = picture[sy][sx]
            got = shot.pixel(ox + 20 + sx * 15 + 7, oy + 20 + sy * 15 + 7)
            if not close(got, want):
                p.s.save(shot, 'hotspots-screen.ppm')
                raise AssertionError('moment %d: inside the transparent ellipse at picture pixel %d,%d the '
                                     'screen shows %s, the picture %s' % (moment, sx, sy, got, want))
    p.s.click(ox + 20 + 7 * 15, oy + 20 + 10 * 15)  # the house
    p.s.wait_for('the inside page', lambda shot: close(shot.pixel(ox + 260, oy + 200), colour(0x00F0F0F0)))


def play_hotspots_demo_managed(p):
    """The hotspots demo on a screen with a window manager: there the player's window is shown in
    other steps, and its markers once came out as grey boxes. The manager's frame round the
    player, its title bar with close, minimise and move included, lies whole on the screen."""
    p.s.window_manager()
    play_hotspots_demo(p, lambda p: p.check_frame_on_screen(p.window))
    p.check_frame_on_screen(p.window, wait=0)


def ftp_server(p, root):
    """The tests' FTP server on 127.0.0.1 with its folder root (its user "stall" is never answered
    a STOR); its port."""
    script = os.path.join(p.source, os.pardir, 'src', 'scoring', 'net', 'testing', 'ftp_server.py')
    server = subprocess.Popen(['/usr/bin/python3', '-B', script, root, os.path.join(p.s.folder, 'ftp.log')],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    p.servers.append(server)
    line = server.stdout.readline().decode().strip()
    if not line.isdigit():
        raise AssertionError('the FTP server did not start')
    return int(line)


def beside(p, window, owner):
    """A click on the owner's window where the window's frame leaves it uncovered."""
    x, y, w, h = p.s.frame(window)
    ox, oy = p.s.origin(owner)
    _, _, ow, oh = p.s.geometry(owner)
    for u, v in ((ox + ow - 10, oy + oh - 10), (ox + 10, oy + oh - 10), (ox + ow - 10, oy + 10)):
        if not (x <= u < x + w and y <= v < y + h):
            p.s.click(u, v)
            return
    raise AssertionError('the window at %s covers its owner' % ((x, y, w, h),))


def play_test_demo_managed(p):
    """The test demo under a window manager, with its tracking file uploaded when the test ends, to
    an FTP server that never answers the upload. Each dialog lies over its owner, whole on the
    screen and stacked above it, as the manager's own frames and stacking tell: the Login window
    over the player; "Access Denied." for a name nobody is listed under over the Login window,
    which stays on the screen beneath it to be answered again; the automatic upload's window over
    the player, where the learner sees it run and can cancel it."""
    p.s.window_manager()
    ftp = os.path.join(p.s.folder, 'ftp')
    os.makedirs(os.path.join(ftp, 'inbox'))
    port = ftp_server(p, ftp)
    description = open(os.path.join(p.source, 'test-demo.course')).read().replace(
        '  track 1\n', '  track 1\n  send-ftp 1\n  ftp-address "ftp://127.0.0.1:%d/inbox"\n  ftp-user "stall"\n'
        '  ftp-password "secret"\n' % port, 1)
    source = os.path.join(p.s.folder, 'uploading.course')
    open(source, 'w').write(description)
    course = os.path.join(p.s.folder, 'uploading.vcc')
    builder = course_builder(p)
    subprocess.run([builder, source, course], check=True, stdout=subprocess.DEVNULL, timeout=60)
    welcome = 0x00FFE0C0
    p.start(course)
    p.check_frame_on_screen(p.window)
    main = p.window
    ox, oy = p.s.origin(main)
    p.s.wait_for('the welcome page', page_colour_at(ox + 600, oy + 300, welcome), timeout=30)
    p.s.click(ox + 120, oy + 136)  # "Start the test"
    login = p.s.wait_window('Login', timeout=30)
    p.check_over_owner(login, main, 'the Login window')
    beside(p, login, main)
    time.sleep(1.0)
    p.check_over_owner(login, main, 'the Login window after a click on the player', wait=10)
    p.s.type('Nobody', login)
    p.s.key('Return')
    deadline = time.time() + 30
    boxes = []
    while not boxes:
        # A box is framed by the window manager (a tooltip is not).
        boxes = [w for w, _ in p.other_windows() if w != login and p.s.frame(w)]
        if not boxes and time.time() > deadline:
            raise AssertionError('no "Access Denied." box showed; player log:\n' + p.s.player_log())
        time.sleep(0.1)
    box = boxes[-1]
    caption = p.s.name(box)  # the program's boxes' caption
    box_frame = p.check_over_owner(box, login, 'the "Access Denied." box')
    # Beneath the box the Login window stays mapped, above the player, and shows where the box
    # leaves it uncovered.
    time.sleep(1.0)
    if not p.s.viewable(login):
        raise AssertionError('the Login window went from the screen under "Access Denied."')
    login_frame = p.check_over_owner(login, main, 'the Login window under "Access Denied."', wait=10)
    lx, ly = p.s.origin(login)
    _, _, lw, lh = p.s.geometry(login)
    uncovered = [(u, v) for v in range(ly, ly + lh, 4) for u in range(lx, lx + lw, 4)
                 if not (box_frame[0] <= u < box_frame[0] + box_frame[2] and box_frame[1] <= v < box_frame[1] + box_frame[3])]
    if not uncovered:
        raise AssertionError('the box at %s covers the whole Login window at %s' % (box_frame, login_frame))
    p.s.wait_for('the Login window at %s beside the box at %s, not the page' % (login_frame, box_frame),
                  lambda shot: sum(1 for u, v in uncovered if close(shot.pixel(u, v), colour(welcome)))
                  <= len(uncovered) // 10)
    p.s.xdotool('windowfocus', '--sync', box)
    p.s.key('Escape')  # Cancel: back to the Login window
    p.s.wait_gone(caption)
    p.s.xdotool('windowfocus', '--sync', login)
    p.s.key('ctrl+a')
    p.s.type('Smith', login)
    p.s.key('Return')
    # Every test page left unanswered with its Next, the last with its Finish.
    pages = (0x00E0FFE0, 0x00E0E0FF, 0x00FFE0E0, 0x00E0F0FF)
    for number, page in enumerate(pages, 1):
        p.s.wait_for('test page %d' % number, page_colour_at(ox + 600, oy + 20, page))
        p.s.click(ox + (565 if number < len(pages) else 555), oy + 436)
    left = p.s.wait_window('Questions Left', timeout=30)
    p.check_over_owner(left, main, 'Questions Left')
    p.s.xdotool('windowfocus', '--sync', left)
    p.s.key('Return')
    # The test's end writes the tracking file and uploads it, in a window of its own.
    upload = p.wait_window_alone('Internet File Transfer', leaving=('Questions Left',), timeout=30)
    p.check_over_owner(upload, main, 'the upload\'s window')
    # A click on the player beside it, as an impatient learner's, leaves it above the player.
    beside(p, upload, main)
    time.sleep(1.0)
    p.check_over_owner(upload, main, 'the upload\'s window after a click on the player', wait=10)
    p.s.xdotool('windowfocus', '--sync', upload)
    p.s.key('Escape')  # Cancel: the server never answers
    # The learner is told the file did not go, over the player.
    told = p.s.wait_window(caption, timeout=30)
    p.check_over_owner(told, main, 'the box saying that the upload failed')
    p.s.xdotool('windowfocus', '--sync', told)
    p.s.key('Return')
    score = p.wait_window_alone('Score', leaving=(caption, 'Internet File Transfer'), timeout=30)
    p.check_over_owner(score, main, 'the Score window')
    p.s.xdotool('windowfocus', '--sync', score)
    p.s.key('Return')
    p.s.wait_gone('Score')


def read_sheet(pdf, dpi):
    """The first sheet of a PDF as pdftoppm draws it at dpi."""
    if not shutil.which('pdftoppm'):
        raise screen.unavailable('pdftoppm is not installed (scripts/setup.sh installs it)')
    data = subprocess.run(['pdftoppm', '-r', str(dpi), '-f', '1', '-l', '1', pdf], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60).stdout
    if not data:
        raise AssertionError('pdftoppm could not read %s' % pdf)
    return screen.read_ppm(data)


def play_printed_page(p):
    """Ctrl+P prints the page as the learner sees it. The vector demo's page (pictures and a button
    face in windows of their own over the page) is printed through the print dialog as Qt shows it,
    answered with keys: "Print to File (PDF)" and a file name. Read back by pdftoppm, the sheet
    carries the page in its proportions, and every coloured pixel of the page on the screen is of
    its colour at its place on the sheet."""
    course = p.course('vector-demo')
    background = colour(0x00F0F0F0)
    p.start(course)
    p.s.wait_for('the page', page_colour_at(630, 470, 0x00F0F0F0))
    time.sleep(1.5)
    shown = p.s.capture()
    pdf = os.path.join(p.s.folder, 'printed.pdf')
    p.s.xdotool('windowfocus', '--sync', p.window)
    p.s.key('ctrl+p')
    dialog = p.wait_window_alone('Print')
    p.check_on_screen(dialog, 'the Print window')
    p.s.xdotool('windowfocus', '--sync', dialog)
    choose_print_to_file(p, dialog, pdf)
    p.s.wait_gone('Print')
    deadline = time.time() + 30
    while not (os.path.exists(pdf) and open(pdf, 'rb').read().rstrip().endswith(b'%%EOF')):
        if time.time() > deadline:
            raise AssertionError('nothing was printed into %s; player log:\n%s' % (pdf, p.s.player_log()))
        time.sleep(0.2)
    sheet = read_sheet(pdf, 200)
    inked = [(x, y) for y in range(0, sheet.height, 2) for x in range(0, sheet.width, 2)
             if min(sheet.pixel(x, y)) < 245]
    if not inked:
        raise AssertionError('the printed sheet is blank')
    left, top = min(x for x, _ in inked), min(y for _, y in inked)
    right, bottom = max(x for x, _ in inked) + 2, max(y for _, y in inked) + 2
    width, height = right - left, bottom - top
    if abs(width * 480 - height * 640) > 0.02 * 640 * height:
        p.s.save(sheet, 'sheet.ppm')
        raise AssertionError('the printed picture is %d x %d, not in the page\'s proportions' % (width, height))
    # Each block of 8 x 8 pixels of the page that is mostly coloured (not its background) against
    # the same place on the sheet, by their mean colours: the printer's enlarging smooths the
    # edges of lines a pixel wide, and leaves a block's mean.
    def mean(image, x0, y0, x1, y1):
        sums, count = [0, 0, 0], (x1 - x0) * (y1 - y0)
        for y in range(y0, y1):
            for x in range(x0, x1):
                for c, value in enumerate(image.pixel(x, y)):
                    sums[c] += value
        return [v / count for v in sums]
    block, coloured, wrong = 8, 0, []
    for by in range(0, 480, block):
        for bx in range(0, 640, block):
            if sum(1 for v in range(by, by + block) for u in range(bx, bx + block)
                   if not close(shown.pixel(u, v), background, 24)) * 2 < block * block:
                continue
            coloured += 1
            want = mean(shown, bx, by, bx + block, by + block)
            got = mean(sheet, left + bx * width // 640, top + by * height // 480, left + (bx + block) * width // 640,
                       top + (by + block) * height // 480)
            if max(abs(a - b) for a, b in zip(want, got)) > 32:
                wrong.append((bx, by))
    if coloured < 640 * 480 // (block * block) // 20:
        raise AssertionError('the page shows too little besides its background to compare (%d blocks)' % coloured)
    if len(wrong) > coloured // 50:
        p.s.save(sheet, 'sheet.ppm')
        p.s.save(shown, 'screen.ppm')
        raise AssertionError('%d of the %d coloured blocks of the page on the screen are not on the printed sheet '
                             '(the first at %s)' % (len(wrong), coloured, wrong[:5]))


def choose_print_to_file(p, dialog, pdf):
    """In the print dialog as Qt shows it: the destination "Print to File (PDF)" chosen in the
    printer list, the file name typed, then Print, all with keys."""
    p.s.key('alt+n')  # the printer list ("&Name")
    p.s.key('End')    # "Print to File (PDF)" is the list's last entry
    p.s.key('alt+f')  # the "Output &file" field
    p.s.key('ctrl+a')
    p.s.type(pdf, dialog)
    p.s.key('Return')


def play_print_options_low(p):
    """The print dialog over a player that the learner has moved low on the screen: "Options >>"
    unfolds the dialog's lower part, and the grown dialog stays whole on the screen, as the X
    server places its window."""
    p.start(p.course('vector-demo'))
    p.s.wait_for('the page', page_colour_at(630, 470, 0x00F0F0F0))
    # The learner moves the player low, its foot past the screen's edge, once it has settled where
    # it placed itself.
    deadline = time.time() + 15
    while p.s.origin(p.window) != (200, 420):
        if time.time() > deadline:
            raise AssertionError('the player could not be moved to 200,420 (it lies at %s)' % (p.s.origin(p.window),))
        time.sleep(1.0)
        p.s.xdotool('windowmove', '--sync', p.window, 200, 420)
    # Moved, the window takes the keyboard again before a key reaches it; the key is pressed again
    # until the dialog shows, as a learner would.
    for _ in range(5):
        time.sleep(0.5)
        p.s.xdotool('windowfocus', '--sync', p.window)
        p.s.key('ctrl+p')
        deadline = time.time() + 5
        while time.time() < deadline and not p.s.windows('Print'):
            time.sleep(0.1)
        if p.s.windows('Print'):
            break
    dialog = p.wait_window_alone('Print')
    if p.s.origin(p.window) != (200, 420):
        raise AssertionError('the player left 200,420 for %s' % (p.s.origin(p.window),))
    _, _, _, height = p.check_on_screen(dialog, 'the Print window')
    p.s.xdotool('windowfocus', '--sync', dialog)
    p.s.key('alt+o')  # "&Options >>"
    deadline = time.time() + 15
    while True:
        x, y, w, h = p.s.geometry(dialog)
        grown = h > height
        whole = x >= 0 and y >= 0 and x + w <= 1024 and y + h <= 768
        if grown and whole:
            break
        if time.time() > deadline:
            p.s.save(p.s.capture(), 'print-options.ppm')
            raise AssertionError('the Print window %s after Options >> (%dx%d at %d,%d, %d rows high before)'
                                 % ('reaches off the screen' if grown else 'did not grow', w, h, x, y, height))
        time.sleep(0.1)
    p.s.key('Escape')
    p.s.wait_gone('Print')


def play_opened_from_the_menu(p):
    """The player started without a course; File > Open (Ctrl+O) opens the test demo, whose whole
    640 x 480 page must lie below the menu bar."""
    p.s.start(p.player, [])
    deadline = time.time() + 15
    while time.time() < deadline and not p.s.windows():
        time.sleep(0.1)
    time.sleep(0.5)
    # Keys reach the player as soon as it shows, with no click or focus given to it first and the
    # pointer off its window (where a bare X server would send them).
    p.s.xdotool('mousemove', 1020, 760)
    time.sleep(0.2)
    p.s.key('Escape')  # the splash goes at the first key
    p.s.key('ctrl+o')
    dialog = p.s.wait_window('Open')
    p.check_on_screen(dialog, 'the Open window')
    p.s.xdotool('mousemove', 600, 300)  # back over the player, as a learner's hand would be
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
    # Opened from the menu as from the command line: the page keys leave the welcome page as it is,
    # the exam's questions (the next book) behind the test's login.
    keys_keep_the_questions(p, 0x00FFE0C0, 0x00E0FFE0, 'the welcome page opened from the menu', origin=(x, top))
    # File > Print Setup, through the menu's keys: centred on the player and whole on the screen.
    main_window = p.s.main_window()
    main = p.s.geometry(main_window)
    p.s.xdotool('windowfocus', '--sync', main_window)
    p.s.key('alt+f')
    time.sleep(0.3)
    p.s.key('r')
    setup = p.s.wait_window('Print Setup')
    p.check_centred(setup, 'the Print Setup window', main)
    p.s.xdotool('windowfocus', '--sync', setup)
    p.s.key('Escape')
    deadline = time.time() + 5
    while time.time() < deadline and p.s.windows('Print Setup'):
        time.sleep(0.1)
    # F1: the learner's help page beside the program goes to the desktop's opener.
    told = len(p.s.opened())  # the page keys' check pressed F1 before
    p.s.key('F1')
    help_page = os.path.join(os.path.dirname(os.path.abspath(p.player)), 'corvane-help.html')
    deadline = time.time() + 10
    while time.time() < deadline and len(p.s.opened()) <= told:
        time.sleep(0.1)
    if len(p.s.opened()) <= told or set(p.s.opened()) != {help_page}:
        raise AssertionError('F1 opened %r, not %s' % (p.s.opened(), help_page))
    text = open(help_page).read()
    # The table of contents' Help button opens the page at this section.
    if 'id="contents"' not in text:
        raise AssertionError('the help page has no section "contents"')
    for topic in ('Contents', 'Bookmarks', 'Index', 'Taking a test', 'Answering questions'):
        if topic not in text:
            raise AssertionError('the help page says nothing of ' + topic)


def play_tour(p):
    course = p.clip_course('tour')
    description = os.path.join(p.built, 'tour-files', 'tour.course')
    own = p.own_rendering(course, 2500)
    p.start(course)
    p.s.wait_for('the contents page', page_colour_at(20, 420, 0x00FFF4E8))
    time.sleep(0.3)
    p.same_as_own(p.s.capture(), own, 640, 480, 'the contents page')
    # The Index button (235 330 170 40) opens the word index the builder made of the tour's pages.
    p.s.click(235 + 85, 330 + 20)
    p.s.wait_window('Index')
    p.s.key('Escape')
    p.s.wait_gone('Index')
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
    # The test's questions are the book after this one: Page Down never shows them outside the test.
    keys_keep_the_questions(p, 0x00E0E0FF, 0x00E0FFE0, 'the tour\'s last page, outside the test', home_at=(630, 20),
                            keys=('Next', 'Next'))
    # The test admits the learners its page names (Smith or Jones), no one else.
    p.s.click(130, 156)  # "Start the test"
    login = p.s.wait_window('Login')
    p.s.type('Brown', login)
    p.s.key('Return')
    denied = p.wait_window_alone('Halvenworks', leaving=('Login',))
    p.s.xdotool('windowfocus', '--sync', denied)
    p.s.key('Return')  # OK: give up
    p.s.wait_gone('Login')
    p.s.wait_gone('Halvenworks')
    shot = keys_hold_the_page(p, [], 'the tour\'s last page after the name was refused')
    if not close(shot.pixel(630, 20), colour(0x00E0E0FF)):
        raise AssertionError('the test started for a name its login does not list')
    p.s.click(130, 156)  # "Start the test" again
    capitals, rivers = 0x00E0FFE0, 0x00E0E0FF

    def turn_by_keys(p):
        # Within the running test the keys turn its pages, and stop at its ends: the end of the
        # test stays with its Finish button.
        keys_hold_the_page(p, ['Prior'], 'the test\'s first page')
        p.s.key('Next')
        p.s.wait_for('the second test page after Page Down', page_colour_at(600, 20, rivers))
        keys_hold_the_page(p, ['Next'], 'the test\'s last page')
        p.s.key('Prior')
        p.s.wait_for('the first test page after Page Up', page_colour_at(600, 20, capitals))
        p.s.key('Next')
        p.s.wait_for('the second test page again', page_colour_at(600, 20, rivers))
    take_the_test(p, next_button, next_button, capitals, rivers, 'Sample test', turning=turn_by_keys)


def clip_frames(clip, width, height):
    """Every frame of a clip as ffmpeg decodes it, scaled to width x height by repeating pixels."""
    raw = subprocess.run(['ffmpeg', '-hide_banner', '-loglevel', 'error', '-i', clip, '-vf',
                          'scale=%d:%d:flags=neighbor' % (width, height), '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'],
                         stdout=subprocess.PIPE, timeout=60).stdout
    size = width * height * 3
    frames = [screen.Image(width, height, raw[i:i + size]) for i in range(0, len(raw) - size + 1, size)]
    if not frames:
        raise AssertionError('ffmpeg decoded no frame of ' + clip)
    return frames


def nearest_frame(shot, frames, x, y, area=None, step=2):
    """(share of differing pixels, frame number) of the clip frame that the screen shows best at
    x, y; area (left, top, width, height) limits the comparison to a part of the frame."""
    left, top, width, height = area or (0, 0, frames[0].width, frames[0].height)
    best = (1.0, -1)
    for number, frame in enumerate(frames):
        bad = total = 0
        for fy in range(top, top + height, step):
            for fx in range(left, left + width, step):
                total += 1
                if not close(shot.pixel(x + fx, y + fy), frame.pixel(fx, fy), 40):
                    bad += 1
        best = min(best, (bad / total, number))
    return best


def play_video_demo(p):
    """The video plays by itself and repeats; its play bar's button stops it on a frame of the
    clip and starts it again; the page's stretched background and the button's face play the clip
    on their own."""
    course = p.clip_course('video-demo')
    p.clear_cache(course)
    clip = os.path.join(p.built, 'video-demo-files', 'pattern.avi')
    # The description's places: the video 40 30 240 206 (the 160 x 120 clip at 1.5 times its size
    # over its play bar), the background stretched to the 640 x 480 page, the button 40 280 200 140.
    video = clip_frames(clip, 240, 180)
    page = clip_frames(clip, 640, 480)
    stop = (52, 222)  # the play bar's button
    right_side = (290, 0, 350, 480)  # of the page, which nothing covers

    def plays_the_clip(shot, what, background=True):
        for name, frames, at, area, step in (('the video', video, (40, 30), None, 2),
                                             ('the background', page, (0, 0), right_side, 5))[:1 + background]:
            share, number = nearest_frame(shot, frames, at[0], at[1], area, step)
            if share > 0.02:
                p.s.save(shot, 'video-screen.ppm')
                raise AssertionError('%s: %s shows no frame of the clip (the nearest, %d, differs in %.1f%% '
                                     'of its pixels)' % (what, name, number, 100 * share))
    own = p.own_rendering(course, 4000)
    p.check_cache_cleared(course)
    # The background's first frame may come later than the video's on a busy machine.
    try:
        plays_the_clip(own, 'the player\'s own picture', background=False)
    except AssertionError:
        # A machine busy with other programs starts the player and its clips more slowly: once
        # more, later. A video that never shows a picture still fails here.
        own = p.own_rendering(course, 8000)
        p.check_cache_cleared(course)
        plays_the_clip(own, 'the player\'s own picture 8 s after its start', background=False)
    p.start(course)

    def no_message(when):
        # The player's messages (a clip that failed to open or to play) come in its own name.
        if p.s.windows('Halvenworks'):
            p.s.save(p.s.capture(), 'video-message.ppm')
            raise AssertionError('%s: a message of the player stands over the videos; player log:\n%s'
                                 % (when, p.s.player_log()))
    try:
        p.s.wait_for('the video page', lambda shot: nearest_frame(shot, video, 40, 30, step=6)[0] < 0.05, timeout=15)
    except AssertionError:
        no_message('while the page opened')
        raise
    time.sleep(0.3)
    p.same_as_own(p.s.capture(), own, 28, 26, 'the play bar\'s button', at=(40, 210))
    shots = []
    for moment in range(3):
        shots.append(p.s.capture())
        plays_the_clip(shots[-1], 'while playing, moment %d' % moment)
        time.sleep(0.4)
    for (a, b), (name, area) in zip(((0, 1), (1, 2), (0, 2)), (('video', (40, 30, 240, 180)),
                                                                 ('background', right_side),
                                                                 ('button\'s face', (50, 290, 180, 120)))):
        if differing(shots[a], shots[b], *area[:2], *area) < 100:
            # A busy machine can hold a picture back for a moment: it must move on within 4 s.
            try:
                p.s.wait_for('the %s moving on' % name,
                             lambda shot: differing(shots[a], shot, *area[:2], *area) >= 100, timeout=4)
            except AssertionError:
                raise AssertionError('the %s shows the same picture for over 4 s' % name)
    p.s.click(*stop)
    time.sleep(0.6)

    def still(previous=[None]):
        shot = p.s.capture()
        before, previous[0] = previous[0], shot
        return shot if before and differing(before, shot, 40, 30, 40, 30, 240, 180) == 0 else None
    deadline = time.time() + 5
    stopped = still()
    while not stopped:
        if time.time() > deadline:
            raise AssertionError('the video kept playing after its button was clicked')
        time.sleep(0.5)
        stopped = still()
    no_message('once the video stood still')
    share, number = nearest_frame(stopped, video, 40, 30, step=1)
    if share > 0.01:
        p.s.save(stopped, 'video-stopped.ppm')
        raise AssertionError('the stopped video differs from the nearest frame of the clip (%d) in %.1f%% of its '
                             'pixels' % (number, 100 * share))
    later = p.s.wait_for('the background playing on while the video stands still',
                         lambda shot: differing(stopped, shot, *right_side[:2], *right_side) >= 100, timeout=5)
    if differing(stopped, later, 40, 30, 40, 30, 240, 180):
        raise AssertionError('the stopped video moved')
    p.s.click(*stop)
    p.s.wait_for('the video playing again',
                 lambda shot: differing(stopped, shot, 40, 30, 40, 30, 240, 180) > 100, timeout=5)
    no_message('at the end')


# The paged course's twenty page colours (0x00BBGGRR), each page on its own.
PAGED_COLOURS = [0x00F000A0 - 0x000A0000 * n + 0x0000000A * n for n in range(20)]


def paged_video_description(clips=True):
    """Twenty pages, each with what a video-rich course shows at once: a text box, a picture that
    appears through a transition, a short tone (a hidden button that plays it as the page shows),
    a video that starts by itself, the page's background image playing the clip in a loop and a
    button whose face is the clip. The clip covers the page: the text box wears the page's colour.
    Without clips: the same pages without the video, the background clip and the button."""
    lines = ['settings', '  width 640', '  height 480', '  screen-size 0', 'end',
             'subfile pattern.avi file pattern.avi', 'subfile picture.bmp file picture.bmp',
             'subfile tone.wav tone 22050 1 16 300',
             'book MAIN.NAV', '  title "Main"', '  id 1']
    for n, bgr in enumerate(PAGED_COLOURS, 1):
        lines += ['  page', '    title "Page %d"' % n, '    background 0x%08X' % bgr, '    solid 1',
                  '    textbox', '      place 300 20 320 60', '      background 0x%08X' % bgr, '      document',
                  '        run "Page %d of %d" size 14' % (n, len(PAGED_COLOURS)), '      end', '    end',
                  '    image', '      file picture.bmp', '      x 300', '      y 100', '      width 160',
                  '      height 120', '      scale 1', '      transition %d' % (1 + n % 20), '      duration 0.5',
                  '    end',
                  '    button', '      place 600 440 20 20', '      show-in-reader 0', '      action',
                  '        id 4', '        start 0', '        media "tone.wav"', '      end', '    end']
        if clips:
            lines += ['    video', '      place 40 30 160 146', '      auto-play 1', '      repeat 1',
                      '      file pattern.avi', '    end',
                      '    background-image', '      file pattern.avi', '      scale 1', '      loop 1',
                      '      auto-resize 0', '    end',
                      '    button', '      place 40 280 160 120', '      caption "Clip"', '      face pattern.avi',
                      '    end']
        lines += ['  end']
    return '\n'.join(lines + ['end']) + '\n'


def page_at_learners_pace(p, at, step, changes, ox, oy):
    """Pages back and forth through the paged course with Page Down and Page Up, one change every
    1.5 s, from page at going by step: (the page it ends on, its step, each change's time from the
    key to the new page's colour, sorted)."""
    took = []
    for _ in range(changes):
        if not 1 <= at + step <= len(PAGED_COLOURS):
            step = -step
        at += step
        pressed = time.time()
        p.s.xdotool('key', 'Next' if step > 0 else 'Prior')
        p.s.wait_for('page %d at a learner\'s pace' % at, page_colour_at(ox + 610, oy + 75, PAGED_COLOURS[at - 1]),
                     timeout=30)
        took.append(time.time() - pressed)
        time.sleep(max(0.0, 1.5 - (time.time() - pressed)))
    return at, step, sorted(took)


def process_figures(pid):
    """(open files, threads, resident memory in MB) of a running process, from /proc."""
    fds = len(os.listdir('/proc/%d/fd' % pid))
    status = dict(line.split(':', 1) for line in open('/proc/%d/status' % pid).read().split('\n') if ':' in line)
    return fds, int(status['Threads']), int(status['VmRSS'].split()[0]) / 1024


def play_video_paging(p):
    """A learner skims a video-rich course with Page Down and Page Up, about three pages a second,
    under a window manager and the desktop's usual limit of 1,024 open files: each page's clips
    (a video, the looping background, a button face) start as it shows and go as it is left.

    Not a timed test but a check of what the skimming costs, with generous bounds: the player's open
    files stay under half the limit, no clip's pipeline fails, memory comes back to within 150 MB of
    where it stood before the paging 20 seconds after it stops, and the clips of the page the paging
    ends on play. The figures are printed for the record."""
    import resource
    if not shutil.which('ffmpeg'):
        raise screen.unavailable('ffmpeg is not installed (scripts/setup.sh installs it)')
    p.s.window_manager()
    folder = p.s.folder
    clip = os.path.join(folder, 'pattern.avi')
    for args in (['-f', 'lavfi', '-i', 'testsrc=size=160x120:rate=10', '-frames:v', '50', '-c:v', 'cinepak', clip],
                 ['-f', 'lavfi', '-i', 'testsrc=size=160x120', '-frames:v', '1', os.path.join(folder, 'picture.bmp')]):
        subprocess.run(['ffmpeg', '-hide_banner', '-loglevel', 'error', '-y'] + args, check=True, timeout=60)
    p.start(p.build_course('plain', paged_video_description(clips=False)))
    ox, oy = p.s.origin(p.window)
    p.s.xdotool('windowactivate', '--sync', p.window)
    p.s.wait_for('the first page', page_colour_at(ox + 610, oy + 75, PAGED_COLOURS[0]), timeout=30)
    time.sleep(1.0)
    plain = page_at_learners_pace(p, 1, 1, 20, ox, oy)[2]
    stop_player(p)
    course = p.build_course('paged', paged_video_description())
    limit = resource.getrlimit(resource.RLIMIT_NOFILE)
    # The player inherits the limit (the soft one, as a desktop session sets it).
    resource.setrlimit(resource.RLIMIT_NOFILE, (1024, limit[1]))
    try:
        p.start(course)
    finally:
        resource.setrlimit(resource.RLIMIT_NOFILE, limit)
    pid = p.s.player.pid
    if not re.search(r'^Max open files +1024 ', open('/proc/%d/limits' % pid).read(), re.M):
        raise AssertionError('the player runs without the limit of 1,024 open files')
    video = clip_frames(clip, 160, 120)
    ox, oy = p.s.origin(p.window)
    p.s.xdotool('windowactivate', '--sync', p.window)
    p.s.wait_for('the first page\'s video playing',
                 lambda shot: nearest_frame(shot, video, ox + 40, oy + 30, step=6)[0] < 0.05, timeout=30)
    # First at a learner's pace, a page every 1.5 s: each page change finds the interface free to
    # start the next page's video surfaces (the library says when one could not start because the
    # interface thread was held), and the next page comes about as soon as on the same pages
    # without clips, paged the same way before.
    at, step, took = page_at_learners_pace(p, 1, 1, 40, ox, oy)
    failed = p.s.player_log().count('Failed to start video surface')
    print('40 page changes at a learner\'s pace: median %.2f s, longest %.2f s; without clips: median %.2f s, '
          'longest %.2f s' % (took[len(took) // 2], took[-1], plain[len(plain) // 2], plain[-1]))
    if failed:
        raise AssertionError('%d video surfaces could not start at a learner\'s pace; player log (end):\n%s'
                             % (failed, p.s.player_log()[-3000:]))
    # A held interface thread adds whole seconds to a change (each stop of a clip waited 300 ms a
    # picture); what load adds to both is far less.
    if took[len(took) // 2] > plain[len(plain) // 2] + 0.35:
        raise AssertionError('a page of clips comes after %.2f s (median), one without after %.2f s'
                             % (took[len(took) // 2], plain[len(plain) // 2]))
    # Its clips read and under way.
    time.sleep(5)
    start = process_figures(pid)
    peak = start
    changes = 300
    for _ in range(changes):
        if not 1 <= at + step <= len(PAGED_COLOURS):
            step = -step
        at += step
        p.s.xdotool('key', 'Next' if step > 0 else 'Prior')
        time.sleep(0.33)
        if p.s.player.poll() is not None:
            raise AssertionError('the player ended while paging; log:\n' + p.s.player_log()[-4000:])
        peak = tuple(max(a, b) for a, b in zip(peak, process_figures(pid)))
    p.s.wait_for('page %d, where the paging ended' % at, page_colour_at(ox + 610, oy + 75, PAGED_COLOURS[at - 1]),
                 timeout=30)
    time.sleep(20)
    after = process_figures(pid)
    print('%d page changes: open files %d at the start, %d at the peak, %d 20 s after; threads %d, %d, %d; '
          'memory %.0f MB, %.0f MB, %.0f MB' % (changes, start[0], peak[0], after[0], start[1], peak[1], after[1],
                                               start[2], peak[2], after[2]))
    faults = []
    if peak[0] >= 512:
        faults.append('the player held %d open files at once' % peak[0])
    failures = p.s.player_log().count('Unable to set the pipeline')
    if failures:
        faults.append('%d clips failed to start their pipeline' % failures)
    # A player built with AddressSanitizer keeps what it frees in quarantine: its memory is not judged.
    with open(p.player, 'rb') as program:
        sanitized = b'__asan_init' in program.read()
    if sanitized:
        print('the player is built with AddressSanitizer: its memory is not judged')
    elif after[2] > start[2] + 150:
        faults.append('memory stood at %.0f MB 20 s after the paging, %.0f MB at its start' % (after[2], start[2]))
    if faults:
        raise AssertionError('; '.join(faults) + '; player log (end):\n' + p.s.player_log()[-3000:])
    # The clips of the page the paging ended on play: the video and the button's face move on.
    first = p.s.capture()
    for name, area in (('video', (40, 30, 160, 120)), ('button\'s face', (50, 290, 140, 100))):
        x, y = ox + area[0], oy + area[1]
        p.s.wait_for('the %s of page %d moving on' % (name, at),
                     lambda shot: differing(first, shot, x, y, x, y, *area[2:]) >= 100, timeout=10)


# The web-paged course's page colours.
WEB_PAGED_COLOURS = [0x00E0F040 + 0x0000000A * n for n in range(12)]


def web_paged_description(address):
    """Twelve pages, each with a web browser object showing the same local page above the page's
    own colour."""
    lines = ['settings', '  width 640', '  height 480', '  screen-size 0', 'end', 'book MAIN.NAV', '  title "Main"',
             '  id 1']
    for n, bgr in enumerate(WEB_PAGED_COLOURS, 1):
        lines += ['  page', '    title "Web %d"' % n, '    background 0x%08X' % bgr, '    solid 1', '    browser',
                  '      place 20 20 600 300', '      address "%s"' % address, '    end', '  end']
    return '\n'.join(lines + ['end']) + '\n'


def zombie_children(pid):
    """The process ids of the process's descendants (its children, theirs and so on: the web
    engine's helpers start their own) that ended and were not reaped, from /proc."""
    states, parents = {}, {}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            stat = open('/proc/%s/stat' % entry).read()
        except OSError:
            continue
        fields = stat[stat.rindex(')') + 2:].split()
        states[int(entry)], parents[int(entry)] = fields[0], int(fields[1])
    def descends(p):
        seen = set()
        while p in parents and p not in seen:
            seen.add(p)
            p = parents[p]
            if p == pid:
                return True
        return False
    return [p for p, state in states.items() if state == 'Z' and descends(p)]


def play_web_paging(p):
    """A learner pages back and forth through pages that each show a web page, under a window
    manager: each page's browser starts a helper process of the web engine, which ends once the
    page is left. None stays behind unreaped below the player: its own children, and the helpers'
    children, which the engine's helpers reap themselves."""
    p.s.window_manager()
    folder = p.s.folder
    page = os.path.join(folder, 'page.html')
    shutil.copy(os.path.join(p.source, 'web-demo.html'), page)
    course = p.build_course('webs', web_paged_description('file://' + page))
    p.start(course)
    pid = p.s.player.pid
    ox, oy = p.s.origin(p.window)
    p.s.xdotool('windowactivate', '--sync', p.window)
    p.s.wait_for('the first page', page_colour_at(ox + 630, oy + 470, WEB_PAGED_COLOURS[0]), timeout=30)
    most, at, step = 0, 1, 1
    for _ in range(60):
        if not 1 <= at + step <= len(WEB_PAGED_COLOURS):
            step = -step
        at += step
        p.s.xdotool('key', 'Next' if step > 0 else 'Prior')
        time.sleep(0.33)
        most = max(most, len(zombie_children(pid)))
    p.s.wait_for('page %d, where the paging ended' % at, page_colour_at(ox + 630, oy + 470, WEB_PAGED_COLOURS[at - 1]),
                 timeout=30)
    time.sleep(5)
    left = zombie_children(pid)
    print('zombie descendants of the player: at most %d at once while paging, %d 5 s after' % (most, len(left)))
    # The engine reaps a helper a moment after it ends: one or two may be caught on the way.
    if most > 4 or left:
        raise AssertionError('helper processes stayed unreaped: %d at once while paging, %d 5 s after (%s)'
                             % (most, len(left), left))


def play_audio_demo(p):
    """The page's timed buttons play the tone and then the melody by themselves and open Audio
    Playback, whose Play button plays the tone again; the Tone button plays it once more. What
    reaches a private sound server is recorded: the description's tone is 440 Hz for 1000 ms, its
    melody four quarter notes at 120 beats a minute (two seconds), which the course builder writes
    rising by whole tones from middle C. A failed check leaves in its message what was recorded
    (and the recording as a WAV file beside the courses, or in CORVANE_DEMO_DIR)."""
    course = p.course('audio-demo')
    p.clear_cache(course)
    own = p.own_rendering(course, 2500)
    try:
        sound = screen.SoundServer(p.s.folder)
        sound.record()
    except screen.Skip as why:
        print('the sound is not checked: %s' % why)
        sound = None
    try:
        p.s.start(p.player, [course], sound.env() if sound else None)
        p.s.wait_for('the sounds page', page_colour_at(600, 300, 0x00E0F0FF))
        time.sleep(0.3)
        p.same_as_own(p.s.capture(), own, 640, 480, 'the sounds page')

        def check_tone(heard, what):
            start, length, crossings = heard
            if not 0.9 <= length <= 1.2 or abs(crossings - 880) > 20:
                raise AssertionError('%s: %.2f s at %.0f swings a second, not the 1 s tone of 440 Hz'
                                     % (what, length, crossings))

        def check_melody(melody, tone):
            """The melody played after the tone, longer than it, its notes in their order, each heard
            for a half second but the last, which rings on after it ends; its notes heard from the
            recording's own pitch. A pause where the player's stream ran dry for a moment on a busy
            machine does not count: a lost or hurried part of a note does."""
            start, length, _ = melody
            notes = sound.notes(sound.heard(), start, length)
            keys = [key for _, _, key in notes]
            if start < tone[0] + tone[1] or not tone[1] + 0.5 <= length <= 3.0 or keys != [60, 62, 64, 66]:
                raise AssertionError('the melody: %.2f s long, %.2f s after the tone began, keys %s, not the four '
                                     'rising notes 60 62 64 66 after the tone' % (length, start - tone[0], keys))
            for at, held, key in notes:
                if not 0.4 <= held <= 0.6 and not (key == keys[-1] and held >= 0.4):
                    raise AssertionError('the melody\'s note %d at %.2f s: %.2f s long, not a half second (%s)'
                                         % (key, at, held, notes))
        playback = p.s.wait_window('Audio Playback', timeout=25)
        x, y, w, h = p.check_centred(playback, 'Audio Playback')
        heard = sound.wait_sounds(2) if sound else []
        if sound:
            if len(heard) != 2:
                raise AssertionError('before Audio Playback opened, %d sounds were heard, not the tone and the melody: %s'
                                     % (len(heard), heard))
            check_tone(heard[0], 'the first sound')
            check_melody(heard[1], heard[0])
        # Its Play button (where it shows on the screen) plays the file; the Stop button is
        # enabled while it plays.
        stop_button = (x + 226, y + 122, 72, 22)
        before = p.s.capture()
        p.s.click(x + 178, y + 132)
        p.s.wait_for('Stop enabled while Audio Playback plays',
                     lambda shot: differing(before, shot, *stop_button[:2], *stop_button) > 20, timeout=5)
        if sound:
            now = sound.wait_sounds(len(heard) + 1)
            if len(now) != len(heard) + 1:
                raise AssertionError('Play in Audio Playback: %d new sounds heard' % (len(now) - len(heard)))
            check_tone(now[-1], 'Audio Playback')
            heard = now
        p.s.click(x + 338, y + 181)  # OK
        p.s.wait_gone('Audio Playback')
        p.s.wait_for('the page again without the dialog', lambda shot: differing(shot, own, x, y, x, y, w, h) < 0.002 * w * h)
        p.s.click(120, 156)  # Tone
        if sound:
            now = sound.wait_sounds(len(heard) + 1)
            if len(now) != len(heard) + 1:
                raise AssertionError('the Tone button: %d new sounds heard' % (len(now) - len(heard)))
            check_tone(now[-1], 'the Tone button')
    except AssertionError as fault:
        if not sound:
            raise
        kept = sound.save_wav(os.path.join(os.environ.get('CORVANE_DEMO_DIR') or p.built, 'audio-demo-heard.wav'))
        raise AssertionError('%s\nwhat the sound server recorded (kept in %s):\n%s'
                             % (fault, kept, sound.describe())) from None
    finally:
        if sound:
            sound.close()


def rate_wave(rate):
    """A RIFF WAVE file of 200 16-bit mono samples whose header says rate samples a second, written
    from the format's layout."""
    samples = b''.join(struct.pack('<h', 3000 if i % 2 else -3000) for i in range(200))
    fmt = struct.pack('<HHIIHH', 1, 1, rate, rate * 2, 2, 16)
    body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(samples)) + samples
    return b'RIFF' + struct.pack('<I', len(body)) + body


DAMAGED_RATES = (1, 2)


def damaged_rate_description(checked):
    lines = [] if checked else ['unchecked-references']
    lines += ['subfile rate%d.wav file rate%d.wav' % (r, r) for r in DAMAGED_RATES]
    lines += ['settings', '  width 640', '  height 480', 'end', 'book MAIN.NAV', '  id 7', '  page', '    title "Sounds"',
              '    guid 1 7 0x52415445 0x53212121', '    background 0x00E0F0FF', '    solid 1']
    for i, rate in enumerate(DAMAGED_RATES):
        lines += ['    button', '      place 40 %d 160 32' % (40 + 60 * i), '      caption "Rate %d"' % rate, '      action',
                  '        id 4', '        media rate%d.wav' % rate, '      end', '    end']
    lines += ['    button', '      place 40 160 160 32', '      caption "Exit"', '      action', '        id 512', '      end',
              '    end']
    return lines + ['  end', 'end']


def play_damaged_wave_rate(p):
    """Wave files whose header says 1 and 2 samples a second, played by buttons (action 4) on a real
    sound device: each click shows one message box, and the player goes on, ending with status 0
    when closed. The course builder refuses them at the line that plays them unless told the course
    is broken on purpose."""
    for rate in DAMAGED_RATES:
        with open(os.path.join(p.s.folder, 'rate%d.wav' % rate), 'wb') as out:
            out.write(rate_wave(rate))
    said, description = build_course(p, 'rates-checked', damaged_rate_description(True), status=1)
    lines = damaged_rate_description(True)
    for rate in DAMAGED_RATES:
        line = lines.index('        media rate%d.wav' % rate) + 1
        expected = '%s:%d: "rate%d.wav" is a wave file the player cannot play (action 4 (Play audio file)): a rate of %d ' \
                   'samples a second' % (description, line, rate, rate)
        if expected not in said:
            raise AssertionError('the course builder did not refuse rate%d.wav at line %d: %s' % (rate, line, said))
    build_course(p, 'rates', damaged_rate_description(False))
    sound = screen.SoundServer(p.s.folder)
    try:
        p.s.start(p.player, [os.path.join(p.s.folder, 'rates')], sound.env())
        p.s.wait_for('the sounds page', page_colour_at(600, 300, 0x00E0F0FF), timeout=20)
        main = p.s.main_window()
        ox, oy = p.s.origin(main)
        for i, rate in enumerate(DAMAGED_RATES):
            for _ in range(2):  # twice each: a box every time
                p.s.xdotool('windowactivate', '--sync', main)
                p.s.click(ox + 120, oy + 56 + 60 * i)
                box = p.wait_window_alone('Halvenworks', timeout=15)
                bx, by, _, _ = p.s.geometry(box)
                text = (bx + 56, by + 4, 330, 26)
                shot = p.s.wait_for('the box\'s text', lambda shot: count_marks(shot, *text) > 20)
                p.s.save(shot, 'rate%d-box.ppm' % rate)
                p.s.xdotool('windowfocus', '--sync', box)
                p.s.key('Return')
                p.s.wait_gone('Halvenworks')
                # Said once: no second box follows.
                time.sleep(1.0)
                p.check_no_box('after the box of rate %d was closed' % rate)
                if p.s.player.poll() is not None:
                    raise AssertionError('the player ended (status %d) after the box of rate %d'
                                         % (p.s.player.returncode, rate))
        p.s.xdotool('windowactivate', '--sync', main)
        p.s.click(ox + 120, oy + 176)  # Exit
        try:
            status = p.s.player.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise AssertionError('the player did not end at its Exit button') from None
        if status != 0:
            raise AssertionError('the player ended with status %d; log:\n%s' % (status, p.s.player_log()))
        p.s.player = None
    finally:
        sound.close()


def count_marks(shot, x, y, width, height, dark=300, tall=6):
    """The most separate dark marks in one row of an area (each glyph of a row of asterisks has a
    dark core); a text cursor, dark in many rows of one column, does not count."""
    def is_dark(px, py):
        return sum(shot.pixel(px, py)) < dark
    cursor = {px for px in range(x, x + width) if sum(is_dark(px, py) for py in range(y, y + height)) >= tall}
    most = 0
    for py in range(y, y + height):
        marks, inside = 0, False
        for px in range(x, x + width):
            now = is_dark(px, py) and px not in cursor
            marks += now and not inside
            inside = now
        most = max(most, marks)
    return most


def ink_picture(shot, x, y, width, height, dark=450):
    """The darkness (0 white, 1 black) of the pixels inside the box round the dark ones of an area."""
    cols = [px for px in range(x, x + width) if any(sum(shot.pixel(px, py)) < dark for py in range(y, y + height))]
    rows = [py for py in range(y, y + height) if any(sum(shot.pixel(px, py)) < dark for px in range(x, x + width))]
    if not cols:
        return [[0.0]]
    return [[1 - sum(shot.pixel(px, py)) / 765 for px in range(cols[0], cols[-1] + 1)] for py in range(rows[0], rows[-1] + 1)]


def read_caption(shot, area, words):
    """Which of words an area of the screen shows, as a reader tells them apart: each word drawn by
    ImageMagick in the desktop's sans-serif font at the size of the player's captions is laid over
    the area's writing, and the one that covers it best must be far better than the next."""
    seen = ink_picture(shot, *area)
    scores = []
    for text in words:
        data = subprocess.run(['convert', '-background', 'white', '-fill', 'black', '-font', 'DejaVu-Sans',
                               '-pointsize', '12', 'label:' + text, '-trim', '+repage', '-depth', '8', 'ppm:-'],
                              stdout=subprocess.PIPE, timeout=30).stdout
        drawn = screen.read_ppm(data)
        written = ink_picture(drawn, 0, 0, drawn.width, drawn.height, 765)
        height, width = max(len(seen), len(written)), max(len(seen[0]), len(written[0]))

        def at(picture, x, y):
            x -= (width - len(picture[0])) // 2
            y -= (height - len(picture)) // 2
            return picture[y][x] if 0 <= y < len(picture) and 0 <= x < len(picture[0]) else 0.0
        scores.append((sum(abs(at(seen, x, y) - at(written, x, y)) for y in range(height) for x in range(width))
                       / (width * height), text))
    scores.sort()
    if scores[0][0] > 0.2 or scores[1][0] < scores[0][0] + 0.08:
        raise AssertionError('the caption at %s cannot be read: %s' % (area, scores))
    return scores[0][1]


def play_answers_demo(p):
    """A wrong password is refused with a message and "Swordfish" (the description's "sword*") is
    taken, each typed as asterisks; the learner pairs the five countries with capitals and a line
    for each pair appears on the panel between the columns; the score display at the foot keeps
    saying what it says outside a test."""
    course = p.course('answers-demo')
    own = p.own_rendering(course, 2500)
    p.start(course)
    p.s.wait_for('the answers page', page_colour_at(630, 470, 0x00FFF0E0))
    time.sleep(0.3)
    # Both columns of pairs are shuffled anew in every run: their captions are left out.
    still_parts = ((0, 0, 640, 88), (270, 95, 95, 210), (0, 310, 640, 170))
    for area in still_parts:
        p.same_as_own(p.s.capture(), own, area[2], area[3], 'the page at %d,%d' % area[:2], at=area[:2])
    entry = (32, 34, 200, 20)  # inside the fill-in-the-blank question's field
    main = p.s.geometry(p.s.main_window())

    def answer(text):
        p.s.click(140, 44)
        p.s.key('ctrl+a', 'BackSpace')
        p.s.type(text)
        p.s.wait_for('%d asterisks for "%s"' % (len(text), text),
                     lambda shot: count_marks(shot, *entry) == len(text), timeout=5)
        p.s.key('Return')
    answer('tuna')
    told = p.s.wait_window('Halvenworks')
    p.check_centred(told, 'the message of a wrong answer', main)
    p.s.save(p.s.capture(), 'answers-wrong.ppm')
    p.s.xdotool('windowfocus', '--sync', told)
    p.s.key('Return')
    answer('Swordfish')
    deadline = time.time() + 2
    while time.time() < deadline:
        if p.s.windows('Halvenworks'):
            p.s.save(p.s.capture(), 'answers-refused.ppm')
            raise AssertionError('"Swordfish" was refused')
        time.sleep(0.1)
    # The learner reads both columns and pairs each country with its capital, but swaps the
    # capitals of the first two countries of the description.
    pairs = re.findall(r'pair "(\w+)" "(\w+)"', open(os.path.join(p.source, 'answers-demo.course')).read())
    capital = dict(pairs)
    wrong = {pairs[0][0]: pairs[1][1], pairs[1][0]: pairs[0][1]}
    rows = [117 + 41 * i for i in range(5)]  # the centres of the five rows of pairs
    shot = p.s.capture()
    countries = [read_caption(shot, (32, row - 10, 234, 20), list(capital)) for row in rows]
    capitals = [read_caption(shot, (371, row - 10, 234, 20), list(capital.values())) for row in rows]
    if sorted(countries) != sorted(capital) or sorted(capitals) != sorted(capital.values()):
        raise AssertionError('the columns read %s and %s' % (countries, capitals))
    lights = [shot.pixel(277, row) for row in rows]
    lines = []
    for left, country in enumerate(countries):
        right = capitals.index(wrong.get(country, capital[country]))
        before = p.s.capture()
        p.s.click(150, rows[left])
        p.s.click(488, rows[right])
        # The line from the country's row at the panel's left edge to the capital's row at its
        # right edge: changed from the panel's white at eleven points along it, leaving out those
        # an earlier line crosses. However the columns are shuffled, at least seven of them stay
        # clear (earlier lines may cross at several of the points at once).
        points = [(286 + (362 - 286) * k // 12, rows[left] + (rows[right] - rows[left]) * k // 12) for k in range(1, 12)]
        points = [(x, y) for x, y in points if sum(before.pixel(x, y)) > 700]
        if len(points) < 5:
            p.s.save(before, 'answers-covered.ppm')
            raise AssertionError('earlier lines cover the way from %s to %s' % (country, capitals[right]))
        lines.append((country, points))

        def drawn(shot):
            return all(max(sum(abs(a - b) for a, b in zip(shot.pixel(x + dx, y + dy), before.pixel(x, y)))
                           for dx in (-1, 0, 1) for dy in (-1, 0, 1)) > 200 for x, y in points)
        shot = p.s.wait_for('the line from %s to %s' % (country, capitals[right]), drawn, timeout=5)
        if close(shot.pixel(277, rows[left]), lights[left], 40):
            p.s.save(shot, 'answers-pairs.ppm')
            raise AssertionError('the light beside %s did not change when it was paired' % country)
    # With the last pair the question is answered: the lines of the two swapped pairs show in
    # another colour than those of the three right ones.
    time.sleep(0.5)
    shot = p.s.capture()
    p.s.save(shot, 'answers-end.ppm')

    def line_colour(points):
        """The colour of most of a line's points (a later line may cross one of them)."""
        found = [min((shot.pixel(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)), key=sum) for x, y in points]
        return max(found, key=lambda c: sum(close(c, other, 40) for other in found))
    colours = {country: line_colour(points) for country, points in lines}
    right_ones = [colours[c] for c in capital if c not in wrong]
    wrong_ones = [colours[c] for c in wrong]
    if not all(close(c, right_ones[0], 40) for c in right_ones) or not all(close(c, wrong_ones[0], 40) for c in wrong_ones) \
            or close(right_ones[0], wrong_ones[0], 40):
        raise AssertionError('the lines of the right pairs %s and of the swapped ones %s' % (right_ones, wrong_ones))
    p.same_as_own(shot, own, 600, 50, 'the score display', at=(20, 410))


def play_web_demo(p):
    """The local page shows in the browser object as in the player's own picture; its link leads
    nowhere while hypertext jumps are off; a right click on the streaming media object and on the
    browser opens each one's properties over the page, and Escape closes them."""
    course = p.course('web-demo')
    p.clear_cache(course)
    own = p.own_rendering(course, 2500)
    p.start(course)
    # The web page's heading (#c00000) inside the browser object at 20 20 600 300; the engine
    # starts with the page, slowly on a busy machine. Once the player's window shows (the empty
    # screen around it is black), it never turns black again while the engine starts, and the
    # page's own colour (#e0f0ff, beside the browser) and the streaming media object's label show
    # before the web page does, the browser's area plain meanwhile.
    shown = False
    page_first = None
    deadline = time.time() + 100
    while True:
        shot = p.s.capture()
        if close(shot.pixel(40, 60), (0xC0, 0, 0), 40):
            break
        if not close(shot.pixel(630, 470), (0, 0, 0)):
            shown = True
        elif shown:
            p.s.save(shot, 'web-start.ppm')
            raise AssertionError('while the web page loaded, the player\'s window turned black (the streaming '
                                 'media label shows %s)' % (shot.pixel(100, 400),))
        if (page_first is None and close(shot.pixel(630, 470), (0xE0, 0xF0, 0xFF), 8)
                and differing(shot, own, 20, 340, 20, 340, 300, 110) < 0.01 * 300 * 110):
            page_first = shot
        if time.time() > deadline:
            raise AssertionError('the web page did not show; log:\n' + p.s.player_log())
        time.sleep(0.02)
    if page_first is None:
        p.s.save(shot, 'web-first.ppm')
        raise AssertionError('the web page showed before its page and the streaming media object had been drawn')
    colours = set(page_first.pixel(x, y) for x in range(20, 620, 10) for y in range(20, 320, 10))
    if len(colours) != 1:
        p.s.save(page_first, 'web-first.ppm')
        raise AssertionError('before the web page had loaded, its area was not plain: %s' % sorted(colours)[:8])
    time.sleep(0.5)
    page = p.s.capture()
    p.same_as_own(page, own, 640, 480, 'the web page')
    p.s.click(510, 129)  # "try this one"
    time.sleep(1.5)
    p.same_as_own(p.s.capture(), page, 600, 300, 'the browser after its link was clicked', at=(20, 20))
    if p.s.opened():
        raise AssertionError('the link opened %s' % p.s.opened())
    main = p.s.geometry(p.s.main_window())
    for place, title in (((100, 400), 'Streaming Media Properties'), ((300, 250), 'Configure Web Browser Window')):
        p.s.click(*place, button=3)
        dialog = p.s.wait_window(title)
        p.check_centred(dialog, title, main)
        p.s.save(p.s.capture(), title.split()[0].lower() + '.ppm')
        p.s.xdotool('windowfocus', '--sync', dialog)
        p.s.key('Escape')
        p.s.wait_gone(title)
        p.s.wait_for('the page again without %s' % title,
                     lambda shot: differing(shot, page, 0, 0, 0, 0, 640, 480) < 0.002 * 640 * 480)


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
        # A busy machine starts the player and turns its timed pages more slowly: once more, later.
        own = p.own_rendering(course, 9000)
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
    p.watch_pages(probe, [two, appendix], leaving=appendix)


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
        # Five players started at once on a busy machine may not have reached the captions page
        # 3 s after their start: once more, later. A page that never comes still fails here.
        own_captions = p.own_rendering(course, 9000)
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
        p.watch_pages(probe, [borders, captions], leaving=captions)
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
    # The note has a duration: it goes by itself.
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


# Link popups: page one, page two, page three.
LINK_COLOURS = (0x00C0E0FF, 0x00E0C0A0, 0x00A0E0C0)
# The text box of the links, below the popup note (250 x 150 at 155, 130).
LINK_BOX = (20, 320, 440, 40)
# The tick at which page two's hidden button turns the page: time enough to open the note first
# on a busy machine.
LINK_START = 8
# Page one's second text box, under the popup note: its note covers its link.
COVERED_BOX = (170, 200, 200, 40)


def link_popups_description():
    """Three pages in their colours. Page one's box has a popup link (no duration, as the
    description format's own example) and a link to the next page, and a second box under the
    note has a popup link of its own; page two's box the popup link and a hidden button that turns
    the page at tick LINK_START."""
    def box(*links, place=LINK_BOX):
        lines = ['    textbox', '      place %d %d %d %d' % place, '      document', '        run "Links: "']
        for n, (text, _) in enumerate(links):
            if n:
                lines += ['        run " | "']
            lines += ['        link %d "%s"' % (n, text)]
        lines += ['      end']
        for _, action in links:
            lines += ['      link'] + ['        ' + line for line in action] + ['      end']
        return lines + ['    end']
    note = ('popup', ['id 2', 'text "A popup note."'])
    lines = ['settings', '  width 640', '  height 480', '  screen-size 0', 'end', 'book MAIN.NAV', '  id 3']
    for n, bgr in enumerate(LINK_COLOURS, 1):
        lines += ['  page', '    title "Page %d"' % n, '    background 0x%08X' % bgr, '    solid 1']
        if n == 1:
            lines += box(note, ('next', ['id 258']))
            lines += box(note, place=COVERED_BOX)
        elif n == 2:
            lines += box(note)
            lines += ['    button', '      place 520 420 80 28', '      show-in-reader 0', '      action',
                      '        id 258', '        start %d' % LINK_START, '      end', '    end']
        lines += ['  end']
    return '\n'.join(lines + ['end']) + '\n'


def play_link_popups(p):
    """A link's popup note is the learner's to close: a second click on its link takes it away; a
    click on the note takes it away where it covers its link; a click on the box's other link
    takes it away and acts (the next page); and while it is up the page's hidden button turns the
    page at its tick."""
    one, two, three = LINK_COLOURS
    white = colour(0x00FFFFFF)
    note = (155, 130, 250, 150)
    probe = (395, 260)
    corner = (630, 10)
    course = p.build_course('link-popups', link_popups_description())
    p.start(course)

    def page(bgr, what, timeout=15):
        return p.s.wait_for(what, lambda shot: close(shot.pixel(*corner), colour(bgr)) and
                            close(shot.pixel(*probe), colour(bgr)), timeout=timeout)

    def note_shows(bgr, what):
        shot = p.s.wait_for(what, lambda shot: close(shot.pixel(*corner), colour(bgr)) and
                            close(shot.pixel(*probe), white), timeout=10)
        if ink(shot, *inside(note)) < 10:
            p.s.save(shot, 'failed.ppm')
            raise AssertionError('%s: the note shows no text' % what)

    def note_gone(bgr, what):
        try:
            page(bgr, what, timeout=10)
        except AssertionError as fault:
            raise AssertionError('%s: the popup note is still up (%s)' % (what, fault))

    def links_of(bgr, count, what, place=LINK_BOX):
        shot = page(bgr, what)
        time.sleep(0.5)
        shot = p.s.capture()
        places = link_places(shot, *place)
        if len(places) != count:
            p.s.save(shot, 'failed.ppm')
            raise AssertionError('%s: the box shows %d links, not %d: %s' % (what, len(places), count, places))
        return places

    covered, = links_of(one, 1, 'page one\'s box under the note', place=COVERED_BOX)
    if not (note[0] < covered[0] < note[0] + note[2] and note[1] < covered[1] < note[1] + note[3]):
        raise AssertionError('the link %s is not under the note %s' % (covered, note))
    p.s.click(*covered)
    note_shows(one, 'the note over its own link')
    # The link is out of reach under its note; a click there lands on the note.
    p.s.click(*covered)
    note_gone(one, 'a click on the note over its own link')
    popup, following = links_of(one, 2, 'page one')
    p.s.click(*popup)
    note_shows(one, 'the note of page one\'s popup link')
    p.s.click(*popup)
    note_gone(one, 'a second click on the popup link')
    p.s.click(*popup)
    note_shows(one, 'the note of page one\'s popup link shown again')
    p.s.click(*following)
    try:
        page(two, 'page two after a click on the next link while the note was up')
    except AssertionError as fault:
        raise AssertionError('a click on the next link while the note was up: page two did not show (%s)' % fault)
    popup, = links_of(two, 1, 'page two')
    p.s.click(*popup)
    note_shows(two, 'the note of page two\'s popup link')
    # The hidden button turns the page at its tick with the note still up; the note goes with its
    # page.
    try:
        page(three, 'page three turned to by the hidden button under the note', timeout=4 * LINK_START)
    except AssertionError as fault:
        raise AssertionError('the hidden button did not turn the page while the note was up (%s)' % fault)
    time.sleep(0.5)
    shot = p.s.capture()
    if unlike(shot, *note, colour(three)):
        p.s.save(shot, 'failed.ppm')
        raise AssertionError('the note of page two stayed on page three')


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


def play_sample(p):
    """The plain sample course (run.sh's course where the tour could not be made): five pages in two
    books, each with its text at 40,40 560 x 300 and a button at 520,400 80 x 28; the first page is
    the player's own picture of it, Next turns each page, and the last page's First goes back to
    the first page of its book."""
    course = p.course('sample')
    own = p.own_rendering(course, 2500)
    p.start(course)
    text = (40, 40, 560, 300)
    first = p.s.wait_for('the first page as the player draws it',
                         lambda shot: differing(shot, own, 0, 0, 0, 0, 640, 480) <= 0.002 * 640 * 480, timeout=15)
    pages = [first]
    for turn in range(4):
        time.sleep(0.3)
        p.s.click(560, 414)
        # A page that differs in its text from every page before it, then holds still.
        shot = p.s.wait_for('page %d after Next' % (turn + 2),
                            lambda shot: all(differing(shot, seen, *text[:2], *text) > 200 for seen in pages),
                            timeout=10)
        time.sleep(0.5)
        still = p.s.capture()
        if differing(shot, still, *text[:2], *text) > 0:
            p.s.save(still, 'screen.ppm')
            raise AssertionError('page %d did not hold still' % (turn + 2))
        pages.append(still)
    # The last page's First goes to the first page of its book, the second book's opening page.
    time.sleep(0.3)
    p.s.click(560, 414)
    p.s.wait_for('the second book\'s first page again after First',
                 lambda shot: differing(shot, pages[3], 0, 0, 0, 0, 640, 480) == 0, timeout=10)


PAGE_KEYS_COLOURS = (0x00C0E0FF, 0x00FFE0C0, 0x00C0FFC0)  # the three pages' backgrounds, 0x00BBGGRR


LONG_TEXT_COLOUR = 0x00E0E0E0
LONG_TEXT_BOX = (40, 40, 560, 300)


def page_keys_description(cut_page=None):
    """A course of three still pages with no button at all, each a text box on its own colour, and a
    fourth whose text box holds 3,000 paragraphs; with cut_page (the first page's file name and
    bytes) the first page's file is those bytes."""
    lines = ['settings', '  width 640', '  height 480', 'end', 'book MAIN.NAV', '  id 7']
    for n, bgr in enumerate(PAGE_KEYS_COLOURS, 1):
        lines += ['  page', '    title "Page %d"' % n, '    guid %d 7 0x4B455953 0x50414745' % n,
                  '    background 0x%08X' % bgr, '    solid 1']
        if n == 1 and cut_page:
            lines += ['    no-file']
        lines += ['    chunk TERTEXT base 1400', '      int 0 40', '      int 1 40', '      int 2 560',
                  '      int 3 200', '      int 15005 1',
                  '      chars 1401 "Page %d has no button: Page Down and Page Up turn it."' % n,
                  '    end', '  end']
    # The last page: a text box far longer than itself.
    lines += ['  page', '    title "Long text"', '    background 0x%08X' % LONG_TEXT_COLOUR, '    solid 1',
              '    textbox', '      place %d %d %d %d' % LONG_TEXT_BOX, '      document']
    for n in range(1, 3001):
        lines += ['        run "Paragraph %d of a long text read with the keys." size 12' % n, '        paragraph']
    lines += ['      end', '    end', '  end']
    lines += ['end']
    if cut_page:
        name, data = cut_page
        lines += ['subfile %s hex %s' % (name, data.hex().upper())]
    return '\n'.join(lines) + '\n'


def chunk_headers(stream):
    """The chunks of a stream as their headers give them: (start, header size, data length, name)."""
    chunks, at = [], 0
    while at + 64 <= len(stream) and stream[at:at + 3] == b'CHK':
        header = int.from_bytes(stream[at + 20:at + 24], 'little', signed=True)
        length = int.from_bytes(stream[at + 28:at + 32], 'little', signed=True)
        chunks.append((at, header, length, stream[at + 4:at + 16].split(b'\0')[0].decode()))
        at += header + length
    return chunks


def play_page_keys(p):
    """A course whose first page was cut short inside its chunks (zeros from the middle of its text
    box's data to its end, the file's length kept, as a copy that stopped leaves it), started from
    the command line: the damage is said once, the page shows in its colour without a button, and
    the keys Page Down and Page Up turn the pages all the same."""
    tool = course_builder(p)
    folder = p.s.folder
    description = os.path.join(folder, 'keys.course')
    with open(description, 'w') as out:
        out.write(page_keys_description())
    dumps = os.path.join(folder, 'dumps')
    os.makedirs(dumps, exist_ok=True)
    subprocess.run([tool, '--dump-subfiles', dumps, description, os.path.join(folder, 'whole.vcc')], check=True)
    first = None
    for dump in sorted(glob.glob(os.path.join(dumps, 'subfile-*'))):
        data = open(dump, 'rb').read()
        if data.startswith(b'CHK') and b'Page 1 has no button' in data:
            first = data
    if not first:
        raise AssertionError('the course builder wrote no first page')
    chunks = chunk_headers(first)
    if [c[3] for c in chunks] != ['PAGEDATA', 'TERTEXT'] or sum(chunks[-1][1:3]) + chunks[-1][0] != len(first):
        raise AssertionError('the first page holds %s' % (chunks,))
    start, header, length, _ = chunks[1]
    cut_at = start + header + length // 2
    cut = first[:cut_at] + bytes(len(first) - cut_at)
    name = '%08X%08X%08X%08X%08X.PG' % (7, 1, 7, 0x4B455953, 0x50414745)
    with open(description, 'w') as out:
        out.write(page_keys_description((name, cut)))
    course = os.path.join(folder, 'keys.vcc')
    subprocess.run([tool, description, course], check=True)

    p.start(course)
    told = p.wait_window_alone('Halvenworks', timeout=15)
    p.s.xdotool('windowfocus', '--sync', told)
    p.s.key('Return')
    p.s.wait_gone('Halvenworks')
    probe = (600, 400)
    p.s.wait_for('the cut first page', page_colour_at(probe[0], probe[1], PAGE_KEYS_COLOURS[0]))
    # Said once: no second box for the same page.
    time.sleep(1.0)
    p.check_no_box('after the damage was said')
    main = p.s.main_window()
    p.s.xdotool('windowfocus', '--sync', main)
    for key, page in (('Next', 1), ('Next', 2), ('Prior', 1), ('Next', 2)):
        time.sleep(0.3)
        p.s.key(key)
        p.s.wait_for('page %d after %s' % (page + 1, key), page_colour_at(probe[0], probe[1], PAGE_KEYS_COLOURS[page]))
        p.check_no_box('after %s' % key)
    # With the focus on the page, Page Down turns to the long text's page.
    time.sleep(0.3)
    p.s.key('Next')
    p.s.wait_for('the long text\'s page after Next', page_colour_at(probe[0], probe[1], LONG_TEXT_COLOUR))
    # With the focus in the text, Page Down and Page Up scroll the text, and the page stays.
    x, y, w, h = LONG_TEXT_BOX
    p.s.click(x + w // 2, y + 20)
    top = p.s.capture()

    def text_moved(shot):
        return differing(shot, top, x, y, x, y, w, h) > 500 and close(shot.pixel(*probe), colour(LONG_TEXT_COLOUR))
    p.s.key('Next')
    p.s.wait_for('the long text scrolled by Page Down', text_moved)
    p.s.key('Prior')
    p.s.wait_for('the long text back at its top by Page Up',
                 lambda shot: differing(shot, top, x, y, x, y, w, h) == 0 and close(shot.pixel(*probe), colour(LONG_TEXT_COLOUR)))
    # Read to its end by Page Down (some 190 pages of the box; more presses than that), the text
    # takes the key there and does nothing with it: the page stays.
    p.s.xdotool('key', '--repeat', 260, '--delay', 10, 'Next')
    p.s.wait_for('the long text read on', text_moved)
    end = keys_hold_the_page(p, ['Next', 'Next'], 'the end of the long text')
    if not close(end.pixel(*probe), colour(LONG_TEXT_COLOUR)):
        raise AssertionError('the long text\'s page left at the end of its text')
    # The focus back on the page, outside the text: Page Up turns the page again.
    p.s.click(probe[0], probe[1])
    time.sleep(0.3)
    p.s.key('Prior')
    p.s.wait_for('page 3 after Prior outside the text', page_colour_at(probe[0], probe[1], PAGE_KEYS_COLOURS[2]))


AWAITED_COLOURS = (0x00E0FFFF, 0x00FFE0E0)  # the two pages' backgrounds, 0x00BBGGRR


def awaited_play_description():
    """Two pages, each with a video of its own sub-file (the same clip) that waits to be played:
    the first page's copy opens the media cache, the second page's is the one held."""
    lines = ['settings', '  width 640', '  height 480', '  screen-size 0', 'end',
             'subfile first.avi file clip.avi', 'subfile held.avi file clip.avi',
             'book MAIN.NAV', '  title "Main"', '  id 1']
    for bgr, name in zip(AWAITED_COLOURS, ('first.avi', 'held.avi')):
        lines += ['  page', '    title "%s"' % name, '    background 0x%08X' % bgr, '    solid 1',
                  '    video', '      place 20 20 160 146', '      auto-play 0', '      play-bar 1',
                  '      file %s' % name, '    end', '  end']
    return '\n'.join(lines + ['end']) + '\n'

AUTHOR_COLOUR = 0x00336699


def build_author_course(p):
    """An author's course as the issue tells it: the sources in intro/ (the description, two clips
    under the names the course gives them, notes and a folder of drafts), intro.vcc built beside
    the folder from the description's relative paths, and the second clip edited after the build.
    The course's page plays both clips by itself. The course, the sources' folder and the paths of
    the two clips as ffmpeg made them."""
    folder = os.path.join(p.s.folder, 'author')
    sources = os.path.join(folder, 'intro')
    os.makedirs(os.path.join(sources, 'drafts'))
    made = os.path.join(p.s.folder, 'made')
    os.makedirs(made)
    clips = []
    for name, pattern in (('m1.avi', 'testsrc'), ('m2.avi', 'testsrc2')):
        clip = os.path.join(made, name)
        subprocess.run(['ffmpeg', '-hide_banner', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i',
                        '%s=size=160x120:rate=10' % pattern, '-frames:v', '100', '-c:v', 'cinepak', clip],
                       check=True, timeout=60)
        shutil.copyfile(clip, os.path.join(sources, name))
        clips.append(clip)
    with open(os.path.join(sources, 'notes.txt'), 'w') as out:
        out.write('what the clips show\n')
    with open(os.path.join(sources, 'drafts', 'm1.avi'), 'wb') as out:
        out.write(b'an older draft')
    lines = ['settings', '  width 640', '  height 480', '  screen-size 0', 'end',
             'subfile m1.avi file m1.avi', 'subfile m2.avi file m2.avi',
             'book MAIN.NAV', '  title "Main"', '  id 1',
             '  page', '    title "Clips"', '    background 0x%08X' % AUTHOR_COLOUR, '    solid 1']
    for x, name in ((20, 'm1.avi'), (300, 'm2.avi')):
        lines += ['    video', '      place %d 20 160 146' % x, '      auto-play 1', '      play-bar 1',
                  '      file %s' % name, '    end']
    with open(os.path.join(sources, 'intro.course'), 'w') as out:
        out.write('\n'.join(lines + ['  end', 'end']) + '\n')
    builder = os.path.abspath(os.path.join(p.built, os.pardir, 'tools', 'coursebuilder', 'corvane-coursebuild'))
    subprocess.run([builder, 'intro/intro.course', 'intro.vcc'], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, timeout=60)
    with open(os.path.join(sources, 'm2.avi'), 'ab') as out:
        out.write(b'the author\'s edit')
    return os.path.join(folder, 'intro.vcc'), sources, clips


def folder_snapshot(folder):
    """Every file and folder below folder, with each file's bytes."""
    found = {}
    for root, folders, files in os.walk(folder):
        for name in folders:
            found[os.path.relpath(os.path.join(root, name), folder)] = '<folder>'
        for name in files:
            found[os.path.relpath(os.path.join(root, name), folder)] = open(os.path.join(root, name), 'rb').read()
    return found


def check_same(before, folder, when):
    now = folder_snapshot(folder)
    if now != before:
        changed = sorted(k for k in set(now) | set(before) if now.get(k) != before.get(k))
        raise AssertionError('%s the author\'s folder changed: %s' % (when, changed))


def open_files(pid, folder):
    """The names of the files in folder that process pid holds open."""
    names = set()
    fds = '/proc/%d/fd' % pid
    for fd in os.listdir(fds) if os.path.isdir(fds) else []:
        try:
            target = os.readlink(os.path.join(fds, fd))
        except OSError:
            continue
        if os.path.dirname(target) == folder:
            names.add(os.path.basename(target))
    return names


def player_window(p, player, what):
    deadline = time.time() + 30
    while time.time() < deadline:
        found = [w for w in p.s.xdotool('search', '--onlyvisible', '--pid', player.pid).split() if w]
        if found:
            return found[0]
        time.sleep(0.1)
    raise AssertionError('%s: the player showed no window; log:\n%s' % (what, p.s.player_log()))


def wait_playing_from_cache(p, player, course, clips, what):
    """Waits until the player shows the course's page with the first clip's pictures (ffmpeg's own
    decoding) and holds both clips open in the course's cache, which holds the course's bytes of
    them. The player's window."""
    cache = cache_folder(course)
    frames = clip_frames(clips[0], 160, 120)
    window = player_window(p, player, what)
    x, y = p.s.origin(window)
    p.s.wait_for(what + ': the first clip playing',
                 lambda shot: nearest_frame(shot, frames, x + 20, y + 20, step=4)[0] < 0.05, timeout=30)
    deadline = time.time() + 30
    while open_files(player.pid, cache) < {'m1.avi', 'm2.avi'}:
        if time.time() > deadline:
            raise AssertionError('%s: the player holds %s open in %s, not both clips; player log:\n%s'
                                 % (what, sorted(open_files(player.pid, cache)), cache, p.s.player_log()))
        time.sleep(0.1)
    for name, clip in zip(('m1.avi', 'm2.avi'), clips):
        if open(os.path.join(cache, name), 'rb').read() != open(clip, 'rb').read():
            raise AssertionError('%s: the cache\'s %s is not the course\'s clip' % (what, name))
    return window


def wait_ended(p, player, what, timeout=30):
    try:
        return player.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise AssertionError('%s: the player did not end; its windows: %s; player log:\n%s'
                             % (what, [p.s.name(w) for w in p.s.xdotool('search', '--pid', player.pid).split() if w],
                                p.s.player_log()))


def play_author_folder(p):
    """An author's sources in intro/ beside intro.vcc, with files named like the course's clips: the
    player plays both clips from its own cache, a second player of the course meanwhile finds them
    there, and through both plays and both ends (each window closed with the window manager, as
    File > Exit closes it) the author's folder keeps every file byte for byte; no cache is left."""
    p.s.window_manager()
    course, sources, clips = build_author_course(p)
    before = folder_snapshot(sources)
    first = p.s.start(p.player, [course])
    first_window = wait_playing_from_cache(p, first, course, clips, 'the first player')
    check_same(before, sources, 'while the course plays')
    second = p.s.start(p.player, [course])
    second_window = wait_playing_from_cache(p, second, course, clips, 'the second player')
    check_same(before, sources, 'with a second player of the course')
    for player, window, what in ((first, first_window, 'the first player'), (second, second_window, 'the second')):
        # On a busy machine the window manager may still be moving the focus when the key comes,
        # and take it for the window it leaves: the learner presses the key again.
        for attempt in range(3):
            p.s.xdotool('windowactivate', '--sync', window)
            p.s.xdotool('windowfocus', '--sync', window)
            p.s.key('alt+F4')
            try:
                player.wait(timeout=10)
                break
            except subprocess.TimeoutExpired:
                pass
        wait_ended(p, player, 'closing ' + what)
        check_same(before, sources, 'after closing %s' % what)
        if player is first and not os.path.isfile(os.path.join(cache_folder(course), 'm1.avi')):
            raise AssertionError('the second player\'s clips went with the first player')
    p.check_cache_cleared(course)


def play_ended_by_desktop(p):
    """The desktop ends a player playing the author's course: SIGTERM, SIGHUP (also while a dialog
    waits for an answer) and a display server that goes away. Each time the player ends within a
    few seconds, no cache folder of the course is left, and nothing of the author's changed. A
    player still starting, its message about a cut course waiting, ends on SIGTERM too, and so
    does one in its first moments, with status 0 and nothing left behind."""
    course, sources, clips = build_author_course(p)
    before = folder_snapshot(sources)
    for how, dialog in (('SIGTERM', False), ('SIGHUP', False), ('SIGTERM', True), ('SIGHUP', True),
                        ('display gone', False)):
        what = how + (' with the Open dialog waiting' if dialog else '')
        player = p.s.start(p.player, [course])
        window = wait_playing_from_cache(p, player, course, clips, what)
        if dialog:
            p.s.xdotool('windowfocus', '--sync', window)
            p.s.key('ctrl+o')
            p.s.wait_window('Open')
        if how == 'display gone':
            # This script's own connection to the screen goes first: Xlib would end the script.
            if p.s.pointer_hidden:
                x11, connection = p.s.pointer_hidden
                x11.XCloseDisplay(connection)
                p.s.pointer_hidden = None
            p.s.xvfb.terminate()
            p.s.xvfb.wait(timeout=10)
        else:
            player.send_signal(getattr(signal, how))
        wait_ended(p, player, what)
        if os.path.exists(cache_folder(course)):
            raise AssertionError('%s: the player ended and left %s holding %s; player log:\n%s'
                                 % (what, cache_folder(course), sorted(os.listdir(cache_folder(course))),
                                    p.s.player_log()))
        check_same(before, sources, what + ':')
        if how == 'SIGTERM' and not dialog:
            # At start-up, before the main loop runs: the message about a cut course waits.
            cut = os.path.join(p.s.folder, 'cut.vcc')
            with open(course, 'rb') as whole, open(cut, 'wb') as out:
                out.write(whole.read(os.path.getsize(course) // 2))
            player = p.s.start(p.player, [cut])
            p.s.wait_window('Halvenworks', timeout=30)
            player.send_signal(signal.SIGTERM)
            wait_ended(p, player, 'SIGTERM with a message waiting at start-up')
            ended_as_it_starts(p, course)
    p.s.xvfb = None


def ended_as_it_starts(p, course):
    """SIGTERM in the player's first moments, as soon as its program runs (it has set aside
    SIGXFSZ, its first step): it ends with status 0, and leaves nothing behind, no cache and no
    change to its profile or its folders."""
    what = 'SIGTERM as the player starts'
    env = p.s.player_env()
    places = [env['CORVANE_PRIVATE_TMP'], env['XDG_DATA_HOME'], env['XDG_CONFIG_HOME'], os.path.dirname(course)]

    def kept():
        profile = env['CORVANE_PROFILE']
        return ([folder_snapshot(place) for place in places],
                open(profile, 'rb').read() if os.path.exists(profile) else None)
    before = kept()
    player = p.s.start(p.player, [course])
    xfsz = 1 << (signal.SIGXFSZ - 1)
    deadline = time.time() + 30
    while True:
        try:
            status = open('/proc/%d/status' % player.pid).read()
        except OSError:
            status = ''
        ignored = re.search(r'^SigIgn:\s*([0-9a-f]+)$', status, re.M)
        if ignored and int(ignored.group(1), 16) & xfsz:
            break
        if player.poll() is not None or time.time() > deadline:
            raise AssertionError('%s: the player never set SIGXFSZ aside (status %s)' % (what, player.poll()))
    player.send_signal(signal.SIGTERM)
    code = wait_ended(p, player, what)
    if code != 0:
        raise AssertionError('%s: the player ended with %d; log:\n%s' % (what, code, p.s.player_log()))
    if os.path.exists(cache_folder(course)):
        raise AssertionError('%s: the player left %s' % (what, cache_folder(course)))
    after = kept()
    if after != before:
        changed = [place for place, old, new in zip(places, before[0], after[0]) if old != new]
        raise AssertionError('%s: the player changed %s%s' % (what, changed, ' and its profile' if after[1] != before[1] else ''))


def rebuild_author_course(p, course, sources, pattern):
    """The author changes the first clip (ffmpeg's lavfi source `pattern`) and builds the course
    again at its path, as before. The new clip as ffmpeg made it."""
    clip = os.path.join(p.s.folder, 'made', 'm1-%s.avi' % pattern)
    subprocess.run(['ffmpeg', '-hide_banner', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i',
                    '%s=size=160x120:rate=10' % pattern, '-frames:v', '100', '-c:v', 'cinepak', clip],
                   check=True, timeout=60)
    shutil.copyfile(clip, os.path.join(sources, 'm1.avi'))
    builder = os.path.abspath(os.path.join(p.built, os.pardir, 'tools', 'coursebuilder', 'corvane-coursebuild'))
    subprocess.run([builder, 'intro/intro.course', 'intro.vcc'], cwd=os.path.dirname(course), check=True,
                   stdout=subprocess.DEVNULL, timeout=60)
    return clip


def held_clip_bytes(pid, name):
    """The bytes of the clip `name` that process pid holds open (its path may name another file by
    now, or none)."""
    fds = '/proc/%d/fd' % pid
    for fd in os.listdir(fds):
        try:
            target = os.readlink(os.path.join(fds, fd))
        except OSError:
            continue
        if os.path.basename(target) in (name, name + ' (deleted)'):
            with open(os.path.join(fds, fd), 'rb') as held:
                return held.read()
    return None


def play_rebuilt_course(p):
    """An author keeps a player open on intro.vcc, changes a clip and builds the course again at
    the same path: a second player shows the new clip, while the first keeps the old one it shows.
    Both players are ended by Ctrl+C from the shell (SIGINT), the author rebuilds once more, and the
    next player shows the newest clip; closed, it leaves no cache."""
    p.s.window_manager()
    course, sources, clips = build_author_course(p)
    edited = os.path.join(sources, 'm2.avi')  # the second clip as the author edited it after the build
    first = p.s.start(p.player, [course])
    wait_playing_from_cache(p, first, course, clips, 'the player of the first build')
    new = rebuild_author_course(p, course, sources, 'smptebars')
    second = p.s.start(p.player, [course])
    wait_playing_from_cache(p, second, course, [new, edited], 'a player of the rebuilt course')
    if held_clip_bytes(first.pid, 'm1.avi') != open(clips[0], 'rb').read():
        raise AssertionError('the first build\'s player no longer holds its own clip; player log:\n%s'
                             % p.s.player_log())
    for player in (first, second):
        player.send_signal(signal.SIGINT)
        wait_ended(p, player, 'Ctrl+C')
    newest = rebuild_author_course(p, course, sources, 'rgbtestsrc')
    third = p.s.start(p.player, [course])
    window = wait_playing_from_cache(p, third, course, [newest, edited], 'a player after Ctrl+C and a rebuild')
    for attempt in range(3):
        p.s.xdotool('windowactivate', '--sync', window)
        p.s.xdotool('windowfocus', '--sync', window)
        p.s.key('alt+F4')
        try:
            third.wait(timeout=10)
            break
        except subprocess.TimeoutExpired:
            pass
    wait_ended(p, third, 'closing the last player')
    p.check_cache_cleared(course)


def play_interrupted_from_shell(p):
    """A player started from a shell, playing the author's course, is ended by Ctrl+C (SIGINT), and
    again by Ctrl+\\ (SIGQUIT): each time it ends within a few seconds and leaves no cache beside
    the course."""
    course, sources, clips = build_author_course(p)
    for how in ('SIGINT', 'SIGQUIT'):
        player = p.s.start(p.player, [course])
        wait_playing_from_cache(p, player, course, clips, how)
        player.send_signal(getattr(signal, how))
        wait_ended(p, player, how)
        if os.path.exists(cache_folder(course)):
            folder = cache_folder(course)
            raise AssertionError('%s: the player ended and left %s holding %s; player log:\n%s'
                                 % (how, folder, sorted(os.listdir(folder)), p.s.player_log()))


def play_far_folders(p):
    """The author's course copied into a German-named folder tree of about 240 bytes, and into a
    folder whose name is Latin-1 bytes (from an old archive): the player shows the first clip's
    pictures (ffmpeg's own decoding) from each, and ends on SIGTERM leaving no cache beside it."""
    course, sources, clips = build_author_course(p)
    frames = clip_frames(clips[0], 160, 120)
    deep = os.path.join(p.s.folder, 'deep')
    while len(os.fsencode(deep)) < 240:
        deep = os.path.join(deep, 'Schulungsunterlagen f\u00fcr Mitarbeiter')
    latin1 = os.path.join(p.s.folder, os.fsdecode(b'Sch\xfcler'))
    for folder, what in ((deep, 'a %d-byte accented folder' % len(os.fsencode(deep))), (latin1, 'a Latin-1 folder')):
        os.makedirs(folder)
        target = os.path.join(folder, 'intro.vcc')
        shutil.copyfile(course, target)
        player = p.s.start(p.player, [target])
        window = player_window(p, player, what)
        x, y = p.s.origin(window)
        p.s.wait_for(what + ': the first clip playing',
                     lambda shot: nearest_frame(shot, frames, x + 20, y + 20, step=4)[0] < 0.05, timeout=30)
        player.send_signal(signal.SIGTERM)
        wait_ended(p, player, what)
        if os.path.exists(cache_folder(target)):
            raise AssertionError('%s: the player left %s' % (what, cache_folder(target)))


def play_display_lost_in_copy(p):
    """The display server goes away while the player copies a large clip (an uncompressed AVI of
    ffmpeg's making) into the media cache beside the course: the player ends, and neither the cache
    folder nor the half copy stays."""
    folder = p.s.folder
    clip = os.path.join(folder, 'big.avi')
    subprocess.run(['ffmpeg', '-hide_banner', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i',
                    'testsrc=size=320x240:rate=25', '-frames:v', '1500', '-c:v', 'rawvideo', '-pix_fmt', 'bgr24',
                    clip], check=True, timeout=120)
    lines = ['settings', '  width 640', '  height 480', '  screen-size 0', 'end', 'subfile big.avi file big.avi',
             'book MAIN.NAV', '  title "Main"', '  id 1', '  page', '    title "Big"', '    background 0x00336699',
             '    solid 1', '    video', '      place 20 20 320 240', '      auto-play 1', '      file big.avi',
             '    end', '  end', 'end']
    course = p.build_course('big', '\n'.join(lines) + '\n')
    cache = cache_folder(course)
    player = p.s.start(p.player, [course])
    deadline = time.time() + 60
    while not [n for n in (os.listdir(cache) if os.path.isdir(cache) else []) if n.startswith('big.avi.part')]:
        if time.time() > deadline or player.poll() is not None:
            raise AssertionError('no half copy of the clip showed in %s; player log:\n%s' % (cache, p.s.player_log()))
        time.sleep(0.01)
    if p.s.pointer_hidden:
        x11, connection = p.s.pointer_hidden
        x11.XCloseDisplay(connection)
        p.s.pointer_hidden = None
    p.s.xvfb.terminate()
    p.s.xvfb.wait(timeout=10)
    p.s.xvfb = None
    wait_ended(p, player, 'the display gone during the copy')
    if os.path.exists(cache):
        raise AssertionError('the display went during the copy and %s stays holding %s; player log:\n%s'
                             % (cache, sorted(os.listdir(cache)), p.s.player_log()))


def play_killed_fallback(p):
    """A player of the author's course copied into a Latin-1 folder keeps its cache in the private
    fallback place, and is killed (kill -9) while it plays: its cache stays there. The next player,
    of another course, starts, and the killed player's cache is gone."""
    course, sources, clips = build_author_course(p)
    frames = clip_frames(clips[0], 160, 120)
    latin1 = os.path.join(p.s.folder, os.fsdecode(b'Sch\xfcler'))
    os.makedirs(latin1)
    target = os.path.join(latin1, 'intro.vcc')
    shutil.copyfile(course, target)
    private = os.path.join(p.s.folder, 'private')

    def fallbacks():
        return sorted(n for n in (os.listdir(private) if os.path.isdir(private) else []) if n.startswith('intro.vcc-'))

    killed = p.s.start(p.player, [target])
    window = player_window(p, killed, 'the player in the Latin-1 folder')
    x, y = p.s.origin(window)
    p.s.wait_for('the Latin-1 folder\'s clip playing',
                 lambda shot: nearest_frame(shot, frames, x + 20, y + 20, step=4)[0] < 0.05, timeout=30)
    left = fallbacks()
    if len(left) != 1 or not os.path.isfile(os.path.join(private, left[0], 'm1.avi')):
        raise AssertionError('the clip is not in one fallback cache: %s' % left)
    killed.kill()
    killed.wait(timeout=10)
    if fallbacks() != left:
        raise AssertionError('the killed player\'s cache went before another player started')
    player = p.s.start(p.player, [course])
    wait_playing_from_cache(p, player, course, clips, 'the next player')
    if fallbacks():
        raise AssertionError('the next player started and the killed player\'s cache stays: %s holding %s'
                             % (left[0], sorted(os.listdir(os.path.join(private, left[0])))))
    player.send_signal(signal.SIGTERM)
    wait_ended(p, player, 'the next player')


def play_awaited_play(p):
    """A learner's Play on a page video whose clip is still being copied into the media cache, under
    a window manager, in the second run after a run that was killed in the middle of that copy.

    Another copy of the program (this script) holds the cache index's lock, so the copy has written
    its bytes and cannot yet list them: the copy dialog shows, and the learner clicks the video's
    picture. Once the lock goes, the clip opens and plays, frames of ffmpeg's own decoding moving on.
    The first run is killed at that moment; the second removes its half copy, and when the learner
    closes the player, nothing of the cache stays on the disk."""
    import fcntl
    p.s.window_manager()
    folder = p.s.folder
    clip = os.path.join(folder, 'clip.avi')
    subprocess.run(['ffmpeg', '-hide_banner', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i',
                    'testsrc=size=160x120:rate=10', '-frames:v', '100', '-c:v', 'cinepak', clip], check=True, timeout=60)
    frames = clip_frames(clip, 160, 120)
    course = p.build_course('awaited', awaited_play_description())
    cache = cache_folder(course)
    index = os.path.join(cache, 'mmcache.idx')
    size = os.path.getsize(clip)

    def half_copies(pid=None):
        prefix = 'held.avi.part' + ('%d-' % pid if pid else '')
        return [n for n in (os.listdir(cache) if os.path.isdir(cache) else []) if n.startswith(prefix)]

    def wait(what, test, timeout=30):
        deadline = time.time() + timeout
        while not test():
            if time.time() > deadline:
                raise AssertionError('%s did not happen; the cache holds %s; player log:\n%s'
                                     % (what, sorted(os.listdir(cache)) if os.path.isdir(cache) else None,
                                        p.s.player_log()))
            time.sleep(0.05)

    def hold_the_copy(main, ox, oy):
        """Shows the first page, takes the index lock as another copy of the program would (the
        first page's clip is in the cache by then), turns to the second page and waits until its
        clip's copy has written every byte. The lock's descriptor."""
        p.s.wait_for('the first page', page_colour_at(ox + 600, oy + 400, AWAITED_COLOURS[0]), timeout=30)
        wait('the first page\'s clip reaching the cache', lambda: os.path.exists(os.path.join(cache, 'first.avi')))
        held = os.open(index, os.O_RDWR)
        deadline = time.time() + 30
        while True:
            try:
                # The index lock's span: everything before the byte each open copy holds shared.
                fcntl.lockf(held, fcntl.LOCK_EX | fcntl.LOCK_NB, 1 << 62, 0)
                break
            except OSError:
                if time.time() > deadline:
                    raise AssertionError('the player kept the cache index locked')
                time.sleep(0.05)
        p.s.xdotool('windowfocus', '--sync', main)
        p.s.key('Next')
        p.s.wait_for('the second page', page_colour_at(ox + 600, oy + 400, AWAITED_COLOURS[1]), timeout=30)
        pid = p.s.player.pid
        wait('the held clip\'s copy writing every byte',
             lambda: any(os.path.getsize(os.path.join(cache, n)) == size for n in half_copies(pid)))
        return held

    def still(what, x, y, seconds=1.0):
        before = p.s.capture()
        time.sleep(seconds)
        after = p.s.capture()
        if differing(before, after, x, y, x, y, 160, 120):
            p.s.save(after, 'awaited-moved.ppm')
            raise AssertionError('the video moved %s' % what)
        return after

    # The first run is killed while its copy waits for the lock.
    p.clear_cache(course)
    p.start(course)
    main = p.window
    ox, oy = p.s.origin(main)
    held = hold_the_copy(main, ox, oy)
    killed = p.s.player.pid
    p.s.player.kill()
    p.s.player.wait(timeout=30)
    os.close(held)
    if not half_copies(killed):
        raise AssertionError('the killed run left no half copy: %s' % sorted(os.listdir(cache)))

    # The second run removes the half copy when it opens the cache for the first page's clip.
    p.start(course)
    main = p.window
    p.check_frame_on_screen(main)
    ox, oy = p.s.origin(main)
    held = hold_the_copy(main, ox, oy)
    if half_copies(killed):
        raise AssertionError('the killed run\'s half copy stayed: %s' % sorted(os.listdir(cache)))
    progress = p.s.wait_window('Please Wait', timeout=30)
    p.check_over_owner(progress, main, 'the copy dialog')
    # The learner clicks the picture while the copy runs; nothing plays yet.
    picture = (ox + 20, oy + 20)
    p.s.click(picture[0] + 80, picture[1] + 60)
    waiting = still('before its clip was copied', *picture)
    share, _ = nearest_frame(waiting, frames, *picture, step=4)
    if share < 0.05:
        raise AssertionError('a frame of the clip showed before its copy was listed')
    os.close(held)
    # The copy is listed, the clip opens and plays as it was asked to.
    p.s.wait_gone('Please Wait', timeout=30)
    seen = []

    def plays():
        shot = p.s.capture()
        share, number = nearest_frame(shot, frames, *picture, step=4)
        if share <= 0.02 and (not seen or number != seen[-1]):
            seen.append(number)
        return len(seen) >= 3
    try:
        wait('the clip playing after the click', plays, timeout=30)
    except AssertionError:
        p.s.save(p.s.capture(), 'awaited-still.ppm')
        raise AssertionError('the clip showed frames %s after the click, not playing' % seen)
    if seen != sorted(seen):
        raise AssertionError('the clip\'s frames came out of order: %s' % seen)
    # The learner closes the player with the window manager; the cache goes with it.
    p.s.xdotool('windowfocus', '--sync', main)
    p.s.key('alt+F4')
    try:
        p.s.player.wait(timeout=30)
    except subprocess.TimeoutExpired:
        raise AssertionError('the player did not end when its window was closed; log:\n' + p.s.player_log())
    p.check_cache_cleared(course)


WHOLE_PAGE_COLOURS = (0x0030A0E0, 0x00E0A030)


def whole_page_description(width, height):
    """A course of width x height pixels (the custom screen size) of two pages in their colours;
    the first has a Next button at its foot, 80 x 28 pixels, 40 from the right edge and 8 rows
    above the page's bottom row."""
    lines = ['settings', '  width %d' % width, '  height %d' % height, '  screen-size 6', 'end',
             'book MAIN.NAV', '  id 7']
    for n, bgr in enumerate(WHOLE_PAGE_COLOURS, 1):
        lines += ['  page', '    title "Page %d"' % n, '    guid %d 7 0x57484F4C 0x45504147' % n,
                  '    background 0x%08X' % bgr, '    solid 1']
        if n == 1:
            lines += ['    chunk FCNBT base 100', '      int 0 %d' % (width - 120), '      int 1 %d' % (height - 36),
                      '      int 2 80', '      int 3 28', '      int 113 1', '      int 115 0', '      text 116 "Next"',
                      '      text 117 "Go to the next page"', '      int 14000 258', '      int 14001 -1',
                      '      int 14002 -1', '      int 14003 -1', '    end']
        lines += ['  end']
    lines += ['end']
    return '\n'.join(lines) + '\n'


def whole_page_on_screen(p, width, height, framed):
    """A course of width x height started from the command line shows its first page whole on the
    screen: the page lies inside the screen, its bottom row shows in the page's colour from edge to
    edge, the Next button at its foot shows its face and takes the click to the second page.
    framed: the window manager's frame with its title bar lies round the window, whole on the
    screen; else the window covers the screen without a frame."""
    tool = os.path.join(os.path.dirname(os.path.abspath(p.built)), 'tools', 'coursebuilder', 'corvane-coursebuild')
    description = os.path.join(p.s.folder, 'whole-%dx%d.course' % (width, height))
    with open(description, 'w') as out:
        out.write(whole_page_description(width, height))
    course = os.path.join(p.s.folder, 'whole-%dx%d.vcc' % (width, height))
    subprocess.run([tool, description, course], check=True, stdout=subprocess.DEVNULL, timeout=60)
    p.start(course)
    page, second = (colour(c) for c in WHOLE_PAGE_COLOURS)
    screen_w, screen_h = p.s.width, p.s.height
    what = 'the %dx%d page on the %dx%d screen' % (width, height, screen_w, screen_h)
    # The window manager frames and places the window, and the player may place it again then.
    if framed:
        p.check_frame_on_screen(p.window, wait=15)
    deadline = time.time() + 20
    while True:
        ox, oy = p.s.origin(p.window)
        shot = p.s.capture()
        bx, by = ox + width - 120, oy + height - 36
        if ox < 0 or oy < 0 or ox + width > screen_w or oy + height > screen_h:
            fault = 'it lies at %d,%d and reaches off the screen' % (ox, oy)
        elif any(not close(shot.pixel(x, oy + height - 1), page) for x in range(ox, ox + width, 4)):
            fault = 'its bottom row (screen row %d) is not all in the page\'s colour' % (oy + height - 1)
        elif sum(1 for y in range(by + 4, by + 26, 4) for x in range(bx + 4, bx + 78, 6)
                 if close(shot.pixel(x, y), page)) > 10:
            fault = 'no button face shows at the page\'s foot (%d,%d)' % (bx, by)
        else:
            fault = None
        if not fault:
            break
        if time.time() > deadline:
            p.s.save(shot, 'whole-page.ppm')
            raise AssertionError('%s: %s; player log:\n%s' % (what, fault, p.s.player_log()))
        time.sleep(0.2)
    frame = p.s.frame(p.window)
    _, _, w, h = p.s.geometry(p.window)
    if framed:
        p.check_frame_on_screen(p.window, wait=0)
        if not frame or frame[1] >= oy:
            raise AssertionError('%s: no title bar of the window manager above the window (frame %s, window at %d)'
                                 % (what, frame, oy))
        if (w, h) != (width, height):
            raise AssertionError('%s: the framed window is %dx%d' % (what, w, h))
        area = p.s.work_area() if p.s.manager else None
        if area and not (area[0] <= frame[0] and area[1] <= frame[1] and frame[0] + frame[2] <= area[0] + area[2]
                         and frame[1] + frame[3] <= area[1] + area[3]):
            raise AssertionError('%s: the frame %s reaches out of the free area %s' % (what, frame, area))
    elif (ox, oy, w, h) != (0, 0, screen_w, screen_h) or (frame and frame != (0, 0, screen_w, screen_h)):
        p.s.save(shot, 'whole-page.ppm')
        raise AssertionError('%s: the window is %dx%d at %d,%d in the frame %s, not the whole screen without one'
                             % (what, w, h, ox, oy, frame))
    p.check_no_box('with %s' % what)
    p.s.click(bx + 40, by + 24)  # the button's lowest rows
    p.s.wait_for('%s: the second page after Next' % what,
                 lambda shot: close(shot.pixel(ox + 10, oy + 10), second) and
                 close(shot.pixel(ox + width - 10, oy + height - 1), second), timeout=15)
    p.s.player.kill()
    p.s.player.wait()


def play_screen_sized_managed(p):
    """Under a window manager (openbox), a course as large as the screen, whose frame and title bar
    would push its foot off the screen, shows on the whole screen without a frame, its bottom row
    and its Next button whole; a smaller course keeps its framed window."""
    p.s.window_manager()
    whole_page_on_screen(p, p.s.width, p.s.height, framed=False)
    whole_page_on_screen(p, 800, 600, framed=True)


def play_work_area_managed(p):
    """Under a window manager that keeps the screen's foot for a panel (40 rows out of the free
    area it announces), a course smaller than the screen but taller than the free area shows on the
    whole screen, its bottom row and its Next button whole; a course that fits the free area with
    its frame keeps its framed window inside it."""
    p.s.window_manager(bottom_margin=40)
    whole_page_on_screen(p, p.s.width, p.s.height - 28, framed=False)
    whole_page_on_screen(p, 800, 600, framed=True)
    x, y, w, h = p.s.work_area()
    if not (y + h <= p.s.height - 40):
        raise AssertionError('the free area %s covers the foot kept for the panel' % ((x, y, w, h),))


def course_builder(p):
    """The course builder beside the player's build."""
    return os.path.join(os.path.dirname(os.path.abspath(p.built)), 'tools', 'coursebuilder', 'corvane-coursebuild')


def build_course(p, name, lines, args=(), status=0, env=None):
    """Writes a description of lines into the play's folder and runs the course builder on it
    (with args in front, and the variables of env added to its environment), which must end with
    status; what it said and the description's path."""
    description = os.path.join(p.s.folder, name + '.course')
    with open(description, 'w') as out:
        out.write('\n'.join(lines) + '\n')
    run = subprocess.run([course_builder(p)] + list(args) + [description, os.path.join(p.s.folder, name)],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60,
                         env=dict(os.environ, **(env or {})))
    said = run.stdout.decode(errors='replace')
    if run.returncode != status:
        raise AssertionError('the course builder ended with %d, not %d: %s' % (run.returncode, status, said))
    return said, description


def stop_player(p):
    if p.s.player and p.s.player.poll() is None:
        p.s.player.terminate()
        p.s.player.wait(timeout=30)
    p.s.player = None


PACKAGED_COLOURS = (0x00336699, 0x00C0FFC0)  # the packaged course's two pages


def play_packaged_copy(p):
    """The course builder makes a packaged copy of the player carrying a course of two pages
    (--packaged-copy): started with no argument, the copy shows the course's first page at the top
    of its window, with no menu bar, and its Next button turns to the second page; F1 opens the
    player's help page, which the copy carries, though no help lies beside it; the copy stays out of
    the profile's recent courses. The copy is built with TMPDIR naming a missing folder, which it
    never needs: only the play's folder, where the copy goes, is written, and nothing but the copy
    is left there. The builder refuses a program that is not the player, a copy already carrying a
    course and an output that is its own description."""
    lines = ['settings', '  width 640', '  height 480', 'end', 'book MAIN.NAV']
    for n, bgr in enumerate(PACKAGED_COLOURS, 1):
        lines += ['  page', '    title "Page %d"' % n, '    solid 1', '    background 0x%08X' % bgr,
                  '    button', '      place 520 420 90 32', '      action', '        id 258', '      end', '    end',
                  '  end']
    lines += ['end']
    before = set(os.listdir(p.s.folder))
    build_course(p, 'packaged', lines, ['--packaged-copy', p.player],
                 env={'TMPDIR': os.path.join(p.s.folder, 'no-such-folder')})
    left = set(os.listdir(p.s.folder)) - before - {'packaged.course'}
    if left != {'packaged'}:
        raise AssertionError('the packaged build left %s beside the description' % sorted(left))
    copy = os.path.join(p.s.folder, 'packaged')
    said, description = build_course(p, 'again', lines, ['--packaged-copy', copy], status=2)
    if 'already carries a course ("packaged.vcc")' not in said:
        raise AssertionError('a packaged copy given as the player: %s' % said)
    said, _ = build_course(p, 'other', lines, ['--packaged-copy', course_builder(p)], status=2)
    if 'is not the course player' not in said:
        raise AssertionError('the course builder given as the player: %s' % said)
    run = subprocess.run([course_builder(p), '--packaged-copy', p.player, description, description],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    if run.returncode != 2 or b'is the description itself' not in run.stdout:
        raise AssertionError('the description as the packaged copy: %d %r' % (run.returncode, run.stdout))

    p.s.start(copy, [])
    deadline = time.time() + 15
    while time.time() < deadline and not p.s.main_window():
        time.sleep(0.1)
    main = p.s.main_window()
    if not main:
        raise AssertionError('the packaged copy showed no window; log:\n' + p.s.player_log())
    x, y, w, h = p.s.geometry(main)
    shot = p.s.wait_for('the first page', page_colour_at(x + 600, y + 300, PACKAGED_COLOURS[0]), timeout=15)
    # No menu bar: the page fills the window from its top row, and the window is the page's size.
    if (w, h) != (640, 480):
        raise AssertionError('the packaged copy\'s window is %dx%d, not the course\'s 640x480' % (w, h))
    for row in (0, 1, 10, 20, 479):
        if not close(shot.pixel(x + 300, y + row), colour(PACKAGED_COLOURS[0])):
            p.s.save(shot, 'packaged.ppm')
            raise AssertionError('row %d of the window is not the page (%s): a menu bar above it?'
                                 % (row, shot.pixel(x + 300, y + row)))
    p.s.save(shot, 'packaged-copy.ppm')
    p.check_no_box('with the packaged course shown')
    p.s.click(x + 565, y + 436)
    p.s.wait_for('the second page after Next', page_colour_at(x + 600, y + 300, PACKAGED_COLOURS[1]))
    p.check_no_box('on the second page')

    # F1 far from the player's folder: the copy opens the help it carries, the player's own page.
    help_page = os.path.join(os.path.dirname(os.path.abspath(p.player)), 'corvane-help.html')
    told = len(p.s.opened())
    p.s.key('F1')
    deadline = time.time() + 10
    while time.time() < deadline and len(p.s.opened()) <= told:
        time.sleep(0.1)
    p.check_no_box('after F1 in the packaged copy')
    opened = p.s.opened()[told:]
    if len(opened) != 1 or not os.path.isfile(opened[0]):
        raise AssertionError('F1 in the packaged copy opened %r, not a help page' % opened)
    with open(opened[0], 'rb') as shown, open(help_page, 'rb') as own:
        if shown.read() != own.read():
            raise AssertionError('F1 in the packaged copy opened %s, which is not the player\'s help page' % opened[0])

    # The profile's recent courses are the plain player's too, which cannot open the copy.
    profile = os.path.join(p.s.folder, 'profile.conf')
    listed = open(profile, encoding='utf-8', errors='replace').read() if os.path.exists(profile) else ''
    if copy in listed or os.path.realpath(copy) in listed:
        raise AssertionError('the packaged copy put itself in the profile:\n' + listed)
    stop_player(p)
    packaged_copy_elsewhere(p, copy)


def directory_section(program):
    """(offset, size) of the packaged-directory section in an ELF executable's bytes, read from its
    section headers."""
    shoff, = struct.unpack_from('<Q', program, 0x28)
    entsize, count, names = struct.unpack_from('<HHH', program, 0x3A)
    def header(i):
        return struct.unpack_from('<IIQQQQ', program, shoff + i * entsize)
    strings = header(names)[4]
    for i in range(count):
        name, _, _, _, offset, size = header(i)
        if program[strings + name:program.index(b'\0', strings + name)] == b'.afile2':
            return offset, size
    raise AssertionError('the packaged copy has no directory section')


def packaged_copy_elsewhere(p, copy):
    """The packaged copy placed in a folder tree whose path passes 300 bytes (accented names) opens
    its course at its start; copies whose directory section is damaged in its header or in its
    first name say once that the course they carry cannot be read."""
    deep = p.s.folder
    for n in range(6):
        deep = os.path.join(deep, ('Schulungsunterlagen-Übungen-%d-' % n) + 'ä' * 12)
    os.makedirs(deep)
    placed = os.path.join(deep, 'Einführung')
    shutil.copy2(copy, placed)
    if len(placed.encode()) <= 300:
        raise AssertionError('the deep path is only %d bytes' % len(placed.encode()))
    p.s.start(placed, [])
    deadline = time.time() + 15
    while time.time() < deadline and not p.s.main_window():
        time.sleep(0.1)
    main = p.s.main_window()
    if not main:
        raise AssertionError('the packaged copy at a deep path showed no window; log:\n' + p.s.player_log())
    x, y, _, _ = p.s.geometry(main)
    p.s.wait_for('the first page of the copy at a %d-byte path' % len(placed.encode()),
                 page_colour_at(x + 600, y + 300, PACKAGED_COLOURS[0]), timeout=15)
    p.check_no_box('with the course of the copy at a deep path shown')
    stop_player(p)

    with open(copy, 'rb') as f:
        program = f.read()
    section, _ = directory_section(program)
    # A window manager gives the box the keyboard, as on a learner's desktop.
    p.s.window_manager()
    if program[section:section + 6] != b'FILLED':
        raise AssertionError('the copy\'s directory does not begin with FILLED: %r' % program[section:section + 8])
    for what, at, byte in (('its status', section + 1, b'X'), ('its count', section + 11, b'\x7f'),
                           ('its first name', section + 12, b'\0')):
        damaged = os.path.join(p.s.folder, 'damaged')
        with open(damaged, 'wb') as f:
            f.write(program[:at] + byte + program[at + 1:])
        os.chmod(damaged, 0o755)
        p.s.start(damaged, [])
        # The empty player's frame ("Halvenworks - Untitled") and one box over it, named
        # "Halvenworks", once the empty player's splash window (of the same name) has gone.
        deadline = time.time() + 20
        boxes, since = [], None
        while time.time() < deadline:
            shown = [(w, p.s.name(w)) for w in p.s.windows()]
            boxes = [w for w, name in shown if name == 'Halvenworks']
            alone = len(boxes) == 1 and any(name != 'Halvenworks' for _, name in shown)
            since = (since or time.time()) if alone else None
            if since and time.time() - since > 2:
                break
            time.sleep(0.1)
        if len(boxes) != 1:
            p.s.save(p.s.capture(), 'damaged.ppm')
            raise AssertionError('the copy damaged in %s showed %d boxes, not one: %s; log:\n%s'
                                 % (what, len(boxes), [(w, p.s.name(w), p.s.geometry(w)) for w in p.s.windows()],
                                    p.s.player_log()))
        p.s.xdotool('windowactivate', '--sync', boxes[0])
        p.s.key('Return')
        deadline = time.time() + 10
        while p.s.windows('Halvenworks') and time.time() < deadline:
            time.sleep(0.1)
        left = [(w, p.s.name(w), p.s.geometry(w)) for w in p.s.windows()]
        if p.s.windows('Halvenworks'):
            p.s.save(p.s.capture(), 'damaged-box.ppm')
            raise AssertionError('the box of the copy damaged in %s did not close on Return: %s; log:\n%s'
                                 % (what, left, p.s.player_log()))
        time.sleep(1)
        p.check_no_box('after the box of the copy damaged in %s was answered' % what)
        stop_player(p)


CERTIFICATE_COLOURS = (0x00FFE0C0, 0x00E0FFE0, 0x00C0E0FF)  # start page, question page, certificate


NEXT_ON_CERTIFICATE = ['    button', '      place 520 420 90 32', '      action', '        id 258', '      end', '    end']
SCORE_ON_START = ['    question SCORE', '      place 40 200 560 50', '      show login2 points percent', '    end']


def certificate_description(lines, way=NEXT_ON_CERTIFICATE, start_extra=()):
    """A course whose start page's button starts a test of one true/false question; the test, with a
    pass mark of 50 percent, names its certificate page by lines; the certificate page is titled
    "Well done" (GUID 5 -6 7 8) in a book of id 3, with the lines of way (its Next button) on it;
    start_extra goes on the start page."""
    start, question, certificate = CERTIFICATE_COLOURS
    return (['settings', '  width 640', '  height 480', 'end',
             'test CERT.TST', '  title "Certificate test"', '  certificate 1', '  minimum 50'] + lines +
            ['  book QUIZ.NAV', 'end',
             'book MAIN.NAV', '  id 1', '  page', '    title Start', '    solid 1', '    background 0x%08X' % start,
             '    button', '      place 40 120 160 32', '      caption "Start the test"', '      action',
             '        id 260', '        nav-object CERT.TST', '      end', '    end'] + list(start_extra) + ['  end', 'end',
             'book QUIZ.NAV', '  id 2', '  page', '    title Question', '    solid 1',
             '    background 0x%08X' % question,
             '    question TF', '      place 40 40 400 160', '      name "The Seine flows through Paris"',
             '      randomized 0', '      answer correct 10 "True"', '      answer incorrect 0 "False"', '    end',
             '    button', '      place 520 420 90 32', '      action', '        id 258', '      end', '    end',
             '  end', 'end',
             'book END.NAV', '  id 3', '  page', '    title "Well done"', '    guid 5 -6 7 8', '    solid 1',
             '    background 0x%08X' % certificate] + list(way) + ['  end', 'end'])


def pass_to_the_certificate(p, name):
    """Starts the test from the start page, answers its question right and ends it with Next: after
    "Test Complete", the certificate page."""
    start, question, certificate = CERTIFICATE_COLOURS
    p.s.click(120, 136)  # Start the test
    p.s.wait_for('%s: the question page' % name, page_colour_at(600, 300, question))
    time.sleep(0.5)
    faces = answer_faces(p.s.capture(), (40, 40, 400, 160))
    if len(faces) != 2:
        raise AssertionError('%s: the question shows %d answers, not True and False' % (name, len(faces)))
    p.s.click(*centre(faces[0]))  # True, the right answer
    time.sleep(0.5)
    p.s.click(565, 436)  # Next on the test's last page ends it
    done = p.wait_window_alone('Halvenworks')
    p.s.xdotool('windowfocus', '--sync', done)
    p.s.key('Return')  # "Test Complete"
    return p.s.wait_for('%s: the certificate page' % name, page_colour_at(600, 300, certificate), timeout=15)


def play_certificate(p):
    """A learner who passes a test with a certificate is shown the certificate page, for each way
    the description may name it (by its title, by book and GUID, by all three), on the real player:
    the test started with its button, the question answered right, Next on the test's last page, the
    "Test Complete" box answered, then the certificate page instead of "Can't find configured
    certificate"; its Next button, Page Down and Page Up each end the test there and bring the
    learner back to the start page. A certificate page the player would not find, and one with no
    way on, are refused by the builder at their line."""
    start, question, certificate = CERTIFICATE_COLOURS
    forms = {
        'by-title': (['  certificate-page "Well done"'], lambda: p.s.click(565, 436)),
        'by-book-and-guid': (['  certificate-book 3', '  certificate-guid 5 -6 7 8'], lambda: p.s.key('Next')),
        'by-all-three': (['  certificate-book 3', '  certificate-guid 5 -6 7 8', '  certificate-page "Well done"'],
                         lambda: p.s.key('Prior')),
    }
    for name, (lines, leave) in forms.items():
        build_course(p, name, certificate_description(lines))
        p.start(os.path.join(p.s.folder, name))
        p.s.wait_for('%s: the start page' % name, page_colour_at(600, 300, start), timeout=15)
        shot = pass_to_the_certificate(p, name)
        p.s.save(shot, 'certificate-%s.ppm' % name)
        time.sleep(1.0)
        p.check_no_box('%s: with the certificate shown' % name)
        p.s.xdotool('windowfocus', '--sync', p.s.main_window())
        leave()
        p.s.wait_for('%s: the start page after the certificate' % name, page_colour_at(600, 300, start), timeout=15)
        time.sleep(0.5)
        p.check_no_box('%s: back on the start page' % name)
        stop_player(p)
    # The example FORMAT.md once gave: a book and GUID that name no page of the course.
    said, _ = build_course(p, 'unknown', certificate_description(
        ['  certificate-book 3', '  certificate-guid 1 2 3 4', '  certificate-page "Well done"']), status=1)
    if ':10: book 3 has no page with the GUID 1 2 3 4' not in said:
        raise AssertionError('a GUID of no page: %s' % said)
    # A certificate page as FORMAT.md once showed it: nothing on it leads on. Refused at its page line.
    lines = certificate_description(['  certificate-page "Well done"'], way=())
    at = lines.index('book END.NAV') + 3
    said, _ = build_course(p, 'no-way-on', lines, status=1)
    if (':%d: the page "Well done" is the certificate of the test "CERT.TST", and nothing on it leads on' % at
            not in said):
        raise AssertionError('a certificate page without a way on (its page at line %d): %s' % (at, said))


def play_certificate_managed(p):
    """Under a window manager, a certificate page with no way on (a course made before the builder
    refused one, here with its checks off) and a Score dialog at the test's end: a learner who passes
    and presses Page Down on the certificate page gets the Score dialog, then the start page, whose
    score display reads again as before the test (no score of the learner left for the next one).
    Passing again, the learner closes the window on the certificate page: the Score dialog, and no
    second "Test Complete", then the player ends with status 0."""
    p.s.window_manager()
    start, question, certificate = CERTIFICATE_COLOURS
    build_course(p, 'stuck', ['unchecked-references'] + certificate_description(
        ['  certificate-page "Well done"', '  score-dialog 1'], way=(), start_extra=SCORE_ON_START))
    p.start(os.path.join(p.s.folder, 'stuck'))
    deadline = time.time() + 15
    while time.time() < deadline and not p.s.main_window():
        time.sleep(0.1)
    main = p.s.main_window()
    # The manager's frame puts the page elsewhere than the screen's corner: its top-left pixel.
    x, y = p.s.origin(main)
    shot = p.s.wait_for('the start page', page_colour_at(x + 600, y + 300, start), timeout=15)
    y = next(row for row in range(y, y + 300) if close(shot.pixel(x + 600, row), colour(start)))
    time.sleep(0.5)
    before = p.s.capture()
    for round, leave in (('Page Down', lambda: p.s.key('Next')), ('closing the window', lambda: p.s.key('alt+F4'))):
        p.s.click(x + 120, y + 136)  # Start the test
        p.s.wait_for('%s: the question page' % round, page_colour_at(x + 600, y + 300, question))
        time.sleep(0.5)
        faces = answer_faces(p.s.capture(), (x + 40, y + 40, 400, 160))
        if len(faces) != 2:
            raise AssertionError('%s: the question shows %d answers, not True and False' % (round, len(faces)))
        p.s.click(*centre(faces[0]))  # True
        time.sleep(0.5)
        p.s.click(x + 565, y + 436)  # Next ends the test
        done = p.wait_window_alone('Halvenworks')
        p.s.xdotool('windowfocus', '--sync', done)
        p.s.key('Return')  # "Test Complete"
        p.s.wait_for('%s: the certificate page' % round, page_colour_at(x + 600, y + 300, certificate), timeout=15)
        time.sleep(1.0)
        p.check_no_box('%s: with the certificate shown' % round)
        p.s.xdotool('windowfocus', '--sync', main)
        leave()
        score = p.wait_window_alone('Score', timeout=15)
        p.s.xdotool('windowfocus', '--sync', score)
        p.s.key('Return')
        p.s.wait_gone('Score')
        if round == 'closing the window':
            try:
                code = p.s.player.wait(timeout=30)
            except subprocess.TimeoutExpired:
                raise AssertionError('the player did not end when its window was closed on the certificate; log:\n'
                                     + p.s.player_log())
            if code != 0:
                raise AssertionError('the player ended with %d; log:\n%s' % (code, p.s.player_log()))
            p.s.player = None
            break
        p.s.wait_for('%s: the start page after the Score dialog' % round, page_colour_at(x + 600, y + 300, start),
                     timeout=15)
        time.sleep(1.0)
        p.check_no_box('%s: back on the start page' % round)
        after = p.s.capture()
        bad = differing(after, before, x + 40, y + 200, x + 40, y + 200, 560, 50)
        if bad > 0:
            p.s.save(after, 'score-after-test.ppm')
            raise AssertionError('the start page\'s score display changed after the test (%d pixels): the score '
                                 'of the learner before shows' % bad)


def transliterated(text):
    """text as the C library's iconv writes it in Windows-1252 (under C.UTF-8): a letter without a
    byte of its own as the letter without its mark."""
    run = subprocess.run(['iconv', '-f', 'UTF-8', '-t', 'WINDOWS-1252//TRANSLIT'], input=text.encode(),
                         stdout=subprocess.PIPE, env=dict(os.environ, LC_ALL='C.UTF-8'), check=True, timeout=30)
    return run.stdout.decode('cp1252')


NAMES_COLOURS = (0x00FFE0C0, 0x00E0FFE0)  # start page, the test's question page


def names_description(users):
    """A course whose start page's button starts a restricted test of one true/false question; the
    login asks for first and last name and admits the user lines given."""
    start, question = NAMES_COLOURS
    return (['settings', '  width 640', '  height 480', 'end',
             'test NAMES.TST', '  title "Names"', '  restrict 1', '  score-dialog 0', '  book QUIZ.NAV', 'end',
             'login-config', '  names "First Name" "Last Name"', '  required 1 1', '  shown 1 1',
             '  password "" ""', 'end',
             'login-users'] + ['  ' + user for user in users] + ['end',
             'book MAIN.NAV', '  id 1', '  page', '    title Start', '    solid 1', '    background 0x%08X' % start,
             '    button', '      place 40 120 160 32', '      caption "Start the test"', '      action',
             '        id 260', '        nav-object NAMES.TST', '      end', '    end', '  end', 'end',
             'book QUIZ.NAV', '  id 2', '  page', '    title Question', '    solid 1',
             '    background 0x%08X' % question,
             '    question TF', '      place 40 40 400 160', '      name "The Seine flows through Paris"',
             '      answer correct 10 "True"', '      answer incorrect 0 "False"', '    end', '  end', 'end'])


def play_names_near_letters(p):
    """Learners whose names hold letters without a Windows-1252 byte. The course builder refuses
    their user lines as written and names the line that admits each: the spelling iconv's
    transliteration gives. A course listing those lines admits each learner who types the name as
    written through the real Login window: the box saying how the name will be recorded, answered
    with OK, then the test's page, never "Access Denied."."""
    start, question = NAMES_COLOURS
    learners = [('\u0141ukasz', '\u017b\u00f3\u0142\u0107'), ('Ji\u0159\u00ed', 'Dvo\u0159\u00e1k')]
    said, _ = build_course(p, 'refused', names_description(['user "%s" "%s"' % l for l in learners]), status=1)
    listed = ['user "%s" "%s"' % (transliterated(first), transliterated(last)) for first, last in learners]
    for line in listed:
        if 'admitted by: ' + line not in said:
            raise AssertionError('the builder does not name the line %s: %s' % (line, said))
    build_course(p, 'names', names_description(listed))
    for first, last in learners:
        p.start(os.path.join(p.s.folder, 'names'))
        p.s.wait_for('the start page', page_colour_at(600, 300, start), timeout=15)
        p.s.click(120, 136)  # Start the test
        login = p.s.wait_window('Login')
        # A letter the keyboard lacks is typed by xdotool through a key it maps for it just then; on
        # a busy machine the player can read that key before the new map and lose the letter (the
        # field then shows the name without it). Each field's letters are typed and taken back
        # first, and a try that still lost one is typed again: a login that compares wrongly is
        # refused on every try.
        for attempt in range(6):
            p.s.xdotool('windowfocus', '--sync', login)
            for field, name in ((0, first), (1, last)):
                if field:
                    p.s.key('Tab')
                p.s.type(''.join(sorted(set(c for c in name if ord(c) > 127))))
                time.sleep(0.3)
                p.s.key('ctrl+a', 'BackSpace')
                p.s.type(name)
            p.s.key('Return')
            told = p.wait_window_alone('Halvenworks', leaving=('Login',))
            p.s.xdotool('windowfocus', '--sync', told)
            p.s.key('Return')  # OK: recorded as the nearest letters
            # A name that lost its only replaced letter needs no such box: "Access Denied." came
            # at once, and that Return answered it with OK, which closes the Login. The start page
            # then stands with no window of the player over it.
            deadline = time.time() + 15
            denied, closed_since = None, None
            while time.time() < deadline:
                shot = p.s.capture()
                if page_colour_at(600, 300, question)(shot):
                    break
                boxes = [w for w, n in p.other_windows() if n == 'Halvenworks']
                logins = p.s.windows('Login')
                if boxes and logins:
                    denied = boxes[-1]
                    break
                if boxes or logins or not page_colour_at(600, 300, start)(shot):
                    closed_since = None
                elif closed_since is None:
                    closed_since = time.time()
                elif time.time() - closed_since > 2.0:
                    denied = 'answered'
                    break
                time.sleep(0.1)
            if not denied:
                break
            # "Access Denied.": answered, and the Login is typed into again from its first field.
            p.s.save(p.s.capture(), 'denied-%d.ppm' % attempt)
            print('%s %s: refused on try %d' % (first, last, attempt + 1), file=sys.stderr)
            if denied != 'answered':
                p.s.xdotool('windowfocus', '--sync', denied)
                p.s.key('Return')
                p.s.wait_gone('Halvenworks')
                time.sleep(1.0)
            if not p.s.windows('Login'):
                p.s.click(120, 136)  # Start the test again
                login = p.s.wait_window('Login')
            else:
                login = p.s.windows('Login')[-1]
                lx, ly, _, _ = p.s.geometry(login)
                p.s.click(lx + 150, ly + 80)  # into the first field
        p.s.wait_for('%s %s admitted: the test page' % (first, last), page_colour_at(600, 300, question), timeout=15)
        time.sleep(0.5)
        p.check_no_box('with %s %s in the test' % (first, last))
        stop_player(p)


def course_file(p, name, description, folder):
    """A course made by the course builder from its description, as folder/name."""
    tool = course_builder(p)
    os.makedirs(folder, exist_ok=True)
    text = os.path.join(p.s.folder, name + '.course')
    with open(text, 'w') as out:
        out.write(description)
    course = os.path.join(folder, name)
    subprocess.run([tool, text, course], check=True, stdout=subprocess.DEVNULL, timeout=60)
    return course


def buttons_description(width, height, bgr, buttons, password=None):
    """A course of width x height pixels of one page in the colour bgr with function buttons,
    each (x, y, action id, target or None) 160 x 32 pixels."""
    lines = ['settings', '  width %d' % width, '  height %d' % height, '  screen-size 6']
    if password:
        lines += ['  password "%s"' % password]
    lines += ['end', 'book MAIN.NAV', '  id 7', '  page', '    title "Buttons"', '    guid 1 7 0x42555454 0x4F4E5321',
              '    background 0x%08X' % bgr, '    solid 1']
    for x, y, action, target in buttons:
        lines += ['    button', '      place %d %d 160 32' % (x, y), '      action', '        id %d' % action]
        if target is not None:
            lines += ['        target "%s"' % target.replace('\\', '\\\\')]
        lines += ['      end', '    end']
    lines += ['  end', 'end']
    return '\n'.join(lines) + '\n'


# The buttons of the course that fills the screen: each (x, y, action id, target), 160 x 32.
CLOSING_BUTTONS = {
    'close': (40, 120, 515, None),
    'folder': (40, 170, 20, 'sub'),
    'lesson': (40, 220, 20, 'Lessons\\Part2.vcc'),
    'guide-back': (240, 120, 6, 'docs\\guide.pdf'),
    'guide': (240, 170, 6, 'docs/guide.pdf'),
    'index': (240, 220, 21, 'http://www.example.com/index.html'),
    'www': (240, 270, 21, 'www.example.com'),
}
BIG_PAGE, LESSON_PAGE = 0x0040C080, 0x00C08040


def whole_screen_shown(p, what, bgr):
    """Waits until the player's window covers the screen without a frame, in the page colour
    everywhere right of and below the page's buttons (no black band on a screen wider than 1280)."""
    page = colour(bgr)
    width, height = p.s.width, p.s.height

    def whole(shot):
        window = p.s.main_window()
        if not window or p.s.geometry(window) != (0, 0, width, height) or p.s.origin(window) != (0, 0):
            return False
        return all(close(shot.pixel(x, y), page) for x in range(420, width, 7) for y in range(0, height, 37))
    shot = p.s.wait_for(what, whole, timeout=20)
    frame = p.s.frame(p.s.main_window())
    if frame and frame != (0, 0, width, height):
        raise AssertionError('%s: the window manager has a frame %s round it' % (what, frame))
    return shot


def framed_with_menu(p, what):
    """The player's window is framed by the window manager (its title bar above it), whole on the
    screen, and Alt+F opens its File menu; Escape closes the menu again."""
    deadline = time.time() + 20
    while True:
        window = p.s.main_window()
        frame = p.s.frame(window) if window else None
        geometry = p.s.geometry(window) if window else None
        if frame and geometry and frame[1] < p.s.origin(window)[1] and geometry[2] < p.s.width:
            break
        if time.time() > deadline:
            p.s.save(p.s.capture(), 'unframed.ppm')
            raise AssertionError('%s: the window is %s in the frame %s, not framed; player log:\n%s'
                                 % (what, geometry, frame, p.s.player_log()))
        time.sleep(0.2)
    p.check_frame_on_screen(window, wait=10)
    p.s.xdotool('windowfocus', '--sync', window)
    p.s.key('alt+f')
    deadline = time.time() + 10
    while not p.other_windows():
        if time.time() > deadline:
            p.s.save(p.s.capture(), 'no-menu.ppm')
            raise AssertionError('%s: Alt+F opened no File menu' % what)
        time.sleep(0.1)
    p.s.key('Escape')
    deadline = time.time() + 10
    while p.other_windows():
        if time.time() > deadline:
            raise AssertionError('%s: the File menu did not close' % what)
        time.sleep(0.1)


def dismiss_box(p, what, text_wait=15):
    """A message box of the player shows (and nothing else); Return closes it."""
    box = p.wait_window_alone('Halvenworks', timeout=text_wait)
    p.s.xdotool('windowfocus', '--sync', box)
    p.s.key('Return')
    p.s.wait_gone('Halvenworks')
    return box


def play_closed_whole_screen(p, width, height):
    """On a width x height screen under a window manager with a panel, from a fresh profile, a
    course as large as the screen is started by a relative path from another folder. It shows on
    the whole screen without a frame, in its page colour to the screen's right edge. Its buttons
    open the documents and addresses their targets name (what the desktop opener gets); action 20
    to a folder says "File Not Found." and the course stays; action 20 to "Lessons\Part2.vcc"
    opens lessons/part2.vcc. Every way of closing it (action 515, File > Open then Ctrl+N, Escape
    at a large course's password) leaves the framed window with its File menu."""
    p.new_screen(width, height)
    p.s.window_manager(bottom_margin=40)
    courses = os.path.join(p.s.folder, 'courses')
    elsewhere = os.path.join(p.s.folder, 'elsewhere')
    for folder in (os.path.join(courses, 'sub'), os.path.join(courses, 'docs'), elsewhere):
        os.makedirs(folder)
    for name in ('docs/guide.pdf', 'index.html'):
        with open(os.path.join(courses, name), 'w') as out:
            out.write('x')
    big_w, big_h = min(width, 1280), min(height, 1024)
    buttons = list(CLOSING_BUTTONS.values())
    course_file(p, 'big.vcc', buttons_description(big_w, big_h, BIG_PAGE, buttons), courses)
    course_file(p, 'part2.vcc', buttons_description(800, 560, LESSON_PAGE, [(40, 120, 515, None)]),
                os.path.join(courses, 'lessons'))
    course_file(p, 'locked.vcc', buttons_description(big_w, big_h, BIG_PAGE, [], password='Secret'), courses)

    def press(name):
        x, y, _, _ = CLOSING_BUTTONS[name]
        p.s.click(x + 80, y + 16)

    relative = os.path.relpath(os.path.join(courses, 'big.vcc'), elsewhere)
    p.start(relative, cwd=elsewhere)
    what = 'the %dx%d course on the %dx%d screen' % (big_w, big_h, width, height)
    whole_screen_shown(p, what, BIG_PAGE)
    # The documents beside the course and the addresses, as the desktop opener gets them.
    guide = os.path.join(courses, 'docs', 'guide.pdf')
    expected = [guide, guide, 'http://www.example.com/index.html', 'http://www.example.com']
    for n, name in enumerate(('guide-back', 'guide', 'index', 'www'), 1):
        press(name)
        deadline = time.time() + 10
        while len(p.s.opened()) < n and time.time() < deadline:
            time.sleep(0.1)
    if p.s.opened() != expected:
        raise AssertionError('%s: the buttons opened %r, not %r' % (what, p.s.opened(), expected))
    p.check_no_box('after the documents and addresses of %s' % what)
    # Action 20 to a folder: said once, and the course stays on the whole screen.
    press('folder')
    dismiss_box(p, what)
    whole_screen_shown(p, '%s after action 20 to a folder' % what, BIG_PAGE)
    # Action 515: the framed window with its menu.
    press('close')
    framed_with_menu(p, '%s closed by action 515' % what)
    # File > Open of the course, then Ctrl+N.
    p.s.key('ctrl+o')
    dialog = p.wait_window_alone('Open')
    p.s.type(relative, dialog)
    p.s.key('Return')
    whole_screen_shown(p, '%s opened with File > Open' % what, BIG_PAGE)
    p.s.xdotool('windowfocus', '--sync', p.s.main_window())
    p.s.key('ctrl+n')
    framed_with_menu(p, '%s closed by Ctrl+N' % what)
    # Escape at the password of a large course.
    p.s.key('ctrl+o')
    dialog = p.wait_window_alone('Open')
    p.s.type(os.path.relpath(os.path.join(courses, 'locked.vcc'), elsewhere), dialog)
    p.s.key('Return')
    asked = p.wait_window_alone('Enter Password', leaving=('Open',))
    p.s.xdotool('windowfocus', '--sync', asked)
    p.s.key('Escape')
    p.s.wait_gone('Enter Password')
    framed_with_menu(p, 'the %dx%d course with a password left at Escape' % (big_w, big_h))
    # Action 20 to a sub-folder written in another letter case.
    p.s.key('ctrl+o')
    dialog = p.wait_window_alone('Open')
    p.s.type(relative, dialog)
    p.s.key('Return')
    whole_screen_shown(p, '%s opened again' % what, BIG_PAGE)
    press('lesson')
    lesson = colour(LESSON_PAGE)
    p.s.wait_for('lessons/part2.vcc after action 20 to Lessons\\Part2.vcc',
                 lambda shot: any(close(shot.pixel(x, y), lesson) for x in range(100, 700, 50) for y in range(200, 500, 50)),
                 timeout=20)
    p.check_no_box('with lessons/part2.vcc')


def play_screen_size_changes_managed(p, minimised=False):
    """Under a window manager on a 1366x768 screen, a 1000x700 course started from the command line
    is framed whole on the screen. The screen becomes 1024x720 (xrandr), where its frame and title
    bar would push its foot off the screen: it shows on the whole screen without a frame, its
    bottom row and the button at its foot whole. The screen grows back: framed again, whole on the
    screen. With minimised, the learner minimises the course before each change of the screen and
    brings it back after it: it comes back as the new screen has it."""
    p.new_screen(1366, 768)
    p.s.window_manager()
    p.s.add_sizes([(1024, 720)])
    width, height = 1000, 700
    course = course_file(p, 'sized.vcc', whole_page_description(width, height), os.path.join(p.s.folder, 'courses'))
    p.start(course)
    page = colour(WHOLE_PAGE_COLOURS[0])

    def page_whole(shot, ox, oy):
        bx, by = ox + width - 120, oy + height - 36
        return (ox >= 0 and oy >= 0 and ox + width <= p.s.width and oy + height <= p.s.height
                and all(close(shot.pixel(x, oy + height - 1), page) for x in range(ox, ox + width, 8))
                and sum(1 for y in range(by + 4, by + 26, 4) for x in range(bx + 4, bx + 78, 6)
                        if close(shot.pixel(x, y), page)) <= 10)

    def framed(what):
        deadline = time.time() + 20
        while True:
            window = p.s.main_window()
            frame = p.s.frame(window)
            ox, oy = p.s.origin(window)
            shot = p.s.capture()
            if (frame and frame[1] < oy and p.s.geometry(window)[2:] == (width, height) and frame[0] >= 0
                    and frame[1] >= 0 and frame[0] + frame[2] <= p.s.width and frame[1] + frame[3] <= p.s.height
                    and page_whole(shot, ox, oy)):
                return
            if time.time() > deadline:
                p.s.save(shot, 'unframed.ppm')
                raise AssertionError('%s: the window %s at %d,%d in the frame %s is not framed whole on the %dx%d '
                                     'screen with its page whole; player log:\n%s'
                                     % (what, p.s.geometry(window), ox, oy, frame, p.s.width, p.s.height,
                                        p.s.player_log()))
            time.sleep(0.2)

    def whole(what):
        deadline = time.time() + 20
        while True:
            window = p.s.main_window()
            shot = p.s.capture()
            if (p.s.geometry(window) == (0, 0, p.s.width, p.s.height) and p.s.origin(window) == (0, 0)
                    and page_whole(shot, 0, 0) and close(shot.pixel(p.s.width - 1, p.s.height - 1), page)):
                return
            if time.time() > deadline:
                p.s.save(shot, 'not-whole.ppm')
                raise AssertionError('%s: the window is %s in the frame %s, not the whole %dx%d screen with the '
                                     'page whole; player log:\n%s' % (what, p.s.geometry(window), p.s.frame(window),
                                                                      p.s.width, p.s.height, p.s.player_log()))
            time.sleep(0.2)
    def change_size(width, height):
        if not minimised:
            p.s.change_size(width, height)
            return
        window = p.s.main_window()
        p.s.xdotool('windowminimize', '--sync', window)
        p.s.wait_for('the course minimised', lambda shot: not p.s.viewable(window), timeout=20)
        p.s.change_size(width, height)
        # The player takes in the screen's change before the learner brings the course back.
        time.sleep(1)
        p.s.xdotool('windowactivate', window)
        p.s.wait_for('the course back from its minimised state', lambda shot: p.s.viewable(window), timeout=20)

    framed('the 1000x700 course on the 1366x768 screen')
    change_size(1024, 720)
    whole('the 1000x700 course once the screen became 1024x720')
    change_size(1366, 768)
    framed('the 1000x700 course once the screen grew back to 1366x768')
    p.check_no_box('after the screen changed')


# A dialog over a page that acts by itself: page one, page two, the course a timed action 20 opens.
HELD_COLOURS = (0x00E0C0A0, 0x00A0E0C0, 0x00C0A0E0)
# The tick at which the page's hidden button acts: seconds after the page shows, enough for the
# learner's click to open the dialog first on a busy machine.
HELD_START = 5
# Where the learner's button lies on page one.
HELD_BUTTON = (40, 420, 120, 30)


def held_description(dialog_id, timed_id, target=None):
    """Two pages in their colours, a word of their own on each (the book has its word index).
    Page one has a button whose action (dialog_id) opens a dialog, and a hidden button whose
    action (timed_id, with target for 20) starts at tick HELD_START by itself."""
    lines = ['settings', '  width 640', '  height 480', '  screen-size 0', 'end',
             'book MAIN.NAV', '  title "Main"', '  id 7', '  word-index']
    for n, (bgr, word) in enumerate(zip(HELD_COLOURS[:2], ('alpha', 'beta')), 1):
        lines += ['  page', '    title "Page %d"' % n, '    background 0x%08X' % bgr, '    solid 1',
                  '    textbox', '      place 200 40 300 60', '      document',
                  '        run "The %s page" size 12' % word, '      end', '    end']
        if n == 1:
            lines += ['    button', '      place %d %d %d %d' % HELD_BUTTON, '      caption "Open"',
                      '      action', '        id %d' % dialog_id, '      end', '    end',
                      '    button', '      place 520 420 80 28', '      show-in-reader 0', '      action',
                      '        id %d' % timed_id, '        start %d' % HELD_START]
            if target:
                lines += ['        target "%s"' % target]
            lines += ['      end', '    end']
        lines += ['  end']
    return '\n'.join(lines + ['end']) + '\n'


def end_contents(p, dialog):
    """Enter on the page on show, which the table of contents selects when it opens."""
    p.s.xdotool('windowfocus', '--sync', dialog)
    p.s.key('Return')


def light_runs(shot, x0, x1, y, shortest=30):
    """The runs of light pixels (a button's face) along a row, as (first, last) columns."""
    runs, start = [], None
    for x in range(x0, x1 + 1):
        light = x < x1 and min(shot.pixel(x, y)) >= 200
        if light and start is None:
            start = x
        elif not light and start is not None:
            if x - start >= shortest:
                runs.append((start, x - 1))
            start = None
    return runs


def end_index(p, dialog):
    """The first page's own word typed into the find field, then Display (the left one of the
    two buttons at the dialog's foot, found on the screen): the index shows that page again."""
    p.s.type('alpha', dialog)
    time.sleep(0.5)
    x, y = p.s.origin(dialog)
    _, _, w, h = p.s.geometry(dialog)
    shot = p.s.capture()
    rows = [row for row in range(y + h - 1, y + h // 2, -1) if len(light_runs(shot, x, x + w - 1, row)) == 2]
    if not rows:
        p.s.save(shot, 'index-buttons.ppm')
        raise AssertionError('no two buttons at the foot of the Index dialog')
    # The rows of the lowest pair of faces, from its foot up.
    face = [rows[0]]
    while face[-1] - 1 in rows:
        face.append(face[-1] - 1)
    first, last = light_runs(shot, x, x + w - 1, face[0])[0]
    p.s.click((first + last) // 2, (face[0] + face[-1]) // 2)


def end_by_escape(p, dialog):
    p.s.xdotool('windowfocus', '--sync', dialog)
    p.s.key('Escape')


HELD_DIALOGS = {
    'contents': (513, 'Table of Contents', end_contents),
    'index': (15, 'Index', end_index),
    'bookmarks': (518, 'BookMark', end_by_escape),
    'print': (16, 'Print', end_by_escape),
}


def held_under_dialog(p, dialog, timed_id):
    """Page one's button opens the dialog at once; the learner leaves it open past the hidden
    button's start tick and well beyond: the page stays, the course stays open and the player
    runs on. Once the learner ends the dialog, the timed action acts: page two (258), the course
    closed (515), the player ended (512), the other course (20)."""
    action, name, end = HELD_DIALOGS[dialog]
    one, two, other = (colour(c) for c in HELD_COLOURS)
    target = None
    if timed_id == 20:
        target = course_file(p, 'held-other.vcc', '\n'.join([
            'settings', '  width 640', '  height 480', '  screen-size 0', 'end', 'book MAIN.NAV', '  id 1',
            '  page', '    title "Other"', '    background 0x%08X' % HELD_COLOURS[2], '    solid 1', '  end',
            'end']) + '\n', p.s.folder)
    course = course_file(p, 'held-%s-%d.vcc' % (dialog, timed_id), held_description(action, timed_id, target),
                         p.s.folder)
    what = 'the %s dialog over a timed %d' % (name, timed_id)
    p.start(course)
    main = p.window
    p.check_frame_on_screen(main, wait=15)
    ox, oy = p.s.origin(main)
    corner = (ox + 4, oy + 4)
    p.s.wait_for('page one', lambda shot: close(shot.pixel(*corner), one), timeout=30)
    title = p.s.name(main)

    def no_box(when, expected=()):
        # The dialog may be larger than the player's window: the player's window is the one known.
        stray = [p.s.name(w) for w in p.s.windows() if w != main and p.s.name(w) not in expected]
        if stray:
            p.s.save(p.s.capture(), 'held-box.ppm')
            raise AssertionError('%s %s: an unexpected window showed: %s; log:\n%s'
                                 % (what, when, stray, p.s.player_log()))
    p.s.click(ox + HELD_BUTTON[0] + HELD_BUTTON[2] // 2, oy + HELD_BUTTON[1] + HELD_BUTTON[3] // 2)
    window = p.s.wait_window(name, timeout=15)
    no_box('as it opened', (name,))
    # The learner moves the dialog aside, off the page's top left corner, to watch the page.
    aside = (380, 255)
    deadline = time.time() + 15
    while p.s.origin(window) != aside:
        if time.time() > deadline:
            raise AssertionError('%s: it could not be moved aside (it lies at %s)' % (what, p.s.origin(window)))
        p.s.xdotool('windowmove', '--sync', window, *aside)
        time.sleep(0.2)
    # Past the start tick, with a margin of its own length, the page and the course stand as they
    # were, and the player runs on.
    deadline = time.time() + 2 * HELD_START
    while time.time() < deadline:
        shot = p.s.capture()
        if p.s.player.poll() is not None:
            raise AssertionError('%s: the player ended with %d while it was up; log:\n%s'
                                 % (what, p.s.player.returncode, p.s.player_log()))
        if not close(shot.pixel(*corner), one) or p.s.name(main) != title:
            p.s.save(shot, 'held-%s-%d.ppm' % (dialog, timed_id))
            raise AssertionError('%s: the page or the course changed under it (the page\'s corner shows %s, the '
                                 'title reads "%s")' % (what, shot.pixel(*corner), p.s.name(main)))
        no_box('while it was up', (name,))
        time.sleep(0.2)
    end(p, window)
    p.s.wait_gone(name, timeout=15)
    if dialog == 'index':
        # Display showed the page again with the word marked in its text box (black text on white
        # but for the mark).
        def marked(shot):
            return sum(1 for x in range(ox + 200, ox + 500, 2) for y in range(oy + 40, oy + 100, 2)
                       if shot.pixel(x, y)[0] - max(shot.pixel(x, y)[1:]) > 60) > 20
        p.s.wait_for('%s: the word marked on the page Display showed' % what, marked, timeout=HELD_START - 1)
    # Then the timed action acts, on its own count from where it stood.
    if timed_id == 512:
        try:
            code = p.s.player.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise AssertionError('%s: the player did not end after it closed' % what)
        if code != 0:
            raise AssertionError('%s: the player ended with %d; log:\n%s' % (what, code, p.s.player_log()))
        return
    if timed_id == 258:
        p.s.wait_for('%s: page two after it closed' % what, lambda shot: close(shot.pixel(*corner), two), timeout=30)
    elif timed_id == 20:
        p.s.wait_for('%s: the other course after it closed' % what,
                     lambda shot: close(shot.pixel(*corner), other), timeout=30)
    elif timed_id == 515:
        # The course closed: its page and its title are gone from the window, which stays.
        deadline = time.time() + 30
        while p.s.name(main) == title or close(p.s.capture().pixel(*corner), one):
            if p.s.player.poll() is not None or time.time() > deadline:
                raise AssertionError('%s: the course did not close after it (title "%s"); log:\n%s'
                                     % (what, p.s.name(main) if p.s.player.poll() is None else '', p.s.player_log()))
            time.sleep(0.2)
    # The player runs on, without a box.
    time.sleep(1.0)
    if p.s.player.poll() is not None:
        raise AssertionError('%s: the player ended with %d; log:\n%s' % (what, p.s.player.returncode, p.s.player_log()))
    no_box('after it closed')
    p.s.player.kill()
    p.s.player.wait()


def held_under(dialog, timed_ids):
    def play(p):
        p.s.window_manager()
        for timed_id in timed_ids:
            held_under_dialog(p, dialog, timed_id)
    play.__doc__ = 'Under a window manager, timed actions %s of a page held by its %s dialog.' % (timed_ids, dialog)
    return play


def play_held_by_others(p):
    """Under a window manager, the Bookmarks and the Print dialogs hold the page's timed next page."""
    p.s.window_manager()
    held_under_dialog(p, 'bookmarks', 258)
    held_under_dialog(p, 'print', 258)


def held_under_menu(p, timed_id):
    """A right click on page one's text box brings up its menu ("Copy to clipboard"); the learner
    leaves it up past the hidden button's start tick and well beyond: the page stays and the player
    runs on. Escape takes the menu away; then the timed action acts: page two (258), the player
    ended (512)."""
    one, two, _ = (colour(c) for c in HELD_COLOURS)
    course = course_file(p, 'held-menu-%d.vcc' % timed_id, held_description(513, timed_id), p.s.folder)
    what = 'the text box\'s menu over a timed %d' % timed_id
    p.start(course)
    main = p.window
    p.check_frame_on_screen(main, wait=15)
    ox, oy = p.s.origin(main)
    corner = (ox + 4, oy + 4)
    p.s.wait_for('page one', lambda shot: close(shot.pixel(*corner), one), timeout=30)
    title = p.s.name(main)
    before = set(p.s.windows())
    # The menu opens where the pointer is, to its right and below: the page's corner stays in view.
    p.s.click(ox + 300, oy + 70, button=3)
    deadline = time.time() + 15
    while not set(p.s.windows()) - before:
        if time.time() > deadline or p.s.player.poll() is not None:
            raise AssertionError('%s: no menu showed; log:\n%s' % (what, p.s.player_log()))
        time.sleep(0.1)
    deadline = time.time() + 2 * HELD_START
    while time.time() < deadline:
        if p.s.player.poll() is not None:
            raise AssertionError('%s: the player ended with %d while it was up; log:\n%s'
                                 % (what, p.s.player.returncode, p.s.player_log()))
        shot = p.s.capture()
        if not close(shot.pixel(*corner), one) or p.s.name(main) != title:
            p.s.save(shot, 'held-menu-%d.ppm' % timed_id)
            raise AssertionError('%s: the page changed under it (the page\'s corner shows %s, the title reads "%s")'
                                 % (what, shot.pixel(*corner), p.s.name(main)))
        time.sleep(0.2)
    if not set(p.s.windows()) - before:
        raise AssertionError('%s: the menu went by itself' % what)
    p.s.key('Escape')
    if timed_id == 512:
        try:
            code = p.s.player.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise AssertionError('%s: the player did not end after the menu went' % what)
        if code != 0:
            raise AssertionError('%s: the player ended with %d; log:\n%s' % (what, code, p.s.player_log()))
        return
    p.s.wait_for('%s: page two after the menu went' % what, lambda shot: close(shot.pixel(*corner), two), timeout=30)
    time.sleep(1.0)
    if p.s.player.poll() is not None:
        raise AssertionError('%s: the player ended with %d; log:\n%s' % (what, p.s.player.returncode, p.s.player_log()))
    p.check_no_box('%s, after it went' % what)
    p.s.player.kill()
    p.s.player.wait()


def play_held_by_menu(p):
    """Under a window manager, a text box's menu holds the page's timed next page and exit."""
    p.s.window_manager()
    held_under_menu(p, 258)
    held_under_menu(p, 512)



# ---- The roads out of a test ---------------------------------------------------------------------

ENDING_WELCOME, ENDING_FIRST, ENDING_LAST, ENDING_OTHER = 0x00FFE0C0, 0x00E0FFE0, 0x00E0E0FF, 0x00C0A0E0
ENDING_LEAVE = (240, 420, 120, 32)


def ending_button(action, place=ENDING_LEAVE, hidden=False, start=None, target=None, caption=None):
    lines = ['    button', '      place %d %d %d %d' % place]
    if caption:
        lines += ['      caption "%s"' % caption]
    if hidden:
        lines += ['      show-in-reader 0']
    lines += ['      action', '        id %d' % action]
    if start is not None:
        lines += ['        start %d' % start]
    if target:
        lines += ['        target "%s"' % target]
    return lines + ['      end', '    end']


def ending_description(welcome=(), first=(), last=(), password=None):
    """A tracked test behind a login (last names Smith and Jones) of two question pages drawn from
    a lesson book: a multiple choice question and Next on the first, a true/false question and
    Finish on the last. welcome, first and last are more lines for those pages."""
    lines = ['settings', '  width 640', '  height 480', '  screen-size 0', '  track 1']
    if password:
        lines += ['  password "%s"' % password]
    lines += ['end', 'test FINAL.TST', '  title "Final exam"', '  restrict 1', '  score-dialog 1',
              '  book QUESTIONS.NAV ask 0 order forward', 'end',
              'login-config', '  names "First Name" "Last Name"', '  required "" 1', '  shown "" 1',
              '  password "" ""', 'end', 'login-users', '  user "" "Smith"', '  user "" "Jones"', 'end',
              'book MAIN.NAV', '  title "Main"', '  id 1', '  page', '    title "Welcome"',
              '    background 0x%08X' % ENDING_WELCOME, '    solid 1']
    lines += ending_button(260, (40, 120, 160, 32), caption='Start the test')[:-2]
    lines += ['        nav-object FINAL.TST', '      end', '    end'] + list(welcome) + ['  end', 'end']
    lines += ['book QUESTIONS.NAV', '  title "Questions"', '  id 2',
              '  page', '    title "Capitals"', '    background 0x%08X' % ENDING_FIRST, '    solid 1',
              '    question MC', '      place 40 40 400 140', '      name "Capital of France"',
              '      answer correct 10 "Paris"', '      answer incorrect 0 "Lyon"', '    end']
    lines += ending_button(258, (520, 420, 90, 32)) + list(first) + ['  end']
    lines += ['  page', '    title "Rivers"', '    background 0x%08X' % ENDING_LAST, '    solid 1',
              '    question TF', '      place 40 40 400 160', '      name "The Seine flows through Paris"',
              '      answer correct 10 "True"', '      answer incorrect 0 "False"', '    end']
    lines += ending_button(258, (500, 420, 110, 32), caption='&Finish') + list(last) + ['  end', 'end']
    return '\n'.join(lines) + '\n'


def ending_other_course(p):
    return course_file(p, 'ending-other.vcc', '\n'.join([
        'settings', '  width 640', '  height 480', '  screen-size 0', 'end', 'book MAIN.NAV', '  id 1',
        '  page', '    title "Other"', '    background 0x%08X' % ENDING_OTHER, '    solid 1', '  end',
        'end']) + '\n', p.s.folder)


def tracking_files(p):
    return sorted(glob.glob(os.path.join(p.s.folder, 'data', 'corvane', 'scores', '*')))


def tracking_texts(p, before, what, wait=10):
    """The tracking files written since before (a list of earlier ones), waited for for a while."""
    deadline = time.time() + wait
    while True:
        new = [f for f in tracking_files(p) if f not in before]
        if new or time.time() > deadline:
            return [open(f, 'rb').read() for f in new]
        time.sleep(0.1)


def check_recorded(p, before, what):
    texts = tracking_texts(p, before, what)
    if len(texts) != 1 or b'Smith' not in texts[0] or b'Final exam' not in texts[0]:
        raise AssertionError('%s: %d tracking files were written, not one of Smith\'s Final exam: %r; log:\n%s'
                             % (what, len(texts), [t[:200] for t in texts], p.s.player_log()))


def ending_start(p, course, what):
    """The course started and the test's Login window up; the main window and its origin."""
    p.start(course)
    main = p.window
    ox, oy = p.s.origin(main)
    p.s.wait_for('%s: the welcome page' % what, page_colour_at(ox + 600, oy + 300, ENDING_WELCOME), timeout=30)
    p.s.click(ox + 120, oy + 136)  # "Start the test"
    login = p.s.wait_window('Login', timeout=30)
    return main, ox, oy, login


def ending_login(p, login, ox, oy, what):
    p.s.type('Smith', login)
    p.s.key('Return')
    p.s.wait_for('%s: the first test page' % what, page_colour_at(ox + 600, oy + 20, ENDING_FIRST), timeout=30)


def ending_answer(p, ox, oy, what):
    """"Paris" chosen in the first page's question."""
    time.sleep(0.5)
    faces = answer_faces(p.s.capture(), (ox + 40, oy + 40, 400, 140))
    if len(faces) < 2:
        p.s.save(p.s.capture(), 'faces.ppm')
        raise AssertionError('%s: the question\'s answers were not found on the screen' % what)
    p.s.click(*centre(faces[0]))
    time.sleep(0.5)


def ending_score(p, what):
    """OK at Questions Left, then OK at the Score window."""
    left = p.s.wait_window('Questions Left', timeout=30)
    p.s.xdotool('windowfocus', '--sync', left)
    p.s.key('Return')
    score = p.wait_window_alone('Score', leaving=('Questions Left',), timeout=30)
    p.s.xdotool('windowfocus', '--sync', score)
    p.s.key('Return')


def play_test_ended_by_actions(p):
    """Under a window manager, a button on a test's question page that closes the course (515),
    ends the player (512) or opens another course (20), pressed after an answer: OK at Questions
    Left and at the Score window end the test, its record is written once, and then the button
    does what it says: the course closes with the player running on, the player ends with status
    0, the other course shows."""
    p.s.window_manager()
    other = ending_other_course(p)
    for action in (515, 512, 20):
        what = 'the test left by a button with action %d' % action
        course = course_file(p, 'ending-%d.vcc' % action, ending_description(
            first=ending_button(action, target=other if action == 20 else None, caption='Leave')), p.s.folder)
        before = tracking_files(p)
        main, ox, oy, login = ending_start(p, course, what)
        title = p.s.name(main)
        ending_login(p, login, ox, oy, what)
        ending_answer(p, ox, oy, what)
        p.s.click(ox + ENDING_LEAVE[0] + ENDING_LEAVE[2] // 2, oy + ENDING_LEAVE[1] + ENDING_LEAVE[3] // 2)
        ending_score(p, what)
        if action == 512:
            code = wait_ended(p, p.s.player, what)
            if code != 0:
                raise AssertionError('%s: the player ended with %d; log:\n%s' % (what, code, p.s.player_log()))
        elif action == 515:
            deadline = time.time() + 30
            while p.s.player.poll() is None and p.s.name(main) == title:
                if time.time() > deadline:
                    raise AssertionError('%s: the course did not close (title "%s")' % (what, p.s.name(main)))
                time.sleep(0.2)
        else:
            deadline = time.time() + 30
            while p.s.player.poll() is None and not close(p.s.capture().pixel(ox + 4, oy + 4), colour(ENDING_OTHER)):
                if time.time() > deadline:
                    raise AssertionError('%s: the other course did not show; log:\n%s' % (what, p.s.player_log()))
                time.sleep(0.2)
        check_recorded(p, before, what)
        if action != 512:
            time.sleep(1.0)
            if p.s.player.poll() is not None:
                raise AssertionError('%s: the player ended with %d; log:\n%s'
                                     % (what, p.s.player.returncode, p.s.player_log()))
            p.check_no_box('%s, afterwards' % what)
            p.s.player.kill()
            p.s.player.wait()


def watch_alone(p, seconds, name, what, page=None, at=None):
    """For that long the player runs on, its window named name is its only one besides the main
    window (never two of them), and the page of colour page shows at at."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if p.s.player.poll() is not None:
            raise AssertionError('%s: the player ended with %d; log:\n%s'
                                 % (what, p.s.player.returncode, p.s.player_log()))
        names = [n for _, n in p.other_windows()]
        if names.count(name) > 1 or any(n != name for n in names):
            p.s.save(p.s.capture(), 'held-test.ppm')
            raise AssertionError('%s: the windows %s showed; log:\n%s' % (what, names, p.s.player_log()))
        if page is not None and not close(p.s.capture().pixel(*at), colour(page)):
            raise AssertionError('%s: the page changed (%s)' % (what, p.s.capture().pixel(*at)))
        time.sleep(0.2)


def play_test_timers_held(p):
    """Under a window manager, the test's own dialogs hold the page's timed actions as the learner's
    other dialogs do. A hidden timed button on the page that starts the test (515, 512, 20) does
    nothing while the learner is at the Login window well past its tick, and its page is gone once
    the learner has logged in. A timed Next on the test's last page does nothing while Questions
    Left is up: one Questions Left, and none after the Score window."""
    p.s.window_manager()
    other = ending_other_course(p)
    for action in (515, 512, 20):
        what = 'the Login window over a timed %d' % action
        course = course_file(p, 'login-held-%d.vcc' % action, ending_description(welcome=ending_button(
            action, (520, 420, 80, 28), hidden=True, start=HELD_START, target=other if action == 20 else None)),
            p.s.folder)
        before = tracking_files(p)
        main, ox, oy, login = ending_start(p, course, what)
        watch_alone(p, 2 * HELD_START, 'Login', what, ENDING_WELCOME, (ox + 600, oy + 300))
        ending_login(p, login, ox, oy, what)
        watch_alone(p, HELD_START + 2, None, what + ', logged in', ENDING_FIRST, (ox + 600, oy + 20))
        if tracking_texts(p, before, what, wait=0):
            raise AssertionError('%s: a tracking file was written for a test still running' % what)
        p.s.player.kill()
        p.s.player.wait()
    what = 'Questions Left over a timed Next'
    course = course_file(p, 'left-held.vcc', ending_description(last=ending_button(
        258, (520, 380, 80, 28), hidden=True, start=HELD_START)), p.s.folder)
    before = tracking_files(p)
    main, ox, oy, login = ending_start(p, course, what)
    ending_login(p, login, ox, oy, what)
    p.s.click(ox + 565, oy + 436)  # Next
    p.s.wait_for('%s: the last test page' % what, page_colour_at(ox + 600, oy + 20, ENDING_LAST), timeout=30)
    p.s.click(ox + 555, oy + 436)  # Finish
    p.s.wait_window('Questions Left', timeout=30)
    watch_alone(p, 2 * HELD_START + 2, 'Questions Left', what)
    ending_score(p, what)
    check_recorded(p, before, what)
    p.s.wait_gone('Score', timeout=15)
    watch_alone(p, HELD_START + 2, None, what + ', after the Score window')
    p.s.player.kill()
    p.s.player.wait()


# The fill-in on the test's last page, and where its entry lies (the window sits 10 pixels inside).
LETTERS_PLACE = (40, 230, 300, 45)
LETTERS_TYPED = '\u017b\u00f3\u0142\u0107'  # three of its four letters have no Windows-1252 byte
# The timed Next's tick: the learner answers the page and types well before it.
LETTERS_START = 10


def letters_description():
    """The roads-out test with a fill-in "City" beside the true/false question of its last page,
    whose answer is what the learner will type as the results can hold it, and a hidden Next on
    that page at tick LETTERS_START. The record keeps each answer."""
    fill_in = ['    question FIB', '      place %d %d %d %d' % LETTERS_PLACE, '      name "City"',
               '      answer incorrect 0 "*"', '      answer correct 10 "%s"' % transliterated(LETTERS_TYPED),
               '    end']
    timed = ending_button(258, (520, 380, 80, 28), hidden=True, start=LETTERS_START)
    return ending_description(last=fill_in + timed).replace('  track 1\n', '  track 1\n  extended-info 1\n', 1)


def letters_box(p, course, what):
    """The course started, the learner logged in, the first page's question answered, and on the
    last page the true/false question answered and LETTERS_TYPED typed into the fill-in with
    Return: the box that says how it will be recorded, and the main window's origin."""
    main, ox, oy, login = ending_start(p, course, what)
    ending_login(p, login, ox, oy, what)
    ending_answer(p, ox, oy, what)
    p.s.click(ox + 565, oy + 436)  # Next
    p.s.wait_for('%s: the last test page' % what, page_colour_at(ox + 600, oy + 20, ENDING_LAST), timeout=30)
    time.sleep(0.5)
    faces = answer_faces(p.s.capture(), (ox + 40, oy + 40, 400, 160))
    if len(faces) < 2:
        p.s.save(p.s.capture(), 'faces.ppm')
        raise AssertionError('%s: the true/false answers were not found on the screen' % what)
    p.s.click(*centre(faces[0]))
    x, y, w, h = LETTERS_PLACE
    p.s.click(ox + x + w // 2, oy + y + h // 2)  # into the fill-in's entry
    # Slowly: each letter's key stays mapped for the player to read it by (see play_test_letters_held).
    p.s.xdotool('type', '--delay', 400, LETTERS_TYPED, extra={'LC_ALL': 'C.UTF-8'})
    p.s.key('Return')
    return p.wait_window_alone('Halvenworks', timeout=30), ox, oy


def play_test_letters_held(p):
    """Under a window manager, the box that says how a fill-in's answer will be recorded holds the
    page's timed actions as every other box does. On a test's last page the learner answers the
    true/false question, types a word with letters that have no Windows-1252 byte into the fill-in
    and presses Return: the box comes up and stays, alone, well past the tick of the page's hidden
    timed Next, the page still there. OK keeps the answer: every question answered, the timed Next
    then ends the test with "Test Complete" (no Questions Left), and the tracking file records the
    fill-in correct, answered, with the word as iconv writes it in Windows-1252 (upper case).
    SIGTERM while the box is up ends the player with status 0 and the record written, the fill-in
    unanswered."""
    p.s.window_manager()
    course = course_file(p, 'letters-held.vcc', letters_description(), p.s.folder)
    recorded = transliterated(LETTERS_TYPED)
    # The word's letters without a key of the screen's keyboard are typed by xdotool through a key
    # it maps for each just then, and maps back after the key's delay: on a busy machine the player
    # can read that key under another map and take a letter for another, or lose it. Such a try
    # records another word, which the fault this play looks for never does (under it the box does
    # not hold, or the answer is lost): it is played again.
    for attempt in range(3):
        what = 'the letters box over a timed Next (try %d)' % (attempt + 1)
        before = tracking_files(p)
        box, ox, oy = letters_box(p, course, what)
        p.s.save(p.s.capture(), 'letters-box.ppm')
        watch_alone(p, LETTERS_START + 4, 'Halvenworks', what, ENDING_LAST, (ox + 600, oy + 20))
        p.s.xdotool('windowfocus', '--sync', box)
        p.s.key('Return')  # OK: recorded as the nearest letters
        p.s.wait_gone('Halvenworks', timeout=15)
        # The timed Next goes on from where its count stood: every question answered, the test
        # ends without Questions Left.
        done = p.wait_window_alone('Halvenworks', timeout=LETTERS_START + 30)
        p.s.xdotool('windowfocus', '--sync', done)
        p.s.key('Return')  # "Test Complete"
        score = p.wait_window_alone('Score', leaving=('Halvenworks',), timeout=30)
        p.s.xdotool('windowfocus', '--sync', score)
        p.s.key('Return')
        check_recorded(p, before, what)
        text = tracking_texts(p, before, what)[0].decode('cp1252', errors='replace')
        lines = [line for line in text.split('\r\n') if ',"City",' in line]
        if len(lines) != 1:
            raise AssertionError('%s: the record has %d lines of the fill-in:\n%s' % (what, len(lines), text))
        fields = lines[0].split(',')
        p.s.wait_gone('Score', timeout=15)
        p.s.player.kill()
        p.s.player.wait()
        expected = ['"City"', '1', '10', '1', '1', '"%s"' % recorded.upper()]
        if fields[1:] == expected:
            break
        if len(fields) != 7 or fields[5] != '1' or fields[6] in ('""', '"%s"' % recorded.upper()):
            raise AssertionError('%s: the fill-in is recorded as %s, not %s; record:\n%s'
                                 % (what, ','.join(fields[1:]), ','.join(expected), text))
        print('%s: typed as %s' % (what, fields[6]), file=sys.stderr)
    else:
        raise AssertionError('the word was never typed whole')
    # The desktop ends the player while the box is up: it ends with status 0 and writes the record
    # of the test the learner answered in, the fill-in left unanswered.
    what = 'SIGTERM with the letters box up'
    before = tracking_files(p)
    letters_box(p, course, what)
    p.s.player.send_signal(signal.SIGTERM)
    code = wait_ended(p, p.s.player, what)
    if code != 0:
        raise AssertionError('%s: the player ended with %d; log:\n%s' % (what, code, p.s.player_log()))
    check_recorded(p, before, what)
    text = tracking_texts(p, before, what)[0].decode('cp1252', errors='replace')
    if not any(line.split(',')[1:] == ['"City"', '0', '0', '1', '0', '""'] for line in text.split('\r\n')):
        raise AssertionError('%s: the fill-in is not recorded unanswered:\n%s' % (what, text))


def play_test_ended_by_desktop(p):
    """Under a window manager, the desktop ends the player while a test runs: SIGTERM, SIGHUP,
    SIGINT and SIGQUIT after an answer, SIGTERM with every question answered but the test not
    ended, SIGHUP at Questions Left, each end it with status 0 and
    write the learner's record once, as OK at Questions Left does. SIGTERM at the Login window
    ends it with no record. SIGTERM, SIGHUP, and SIGHUP followed by SIGTERM at the course's start-up
    password end it with status 0 too."""
    p.s.window_manager()
    course = course_file(p, 'ending-desktop.vcc', ending_description(), p.s.folder)

    def ended(what):
        code = wait_ended(p, p.s.player, what)
        if code != 0:
            raise AssertionError('%s: the player ended with %d; log:\n%s' % (what, code, p.s.player_log()))
    for how in ('SIGTERM', 'SIGHUP', 'SIGINT', 'SIGQUIT'):
        what = '%s after an answer' % how
        before = tracking_files(p)
        main, ox, oy, login = ending_start(p, course, what)
        ending_login(p, login, ox, oy, what)
        ending_answer(p, ox, oy, what)
        p.s.player.send_signal(getattr(signal, how))
        ended(what)
        check_recorded(p, before, what)
    what = 'SIGTERM with every question answered, the test not ended'
    before = tracking_files(p)
    main, ox, oy, login = ending_start(p, course, what)
    ending_login(p, login, ox, oy, what)
    ending_answer(p, ox, oy, what)
    p.s.click(ox + 565, oy + 436)  # Next
    p.s.wait_for('%s: the last test page' % what, page_colour_at(ox + 600, oy + 20, ENDING_LAST), timeout=30)
    time.sleep(0.5)
    faces = answer_faces(p.s.capture(), (ox + 40, oy + 40, 400, 160))
    if len(faces) < 2:
        raise AssertionError('%s: the true/false answers were not found on the screen' % what)
    p.s.click(*centre(faces[0]))
    time.sleep(0.5)
    p.s.player.send_signal(signal.SIGTERM)
    ended(what)
    check_recorded(p, before, what)
    what = 'SIGHUP at Questions Left'
    before = tracking_files(p)
    main, ox, oy, login = ending_start(p, course, what)
    ending_login(p, login, ox, oy, what)
    p.s.click(ox + 565, oy + 436)  # Next
    p.s.wait_for('%s: the last test page' % what, page_colour_at(ox + 600, oy + 20, ENDING_LAST), timeout=30)
    p.s.click(ox + 555, oy + 436)  # Finish
    p.s.wait_window('Questions Left', timeout=30)
    p.s.player.send_signal(signal.SIGHUP)
    ended(what)
    check_recorded(p, before, what)
    what = 'SIGTERM at the Login window'
    before = tracking_files(p)
    main, ox, oy, login = ending_start(p, course, what)
    p.s.type('Smith', login)
    p.s.player.send_signal(signal.SIGTERM)
    ended(what)
    if tracking_texts(p, before, what, wait=2):
        raise AssertionError('%s: a record was written of a test nobody logged into' % what)
    locked_course = course_file(p, 'ending-locked.vcc', ending_description(password='Secret'), p.s.folder)
    # A logout's SIGHUP and the shutdown's SIGTERM right after it: neither is lost.
    for signals in (('SIGTERM',), ('SIGHUP',), ('SIGHUP', 'SIGTERM')):
        what = '%s at the start-up password' % ' then '.join(signals)
        p.s.start(p.player, [locked_course])
        p.s.wait_window('Enter Password', timeout=30)
        for how in signals:
            p.s.player.send_signal(getattr(signal, how))
        ended(what)


def uploading_course(p, name, settings):
    """The ending test (ending_description) with these tracking settings added: a course in the play's folder."""
    return course_file(p, name, ending_description().replace('  track 1\n', '  track 1\n' + settings, 1), p.s.folder)


def ftp_settings(address, user, password='secret'):
    return '  send-ftp 1\n  ftp-address "%s"\n  ftp-user "%s"\n  ftp-password "%s"\n' % (address, user, password)


def check_uploaded(p, inbox, uploaded, record, what):
    """The server's folder inbox holds, besides the files it held before (uploaded), one file:
    the tracking file record, byte for byte."""
    sent = sorted(set(os.listdir(inbox)) - uploaded)
    if len(sent) != 1 or open(os.path.join(inbox, sent[0]), 'rb').read() != open(record, 'rb').read():
        raise AssertionError('%s: the server holds %s (%s bytes), not the tracking file of %d bytes; log:\n%s'
                             % (what, sent, [os.path.getsize(os.path.join(inbox, f)) for f in sent],
                                os.path.getsize(record), p.s.player_log()))


def vsftpd_server(p):
    """A private vsftpd on 127.0.0.1 (its own port, configuration and folders): anonymous logins
    upload and rename below its folder "in", each login taken 2 s after the password, as a busy
    server does. vsftpd's own rate limits cannot slow a tracking file: they measure each read of a
    session from the one before, and a file of a few hundred bytes arrives in one. Its port, its
    upload folder, and the count of logins it has begun to take."""
    program = '/usr/sbin/vsftpd'
    if not os.access(program, os.X_OK):
        raise screen.unavailable('vsftpd is not installed (scripts/setup.sh installs it)')
    try:
        ftp_user = pwd.getpwnam('ftp')
    except KeyError:
        ftp_user = None
    if os.geteuid() != 0 or ftp_user is None:
        raise screen.unavailable('vsftpd needs root and its ftp user for anonymous sessions')
    folder = os.path.join(p.s.folder, 'vsftpd')
    root, empty, inbox = os.path.join(folder, 'root'), os.path.join(folder, 'empty'), os.path.join(folder, 'root', 'in')
    for made in (root, empty, inbox):
        os.makedirs(made)
    os.chown(inbox, ftp_user.pw_uid, ftp_user.pw_gid)
    log = os.path.join(folder, 'vsftpd.log')
    for attempt in range(3):
        with socket.socket() as probe:
            probe.bind(('127.0.0.1', 0))
            port = probe.getsockname()[1]
        config = os.path.join(folder, 'vsftpd-%d.conf' % attempt)
        with open(config, 'w') as out:
            out.write('listen=YES\nlisten_address=127.0.0.1\nlisten_port=%d\nbackground=NO\nanonymous_enable=YES\n'
                      'anon_root=%s\nno_anon_password=YES\nwrite_enable=YES\nanon_upload_enable=YES\n'
                      'anon_other_write_enable=YES\nanon_umask=022\nlocal_enable=NO\nseccomp_sandbox=NO\n'
                      'isolate=NO\nisolate_network=NO\nsecure_chroot_dir=%s\npasv_enable=NO\nport_enable=YES\n'
                      'connect_from_port_20=NO\ndelay_successful_login=2\nxferlog_enable=YES\n'
                      'dual_log_enable=YES\nlog_ftp_protocol=YES\nvsftpd_log_file=%s\n' % (port, root, empty, log))
        server = subprocess.Popen([program, config], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        p.servers.append(server)
        deadline = time.time() + 10
        while time.time() < deadline and server.poll() is None:
            try:
                with socket.create_connection(('127.0.0.1', port), timeout=2) as greeted:
                    if greeted.recv(3) == b'220':
                        return port, inbox, lambda: open(log).read().count('OK LOGIN') if os.path.exists(log) else 0
            except OSError:
                time.sleep(0.1)
    raise AssertionError('vsftpd did not start; its log:\n' + (open(log).read() if os.path.exists(log) else ''))


# The desktop's signals while the record's upload runs to a server slow to take it: a logout and
# a shutdown 0.2 s after it, the same signal twice, and a logout while the learner's own upload
# runs (the test ended by its Finish button and Questions Left).
LATE_ENDINGS = (('SIGHUP then SIGTERM', ('SIGHUP', 'SIGTERM'), False),
                ('SIGTERM twice', ('SIGTERM', 'SIGTERM'), False),
                ('SIGTERM during the learner\'s own upload', ('SIGTERM',), True))


def ended_during_slow_uploads(p, server, settings, inbox, logins):
    """Each of LATE_ENDINGS with the record uploaded by settings to a server (named server) whose
    logins(), a count, grows once it has begun to take an upload: the player ends with status 0,
    the tracking file written once, and the server holds it whole."""
    for number, (how, signals, own) in enumerate(LATE_ENDINGS):
        what = '%s, the record uploaded to %s' % (how, server)
        course = uploading_course(p, 'late-%s-%d.vcc' % (server, number), settings)
        before = tracking_files(p)
        uploaded = set(os.listdir(inbox))
        main, ox, oy, login = ending_start(p, course, what)
        ending_login(p, login, ox, oy, what)
        ending_answer(p, ox, oy, what)
        if own:
            p.s.click(ox + 565, oy + 436)  # Next
            p.s.wait_for('%s: the last test page' % what, page_colour_at(ox + 600, oy + 20, ENDING_LAST), timeout=30)
            begun = logins()
            p.s.click(ox + 555, oy + 436)  # Finish
            left = p.s.wait_window('Questions Left', timeout=30)
            p.s.xdotool('windowfocus', '--sync', left)
            p.s.key('Return')
            deadline = time.time() + 30
            while logins() == begun:
                if time.time() > deadline:
                    raise AssertionError('%s: the learner\'s upload did not reach the server; log:\n%s'
                                         % (what, p.s.player_log()))
                time.sleep(0.02)
        for count, name in enumerate(signals):
            if count:
                time.sleep(0.2)
            p.s.player.send_signal(getattr(signal, name))
        code = wait_ended(p, p.s.player, what, timeout=40)
        if code != 0:
            raise AssertionError('%s: the player ended with %d; log:\n%s' % (what, code, p.s.player_log()))
        check_recorded(p, before, what)
        record = [f for f in tracking_files(p) if f not in before][0]
        check_uploaded(p, inbox, uploaded, record, what)


def play_test_ended_by_desktop_sending(p):
    """Under a window manager, a tracked test whose record is uploaded to an FTP server on
    127.0.0.1, ended by the desktop (SIGTERM) after an answer. A server that takes the upload has
    the learner's tracking file, byte for byte as it lies on the disk. A server that never answers
    the upload does not hold the player past its end: it ends with status 0 well before the
    transfer's own minute of waiting for the server runs out, the tracking file written once, the
    upload tried (the server logged its STOR). A test whose record is mailed, in a profile that
    names no mail server: the question for one that comes up nobody answers, and the player ends
    with status 0 all the same, the tracking file written once. A record mailed to a server that
    takes 7 s to answer, then uploaded to one that takes 5 s: each within its own bound, the mail
    holds the tracking file and the server has it."""
    p.s.window_manager()
    ftp = os.path.join(p.s.folder, 'ftp')
    inbox = os.path.join(ftp, 'inbox')
    os.makedirs(inbox)
    port = ftp_server(p, ftp)
    for user in ('learner', 'stall'):
        what = 'SIGTERM after an answer, the record uploaded by the user %s' % user
        course = uploading_course(p, 'uploading-%s.vcc' % user,
                                  ftp_settings('ftp://127.0.0.1:%d/inbox' % port, user))
        before = tracking_files(p)
        uploaded = set(os.listdir(inbox))
        main, ox, oy, login = ending_start(p, course, what)
        ending_login(p, login, ox, oy, what)
        ending_answer(p, ox, oy, what)
        p.s.player.send_signal(signal.SIGTERM)
        # The server's stall outlasts this wait: the transfer gives a silent server a minute.
        code = wait_ended(p, p.s.player, what, timeout=40)
        if code != 0:
            raise AssertionError('%s: the player ended with %d; log:\n%s' % (what, code, p.s.player_log()))
        check_recorded(p, before, what)
        record = [f for f in tracking_files(p) if f not in before][0]
        stored = [line for line in open(os.path.join(p.s.folder, 'ftp.log')).read().splitlines()
                  if line.startswith(user + ' STOR ')]
        if not stored:
            raise AssertionError('%s: the upload was not tried (no STOR in the server\'s log)' % what)
        if user == 'learner':
            check_uploaded(p, inbox, uploaded, record, what)
    what = 'SIGTERM after an answer, the record mailed with no mail server named'
    course = uploading_course(p, 'mailing.vcc', '  send-email 1\n  email-recipient "coach@example.org"\n')
    before = tracking_files(p)
    main, ox, oy, login = ending_start(p, course, what)
    ending_login(p, login, ox, oy, what)
    ending_answer(p, ox, oy, what)
    p.s.player.send_signal(signal.SIGTERM)
    p.s.wait_window('Enter SMTP Server Name', timeout=30)
    code = wait_ended(p, p.s.player, what, timeout=40)
    if code != 0:
        raise AssertionError('%s: the player ended with %d; log:\n%s' % (what, code, p.s.player_log()))
    check_recorded(p, before, what)

    mailed_and_uploaded_slowly(p, port, inbox)


def mailed_and_uploaded_slowly(p, port, inbox):
    """SIGTERM after an answer, the record mailed to a server that answers its end 7 s late, then
    uploaded by the user "later" of the FTP server at port (5 s late): the player ends with status
    0, the mail holds the tracking file, and so does the server's folder inbox."""
    what = 'SIGTERM after an answer, the record mailed to a server 7 s slow, then uploaded to one 5 s slow'
    mail = os.path.join(p.s.folder, 'mail')
    os.makedirs(mail)
    script = os.path.join(p.source, os.pardir, 'src', 'scoring', 'net', 'testing', 'smtp_sink.py')
    sink = subprocess.Popen(['/usr/bin/python3', '-B', script, mail, '7'], stdout=subprocess.PIPE,
                            stderr=open(os.path.join(p.s.folder, 'smtp.log'), 'wb'))
    p.servers.append(sink)
    line = sink.stdout.readline().decode().strip()
    if not line.isdigit():
        raise AssertionError('the mail server did not start')
    with open(os.path.join(p.s.folder, 'profile.conf'), 'w') as profile:
        profile.write('[Software\\HalvenWorks\\Halvenworks\\Scoring]\nSMTPServer = sz:127.0.0.1\n'
                      '[Software\\HalvenWorks\\Halvenworks\\TechSupport]\nSmtpPort = dword:%s\n' % line)
    course = uploading_course(p, 'mailing-uploading.vcc', '  send-email 1\n  email-recipient "coach@example.org"\n'
                              + ftp_settings('ftp://127.0.0.1:%d/inbox' % port, 'later'))
    before = tracking_files(p)
    uploaded = set(os.listdir(inbox))
    main, ox, oy, login = ending_start(p, course, what)
    ending_login(p, login, ox, oy, what)
    ending_answer(p, ox, oy, what)
    p.s.player.send_signal(signal.SIGTERM)
    code = wait_ended(p, p.s.player, what, timeout=60)
    if code != 0:
        raise AssertionError('%s: the player ended with %d; log:\n%s' % (what, code, p.s.player_log()))
    check_recorded(p, before, what)
    record = [f for f in tracking_files(p) if f not in before][0]
    messages = sorted(os.listdir(mail))
    if len(messages) != 1:
        raise AssertionError('%s: the mail server took %s, not one message; log:\n%s'
                             % (what, messages, p.s.player_log()))
    message = email.message_from_bytes(open(os.path.join(mail, messages[0]), 'rb').read(), policy=email.policy.default)
    attached = [part.get_payload(decode=True) for part in message.walk() if part.get_filename()]
    if attached != [open(record, 'rb').read()]:
        raise AssertionError('%s: the mail carries %d attachments, not the tracking file' % (what, len(attached)))
    check_uploaded(p, inbox, uploaded, record, what)


def play_test_ended_by_desktop_sending_slowly(p, server):
    """Under a window manager, the test of test-ended-by-desktop-sending uploading its record to a
    server slow to take it: pyftpdlib answering each STOR 2 s late, or vsftpd taking each login
    2 s late. A logout then a shutdown, the same signal twice, and a logout during the learner's
    own upload each leave the whole tracking file on the server."""
    p.s.window_manager()
    if server == 'vsftpd':
        port, inbox, logins = vsftpd_server(p)
        ended_during_slow_uploads(p, server, ftp_settings('ftp://127.0.0.1:%d/in' % port, 'anonymous', 'learner@'),
                                  inbox, logins)
        return
    ftp = os.path.join(p.s.folder, 'ftp')
    inbox = os.path.join(ftp, 'inbox')
    os.makedirs(inbox)
    port = ftp_server(p, ftp)
    log = os.path.join(p.s.folder, 'ftp.log')
    ended_during_slow_uploads(p, server, ftp_settings('ftp://127.0.0.1:%d/inbox' % port, 'late'), inbox,
                              lambda: sum(1 for line in open(log) if line.startswith('late STOR ')))


SCENARIOS = {
    'sample': play_sample,
    'vector-demo': still_page('vector-demo', 0x00F0F0F0, (630, 470)),
    'questions-demo': still_page('questions-demo', 0x00FFF0E0, (630, 470)),
    'tour': play_tour,
    'opened-from-the-menu': play_opened_from_the_menu,
    'test-demo': play_test_demo,
    'transitions-demo': play_transitions_demo,
    'long-transition': play_long_transition,
    'hotspots-demo': play_hotspots_demo,
    'hotspots-demo-managed': play_hotspots_demo_managed,
    'test-demo-managed': play_test_demo_managed,
    'printed-page': play_printed_page,
    'actions-demo': play_actions_demo,
    'buttons-demo': play_buttons_demo,
    'textbox-demo': play_textbox_demo,
    'link-popups': play_link_popups,
    'video-demo': play_video_demo,
    'video-paging': play_video_paging,
    'web-paging': play_web_paging,
    'audio-demo': play_audio_demo,
    'damaged-wave-rate': play_damaged_wave_rate,
    'answers-demo': play_answers_demo,
    'web-demo': play_web_demo,
    'page-keys': play_page_keys,
    'awaited-play': play_awaited_play,
    'author-folder': play_author_folder,
    'ended-by-desktop': play_ended_by_desktop,
    'rebuilt-course': play_rebuilt_course,
    'far-folders': play_far_folders,
    'display-lost-in-copy': play_display_lost_in_copy,
    'killed-fallback': play_killed_fallback,
    'interrupted-from-shell': play_interrupted_from_shell,
    'print-options-low': play_print_options_low,
    'screen-sized-managed': play_screen_sized_managed,
    'work-area-managed': play_work_area_managed,
    'packaged-copy': play_packaged_copy,
    'certificate': play_certificate,
    'certificate-managed': play_certificate_managed,
    'names-near-letters': play_names_near_letters,
    'closed-whole-screen-managed': lambda p: play_closed_whole_screen(p, 1366, 768),
    'closed-whole-screen-wide-managed': lambda p: play_closed_whole_screen(p, 1920, 1080),
    'screen-size-changes-managed': play_screen_size_changes_managed,
    'screen-size-changes-minimised-managed': lambda p: play_screen_size_changes_managed(p, minimised=True),
    'held-by-contents': held_under('contents', (515, 512, 20, 258)),
    'held-by-index': held_under('index', (515, 512, 20, 258)),
    'held-by-others': play_held_by_others,
    'held-by-menu': play_held_by_menu,
    'test-ended-by-actions': play_test_ended_by_actions,
    'test-timers-held': play_test_timers_held,
    'test-letters-held': play_test_letters_held,
    'test-ended-by-desktop': play_test_ended_by_desktop,
    'test-ended-by-desktop-sending': play_test_ended_by_desktop_sending,
    'test-ended-by-desktop-sending-slowly': lambda p: play_test_ended_by_desktop_sending_slowly(p, 'pyftpdlib'),
    'test-ended-by-desktop-sending-slowly-vsftpd': lambda p: play_test_ended_by_desktop_sending_slowly(p, 'vsftpd'),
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
    except AssertionError as fault:
        print('%s: %s' % (sys.argv[4], fault), file=sys.stderr)
        return 1
    started = time.time()
    # CTest ends a play-through after 180 s without a word; a slow one fails before that, saying
    # where it was waiting.
    limit = int(os.environ.get('CORVANE_PLAY_LIMIT', '165'))

    def too_long(_signal, frame):
        steps = [f for f in traceback.extract_stack(frame) if f.filename == os.path.abspath(__file__)]
        where = steps[-1] if steps else traceback.extract_stack(frame)[-1]
        raise AssertionError('still playing after %d s, at line %d of %s (%s)'
                             % (limit, where.lineno, os.path.basename(where.filename), where.name))
    signal.signal(signal.SIGALRM, too_long)
    signal.alarm(limit)
    try:
        SCENARIOS[sys.argv[4]](p)
        # Whatever the course did, it left no message box behind that nobody read.
        if p.s.player and p.s.player.poll() is None:
            p.check_no_box('at the end of the play')
    except screen.Skip as why:
        print('skipped: %s' % why)
        return screen.SKIP
    except AssertionError as fault:
        print('%s: %s' % (sys.argv[4], fault), file=sys.stderr)
        return 1
    finally:
        signal.alarm(0)
        p.finish()
    print('%s played to its end in %.1f s' % (sys.argv[4], time.time() - started))
    return 0


if __name__ == '__main__':
    sys.exit(main())
