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


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
