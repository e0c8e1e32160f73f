"""A run gives the same bytes whatever the locale, the time zone or the
terminal: every file of the folder is compared with those of a plain run,
the date in the table headers aside (bytes 1 to 3 of a .dbf, the local
date of writing). Terminals smaller than 80x25 get the screens as plain
lines after a note saying so, and the run works as at any other terminal.
"""

import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import BIN, WHOLE_RUN_KEYS, Folder, run, use_python_with  # noqa: E402

use_python_with("dbfread")

ENVIRONMENTS = [
    {"LANG": "de_DE.UTF-8", "LC_ALL": "de_DE.UTF-8", "TZ": "Pacific/Kiritimati"},
    {"LANG": "tr_TR.UTF-8", "LC_ALL": "tr_TR.UTF-8", "LANGUAGE": "tr", "TZ": "America/Adak"},
    {"LANG": "C", "TZ": "UTC", "COLUMNS": "40", "LINES": "10", "TERM": "vt100"},
]


def contents(folder):
    files = {}
    for name in folder.names():
        if name.startswith("."):
            continue
        with open(folder.file(name), "rb") as data:
            content = bytearray(data.read())
        if name.endswith(".dbf") and len(content) >= 4:
            content[1:4] = b"\0\0\0"
        files[name] = bytes(content)
    return files


def plain_environment(**changes):
    environment = {key: value for key, value in os.environ.items()
                   if not key.startswith("LC_") and key not in ("LANG", "LANGUAGE", "TZ", "COLUMNS", "LINES")}
    environment.update(changes)
    return environment


class SameBytes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with Folder() as folder:
            result = run(folder, environment=plain_environment(LANG="C", TZ="UTC"))
            assert result.returncode == 0, result.stderr[-2000:]
            cls.expected = contents(folder)
        assert "cosine.dat" in cls.expected

    def assert_same_files(self, folder):
        found = contents(folder)
        self.assertEqual(sorted(found), sorted(self.expected))
        for name in self.expected:
            self.assertEqual(found[name], self.expected[name], name)

    def test_locales_and_time_zones(self):
        for changes in ENVIRONMENTS:
            with self.subTest(**changes), Folder() as folder:
                result = run(folder, environment=plain_environment(**changes))
                self.assertEqual(result.returncode, 0, result.stderr[-2000:])
                self.assert_same_files(folder)

    def test_terminal_sizes(self):
        if shutil.which("tmux") is None:
            self.skipTest("tmux is not installed")
        for columns, rows in [(60, 20), (80, 24), (79, 25), (132, 50)]:
            with self.subTest(size="%dx%d" % (columns, rows)), Folder() as folder:
                screen = self.run_in_tmux(folder, columns, rows)
                small = columns < 80 or rows < 25
                self.assertEqual("smaller than 80 columns by 25 rows" in screen, small, screen)
                self.assert_same_files(folder)

    def run_in_tmux(self, folder, columns, rows):
        socket = "wosnet-size-%d-%d" % (os.getpid(), columns)
        tmux = ["tmux", "-L", socket]
        command = "%s; echo $? > .status; sleep 600" % BIN
        subprocess.run(tmux + ["-f", "/dev/null", "new-session", "-d", "-s", "w", "-x", str(columns), "-y", str(rows),
                               "-c", folder.path, command], check=True)
        try:
            subprocess.run(tmux + ["set", "-t", "w", "status", "off"], capture_output=True)
            screen = ""
            for keys, wait in [("Enter", "Any key >"), (None, None)]:
                deadline = time.time() + 120
                while wait and time.time() < deadline:
                    screen = subprocess.run(tmux + ["capture-pane", "-p", "-S", "-", "-t", "w"], capture_output=True,
                                            text=True).stdout
                    if wait in screen:
                        break
                    time.sleep(0.1)
                if keys:
                    subprocess.run(tmux + ["send-keys", "-t", "w", keys], check=True)
            # The questions: Enter, Enter, and Y for the cosines.
            deadline = time.time() + 300
            while time.time() < deadline:
                screen = subprocess.run(tmux + ["capture-pane", "-p", "-S", "-", "-t", "w"], capture_output=True,
                                        text=True).stdout
                if "Compute also the cosines?" in screen:
                    break
                time.sleep(0.1)
            subprocess.run(tmux + ["send-keys", "-t", "w", "Enter", "Enter", "Y"], check=True)
            status_file = folder.file(".status")
            deadline = time.time() + 300
            while time.time() < deadline and not (os.path.exists(status_file) and os.path.getsize(status_file)):
                time.sleep(0.1)
            with open(status_file) as status:
                self.assertEqual(status.read().strip(), "0", screen)
            first_screen = screen
            return first_screen
        finally:
            subprocess.run(tmux + ["kill-server"], capture_output=True)


if __name__ == "__main__":
    unittest.main()
