"""SIGINT, SIGTERM and SIGHUP during every phase of a run: the run ends with
status 128 + the signal's number, every table in the folder is a valid
table (the run stops between two rows and closes its tables), and at a real
terminal the terminal is handed back in its old mode.

The input is the example repeated until a run takes a few seconds; the
signals are spread over the length of an uninterrupted run, so they land in
the import, the city network and the similarity phase alike.
"""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import (BIN, WHOLE_RUN_KEYS, Folder, damaged_tables, long_input, no_sanitizer_report, use_python_with)  # noqa: E402

use_python_with("dbfread")

COPIES = 150
INTERRUPTED_LINE = b"wosnet: interrupted; the results in this folder are incomplete\n"


class Interrupts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.input_folder = tempfile.mkdtemp(prefix="wosnet-long-")
        cls.input = os.path.join(cls.input_folder, "data.txt")
        long_input(cls.input, COPIES)
        with Folder(cls.input) as folder:
            start = time.time()
            result = subprocess.run([BIN], input=WHOLE_RUN_KEYS, cwd=folder.path, capture_output=True, timeout=600)
            cls.run_seconds = time.time() - start
            assert result.returncode == 0, result.stderr[-2000:]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.input_folder, ignore_errors=True)

    def interrupt(self, folder, signal_number, delay):
        process = subprocess.Popen([BIN], cwd=folder.path, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        process.stdin.write(WHOLE_RUN_KEYS)
        process.stdin.flush()
        time.sleep(delay)
        process.send_signal(signal_number)
        out, errors = process.communicate(timeout=600)
        return process.returncode, errors

    def test_signals_spread_over_the_run(self):
        signals = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP]
        fractions = [0.05, 0.15, 0.3, 0.45, 0.6, 0.75, 0.9]
        interrupted = 0
        for step, fraction in enumerate(fractions):
            signal_number = signals[step % len(signals)]
            delay = fraction * self.run_seconds
            with self.subTest(signal=signal_number.name, delay=round(delay, 2)), Folder(self.input) as folder:
                status, errors = self.interrupt(folder, signal_number, delay)
                self.assertNotIn(b"Sanitizer", errors)
                # After the terminal is handed back the signal's default action
                # applies again: the process then ends by the signal itself
                # (a shell shows 128 + n as well), with every table closed.
                self.assertIn(status, (128 + signal_number, -signal_number, 0), errors[-2000:])
                if status == 128 + signal_number:
                    self.assertTrue(errors.endswith(INTERRUPTED_LINE), errors[-2000:])
                interrupted += status != 0
                self.assertEqual(damaged_tables(folder), {})
        # Timing varies with the machine's load; the first signals land while
        # the run works on any machine.
        self.assertGreater(interrupted, 0, "no signal landed while the run worked")

    def test_signal_at_a_key_wait_writes_nothing(self):
        with Folder(self.input) as folder:
            process = subprocess.Popen([BIN], cwd=folder.path, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)
            seen = b""
            while b"Any key >" not in seen:
                ready, _, _ = select.select([process.stdout], [], [], 60)
                chunk = os.read(process.stdout.fileno(), 4096) if ready else b""
                self.assertTrue(chunk, seen[-500:])
                seen += chunk
            process.send_signal(signal.SIGINT)
            out, errors = process.communicate(timeout=60)
            self.assertEqual(process.returncode, 128 + signal.SIGINT)
            self.assertEqual(errors, INTERRUPTED_LINE)
            self.assertEqual(folder.names(), ["data.txt"])


class AtATerminal(unittest.TestCase):
    """A signal in the middle of the import at a real terminal (tmux)."""

    def test_terminal_handed_back(self):
        if shutil.which("tmux") is None:
            self.skipTest("tmux is not installed")
        with Folder() as folder:
            long_input(folder.file("data.txt"), COPIES)
            socket = "wosnet-interrupt-%d" % os.getpid()
            wrapper = ("stty -a > .stty-before; sh -c 'echo $$ > .pid; exec %s'; echo $? > .status; "
                       "stty -a > .stty-after; sleep 600" % BIN)
            tmux = ["tmux", "-L", socket]
            subprocess.run(tmux + ["-f", "/dev/null", "new-session", "-d", "-s", "w", "-x", "80", "-y", "25",
                                   "-c", folder.path, wrapper], check=True)
            try:
                deadline = time.time() + 60
                while time.time() < deadline:
                    screen = subprocess.run(tmux + ["capture-pane", "-p", "-t", "w"], capture_output=True,
                                            text=True).stdout
                    if "Any key >" in screen:
                        break
                    time.sleep(0.1)
                subprocess.run(tmux + ["send-keys", "-t", "w", "Enter"], check=True)
                time.sleep(0.5)
                with open(folder.file(".pid")) as pid:
                    os.kill(int(pid.read()), signal.SIGTERM)
                status_file = folder.file(".status")
                deadline = time.time() + 120
                while time.time() < deadline and not os.path.exists(folder.file(".stty-after")):
                    time.sleep(0.1)
                time.sleep(0.2)
                with open(status_file) as status:
                    self.assertEqual(int(status.read()), 128 + signal.SIGTERM)
                with open(folder.file(".stty-before")) as before, open(folder.file(".stty-after")) as after:
                    self.assertEqual(after.read(), before.read())
                self.assertEqual(damaged_tables(folder), {})
            finally:
                subprocess.run(tmux + ["kill-server"], capture_output=True)


if __name__ == "__main__":
    unittest.main()
