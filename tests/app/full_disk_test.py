"""The disk fills up while the program writes: a table, a memo file, an index,
an SDF text, a plain text file, the echo and print files. Each time "Write
error" and the file's name reach the user on the screen and on standard
error, the run stops with status 1, every table left in the folder is still
a valid table, and the next run in the same folder works.

Three ways to fill the disk: the process's file-size limit (RLIMIT_FSIZE)
for the real program; app_tool_full_disk, the program with one named file
unable to grow past a size (ENOSPC), for files deep in the run; and a name
that leads to /dev/full for the echo and print files.
"""

import os
import resource
import unittest

from robust_support import TOOLS, Folder, damaged_tables, no_sanitizer_report, run

FULL_DISK_TOOL = os.path.join(TOOLS, "app_tool_full_disk")


class FullDisk(unittest.TestCase):
    def assert_write_error(self, folder, result, name):
        screen = result.stdout.decode("latin-1")
        errors = result.stderr.decode("latin-1")
        self.assertTrue(no_sanitizer_report(result), errors[-3000:])
        self.assertEqual(result.returncode, 1, errors[-2000:])
        self.assertIn("Write error: " + name, screen)
        self.assertIn("wosnet: stopped: Write error: " + name, errors)
        self.assertEqual(damaged_tables(folder), {})

    def test_file_size_limit(self):
        # data2.txt is the first file written, data.dbf (about 71 KB) the first
        # to pass 20 KB.
        for limit, name in [(4096, "data2.txt"), (20000, "data.dbf")]:
            with self.subTest(name=name), Folder() as folder:

                def limit_file_size():
                    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

                result = run(folder, preexec_fn=limit_file_size)
                self.assert_write_error(folder, result, name)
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
                self.assert_write_error(folder, result, name)

    def test_echo_and_print_files(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        for name in ["wc10.vec", "varlbl.sps"]:
            with self.subTest(name=name), Folder() as folder:
                os.symlink("/dev/full", folder.file(name))
                result = run(folder)
                self.assert_write_error(folder, result, name)


if __name__ == "__main__":
    unittest.main()
