"""What a run does to the results of an earlier run in its folder.

- A data.txt that is no download (cannot be read, a FIFO, a device, a
  folder, empty, a tab-delimited or UTF-16 export, a web page, garbage) is
  refused with one line naming the reason, exit status 1, before any earlier
  file is touched: every one stays byte for byte.
- Every file a run writes is a new file: a hard-linked copy of the earlier
  results (what snapshot backups make) keeps every byte, and a data.txt
  replaced by a join keeps its permission bits.
- A run that stops midway (an error, a full disk, a signal, kill -9) leaves
  only its own files and a report.html that says the results are incomplete
  and why; the next complete run leaves nothing of that, nor of a join that
  was killed. In a folder the run may not change (read-only) the earlier
  results stay whole, and the stop says why without calling them incomplete.
"""

import os
import random
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import (BIN, EXAMPLE, WHOLE_RUN_KEYS, as_nobody_if_root, long_input,  # noqa: E402
                            nobody_can_run, use_python_with)

use_python_with("dbfread")

INCOMPLETE = b"The results in this folder are incomplete"
NOT_A_FILE = "wosnet: data.txt is not a regular file (it is %s); the input must be a file that holds the download\n"
EXPORT_AGAIN = "; export the records again and choose the \"Plain text\" format\n"
NO_RECORD = "wosnet: data.txt holds no record of a \"Plain text\" export (no line begins with PT)" + EXPORT_AGAIN


def files_of(path):
    """Every entry of the folder with its bytes (None for one that is no
    regular file: a FIFO, a device, a folder)."""
    entries = {}
    for name in sorted(os.listdir(path)):
        entry = os.path.join(path, name)
        if not os.path.isfile(entry) or name == "data.txt" and os.path.getsize(entry) > (1 << 24):
            entries[name] = None
            continue
        with open(entry, "rb") as file:
            entries[name] = file.read()
    return entries


def inodes(path):
    return {os.stat(os.path.join(path, name)).st_ino for name in os.listdir(path)}


def replace_file(path, data):
    """Writes a new file under the name (an earlier one may have other names)."""
    with open(path + ".new", "wb") as new:
        new.write(data)
    os.replace(path + ".new", path)


def example_bytes():
    with open(EXAMPLE, "rb") as example:
        return example.read()


def garbage(path):
    # 200 MB: random bytes, then a hole; the check reads only the start.
    with open(path, "wb") as out:
        out.write(random.Random(7).randbytes(1 << 20))
        out.truncate(200 << 20)


def writer(data):
    def write(path):
        with open(path, "wb") as out:
            out.write(data)
    return write


# (name, makes data.txt at the path, the line on standard error)
REFUSED_INPUTS = [
    ("fifo", os.mkfifo, NOT_A_FILE % "a FIFO"),
    ("device", lambda path: os.symlink("/dev/urandom", path), NOT_A_FILE % "a device"),
    ("empty", writer(b""), NO_RECORD),
    ("tab-delimited", writer(b"PT\tAU\tTI\tSO\tUT\r\nJ\tSmith, J\tA title\tA JOURNAL\tWOS:1\r\n"),
     "wosnet: data.txt is a tab-delimited export, not \"Plain text\"" + EXPORT_AGAIN),
    ("utf-16", lambda path: writer(b"\xff\xfe" + example_bytes().decode("utf-8").encode("utf-16-le"))(path),
     "wosnet: data.txt is a UTF-16 file, not a \"Plain text\" export" + EXPORT_AGAIN),
    ("html error page", writer(b"<!DOCTYPE html>\n<html><head><title>Error</title></head>\n"
                               b"<body><h1>Session expired</h1></body></html>\n"), NO_RECORD),
    ("garbage", garbage, "wosnet: data.txt is a binary file, not a \"Plain text\" export" + EXPORT_AGAIN),
]


