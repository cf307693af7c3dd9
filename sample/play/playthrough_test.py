"""The play-throughs' own failures: without an X screen, skipped on a developer's machine and failed
in CI (CI set), which must not pass on what it did not run (the screen is taken away by a PATH
without Xvfb); and a play-through that runs too long fails with where it was, before CTest's
timeout would end it without a word.

    playthrough_test.py [PLAYER SAMPLE_BUILD_FOLDER SAMPLE_SOURCE_FOLDER]"""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PLAYER_ARGS = sys.argv[1:4]


class MissingScreen(unittest.TestCase):
    def test_skipped_outside_ci_and_failed_in_ci(self):
        cases = [  # CI's value (None: unset), exit code, what the output says
            (None, 77, 'skipped: Xvfb is not installed'),
            ('false', 77, 'skipped: Xvfb is not installed'),
            ('true', 1, 'sample: Xvfb is not installed (scripts/setup.sh installs it) (CI must run this, not skip it)'),
        ]
        with tempfile.TemporaryDirectory() as empty:
            for ci, code, said in cases:
                with self.subTest(ci=ci):
                    env = {k: v for k, v in os.environ.items() if k != 'CI'}
                    env['PATH'] = empty
                    if ci is not None:
                        env['CI'] = ci
                    run = subprocess.run([sys.executable, os.path.join(HERE, 'playthrough.py'), '/bin/true', empty,
                                          empty, 'sample'], env=env, capture_output=True, text=True, timeout=60)
                    self.assertEqual(run.returncode, code, run.stdout + run.stderr)
                    self.assertIn(said, run.stdout + run.stderr)


    @unittest.skipUnless(len(PLAYER_ARGS) == 3, 'needs the player and the sample courses')
    def test_a_play_past_its_limit_fails_naming_the_step(self):
        env = dict(os.environ, CORVANE_PLAY_LIMIT='2')
        run = subprocess.run([sys.executable, os.path.join(HERE, 'playthrough.py')] + PLAYER_ARGS + ['sample'],
                             env=env, capture_output=True, text=True, timeout=120)
        if run.returncode == 77:
            self.skipTest(run.stdout.strip())
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertRegex(run.stderr, r'sample: still playing after 2 s, at line \d+ of playthrough.py \(\w+\)')


class MissingFfmpeg(unittest.TestCase):
    """The play-throughs of clips made by ffmpeg, on a machine without it (a PATH of every program
    but ffmpeg, a build folder without the courses the build makes with it): skipped on a
    developer's machine, failed in CI."""

    def test_clip_plays_skipped_outside_ci_and_failed_in_ci(self):
        if not all(shutil_which(tool) for tool in ('Xvfb', 'xdotool', 'import', 'xwininfo', 'openbox')):
            self.skipTest('needs an X screen to reach the clips')
        with tempfile.TemporaryDirectory() as folder:
            tools, built = os.path.join(folder, 'bin'), os.path.join(folder, 'built')
            os.makedirs(tools)
            os.makedirs(built)
            for directory in os.environ.get('PATH', '').split(os.pathsep):
                if not os.path.isdir(directory):
                    continue
                for name in os.listdir(directory):
                    target = os.path.join(tools, name)
                    if name != 'ffmpeg' and not os.path.lexists(target):
                        os.symlink(os.path.join(directory, name), target)
            self.assertIsNone(shutil_which('ffmpeg', tools))
            for course in ('tour', 'video-demo', 'video-paging'):
                for ci, code in ((None, 77), ('true', 1)):
                    with self.subTest(course=course, ci=ci):
                        env = {k: v for k, v in os.environ.items() if k != 'CI'}
                        env['PATH'] = tools
                        if ci is not None:
                            env['CI'] = ci
                        run = subprocess.run([sys.executable, os.path.join(HERE, 'playthrough.py'), '/bin/true', built,
                                              built, course], env=env, capture_output=True, text=True, timeout=120)
                        self.assertEqual(run.returncode, code, run.stdout + run.stderr)
                        self.assertIn('ffmpeg is not installed', run.stdout + run.stderr)
                        if ci is not None:
                            self.assertIn('(CI must run this, not skip it)', run.stderr)


def shutil_which(tool, path=None):
    import shutil
    return shutil.which(tool, path=path)


class WatchedPages(unittest.TestCase):
    """How a watch reads a row of captures: a page clicked away shows on until the click is taken."""

    def watch(self, seen, order, leaving=None):
        sys.path.insert(0, HERE)
        import playthrough
        import screen

        class Captures:
            def __init__(self):
                self.folder, self.left = tempfile.mkdtemp(prefix='watched-'), list(seen)

            def capture(self):
                rgb = bytes(screen.colour(self.left.pop(0) if len(self.left) > 1 else self.left[0]))
                return screen.Image(8, 8, rgb * 64)

            def save(self, image, name):
                pass

            def player_log(self):
                return ''
        p = playthrough.Play.__new__(playthrough.Play)
        p.s = Captures()
        return p.watch_pages((1, 1), order, timeout=0.5, leaving=leaving)

    def test_the_page_left_shows_until_the_next_one(self):
        sys.path.insert(0, HERE)
        import screen
        ONE, TWO, THREE = 0x00FFE0C0, 0x00C0FFFF, 0x00C0F0C0
        cases = [  # captures, order, leaving, the fault said (None: the watch passes)
            ([THREE, THREE, TWO, TWO, THREE], [TWO, THREE], THREE, None),
            ([THREE, TWO, THREE], [TWO, THREE], None, 'showed where the page of colour C0FFFF was due'),
            ([ONE, TWO, THREE], [ONE, TWO, THREE], None, None),
            ([ONE, THREE], [ONE, TWO, THREE], None, 'showed where the page of colour C0FFFF was due'),
            ([ONE, THREE, TWO, THREE], [TWO, THREE], ONE, 'showed where the page of colour C0FFFF was due'),
            ([THREE], [TWO, THREE], THREE, 'the page of colour C0FFFF did not show'),
        ]
        for seen, order, leaving, fault in cases:
            with self.subTest(seen=seen, leaving=leaving):
                if fault is None:
                    shots = self.watch(seen, order, leaving)
                    # Each page was caught, and every capture kept for it shows that page.
                    for page in order:
                        self.assertTrue(shots[page], '%06X' % page)
                        self.assertEqual({shot.pixel(1, 1) for shot in shots[page]}, {screen.colour(page)},
                                         '%06X' % page)
                else:
                    with self.assertRaisesRegex(AssertionError, fault):
                        self.watch(seen, order, leaving)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
