#!/usr/bin/env python3
"""Runs every GoogleTest program of a build folder whole: one process each, with no filter, JOBS
programs at a time, its tests in a shuffled order. CTest runs each test alone in a process of its
own; a test that passes only there (it leans on a fresh process: an earlier test of its program
leaves a setting, a file or a locale behind) or only after another test fails here.

Usage: run-whole.py BUILD_FOLDER JOBS

The order comes from one seed for every program, printed first; CORVANE_SHUFFLE_SEED=N runs the
same orders again (a failed program alone: the command printed with its failure).

Each program runs where CTest runs its tests, with their environment; its output goes to
BUILD_FOLDER/whole-runs/NAME.log, and a failed program's failures and the end of its log are
printed. The watchdog of the test mains (CORVANE_TEST_STACKS_AFTER) bounds a whole program, not one
test: here it allows 20 minutes unless the caller set it."""
import concurrent.futures
import json
import os
import random
import subprocess
import sys
import time


def programs(build):
    """Each test program CTest knows: (path, working folder, environment, number of tests)."""
    listing = subprocess.run(['ctest', '--test-dir', build, '--show-only=json-v1'], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, check=True, text=True).stdout
    found = {}
    for test in json.loads(listing)['tests']:
        command = test.get('command') or []
        if not any(arg.startswith('--gtest_filter=') for arg in command):
            continue
        properties = {p['name']: p['value'] for p in test.get('properties', [])}
        environment = properties.get('ENVIRONMENT', [])
        entry = found.setdefault(command[0], [properties.get('WORKING_DIRECTORY', build),
                                              [environment] if isinstance(environment, str) else environment, 0])
        entry[2] += 1
    return [(path, folder, environment, count) for path, (folder, environment, count) in found.items()]


def shuffled(path, seed):
    """The command that runs the program whole in the order of the seed."""
    return [path, '--gtest_shuffle', '--gtest_random_seed=%d' % seed]


def run(path, folder, environment, log, seed):
    env = dict(os.environ)
    env.setdefault('CORVANE_TEST_STACKS_AFTER', '1200')
    for pair in environment:
        name, _, value = pair.partition('=')
        env[name] = value
    started = time.time()
    with open(log, 'wb') as out:
        try:
            code = subprocess.run(shuffled(path, seed), cwd=folder, env=env, stdout=out, stderr=subprocess.STDOUT,
                                  timeout=int(env['CORVANE_TEST_STACKS_AFTER']) + 120).returncode
        except subprocess.TimeoutExpired:
            code = 'timeout'
    return code, time.time() - started


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    build, jobs = os.path.abspath(sys.argv[1]), max(int(sys.argv[2]), 1)
    # GoogleTest takes seeds from 1 to 99999; 0 would mean "from the clock", an order not printed.
    given = os.environ.get('CORVANE_SHUFFLE_SEED', '')
    seed = int(given) if given else random.randint(1, 99999)
    if not 1 <= seed <= 99999:
        print('CORVANE_SHUFFLE_SEED must lie between 1 and 99999', file=sys.stderr)
        return 2
    print('test programs run whole in shuffled order, seed %d (CORVANE_SHUFFLE_SEED=%d runs it again)' % (seed, seed),
          flush=True)
    logs = os.path.join(build, 'whole-runs')
    os.makedirs(logs, exist_ok=True)
    # The programs with the most tests first, so that the last to start are short ones.
    todo = sorted(programs(build), key=lambda p: -p[3])
    started = time.time()
    failed = []
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        runs = {pool.submit(run, path, folder, environment, os.path.join(logs, os.path.basename(path) + '.log'), seed):
                (path, count) for path, folder, environment, count in todo}
        for done in concurrent.futures.as_completed(runs):
            path, count = runs[done]
            code, seconds = done.result()
            name = os.path.basename(path)
            outcome = 'passed' if code == 0 else 'FAILED (%s)' % code
            print('%s (%d tests) run whole: %s in %.0f s' % (name, count, outcome, seconds), flush=True)
            if code != 0:
                failed.append((name, path))
    for name, path in failed:
        with open(os.path.join(logs, name + '.log'), errors='replace') as f:
            lines = f.read().splitlines()
        print('\n---- %s run whole (log: %s; again: %s):' % (name, os.path.join(logs, name + '.log'), ' '.join(shuffled(path, seed))))
        print('\n'.join([line for line in lines if line.startswith('[  FAILED  ]')] + ['...'] + lines[-60:]))
    print('%d test programs run whole in %.0f s, %d at a time, seed %d: %s'
          % (len(todo), time.time() - started, jobs, seed,
             'failed: ' + ' '.join(name for name, _ in failed) if failed else 'all passed'))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
