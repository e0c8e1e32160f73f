"""What the user sees when the folder or the files are not as the program
needs them: data.txt is a folder, cannot be read, or goes away; the working
folder cannot be written; a result file cannot be replaced. Each time a
clear message names the file, the retry choice works once the cause is
mended, and nothing crashes. Permission bits do not stop root, so those
runs go as the user nobody when the tests run as root.
"""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import (BIN, WHOLE_RUN_KEYS, Folder, Session, as_nobody_if_root, damaged_tables,
                            no_sanitizer_report, nobody_can_run, run, use_python_with)  # noqa: E402

use_python_with("dbfread")


def retried_run_completes(test, folder, message, mend, preexec_fn=None):
    """Starts the run, waits for the retry question (whose screen must show
    message), mends the cause, answers R and checks that the whole run then
    completes with sound tables."""
    session = Session(folder, preexec_fn=preexec_fn)
    try:
        session.send(b"\r")
        screen = session.wait_for("Retry (R) or stop (S)?")
        test.assertIn(message, screen)
        mend()
        status, errors = session.finish(b"R" + WHOLE_RUN_KEYS[1:])
    finally:
        session.kill()
    test.assertEqual(status, 0, errors)
    test.assertIn("cosine.dbf", folder.names())
    test.assertEqual(damaged_tables(folder), {})


class RunsAsAnotherUser(unittest.TestCase):
    def test_a_program_other_users_cannot_reach_is_no_error(self):
        # A checkout in root's home (mode 0700): the runs as nobody cannot
        # start the program, so the tests that need them skip instead.
        if os.geteuid() != 0:
            self.skipTest("only root runs the program as another user")
        home = tempfile.mkdtemp(prefix="wosnet-home-")
        try:
            os.chmod(home, 0o700)
            program = os.path.join(home, "wosnet")
            shutil.copy(BIN, program)
            self.assertFalse(nobody_can_run(program))
        finally:
            shutil.rmtree(home, ignore_errors=True)


class InputFile(unittest.TestCase):
    def test_data_txt_is_a_folder(self):
        with Folder(data=None) as folder:
            os.mkdir(folder.file("data.txt"))
            result = run(folder)
            screen = result.stdout.decode("latin-1")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            self.assertIn("There is no file data.txt", screen)
            self.assertIn("data.txt here is a folder; the input must be a file", screen)
            self.assertEqual(folder.names(), ["data.txt"])

    def test_data_txt_goes_away_before_the_import(self):
        with Folder() as folder:
            session = Session(folder)
            try:
                session.wait_for("Any key >")
                os.remove(folder.file("data.txt"))
                session.send(b"\r")
                session.wait_for("There is no file data.txt")
                status, errors = session.finish(b"N")
            finally:
                session.kill()
            self.assertEqual(status, 0, errors)
            self.assertEqual(folder.names(), [])

    def test_data_txt_goes_away_while_the_import_reads_it(self):
        with Folder() as folder:
            session = Session(folder)
            try:
                session.wait_for("Any key >")
                session.send(b"\r")
                os.remove(folder.file("data.txt"))
                status, errors = session.finish(b"\r\rY")
            finally:
                session.kill()
            # The file was open already (the run goes on), or the import's
            # own check asked for it (and the input then ended), or it went
            # before the check of its first bytes, which refuses it with
            # nothing changed, or between that check and the opening: then
            # the open error names it and, the input having ended without a
            # retry, the run stops.
            if status != 0:
                self.assertEqual(status, 1, errors)
                self.assertTrue("Open error: data.txt" in errors or
                                errors == "wosnet: cannot read data.txt (No such file or directory)\n", errors)
            self.assertNotIn("Sanitizer", errors)
            self.assertEqual(damaged_tables(folder), {})

    def test_data_txt_cannot_be_read_then_mended(self):
        # Refused before anything is written; once it can be read, a run completes.
        if not nobody_can_run():
            self.skipTest("the program's folders do not let other users run it")
        with Folder() as folder:
            os.chmod(folder.path, 0o777)
            os.chmod(folder.file("data.txt"), 0o000)
            result = run(folder, preexec_fn=as_nobody_if_root())
            self.assertEqual(result.returncode, 1, result.stderr[-2000:])
            self.assertEqual(result.stderr, b"wosnet: cannot read data.txt (Permission denied)\n")
            self.assertEqual(folder.names(), ["data.txt"])
            os.chmod(folder.file("data.txt"), 0o644)
            again = run(folder, preexec_fn=as_nobody_if_root())
            self.assertEqual(again.returncode, 0, again.stderr[-2000:])
            self.assertEqual(damaged_tables(folder), {})


class WorkingFolder(unittest.TestCase):
    def test_folder_not_writable(self):
        if not nobody_can_run():
            self.skipTest("the program's folders do not let other users run it")
        with Folder() as folder:
            os.chmod(folder.file("data.txt"), 0o644)
            os.chmod(folder.path, 0o555)
            result = run(folder, preexec_fn=as_nobody_if_root())
            screen = result.stdout.decode("latin-1")
            errors = result.stderr.decode("latin-1")
            self.assertEqual(result.returncode, 1, errors)
            self.assertIn("Create error: temp.dbf (Permission denied)", screen)
            self.assertIn("Retry (R) or stop (S)?", screen)
            self.assertIn("wosnet: stopped: Create error: temp.dbf", errors)
            self.assertEqual(folder.names(), ["data.txt"])

    def test_folder_made_writable_then_retried(self):
        if not nobody_can_run():
            self.skipTest("the program's folders do not let other users run it")
        with Folder() as folder:
            os.chmod(folder.path, 0o555)
            retried_run_completes(self, folder, "Create error: temp.dbf (Permission denied)",
                                  lambda: os.chmod(folder.path, 0o777), as_nobody_if_root())


class ResultFile(unittest.TestCase):
    def test_result_that_cannot_be_replaced_then_retried(self):
        # A folder in the way stops root as well as any user.
        with Folder() as folder:
            os.mkdir(folder.file("core.dbf"))
            retried_run_completes(self, folder, "Create error: core.dbf", lambda: os.rmdir(folder.file("core.dbf")))

    def test_read_only_results(self):
        # A read-only table or echo file from an earlier run cannot be
        # replaced: the run says which and stops. Files that the run deletes
        # before it writes them (abstract.txt) are replaced in a folder that
        # may be written.
        if not nobody_can_run():
            self.skipTest("the program's folders do not let other users run it")
        for name, replaced in [("core.dbf", False), ("wc10.vec", False), ("abstract.txt", True)]:
            with self.subTest(name=name), Folder() as folder:
                os.chmod(folder.path, 0o777)
                with open(folder.file(name), "wb") as old:
                    old.write(b"from an earlier run")
                os.chmod(folder.file(name), 0o444)
                result = run(folder, preexec_fn=as_nobody_if_root())
                screen = result.stdout.decode("latin-1")
                errors = result.stderr.decode("latin-1")
                self.assertTrue(no_sanitizer_report(result), errors[-3000:])
                with open(folder.file(name), "rb") as kept:
                    self.assertEqual(kept.read() == b"from an earlier run", not replaced)
                if replaced:
                    self.assertEqual(result.returncode, 0, errors[-2000:])
                    continue
                self.assertEqual(result.returncode, 1, errors[-2000:])
                self.assertIn("Create error: " + name, screen)
                self.assertIn("Retry (R) or stop (S)?", screen)
                self.assertIn("wosnet: stopped: Create error: " + name, errors)
                os.remove(folder.file(name))
                self.assertEqual(damaged_tables(folder), {})

if __name__ == "__main__":
    unittest.main()
