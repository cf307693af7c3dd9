"""A real X screen for the play-through tests: a private Xvfb, the player started on it, xdotool
for clicks and keys, and captures of what the X server shows: its frame buffer, which Xvfb keeps
in a file (an XWD image), read here from the format with the pointer hidden, or else the screen
as import -window root gives it, read from its PPM bytes. Pictures the player writes itself (PNG)
are decoded here too, from the format, so no comparison goes through the player's own code."""
import ctypes
import ctypes.util
import math
import os
import re
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

SKIP = 77


class Skip(Exception):
    pass


def unavailable(why):
    """What to raise when a tool, the screen or the sound server is missing: a skip on a developer's
    machine, a fault in CI (CI set), which must not pass on what it did not run."""
    if os.environ.get('CI', '') not in ('', '0', 'false'):
        return AssertionError(why + ' (CI must run this, not skip it)')
    return Skip(why)


class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])


def read_ppm(data):
    # P6: magic, width, height, maximum, one white-space byte, then the rows.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if pos >= len(data):
            raise ValueError('short PPM header')
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos) + 1
            continue
        end = pos
        while end < len(data) and not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b'P6' or int(fields[3]) != 255:
        raise ValueError('not an 8-bit PPM')
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height * 3]
    if len(pixels) != width * height * 3:
        raise ValueError('short PPM')
    return Image(width, height, pixels)


def read_png(path):
    """An 8-bit RGB or RGBA, non-interlaced PNG (what Qt writes for a screenshot)."""
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(path + ': not a PNG')
    pos, idat, header = 8, b'', None
    while pos + 8 <= len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(path + ': unexpected PNG kind')
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    out = bytearray()
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if bpp == 3:
            out += line
        else:
            for x in range(width):
                out += line[x * 4:x * 4 + 3]
    return Image(width, height, bytes(out))


def close(a, b, tolerance=8):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def read_xwd(data):
    """The picture of an XWD file of 24-bit TrueColor pixels held in 32 bits (the frame buffer Xvfb
    keeps with -fbdir): the header's 25 big-endian fields, the window's name, the colour map's
    12-byte entries, then the rows."""
    if len(data) < 100:
        raise ValueError('short XWD header')
    (header_size, version, pixmap_format, depth, width, height, _, byte_order, _, _, _, bits, line,
     _, red, green, blue, _, _, colours) = struct.unpack('>20I', data[:80])
    if version != 7 or pixmap_format != 2 or depth != 24 or bits != 32 or line < width * 4:
        raise ValueError('not a 24-bit XWD image in 32-bit pixels')
    start = header_size + colours * 12
    if len(data) < start + line * height:
        raise ValueError('short XWD image')
    # Each pixel's four bytes in memory order: which one holds red, green and blue.
    bytes_of = [0xFF << 8 * k for k in range(4)]
    if not all(mask in bytes_of for mask in (red, green, blue)):
        raise ValueError('XWD colour masks %x %x %x' % (red, green, blue))
    rows = data[start:start + line * height]
    if line != width * 4:
        rows = b''.join(rows[y * line:y * line + width * 4] for y in range(height))
    rgb = bytearray(width * height * 3)
    for channel, mask in enumerate((red, green, blue)):
        place = bytes_of.index(mask)
        rgb[channel::3] = rows[place if byte_order == 0 else 3 - place::4]
    return Image(width, height, bytes(rgb))


def load_x11():
    """The X library with the calls every user here makes declared (OSError when it is missing)."""
    x11 = ctypes.CDLL(ctypes.util.find_library('X11') or 'libX11.so.6')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def hide_pointer(display):
    """Hides the pointer on the whole screen for as long as the connection returned stays open
    (None when the X libraries are missing): Xvfb draws the pointer into its frame buffer, which
    import's captures leave out."""
    try:
        x11 = load_x11()
        fixes = ctypes.CDLL(ctypes.util.find_library('Xfixes') or 'libXfixes.so.3')
    except OSError:
        return None
    x11.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCreateGC.restype = ctypes.c_void_p
    x11.XCreateGC.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_void_p]
    x11.XSetForeground.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_ulong]
    x11.XFillRectangle.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p] + [ctypes.c_int] * 2 \
        + [ctypes.c_uint] * 2
    x11.XFreeGC.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    fixes.XFixesQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    fixes.XFixesHideCursor.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        return None
    major, minor = ctypes.c_int(4), ctypes.c_int(0)
    if not fixes.XFixesQueryVersion(connection, ctypes.byref(major), ctypes.byref(minor)) or major.value < 4:
        x11.XCloseDisplay(connection)
        return None
    fixes.XFixesHideCursor(connection, x11.XDefaultRootWindow(connection))
    x11.XSync(connection, 0)
    return x11, connection


