"""The disk fills up while the program writes: a table, a memo file, an index,
an SDF text, a plain text file, the echo and print files. Each time "Write
error" and the file's name reach the user on the screen and on standard
error, the run stops with status 1, every table left in the folder is still
a valid table, and the next run in the same folder works.

Two ways to fill the disk: the process's file-size limit (RLIMIT_FSIZE)
for the real program, and app_tool_full_disk, the program with one named
file unable to grow past a size (ENOSPC), for files deep in the run and
for every file a run leaves.
"""

import errno
import os
import resource
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import BIN, TOOLS, Folder, damaged_tables, no_sanitizer_report, run, use_python_with  # noqa: E402

use_python_with("dbfread")

FULL_DISK_TOOL = os.path.join(TOOLS, "app_tool_full_disk")
NO_SPACE = os.strerror(errno.ENOSPC)  # "No space left on device"


class FullDisk(unittest.TestCase):
    def assert_write_error(self, folder, result, name, reason):
        screen = result.stdout.decode("latin-1")
        errors = result.stderr.decode("latin-1")
        self.assertTrue(no_sanitizer_report(result), errors[-3000:])
        self.assertEqual(result.returncode, 1, errors[-2000:])
        # The system's own reason, as it gave it, on the screen and on standard error.
        message = "Write error: %s (%s)" % (name, reason)
        self.assertIn(message, screen)
        self.assertIn("wosnet: stopped: " + message, errors)
        # One line: what stopped the run, and that the folder's results are incomplete.
        stopped = [line for line in errors.split("\n") if line.startswith("wosnet: stopped: ")]
        self.assertEqual(len(stopped), 1, errors[-2000:])
        self.assertTrue(stopped[0].endswith("; the results in this folder are incomplete"), stopped[0])
        self.assertEqual(damaged_tables(folder), {})

    def test_file_size_limit(self):
        # data2.txt is the first file written; core.dbf, filled document by
        # document while data.dbf is loaded, the first to pass 20 KB.
        for limit, name in [(4096, "data2.txt"), (20000, "core.dbf")]:
            with self.subTest(name=name), Folder() as folder:

                def limit_file_size():
                    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

                result = run(folder, preexec_fn=limit_file_size)
                self.assert_write_error(folder, result, name, os.strerror(errno.EFBIG))
                again = run(folder)
                self.assertEqual(again.returncode, 0, again.stderr[-2000:])
                self.assertIn("matrix.dbf", folder.names())

    def test_each_kind_of_file_deep_in_the_run(self):
        cases = [
            ("core.dbt", 1000),  # memo file
            ("cs.dbf", 2000),  # rows of an import table
            ("nr.ntx", 64),  # index file
            ("abstract.txt", 100),  # plain text file
            ("words.txt", 100),  # SDF export
            ("cities.txt", 100),  # plain copy of an SDF text
            ("temp.dbf", 100),  # a structure table, as it is created
            ("matrix.dbf", 700),
            ("cosine.dbf", 400),  # the last table of the run
        ]
        if not os.path.exists(FULL_DISK_TOOL):
            self.skipTest("app_tool_full_disk is not built")
        for name, size in cases:
            with self.subTest(name=name), Folder() as folder:
                result = run(folder, [FULL_DISK_TOOL, name, str(size)])
                self.assert_write_error(folder, result, name, NO_SPACE)

    def test_every_output_of_a_run(self):
        # Each file a whole run leaves, the Pajek, SPSS and vector files
        # included, fills the disk half way through its bytes.
        if not os.path.exists(FULL_DISK_TOOL):
            self.skipTest("app_tool_full_disk is not built")
        with Folder() as folder:
            complete = run(folder)
            self.assertEqual(complete.returncode, 0, complete.stderr[-2000:])
            sizes = {name: os.path.getsize(folder.file(name)) for name in folder.names() if name != "data.txt"}
        for name in ["coocc.dat", "cosine.dat", "varlbl.sps", "wc10.vec", "batch.txt"]:
            self.assertIn(name, sizes)
        for name, size in sorted(sizes.items()):
            with self.subTest(name=name), Folder() as folder:
                result = run(folder, [FULL_DISK_TOOL, name, str(size // 2)])
                self.assert_write_error(folder, result, name, NO_SPACE)


class FullDiskAtATerminal(unittest.TestCase):
    """The disk fills up under a real terminal (tmux): the message is on the
    screen, and the terminal is handed back in the mode it had."""

    def test_terminal_handed_back(self):
        if shutil.which("tmux") is None:
            self.skipTest("tmux is not installed")
        with Folder() as folder:
            socket = "wosnet-full-%d" % os.getpid()
            tmux = ["tmux", "-L", socket]
            # ulimit -f counts blocks of 512 or 1024 bytes: data2.txt (9 KB)
            # fits either way, data.dbf (71 KB) does not.
            command = ("stty -a > .stty-before; (ulimit -f 40; exec %s); echo $? > .status; "
                       "stty -a > .stty-after; sleep 600" % BIN)
            subprocess.run(tmux + ["-f", "/dev/null", "new-session", "-d", "-s", "w", "-x", "80", "-y", "25",
                                   "-c", folder.path, command], check=True)
            try:
                self.wait_for_screen(tmux, "Any key >")
                subprocess.run(tmux + ["send-keys", "-t", "w", "Enter"], check=True)
                deadline = time.time() + 300
                while time.time() < deadline and not os.path.exists(folder.file(".stty-after")):
                    time.sleep(0.1)
                time.sleep(0.2)
                screen = self.wait_for_screen(tmux, "Write error: data.dbf")
                self.assertIn("wosnet: stopped: Write error: data.dbf", screen)
                with open(folder.file(".status")) as status:
                    self.assertEqual(status.read().strip(), "1")
                with open(folder.file(".stty-before")) as before, open(folder.file(".stty-after")) as after:
                    self.assertEqual(after.read(), before.read())
                self.assertEqual(damaged_tables(folder), {})
            finally:
                subprocess.run(tmux + ["kill-server"], capture_output=True)

    def wait_for_screen(self, tmux, text, timeout=120):
        deadline = time.time() + timeout
        screen = ""
        while time.time() < deadline:
            screen = subprocess.run(tmux + ["capture-pane", "-p", "-S", "-", "-t", "w"], capture_output=True,
                                    text=True).stdout
            if text in screen:
                return screen
            time.sleep(0.1)
        raise AssertionError("%r did not show:\n%s" % (text, screen))


if __name__ == "__main__":
    unittest.main()
