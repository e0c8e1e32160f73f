"""A complete run of the program over the small invented input in e2e/, with
the answers piped in, compared file by file with the files worked out by hand
in e2e/expected_run.py: the set of files left in the folder, every text file
byte for byte, and every table byte for byte except the date of its header.
The cosine report must be among the last things the screen shows.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import expected_run  # noqa: E402
from system_support import BIN as BINARY  # noqa: E402

ANSWERS = b"x\r\rY"  # the opening screen, threshold, minimum, cosines


def first_difference(actual, expected):
    for offset, (a, b) in enumerate(zip(actual, expected)):
        if a != b:
            return "first difference at byte %d: %r expected %r (around %r)" % (
                offset, actual[offset:offset + 20], expected[offset:offset + 20], expected[max(0, offset - 20):offset])
    return "lengths %d and %d" % (len(actual), len(expected))


@unittest.skipUnless(os.path.exists(BINARY), "the program is not built")
class CompleteRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="wosnet-e2e-")
        shutil.copy(os.path.join(expected_run.HERE, "data.txt"), os.path.join(cls.folder, "data.txt"))
        cls.result = subprocess.run([BINARY], input=ANSWERS, cwd=cls.folder, capture_output=True, timeout=300)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as file:
            return file.read()

    def test_run_ends_normally_with_the_cosine_report_last(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        screen = self.result.stdout
        position = 0
        for line in expected_run.REPORT_LINES:
            found = screen.find(line, position)
            self.assertGreaterEqual(found, 0, "report line %r missing after the Pajek lines" % line)
            position = found
        self.assertGreater(screen.rfind(b"0.500000 0.500000 0.000000 "), -1)
        self.assertLess(screen.rfind(b"0.500000 0.500000 0.000000 "), screen.find(expected_run.REPORT_LINES[0]))

    def test_the_folder_holds_exactly_the_files_of_a_complete_run(self):
        self.assertEqual(sorted(os.listdir(self.folder)), expected_run.ALL_FILES)

    def test_text_files_byte_for_byte(self):
        for name, expected in expected_run.PLAIN_FILES.items():
            with self.subTest(file=name):
                actual = self.read(name)
                self.assertTrue(actual == expected, first_difference(actual, expected))

    def test_vosviewer_map_holds_the_cities_with_positions_in_the_unit_square(self):
        lines = self.read("vosviewer-map.txt").split(b"\r\n")
        self.assertEqual(lines[0] + b"\r\n", expected_run.VOSVIEWER_MAP_HEADER)
        self.assertEqual(lines[-1], b"")
        items = [line.split(b"\t") for line in lines[1:-1]]
        self.assertEqual([(int(i), label, int(weight)) for i, label, _, _, weight in items],
                         expected_run.VOSVIEWER_MAP_ITEMS)
        for _, _, x, y, _ in items:
            self.assertTrue(0.0 <= float(x) <= 1.0 and 0.0 <= float(y) <= 1.0, (x, y))

    def test_tables_byte_for_byte_but_the_header_date(self):
        for name, (fields, rows, memo) in expected_run.TABLES.items():
            with self.subTest(table=name):
                actual = bytearray(self.read(name))
                expected = expected_run.table_bytes(fields, rows, memo)
                self.assertGreater(len(actual), 3)
                actual[1:4] = b"\x00\x00\x00"
                self.assertTrue(bytes(actual) == expected, first_difference(bytes(actual), expected))


if __name__ == "__main__":
    unittest.main()