def draw_bars(x11, connection, width, height, clear=False):
    """Bars of red, green, blue and two greys across the empty screen (the root window), or the
    screen cleared to its background again (x11 and connection as hide_pointer gives them)."""
    root = x11.XDefaultRootWindow(connection)
    if clear:
        x11.XClearWindow(connection, root)
    else:
        gc = x11.XCreateGC(connection, root, 0, None)
        for i, pixel in enumerate((0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFEDCBA)):
            x11.XSetForeground(connection, gc, pixel)
            x11.XFillRectangle(connection, root, gc, i * width // 5, i * height // 10, width // 5, height // 2)
        x11.XFreeGC(connection, gc)
    x11.XSync(connection, 0)


def owns_display(server, number):
    """Whether this X server holds the display's lock. Two tests that start a server on the same
    free number at once both reach the one that won, and the loser's exits a moment later."""
    try:
        with open('/tmp/.X%d-lock' % number) as lock:
            return int(lock.read().strip()) == server.pid
    except (OSError, ValueError):
        return False


def display_in_use(number):
    """Whether a live X server holds the display. A lock left by a server that was killed names a
    process that is gone: the next server clears it and takes the display."""
    try:
        with open('/tmp/.X%d-lock' % number) as lock:
            pid = int(lock.read().strip())
    except FileNotFoundError:
        return os.path.exists('/tmp/.X11-unix/X%d' % number)
    except (OSError, ValueError):
        return True
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


class Screen:
    """Xvfb on a display number nobody uses, with the player's environment kept private."""

    def __init__(self, width=1024, height=768):
        for tool in ('Xvfb', 'xdotool', 'import', 'xwininfo'):
            if not shutil.which(tool):
                raise unavailable(tool + ' is not installed (scripts/setup.sh installs it)')
        self.width, self.height = width, height
        self.folder = tempfile.mkdtemp(prefix='corvane-play-')
        self.xvfb = None
        frames = os.path.join(self.folder, 'frame-buffer')
        os.makedirs(frames)
        for number in range(400 + os.getpid() % 300, 1000):
            if display_in_use(number):
                continue
            proc = subprocess.Popen(['Xvfb', ':%d' % number, '-screen', '0', '%dx%dx24' % (width, height),
                                     '-nolisten', 'tcp', '-noreset', '-fbdir', frames],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.display = ':%d' % number
            deadline = time.time() + 10
            while time.time() < deadline and proc.poll() is None:
                if subprocess.run(['xdotool', 'getmouselocation'], env=self.env(), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=30).returncode == 0 and owns_display(proc, number):
                    self.xvfb = proc
                    break
                time.sleep(0.05)
            if self.xvfb:
                break
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        if not self.xvfb:
            raise unavailable('Xvfb did not start on any free display')
        # The frame buffer is read directly (a few milliseconds, where import takes a tenth of a
        # second or, on a busy machine, most of one) once the pointer is hidden and a reading
        # matches import's capture of the same screen; else every capture is import's.
        # It is checked on bars of red, green, blue and grey drawn on the empty screen for it.
        self.frame_buffer, self.pointer_hidden = None, hide_pointer(self.display)
        if self.pointer_hidden:
            path = os.path.join(frames, 'Xvfb_screen0')
            x11, connection = self.pointer_hidden
            draw_bars(x11, connection, width, height)
            try:
                seen = self.import_capture()
                if read_xwd(open(path, 'rb').read()).rgb == seen.rgb and len(set(seen.rgb)) > 3:
                    self.frame_buffer = path
            except (OSError, ValueError):
                pass
            draw_bars(x11, connection, width, height, clear=True)
        self.player = None
        self.manager = None
        self.modes = None
        self.log = os.path.join(self.folder, 'player.log')

    def window_manager(self, bottom_margin=0):
        """Openbox on the screen, as a learner's desktop has a window manager: the player's window
        is then mapped and first exposed in other steps than on a bare X server. With bottom_margin,
        the manager keeps that many rows at the foot of the screen out of the free area it announces
        (_NET_WORKAREA), as a panel there does."""
        for tool in ('openbox', 'xprop'):
            if not shutil.which(tool):
                raise unavailable(tool + ' is not installed (scripts/setup.sh installs it)')
        # Its own settings and cache folders: the installed defaults, nothing of the user's.
        private = {'XDG_CONFIG_HOME': os.path.join(self.folder, 'wm-config'),
                   'XDG_CACHE_HOME': os.path.join(self.folder, 'wm-cache')}
        if bottom_margin:
            installed = '/etc/xdg/openbox/rc.xml'
            if not os.path.exists(installed):
                raise unavailable('openbox has no settings file at ' + installed)
            settings = open(installed).read()
            margins = '<margins>\n  <top>0</top>\n  <bottom>%d</bottom>\n  <left>0</left>\n  <right>0</right>\n</margins>'
            if not re.search(r'<margins>.*?</margins>', settings, re.S):
                raise AssertionError('openbox\'s settings have no margins to set')
            settings = re.sub(r'<margins>.*?</margins>', margins % bottom_margin, settings, count=1, flags=re.S)
            os.makedirs(os.path.join(private['XDG_CONFIG_HOME'], 'openbox'), exist_ok=True)
            with open(os.path.join(private['XDG_CONFIG_HOME'], 'openbox', 'rc.xml'), 'w') as out:
                out.write(settings)
        self.manager = subprocess.Popen(['openbox', '--sm-disable'], env=self.env(private),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # A window manager announces itself on the root window once it manages the screen.
        deadline = time.time() + 10
        while time.time() < deadline and self.manager.poll() is None:
            told = subprocess.run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK'], env=self.env(),
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10).stdout
            if b'window id' in told:
                if bottom_margin:
                    self.wait_work_area(bottom_margin)
                return
            time.sleep(0.05)
        raise AssertionError('openbox did not take the screen')

    def add_sizes(self, sizes):
        """Gives the screen's output a mode for each (width, height) no larger than the screen, for
        xrandr to switch to (change_size). X keeps a mode a program made only while that program's
        connection is open: this one stays open with the screen."""
        if not shutil.which('xrandr'):
            raise unavailable('xrandr is not installed (scripts/setup.sh installs it)')
        try:
            x11 = load_x11()
            xrandr = ctypes.CDLL(ctypes.util.find_library('Xrandr') or 'libXrandr.so.2')
        except OSError:
            raise unavailable('the X libraries for screen modes are missing')

        class ModeInfo(ctypes.Structure):
            _fields_ = [('id', ctypes.c_ulong), ('width', ctypes.c_uint), ('height', ctypes.c_uint),
                        ('dotClock', ctypes.c_ulong), ('hSyncStart', ctypes.c_uint), ('hSyncEnd', ctypes.c_uint),
                        ('hTotal', ctypes.c_uint), ('hSkew', ctypes.c_uint), ('vSyncStart', ctypes.c_uint),
                        ('vSyncEnd', ctypes.c_uint), ('vTotal', ctypes.c_uint), ('name', ctypes.c_char_p),
                        ('nameLength', ctypes.c_uint), ('modeFlags', ctypes.c_ulong)]

        class Resources(ctypes.Structure):
            _fields_ = [('timestamp', ctypes.c_ulong), ('configTimestamp', ctypes.c_ulong), ('ncrtc', ctypes.c_int),
                        ('crtcs', ctypes.POINTER(ctypes.c_ulong)), ('noutput', ctypes.c_int),
                        ('outputs', ctypes.POINTER(ctypes.c_ulong)), ('nmode', ctypes.c_int),
                        ('modes', ctypes.POINTER(ModeInfo))]
        xrandr.XRRGetScreenResources.restype = ctypes.POINTER(Resources)
        xrandr.XRRGetScreenResources.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xrandr.XRRFreeScreenResources.argtypes = [ctypes.POINTER(Resources)]
        xrandr.XRRCreateMode.restype = ctypes.c_ulong
        xrandr.XRRCreateMode.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ModeInfo)]
        xrandr.XRRAddOutputMode.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
        connection = x11.XOpenDisplay(self.display.encode())
        if not connection:
            raise AssertionError('no connection to the X screen for its modes')
        self.modes = (x11, connection)
        root = x11.XDefaultRootWindow(connection)
        resources = xrandr.XRRGetScreenResources(connection, root)
        output = resources.contents.outputs[0]
        for width, height in sizes:
            name = b'%dx%d' % (width, height)
            # Timings of a 60 Hz mode; Xvfb shows any.
            info = ModeInfo(0, width, height, 60 * (width + 160) * (height + 30), width + 48, width + 80, width + 160,
                            0, height + 3, height + 10, height + 30, name, len(name), 0)
            xrandr.XRRAddOutputMode(connection, output, xrandr.XRRCreateMode(connection, root, ctypes.byref(info)))
        x11.XSync(connection, 0)
        xrandr.XRRFreeScreenResources(resources)

    def change_size(self, width, height):
        """Switches the screen to width x height with xrandr, as a resolution change or another
        monitor does (the size must be the screen's first or one of add_sizes)."""
        told = subprocess.run(['xrandr'], env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=30).stdout.decode()
        found = re.search(r'^(\S+) connected', told, re.M)
        if not found:
            raise AssertionError('xrandr shows no output: ' + told)
        result = subprocess.run(['xrandr', '--output', found.group(1), '--mode', '%dx%d' % (width, height)],
                                env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
        if result.returncode != 0:
            raise AssertionError('xrandr could not make the screen %dx%d: %s' % (width, height, result.stdout.decode()))
        self.width, self.height = width, height
        # The frame buffer file keeps the first size: captures come from import from here on.
        self.frame_buffer = None

    def work_area(self):
        """(x, y, width, height) of the free area the window manager announces (_NET_WORKAREA, its
        first desktop); None while it announces none."""
        told = subprocess.run(['xprop', '-root', '_NET_WORKAREA'], env=self.env(), stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=10).stdout.decode()
        if '=' not in told:
            return None
        values = [int(v) for v in told.split('=', 1)[1].split(',')[:4]]
        return tuple(values) if len(values) == 4 else None

    def wait_work_area(self, bottom_margin):
        deadline = time.time() + 10
        area = self.work_area()
        while time.time() < deadline and not (area and area[1] + area[3] <= self.height - bottom_margin):
            time.sleep(0.05)
            area = self.work_area()
        if not (area and area[1] + area[3] <= self.height - bottom_margin):
            raise AssertionError('openbox announces the free area %s, not the screen less its foot of %d rows'
                                 % (area, bottom_margin))

    def env(self, extra=None):
        env = dict(os.environ)
        env.pop('CORVANE_AUTO_ANSWER', None)
        env.pop('CORVANE_SCREENSHOT', None)
        env['DISPLAY'] = getattr(self, 'display', '')
        if extra:
            env.update(extra)
        return env

    def player_env(self):
        home = self.folder
        return self.env({
            'QT_QPA_PLATFORM': 'xcb',
            'CORVANE_PROFILE': os.path.join(home, 'profile.conf'),
            'CORVANE_PRIVATE_TMP': os.path.join(home, 'private'),
            'XDG_DATA_HOME': os.path.join(home, 'data'),
            'XDG_CONFIG_HOME': os.path.join(home, 'config'),
            'CORVANE_AUDIO_OUTPUT': 'null',
            'CORVANE_OPENER': os.path.join(home, 'opener.sh'),
            # The web engine refuses to start as root with its sandbox on; the player never turns
            # it off itself.
            **({'QTWEBENGINE_DISABLE_SANDBOX': '1'} if os.getuid() == 0 else {}),
            'QTWEBENGINE_CHROMIUM_FLAGS': os.environ.get('QTWEBENGINE_CHROMIUM_FLAGS', '--disable-gpu'),
        })

    def start(self, program, args, extra=None, cwd=None):
        opener = os.path.join(self.folder, 'opener.sh')
        with open(opener, 'w') as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % os.path.join(self.folder, 'opened.txt'))
        os.chmod(opener, 0o755)
        env = self.player_env()
        for key, value in (extra or {}).items():
            if value is None:
                env.pop(key, None)  # left out, as if never set
            else:
                env[key] = value
        self.player = subprocess.Popen([program] + args, env=env, stdout=subprocess.DEVNULL,
                                       stderr=open(self.log, 'ab'), cwd=cwd)
        return self.player

    def opened(self):
        path = os.path.join(self.folder, 'opened.txt')
        return open(path).read().split('\n')[:-1] if os.path.exists(path) else []

    def xdotool(self, *args, extra=None):
        result = subprocess.run(['xdotool'] + [str(a) for a in args], env=self.env(extra), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=30)
        return result.stdout.decode()

    def windows(self, name=None):
        args = ['search', '--onlyvisible'] + (['--name', '^%s$' % name] if name else ['--pid', self.player.pid])
        return [w for w in self.xdotool(*args).split() if w]

    def wait_window(self, name, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = self.windows(name)
            if found:
                return found[-1]
            time.sleep(0.1)
        raise AssertionError('no window "%s" appeared; player log:\n%s' % (name, self.player_log()))

    def wait_gone(self, name, timeout=10):
        """Waits until no window of that name shows."""
        deadline = time.time() + timeout
        while self.windows(name):
            if time.time() > deadline:
                raise AssertionError('the window "%s" did not close' % name)
            time.sleep(0.1)

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen, as the X server has it."""
        out = self.xdotool('getwindowgeometry', '--shell', window)
        values = dict(line.split('=', 1) for line in out.split('\n') if '=' in line)
        if not all(k in values for k in ('X', 'Y', 'WIDTH', 'HEIGHT')):
            return None
        return int(values['X']), int(values['Y']), int(values['WIDTH']), int(values['HEIGHT'])

    def origin(self, window):
        """Where a window's top left corner lies on the screen. A window manager puts the window
        in a frame of its own, to which xdotool's place is relative; xwininfo tells the screen's."""
        out = subprocess.run(['xwininfo', '-id', window], env=self.env(), stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=30).stdout.decode()
        values = dict(line.strip().split(':', 1) for line in out.split('\n') if 'Absolute upper-left' in line)
        return int(values['Absolute upper-left X']), int(values['Absolute upper-left Y'])

    def frame(self, window):
        """(x, y, width, height) of the frame the window manager drew round a window, title bar
        included, from the extents the manager announces on the window (_NET_FRAME_EXTENTS); None
        while it has announced none."""
        told = subprocess.run(['xprop', '-id', window, '_NET_FRAME_EXTENTS'], env=self.env(), stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=30).stdout.decode()
        if '=' not in told:
            return None
        left, right, top, bottom = (int(v) for v in told.split('=', 1)[1].split(','))
        x, y = self.origin(window)
        _, _, w, h = self.geometry(window)
        return x - left, y - top, w + left + right, h + top + bottom

    def stacking(self):
        """The windows the window manager manages, bottom first, as it announces them on the root
        window (_NET_CLIENT_LIST_STACKING)."""
        told = subprocess.run(['xprop', '-root', '_NET_CLIENT_LIST_STACKING'], env=self.env(), stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=30).stdout.decode()
        if '#' not in told:
            return []
        return [int(v, 16) for v in told.split('#', 1)[1].split(',') if v.strip()]

    def viewable(self, window):
        """Whether the X server has the window mapped with every window above it in its tree
        (xwininfo's map state)."""
        out = subprocess.run(['xwininfo', '-id', window], env=self.env(), stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=30).stdout.decode()
        return 'Map State: IsViewable' in out

    def name(self, window):
        return self.xdotool('getwindowname', window).strip()

    def main_window(self):
        """The player's largest visible window: its frame (not a splash, menu or helper window)."""
        best, area = None, 0
        for window in self.windows():
            g = self.geometry(window)
            if g and g[2] * g[3] > area:
                best, area = window, g[2] * g[3]
        return best

    def click(self, x, y, button=1):
        """A click at screen coordinates."""
        # A page shows its background before its objects are made and placed: a script that
        # clicks the moment the background shows can click before the button is there, which no
        # learner's hand does. A short pause lets the page settle first.
        time.sleep(0.3)
        # Not --sync: a pointer already at the place never "moves", and the wait would run long.
        self.xdotool('mousemove', x, y, 'click', button)

    def key(self, *keys):
        self.xdotool('key', '--delay', 40, *keys)

    def type(self, text, window=None):
        if window:
            self.xdotool('windowfocus', '--sync', window)
        # xdotool reads the text in the locale's encoding: UTF-8, whatever locale the play runs in.
        self.xdotool('type', '--delay', 40, text, extra={'LC_ALL': 'C.UTF-8'})

    def capture(self):
        """What the screen shows. A reading of the frame buffer can fall while the server draws
        into it: two readings that agree are taken (import's capture is a single request, which
        the server never interleaves with drawing)."""
        if self.frame_buffer:
            last = None
            for _ in range(5):
                with open(self.frame_buffer, 'rb') as f:
                    data = f.read()
                if data == last:
                    break
                last = data
            return read_xwd(last)
        return self.import_capture()

    def import_capture(self):
        data = subprocess.run(['import', '-window', 'root', '-depth', '8', 'ppm:-'], env=self.env(), stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=30).stdout
        if not data:
            raise AssertionError('the screen could not be captured; player log:\n' + self.player_log())
        return read_ppm(data)

    def save(self, image, name):
        path = os.path.join(os.environ.get('CORVANE_DEMO_DIR') or self.folder, name)
        with open(path, 'wb') as f:
            f.write(b'P6\n%d %d\n255\n' % (image.width, image.height) + image.rgb)
        return path

    def wait_for(self, what, test, timeout=10):
        """Captures the screen until test(image) holds; the last capture."""
        deadline = time.time() + timeout
        while True:
            shot = self.capture()
            if test(shot):
                return shot
            if time.time() > deadline:
                kept = self.save(shot, 'failed.ppm')
                raise AssertionError('%s: not on the screen (capture kept in %s); player log:\n%s'
                                     % (what, kept, self.player_log()))
            time.sleep(0.1)

    def player_log(self):
        return open(self.log, errors='replace').read() if os.path.exists(self.log) else ''

    def close(self):
        if getattr(self, 'modes', None):
            x11, connection = self.modes
            x11.XCloseDisplay(connection)
            self.modes = None
        if getattr(self, 'pointer_hidden', None):
            x11, connection = self.pointer_hidden
            x11.XCloseDisplay(connection)
            self.pointer_hidden = None
        if self.player and self.player.poll() is None:
            self.player.kill()
            self.player.wait()
        if self.manager and self.manager.poll() is None:
            self.manager.kill()
            self.manager.wait()
        if self.xvfb:
            # Asked to end, the server takes its lock and socket away with it; killed, it leaves them.
            self.xvfb.terminate()
            try:
                self.xvfb.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


class SoundServer:
    """A private PulseAudio with a null sink, its own runtime folder and socket, and parec recording
    what reaches the sink: what a learner would hear, as samples.

    The sink never rewinds. To start a new stream at once, PulseAudio takes back the silence the
    sink has rendered ahead (up to its latency, about a quarter second) and renders the stream's
    start in its place; a sound card plays that start, but the sink's monitor has often passed the
    silence on to the recorder already when the machine is busy, and the recording then lacks the
    start of the sound. Without rewinds a stream starts after that silence, and every sample the
    sink plays is recorded."""
    RATE = 44100

    def __init__(self, folder):
        for tool in ('pulseaudio', 'parec'):
            if not shutil.which(tool):
                raise unavailable(tool + ' is not installed (scripts/setup.sh installs it)')
        self.folder = os.path.join(folder, 'pulse')
        os.makedirs(self.folder, 0o700)
        self.socket = os.path.join(self.folder, 'native')
        self.recorder = None
        self.recording = os.path.join(self.folder, 'heard.raw')
        env = dict(os.environ, XDG_RUNTIME_DIR=self.folder, HOME=self.folder)
        self.server = subprocess.Popen(
            ['pulseaudio', '-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
             '--load=module-native-protocol-unix auth-anonymous=1 socket=' + self.socket,
             '--load=module-null-sink sink_name=capture format=s16le rate=%d channels=2 norewinds=1' % self.RATE],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while time.time() < deadline and self.server.poll() is None and not os.path.exists(self.socket):
            time.sleep(0.05)
        if self.server.poll() is not None or not os.path.exists(self.socket):
            self.close()
            raise unavailable('PulseAudio did not start')

    def env(self):
        """What a program needs to play into this server (and not into a null output of its own)."""
        return {'PULSE_SERVER': 'unix:' + self.socket, 'XDG_RUNTIME_DIR': self.folder, 'CORVANE_AUDIO_OUTPUT': None}

    def record(self):
        env = dict(os.environ, PULSE_SERVER='unix:' + self.socket, XDG_RUNTIME_DIR=self.folder)
        self.recorder = subprocess.Popen(['parec', '--device=capture.monitor', '--format=s16le', '--rate=%d' % self.RATE,
                                          '--channels=2', '--raw'], env=env,
                                         stdout=open(self.recording, 'wb'), stderr=subprocess.DEVNULL)
        # Connected once the sink's silence reaches the file: what played before would be missing.
        deadline = time.time() + 10
        while os.path.getsize(self.recording) < 4 * self.RATE // 10:
            if time.time() > deadline or self.recorder.poll() is not None:
                raise AssertionError('parec recorded nothing')
            time.sleep(0.05)

    def heard(self):
        """The left channel recorded so far."""
        data = open(self.recording, 'rb').read()
        return [s for s in struct.unpack('<%dh' % (len(data) // 4 * 2), data[:len(data) // 4 * 4])][::2]

    def sounds(self, samples=None, quiet=200, gap=0.4):
        """The sounds heard so far (or in samples), each (start, length) in seconds, with its
        number of swings a second between below -quiet and above quiet (twice its pitch for a pure
        tone); silences shorter than gap join. (A stream that ran dry for a moment on a busy machine
        goes on only after the silence the sink rendered ahead meanwhile, up to a quarter second,
        since the sink never rewinds.)"""
        samples = self.heard() if samples is None else samples
        found, start, last = [], None, None
        for i, s in enumerate(samples):
            if abs(s) > quiet:
                if start is None or i - last > gap * self.RATE:
                    if start is not None:
                        found.append((start, last))
                    start = i
                last = i
        if start is not None:
            found.append((start, last))
        result = []
        for a, b in found:
            swings, side = 0, None
            for s in samples[a:b + 1]:
                if abs(s) > quiet:
                    if side is not None and (s > 0) != side:
                        swings += 1
                    side = s > 0
            length = (b - a + 1) / self.RATE
            result.append((a / self.RATE, length, swings / length))
        return result

    def pitch(self, samples, at, low, high, window=1024):
        """The pitch (Hz, between low and high) of the window of samples from at: the period at which
        the sound best matches itself; None where nothing repeats clearly (silence, noise)."""
        part = samples[at:at + window + self.RATE // low + 1]
        if len(part) < window + self.RATE // low + 1:
            return None
        energy = sum(s * s for s in part[:window:2])
        lags = range(self.RATE // high, self.RATE // low + 1)
        match = [sum(part[i] * part[i + lag] for i in range(0, window, 2)) for lag in lags]
        best = max(match)
        if best <= 0.3 * energy:
            return None
        # A sound matches itself after two periods as well as after one: the shortest period that
        # matches nearly as well as the best one is the pitch, not an octave below it.
        for i in range(1, len(match) - 1):
            if match[i] >= 0.9 * best and match[i] >= match[i - 1] and match[i] >= match[i + 1]:
                return self.RATE / lags[i]
        return self.RATE / lags[match.index(best)]

    def notes(self, samples, start, length, low=200, high=450, step=0.05):
        """The notes of the sound heard from start for length (seconds), one after the other: each
        (start, length, key), in seconds from the sound's start and as a MIDI key (69 is 440 Hz),
        its pitch measured every step and its length the time it was heard; moments without a
        clear pitch between low and high Hz (a silence, the change of notes) are left out, and so
        are pitches heard only once (where a note starts again after a silence, it can read as
        another note for a moment); a note heard again after them goes on."""
        found = []
        t = 0.0
        while t + step <= length:
            hz = self.pitch(samples, int((start + t) * self.RATE), low, high)
            if hz:
                key = round(12 * math.log2(hz / 440) + 69)
                if found and found[-1][2] == key:
                    found[-1][1] = round(found[-1][1] + step, 3)
                else:
                    found.append([round(t, 3), step, key])
            t += step
        notes = []
        for at, held, key in found:
            if held < 1.5 * step:
                continue
            if notes and notes[-1][2] == key:
                notes[-1][1] = round(notes[-1][1] + held, 3)
            else:
                notes.append([at, held, key])
        return [tuple(n) for n in notes]

    def describe(self, samples=None, step=0.02):
        """What the recording holds, for the log of a failed check: its sounds with their notes, and
        its loudness (the largest sample, in hundreds) every step from shortly before the first
        sound to shortly after the last."""
        samples = self.heard() if samples is None else samples
        found = self.sounds(samples)
        lines = ['recorded: %.2f s; sounds (start s, length s, swings a second): %s'
                 % (len(samples) / self.RATE, [tuple(round(v, 3) for v in f) for f in found])]
        for start, length, _ in found:
            lines.append('  notes of the sound at %.3f s (start, length, key): %s'
                         % (start, self.notes(samples, start, length)))
        if found:
            first = max(int((found[0][0] - 0.2) * self.RATE), 0)
            last = min(int((found[-1][0] + found[-1][1] + 0.2) * self.RATE), len(samples))
            size = int(step * self.RATE)
            levels = [max(abs(s) for s in samples[at:at + size]) // 100 for at in range(first, last, size)]
            lines.append('  loudness every %d ms from %.3f s: %s'
                         % (step * 1000, first / self.RATE, ' '.join(map(str, levels))))
        return '\n'.join(lines)

    def save_wav(self, path):
        """The recording as a WAV file (16-bit stereo)."""
        data = open(self.recording, 'rb').read()
        data = data[:len(data) // 4 * 4]
        header = (b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVEfmt '
                  + struct.pack('<IHHIIHH', 16, 1, 2, self.RATE, self.RATE * 4, 4, 16)
                  + b'data' + struct.pack('<I', len(data)))
        with open(path, 'wb') as f:
            f.write(header + data)
        return path

    def wait_sounds(self, count, timeout=10, quiet_after=0.5):
        """The sounds heard once there are count of them and the last has been over for a while
        (parec writes what it records in bursts, behind the player)."""
        deadline = time.time() + timeout
        while True:
            samples = self.heard()
            found = self.sounds(samples)
            recorded = len(samples) / self.RATE
            if len(found) >= count and recorded >= found[-1][0] + found[-1][1] + quiet_after:
                return found
            if time.time() > deadline:
                return found
            time.sleep(0.2)

    def close(self):
        for proc in (self.recorder, self.server):
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()


def colour(bgr):
    """A course colour 0x00BBGGRR as (r, g, b)."""
    return (bgr & 255, (bgr >> 8) & 255, (bgr >> 16) & 255)


def differing(a, b, ax, ay, bx, by, width, height, tolerance=24):
    """How many pixels of a width x height area differ between two pictures."""
    count = 0
    for y in range(height):
        # Most rows of a page match byte for byte: those need no look at each pixel.
        ia, ib = ((ay + y) * a.width + ax) * 3, ((by + y) * b.width + bx) * 3
        if a.rgb[ia:ia + width * 3] == b.rgb[ib:ib + width * 3]:
            continue
        for x in range(width):
            if not close(a.pixel(ax + x, ay + y), b.pixel(bx + x, by + y), tolerance):
                count += 1
    return count


def unlike(image, x, y, width, height, rgb, tolerance=24):
    """How many pixels of a width x height area are not of the colour rgb."""
    return sum(1 for v in range(y, y + height) for u in range(x, x + width)
               if not close(image.pixel(u, v), rgb, tolerance))
