#!/usr/bin/env python3
"""Test discovery (cmake/CorvaneTestDiscovery.cmake) in a small project made here: two CTest runs
started together in one build folder, each finding a test program's list older than the program,
both count every test once, and the list they leave holds every test once.

Usage: discovery_test.py CMAKE CTEST"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CMAKE, CTEST = sys.argv[1:3] if len(sys.argv) >= 3 else ('cmake', 'ctest')

# 2,000 tests: GoogleTest's discovery writes a list this long in many chunks.
SUITES, CASES = 20, 100

# A test program that lists its tests as a GoogleTest program does.
PROGRAM = r'''
#include <stdio.h>
#include <string.h>
int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--gtest_list_tests") == 0)
    for (int s = 0; s < %d; ++s) {
      printf("Suite%%d.\n", s);
      for (int c = 0; c < %d; ++c) printf("  Case%%d\n", c);
    }
  return 0;
}
''' % (SUITES, CASES)

PROJECT = '''cmake_minimum_required(VERSION 3.20)
project(discovery C)
enable_testing()
include("%s/CorvaneTestDiscovery.cmake")
add_executable(listing listing.c)
corvane_discover_tests(listing PROPERTIES TIMEOUT 300 LABELS core)
''' % HERE.replace('\\', '/')


class TwoDiscoveriesAtOnce(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix='discovery-')
        self.addCleanup(shutil.rmtree, self.root, True)
        source = os.path.join(self.root, 'source')
        self.build = os.path.join(self.root, 'build')
        os.makedirs(source)
        with open(os.path.join(source, 'CMakeLists.txt'), 'w') as f:
            f.write(PROJECT)
        with open(os.path.join(source, 'listing.c'), 'w') as f:
            f.write(PROGRAM)
        generator = ['-G', 'Ninja'] if shutil.which('ninja') else []
        for command in ([CMAKE, '-S', source, '-B', self.build] + generator, [CMAKE, '--build', self.build]):
            done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
            self.assertEqual(done.returncode, 0, done.stdout)
        self.program = os.path.join(self.build, 'listing')
        self.list = os.path.join(self.build, 'listing_tests.cmake')

    def counted(self, output):
        found = re.search(r'Total Tests: (\d+)', output)
        self.assertIsNotNone(found, output)
        return int(found.group(1))

    def test_both_runs_and_the_list_hold_every_test_once(self):
        want = SUITES * CASES
        # The first run lists the tests alone.
        alone = subprocess.run([CTEST, '--test-dir', self.build, '-N'], stdout=subprocess.PIPE, text=True, timeout=300)
        self.assertEqual(self.counted(alone.stdout), want)
        for round in range(8):
            with self.subTest(round=round):
                # The list older than the program, as after a build: each run lists the tests again.
                built = os.stat(self.program).st_mtime
                os.utime(self.list, (built - 10, built - 10))
                runs = [subprocess.Popen([CTEST, '--test-dir', self.build, '-N'], stdout=subprocess.PIPE,
                                         stderr=subprocess.STDOUT, text=True) for _ in range(2)]
                outputs = [run.communicate(timeout=300)[0] for run in runs]
                for output in outputs:
                    self.assertEqual(self.counted(output), want, 'each run counts every test once')
                with open(self.list) as f:
                    written = len(re.findall(r'^add_test\(', f.read(), re.M))
                self.assertEqual(written, want, 'the list left behind holds every test once')
                self.assertEqual(glob.glob(self.list + '.*'), [], 'no part-written list is left beside it')


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
