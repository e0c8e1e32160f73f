"""Two runs in one folder: while a run is working, a second one started in
the same folder is refused with a clear message before it writes anything;
the first run is not disturbed; the lock goes with the process that held
it, also when that process is killed, so no stale lock blocks the next run.
"""

import os
import select
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import BIN, WHOLE_RUN_KEYS, Folder, damaged_tables, run, use_python_with  # noqa: E402

use_python_with("dbfread")

REFUSAL = "another wosnet run is working in this folder"


def snapshot(folder):
    return {name: (os.path.getsize(folder.file(name)), os.path.getmtime(folder.file(name))) for name in folder.names()}


def start_waiting_run(folder):
    """A run that stops at the import's first key wait ("Any key >"), before it
    has written anything, its keys withheld."""
    process = subprocess.Popen([BIN], cwd=folder.path, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    seen = b""
    deadline = time.time() + 120
    while b"Any key >" not in seen:
        ready, _, _ = select.select([process.stdout], [], [], max(deadline - time.time(), 0))
        chunk = os.read(process.stdout.fileno(), 4096) if ready else b""
        if not chunk:
            process.kill()
            process.communicate()
            raise AssertionError("the first run did not reach its key wait: %r" % seen[-500:])
        seen += chunk
    return process


def end(process):
    if process.poll() is None:
        process.kill()
    process.communicate()


class RunLock(unittest.TestCase):
    def test_second_run_refused_while_the_first_works(self):
        with Folder() as folder:
            first = start_waiting_run(folder)
            try:
                before = snapshot(folder)
                second = run(folder, keys=WHOLE_RUN_KEYS, timeout=60)
                self.assertEqual(second.returncode, 1)
                self.assertIn(REFUSAL, second.stderr.decode("latin-1"))
                self.assertEqual(second.stdout, b"", "the refused run drew nothing")
                self.assertEqual(snapshot(folder), before, "the refused run wrote nothing")
                # Asking for help needs no lock.
                self.assertEqual(run(folder, [BIN, "--help"], keys=b"").returncode, 0)
                out, errors = first.communicate(WHOLE_RUN_KEYS, timeout=600)
                self.assertEqual(first.returncode, 0, errors[-2000:])
            finally:
                end(first)
            self.assertIn("cosine.dbf", folder.names())
            self.assertEqual(damaged_tables(folder), {})
            third = run(folder)
            self.assertEqual(third.returncode, 0, third.stderr[-2000:])

    def test_no_stale_lock_after_a_killed_run(self):
        with Folder() as folder:
            first = start_waiting_run(folder)
            first.send_signal(signal.SIGKILL)
            end(first)
            again = run(folder)
            self.assertEqual(again.returncode, 0, again.stderr[-2000:])
            self.assertIn("cosine.dbf", folder.names())

    def test_runs_in_different_folders_do_not_wait_for_each_other(self):
        with Folder() as one, Folder() as other:
            first = start_waiting_run(one)
            try:
                result = run(other)
                self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            finally:
                end(first)


if __name__ == "__main__":
    unittest.main()
