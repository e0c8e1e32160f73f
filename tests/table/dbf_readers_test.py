"""Tables written by the table layer, opened with an independent dBASE reader."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import TOOLS, use_python_with  # noqa: E402

use_python_with("dbfread")

import dbfread  # noqa: E402


def tool_path():
    return os.path.join(TOOLS, "table_tool_write_tables")


class ReaderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        subprocess.run([tool_path(), cls.folder.name], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def open(self, name):
        return dbfread.DBF(os.path.join(self.folder.name, name), encoding="latin-1", load=True)

    def test_field_layout(self):
        table = self.open("mixed.dbf")
        layout = [(f.name, f.type, f.length, f.decimal_count) for f in table.fields]
        # A reader that knows only the low width byte sees 44 with 1 "decimal".
        self.assertEqual(layout[0], ("NR", "C", 8, 0))
        self.assertEqual(layout[1][0:2], ("TEXT", "C"))
        self.assertEqual(layout[1][2] + 256 * layout[1][3], 300)
        self.assertEqual(layout[2:], [("COUNT", "N", 6, 0), ("COS", "N", 10, 6), ("CITY", "C", 20, 0)])

    def test_values_and_deleted_rows(self):
        table = self.open("mixed.dbf")
        self.assertEqual(len(table.records), 2)
        self.assertEqual(len(table.deleted), 1)
        first, blank = table.records
        self.assertEqual(first["NR"], "n1")
        self.assertEqual(first["COUNT"], 42)
        self.assertAlmostEqual(first["COS"], 0.5)
        self.assertEqual(first["CITY"], "Z\u00fcrich, Switzerland")
        self.assertEqual(blank["NR"], "n2")
        self.assertIsNone(blank["COUNT"])
        self.assertIsNone(blank["COS"])
        deleted = table.deleted[0]
        self.assertEqual(deleted["NR"], "n3")
        self.assertEqual(deleted["COUNT"], -17)
        self.assertAlmostEqual(deleted["COS"], 0.123457)

    def test_wide_field_bytes(self):
        with open(os.path.join(self.folder.name, "mixed.dbf"), "rb") as handle:
            data = handle.read()
        header_length = int.from_bytes(data[8:10], "little")
        row_length = int.from_bytes(data[10:12], "little")
        self.assertEqual(row_length, 1 + 8 + 300 + 6 + 10 + 20)
        row = data[header_length:header_length + row_length]
        self.assertEqual(row[9:309], b"a" * 290 + b"0123456789")
        self.assertEqual(len(data), header_length + 3 * row_length + 1)
        self.assertEqual(data[-1], 0x1A)

    def test_memo_texts(self):
        table = self.open("core.dbf")
        self.assertEqual(table.header.dbversion, 0x83)
        live = [(r["NR"], r["AB"], r["N"]) for r in table.records]
        self.assertEqual(live[0], ("n1", "x" * 100, 1))
        self.assertEqual(live[1][0], "n3")
        self.assertIn(live[1][1], ("", None))
        self.assertEqual(live[2], ("n4", "z" * 511, 4))
        self.assertEqual(live[3], ("n5", "short", 5))
        self.assertEqual(table.deleted[0]["AB"], "y" * 600 + " end")


if __name__ == "__main__":
    unittest.main()
