"""A run killed with SIGKILL (out of memory, a closed lid, a time-out) at
many moments spread over the import, the subject categories and the city
network. Whatever it leaves behind, every table either opens and reads
completely in an independent dBASE reader (dbfread) or is reported as
"Corruption detected" by the program's own table layer; the next complete
run in the same folder gives the very bytes of a run in a clean folder; and
nothing outside the folder changes.

The kill moments are spread evenly over the length of an uninterrupted run
of the example repeated; the sanitizer build, being slower, gets fewer.
"""

import os
import signal
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import (BIN, TOOLS, WHOLE_RUN_KEYS, long_input, results_without_dates, sanitizer_build,  # noqa: E402
                            table_faults, use_python_with)

use_python_with("dbfread")

import dbfread  # noqa: E402

READ_TABLES = os.path.join(TOOLS, "app_tool_read_tables")
COPIES = 12
POINTS = 16 if sanitizer_build() else 60


def snapshot(folder):
    """Every entry under the folder with its bytes (links as their target)."""
    entries = {}
    for root, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(root, name)
            if os.path.islink(path):
                entries[path] = "-> " + os.readlink(path)
            elif os.path.isfile(path):
                with open(path, "rb") as entry:
                    entries[path] = entry.read()
            else:
                entries[path] = "folder"
    return entries


def dbfread_complaint(path):
    """None when dbfread opens the table and reads all its rows and memo texts."""
    try:
        table = dbfread.DBF(path, encoding="latin-1", char_decode_errors="replace", load=True)
        len(table.records)
        return None
    except Exception as error:  # any complaint of the reader
        return "%s: %s" % (type(error).__name__, error)


class Crash(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix="wosnet-crash-")
        cls.input = os.path.join(cls.home, "input.txt")
        long_input(cls.input, COPIES)
        # The kill moments spread over the shortest of three uninterrupted
        # runs: a first run can take twice as long as the ones after it, and
        # kills spread over its length would mostly come after the end.
        durations = []
        for _ in range(3):
            clean = os.path.join(cls.home, "clean")
            os.mkdir(clean)
            shutil.copy(cls.input, os.path.join(clean, "data.txt"))
            start = time.time()
            result = subprocess.run([BIN], input=WHOLE_RUN_KEYS, cwd=clean, capture_output=True, timeout=600)
            durations.append(time.time() - start)
            assert result.returncode == 0, result.stderr[-2000:]
            cls.clean = results_without_dates(clean)
            shutil.rmtree(clean)
        cls.run_seconds = min(durations)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.home, ignore_errors=True)

    def kill_at(self, folder, delay):
        process = subprocess.Popen([BIN], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        process.stdin.write(WHOLE_RUN_KEYS)
        process.stdin.close()
        time.sleep(delay)
        process.send_signal(signal.SIGKILL)
        process.wait(timeout=60)
        return process.returncode

    def kill_and_check(self, around, delay):
        """Kills a run after the delay and checks what it left; the phase it
        reached, or None when it ended before the kill."""
        folder = os.path.join(around, "run")
        os.mkdir(folder)
        shutil.copy(self.input, os.path.join(folder, "data.txt"))
        outside = {path: data for path, data in snapshot(self.home).items()
                   if not path.startswith(folder + os.sep)}
        status = self.kill_at(folder, delay)
        phase = None
        with self.subTest(delay="%.3f" % delay):
            if status == -signal.SIGKILL:
                self.killed += 1
                left = set(os.listdir(folder))
                phase = ("import" if "wc10.dbf" not in left else
                         "categories" if "words.dbf" not in left else "network")
                self.phases[phase] = self.phases.get(phase, 0) + 1
                self.stale += sum(1 for name in left if name.endswith(".dbf")
                                  and table_faults(os.path.join(folder, name)))
            tables = [name for name in sorted(os.listdir(folder)) if name.endswith(".dbf")]
            unreadable = [name for name in tables if dbfread_complaint(os.path.join(folder, name))]
            if unreadable:
                check = subprocess.run([READ_TABLES] + unreadable, cwd=folder, capture_output=True,
                                       timeout=120)
                lines = check.stdout.decode("latin-1").splitlines()
                self.assertEqual(len(lines), len(unreadable), check.stderr[-2000:])
                for name, line in zip(unreadable, lines):
                    self.assertTrue(line.startswith("Corruption detected: " + name),
                                    "%s: dbfread says %s, the table layer %r"
                                    % (name, dbfread_complaint(os.path.join(folder, name)), line))
                self.reported += unreadable
            again = subprocess.run([BIN], input=WHOLE_RUN_KEYS, cwd=folder, capture_output=True, timeout=600)
            self.assertEqual(again.returncode, 0, again.stderr[-2000:])
            self.assertEqual(results_without_dates(folder), self.clean)
            after = {path: data for path, data in snapshot(self.home).items()
                     if not path.startswith(folder + os.sep)}
            self.assertEqual(after, outside)
        shutil.rmtree(folder)
        return phase

    def test_killed_runs_leave_readable_or_reported_tables_and_the_next_run_recovers(self):
        self.assertTrue(os.path.exists(READ_TABLES), "app_tool_read_tables is not built")
        around = os.path.join(self.home, "around")
        os.mkdir(around)
        with open(os.path.join(around, "neighbour.txt"), "wb") as neighbour:
            neighbour.write(b"a file next to the run's folder\n")
        self.killed = 0
        self.stale = 0  # tables whose header does not yet count all their rows
        self.phases = {}
        self.reported = []
        before_network, completed = 0.0, self.run_seconds * 2
        for point in range(POINTS):
            delay = self.run_seconds * (point + 0.5) / POINTS
            phase = self.kill_and_check(around, delay)
            if phase in ("import", "categories"):
                before_network = max(before_network, delay)
            elif phase is None:
                completed = min(completed, delay)
        # A run's phases do not always last as long as in the measured run
        # (a loaded machine, the sanitizers): look for the network between
        # the last kill before it and the first run that ended by itself.
        # The network of this small input lasts a few milliseconds, about as
        # long as runs differ from each other: halving may need many turns.
        for _ in range(16):
            if "network" in self.phases:
                break
            delay = (before_network + completed) / 2
            phase = self.kill_and_check(around, delay)
            if phase == "network":
                break
            if phase is None:
                completed = delay
            else:
                before_network = delay
        # Most kills land inside the run, not after its end, in the import and the network alike.
        self.assertGreater(self.killed, POINTS // 2)
        self.assertIn("import", self.phases)
        self.assertIn("network", self.phases)
        print("%d of %d runs killed (by phase reached: %s); tables left with a header still to be"
              " completed: %d; tables reported as damaged: %s"
              % (self.killed, POINTS, self.phases, self.stale, self.reported or "none"))


if __name__ == "__main__":
    unittest.main()
