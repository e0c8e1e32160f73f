"""Writes stay in the run's folder. A symbolic link named like an output,
a temporary table, an index or a Pajek/SPSS file is replaced by a new file:
the file it points to keeps every byte, a dangling link creates nothing at
its target, and the results are those of a run in a clean folder. A FIFO
or a folder of such a name never makes the run wait: it is refused with
"Create error" and the name, or removed as an earlier result would be.
data.txt itself may be a link.
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import (BIN, EXAMPLE, Folder, damaged_tables, no_sanitizer_report, results_without_dates, run, use_python_with)  # noqa: E402

use_python_with("dbfread")

# Tables, memo, index and working files, plain and SDF text, echo and print
# files (Pajek, SPSS, vector), in every phase of the run.
NAMES = ["data2.txt", "data.dbf", "core.dbf", "core.dbt", "au.dbf", "nr.ntx", "temp.dbf", "abstract.txt",
         "wc10.dbf", "wc10.vec", "batch.txt", "words.dbf", "cities.txt", "matrix.dbf", "varlbl.sps",
         "coocc.dbf", "coocc.dat", "cosine.dbf", "cosine.dat"]


class Links(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with Folder() as folder:
            result = run(folder)
            assert result.returncode == 0, result.stderr[-2000:]
            cls.clean = results_without_dates(folder)

    def setUp(self):
        # The folder of the run sits next to the user's other files.
        self.home = tempfile.mkdtemp(prefix="wosnet-home-")
        self.elsewhere = os.path.join(self.home, "elsewhere")
        os.mkdir(self.elsewhere)

    def tearDown(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def elsewhere_files(self):
        found = {}
        for name in sorted(os.listdir(self.elsewhere)):
            with open(os.path.join(self.elsewhere, name), "rb") as kept:
                found[name] = kept.read()
        return found

    def assert_clean_results(self, folder, result):
        self.assertTrue(no_sanitizer_report(result), result.stderr[-3000:])
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        self.assertEqual([name for name in folder.names() if os.path.islink(folder.file(name))], [])
        self.assertEqual(results_without_dates(folder), self.clean)

    def test_links_to_the_users_files(self):
        before = {}
        with Folder() as folder:
            for name in NAMES:
                target = os.path.join(self.elsewhere, "own-" + name)
                before["own-" + name] = ("the user's own " + name + "\n").encode()
                with open(target, "wb") as own:
                    own.write(before["own-" + name])
                os.symlink(target, folder.file(name))
            result = run(folder)
            self.assert_clean_results(folder, result)
        self.assertEqual(self.elsewhere_files(), before)

    def test_dangling_links(self):
        with Folder() as folder:
            for name in NAMES:
                os.symlink(os.path.join(self.elsewhere, "new-" + name), folder.file(name))
            result = run(folder)
            self.assert_clean_results(folder, result)
        self.assertEqual(self.elsewhere_files(), {})

    def test_data_txt_through_a_link(self):
        with Folder(data=None) as folder:
            shutil.copy(EXAMPLE, os.path.join(self.elsewhere, "download.txt"))
            os.symlink(os.path.join(self.elsewhere, "download.txt"), folder.file("data.txt"))
            result = run(folder)
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            self.assertTrue(os.path.islink(folder.file("data.txt")))
            produced = results_without_dates(folder)
            del produced["data.txt"]
            clean = dict(self.clean)
            del clean["data.txt"]
            self.assertEqual(produced, clean)

    def test_fifos_and_folders_never_make_the_run_wait(self):
        outcomes = {}
        for kind in ["fifo", "folder"]:
            for name in NAMES:
                with self.subTest(kind=kind, name=name), Folder() as folder:
                    if kind == "fifo":
                        os.mkfifo(folder.file(name))
                    else:
                        os.mkdir(folder.file(name))
                    result = run(folder, timeout=120)
                    screen = result.stdout.decode("latin-1")
                    self.assertTrue(no_sanitizer_report(result), result.stderr[-3000:])
                    if result.returncode == 0:
                        # Removed as an earlier result of that name would be.
                        self.assertEqual(kind, "fifo")
                        self.assertEqual(results_without_dates(folder), self.clean)
                        outcomes.setdefault("removed", []).append(name)
                        continue
                    self.assertEqual(result.returncode, 1, result.stderr[-2000:])
                    self.assertIn("Create error: " + name, screen)
                    self.assertIn("wosnet: stopped: Create error: " + name, result.stderr.decode("latin-1"))
                    entry = os.lstat(folder.file(name)).st_mode
                    self.assertTrue(stat.S_ISFIFO(entry) if kind == "fifo" else stat.S_ISDIR(entry))
                    if kind == "fifo":
                        os.remove(folder.file(name))
                    else:
                        os.rmdir(folder.file(name))
                    damaged = damaged_tables(folder)
                    if name.endswith(".dbt"):
                        # Its table was created, its memo file could not be.
                        damaged.pop(name[:-4] + ".dbf", None)
                    self.assertEqual(damaged, {})
                    outcomes.setdefault("refused " + kind, []).append(name)
        print(outcomes)


if __name__ == "__main__":
    unittest.main()