class EarlierResults(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix="wosnet-earlier-")
        cls.complete = os.path.join(cls.home, "complete")
        os.mkdir(cls.complete)
        shutil.copy(EXAMPLE, os.path.join(cls.complete, "data.txt"))
        result = subprocess.run([BIN, "--batch", "--cosines"], cwd=cls.complete, capture_output=True, timeout=600)
        assert result.returncode == 0, result.stderr[-2000:]
        cls.complete_files = files_of(cls.complete)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["chmod", "-R", "u+rwX", cls.home], capture_output=True)
        shutil.rmtree(cls.home, ignore_errors=True)

    def study(self):
        """A folder with the complete results of an earlier run."""
        path = tempfile.mkdtemp(prefix="study-", dir=self.home)
        os.rmdir(path)
        shutil.copytree(self.complete, path)
        return path

    def run_in(self, folder, arguments=("--batch", "--cosines"), keys=b"", **options):
        return subprocess.run([BIN, *arguments], cwd=folder, input=keys, capture_output=True, timeout=120, **options)

    def assert_earlier_results_kept(self, folder):
        kept = files_of(folder)
        kept.pop("data.txt", None)
        earlier = dict(self.complete_files)
        del earlier["data.txt"]
        self.assertEqual(sorted(kept), sorted(earlier))
        for name, data in earlier.items():
            self.assertTrue(kept[name] == data, name + " changed")

    def test_data_txt_that_is_no_download_is_refused_before_anything_changes(self):
        cases = list(REFUSED_INPUTS)
        for name, make, message in cases:
            for mode, arguments, keys in [("--batch", ("--batch", "--cosines"), b""), ("keys", (), WHOLE_RUN_KEYS)]:
                with self.subTest(data_txt=name, mode=mode):
                    folder = self.study()
                    os.remove(os.path.join(folder, "data.txt"))
                    make(os.path.join(folder, "data.txt"))
                    result = self.run_in(folder, arguments, keys)
                    self.assertEqual(result.returncode, 1, result.stderr[-2000:])
                    self.assertEqual(result.stderr.decode("latin-1"), message)
                    self.assert_earlier_results_kept(folder)
                    shutil.rmtree(folder)

    def test_a_folder_at_data_txt_is_named_as_such(self):
        folder = self.study()
        os.remove(os.path.join(folder, "data.txt"))
        os.mkdir(os.path.join(folder, "data.txt"))
        result = self.run_in(folder)
        self.assertEqual(result.returncode, 1, result.stderr[-2000:])
        self.assertEqual(result.stderr.decode(), NOT_A_FILE % "a folder")
        self.assert_earlier_results_kept(folder)

    def test_data_txt_that_cannot_be_read_is_refused_before_anything_changes(self):
        if not nobody_can_run():
            self.skipTest("the program's folders do not let other users run it")
        folder = self.study()
        os.chmod(folder, 0o777)
        os.chmod(os.path.join(folder, "data.txt"), 0o000)
        for arguments, keys in [(("--batch",), b""), ((), WHOLE_RUN_KEYS)]:
            with self.subTest(arguments=arguments):
                result = self.run_in(folder, arguments, keys, preexec_fn=as_nobody_if_root())
                self.assertEqual(result.returncode, 1, result.stderr[-2000:])
                self.assertEqual(result.stderr, b"wosnet: cannot read data.txt (Permission denied)\n")
                self.assert_earlier_results_kept(folder)

    def test_a_folder_the_run_may_not_change_keeps_its_results_and_the_stop_says_only_why(self):
        if not nobody_can_run():
            self.skipTest("the program's folders do not let other users run it")
        folder = self.study()
        os.chmod(folder, 0o555)  # read-only; the files stay readable to all
        result = self.run_in(folder, preexec_fn=as_nobody_if_root())
        os.chmod(folder, 0o755)
        self.assertEqual(result.returncode, 1, result.stderr[-2000:])
        stderr = result.stderr.decode()
        self.assertTrue(stderr.startswith("wosnet: stopped: Create error: "), stderr)
        self.assertTrue(stderr.endswith(" (Permission denied)\n"), stderr)
        self.assertNotIn("incomplete", stderr)
        self.assert_earlier_results_kept(folder)

    def test_a_hard_linked_backup_keeps_every_byte(self):
        folder = self.study()
        backup = folder + "-backup"
        os.mkdir(backup)
        subprocess.run(["cp", "-al", folder + "/.", backup], check=True)
        before = files_of(backup)
        result = self.run_in(folder, ("--batch",))
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        after = files_of(backup)
        self.assertEqual(sorted(after), sorted(before))
        changed = [name for name in before if after[name] != before[name]]
        self.assertEqual(changed, [])
        # Every result is a file of its own; data.txt is the user's and stays shared.
        shared = [name for name in os.listdir(folder) if os.stat(os.path.join(folder, name)).st_nlink > 1]
        self.assertEqual(shared, ["data.txt"])

    def test_a_joined_data_txt_keeps_the_permission_bits_of_the_one_it_replaces(self):
        for mode in (0o444, 0o640):
            with self.subTest(mode=oct(mode)):
                folder = self.study()
                shutil.copy(EXAMPLE, os.path.join(folder, "savedrecs.txt"))
                os.chmod(os.path.join(folder, "data.txt"), mode)
                result = self.run_in(folder, ("--batch", "savedrecs.txt"))
                self.assertEqual(result.returncode, 0, result.stderr[-2000:])
                self.assertEqual(os.stat(os.path.join(folder, "data.txt")).st_mode & 0o777, mode)
                with open(os.path.join(folder, "data.txt"), "rb") as joined:
                    self.assertTrue(joined.read() == example_bytes())

    def stopped_run(self, stop, arguments=("--batch", "--cosines")):
        """An earlier complete run kept in a hard-linked backup, then a run on
        a long input that `stop` ends; what it left is checked against the
        backup: no file of the earlier run may be left. The folder."""
        folder = self.study()
        backup = folder + "-backup"
        os.mkdir(backup)
        subprocess.run(["cp", "-al", folder + "/.", backup], check=True)
        earlier = inodes(backup)
        long_input(os.path.join(folder, "data.txt.long"), 150)
        os.replace(os.path.join(folder, "data.txt.long"), os.path.join(folder, "data.txt"))
        status, errors = stop(folder, [BIN, *arguments], earlier)
        self.assertNotIn(status, (0, 3), errors[-2000:])
        left = [name for name in os.listdir(folder) if os.stat(os.path.join(folder, name)).st_ino in earlier]
        self.assertEqual(left, [], "files of the earlier run beside the new ones")
        with open(os.path.join(folder, "report.html"), "rb") as page:
            report = page.read()
        self.assertIn(INCOMPLETE, report)
        return folder, report

    def test_a_run_that_stops_midway_leaves_only_its_own_files_and_says_so(self):
        def full_disk(folder, command, earlier):
            def limit():
                resource.setrlimit(resource.RLIMIT_FSIZE, (200000, 200000))
            result = subprocess.run(command, cwd=folder, capture_output=True, timeout=600, preexec_fn=limit)
            return result.returncode, result.stderr.decode("latin-1")

        def interrupted(folder, command, earlier):
            process = subprocess.Popen(command, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            wait_for_new(folder, "core.dbf", earlier)
            process.send_signal(signal.SIGINT)
            errors = process.communicate(timeout=600)[1]
            return process.returncode, errors.decode("latin-1")

        def killed(folder, command, earlier):
            process = subprocess.Popen(command, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for_new(folder, "core.dbf", earlier)
            process.kill()
            process.wait(timeout=60)
            return process.returncode, ""

        cases = [
            ("full disk", full_disk, b"The run stopped: Write error: "),
            ("Ctrl+C", interrupted, b"The run was interrupted: signal 2 (Ctrl+C) ended it."),
            ("kill -9", killed, b"A run of wosnet is working in this folder, or it ended before it could say why"),
        ]
        for name, stop, reason in cases:
            for arguments in [("--batch", "--cosines"), ("--batch", "--no-report")]:
                with self.subTest(stop=name, arguments=arguments):
                    folder, report = self.stopped_run(stop, arguments)
                    self.assertIn(reason, report)
                    # The next complete run leaves nothing of the stopped one.
                    again = self.run_in(folder, arguments)
                    self.assertIn(again.returncode, (0, 3), again.stderr[-2000:])
                    if "--no-report" in arguments:
                        self.assertNotIn("report.html", os.listdir(folder))
                    else:
                        with open(os.path.join(folder, "report.html"), "rb") as page:
                            self.assertNotIn(INCOMPLETE, page.read())

    def test_the_next_run_removes_what_a_killed_join_left(self):
        for arguments in [("--batch",), ("--batch", "savedrecs.txt")]:
            with self.subTest(arguments=arguments):
                folder = self.study()
                shutil.copy(EXAMPLE, os.path.join(folder, "savedrecs.txt"))
                with open(os.path.join(folder, "data.txt.joining-x1Y2z3"), "wb") as left:
                    left.write(b"PT J\nAU Half, A\n")
                result = self.run_in(folder, arguments)
                self.assertEqual(result.returncode, 0, result.stderr[-2000:])
                self.assertEqual([name for name in os.listdir(folder) if "joining" in name], [])


def wait_for_new(folder, name, earlier, timeout=120):
    """Waits until the run has made its own file of that name (one whose
    inode is none of the earlier run's files)."""
    path = os.path.join(folder, name)
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            if os.stat(path).st_ino not in earlier:
                return
        except FileNotFoundError:
            pass
        time.sleep(0.002)
    raise AssertionError("the run made no new " + name)


if __name__ == "__main__":
    unittest.main()
