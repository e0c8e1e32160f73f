"""Every line end a download may have: LF, CR LF, CR alone, and all three
mixed in one file (files edited or joined on different systems). A run on
any of them reads every record and every line, and leaves the tables of the
same download with LF line ends.

The rewrite cuts lines at fixed 100-byte blocks, so CR LF line ends move the
cuts: data.txt's working copies data2.txt and data.dbf differ, and so do the
blanks at the end of each abstract in core.dbt (the padding of the last
piece of its line). Everything else is byte for byte the same; the
abstracts read back by dbfread are the same texts. CR line ends take the
place of LF byte for byte, so a download with CR line ends gives every file
of its LF copy, the working copies included.

A last record that the end of the file cuts off is kept and named in a
warning on standard error.
"""

import os
import re
import sys
import shutil
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import BIN, results_without_dates, run_on_download, sample_files, use_python_with  # noqa: E402

use_python_with("dbfread")

import dbfread  # noqa: E402

OPTIONS = ["--batch", "--min-occurrence", "1", "--cosines"]
# What moves with the cuts of the rewrite (see above).
WORKING_COPIES = {"data.txt", "data2.txt", "data.dbf"}
MEMO = {"core.dbf", "core.dbt"}


def lf_lines(data):
    return re.split(b"\r\n|\n|\r", data)


def with_line_ends(lines, ends):
    """The lines joined again, the i-th ended by ends[i % len(ends)]; the last
    line keeps the ending (or none) it had."""
    body, last = lines[:-1], lines[-1]
    return b"".join(line + ends[i % len(ends)] for i, line in enumerate(body)) + last


def variants(data):
    lines = lf_lines(data)
    return {
        "LF": with_line_ends(lines, [b"\n"]),
        "CR LF": with_line_ends(lines, [b"\r\n"]),
        "CR": with_line_ends(lines, [b"\r"]),
        "mixed": with_line_ends(lines, [b"\r", b"\n", b"\r\n", b"\n", b"\r"]),
    }


def core_rows(folder):
    """core.dbf's rows as bytes, the memo field AB as the text it holds
    without its trailing blanks."""
    path = os.path.join(folder, "core.dbf")
    rows = [dict(record) for record in dbfread.DBF(path, encoding="latin-1", raw=True, load=True).records]
    texts = dbfread.DBF(path, encoding="latin-1", load=True).records
    for row, text in zip(rows, texts):
        row["AB"] = (text["AB"] or "").rstrip(" ").encode("latin-1")
    return rows


@unittest.skipUnless(os.path.exists(BIN), "the program is not built")
class LineEnds(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="wosnet-line-ends-")

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def check_like_lf(self, data, label):
        results = {}
        for name, text in variants(data).items():
            folder = os.path.join(self.scratch, label, name)
            result = run_on_download(folder, text, OPTIONS)
            results[name] = (result, folder)
        lf_result, lf_folder = results["LF"]
        lf_files = results_without_dates(lf_folder)
        for name in ("CR LF", "CR", "mixed"):
            result, folder = results[name]
            with self.subTest(download=label, line_ends=name):
                self.assertEqual(result.returncode, lf_result.returncode, result.stderr.decode(errors="replace"))
                self.assertEqual(result.stderr, lf_result.stderr)
                other = results_without_dates(folder)
                self.assertEqual(sorted(other), sorted(lf_files))
                left_aside = WORKING_COPIES | MEMO if name != "CR" else {"data.txt"}
                differing = [f for f in sorted(lf_files) if f not in left_aside and other[f] != lf_files[f]]
                self.assertEqual(differing, [])
                self.assertEqual(core_rows(folder), core_rows(lf_folder))
        return lf_folder

    def test_a_small_download_with_every_line_end(self):
        records = []
        for n in range(1, 9):
            records += [b"PT J", b"AU Quorn, A", b"   Pelmet, C", b"TI Record %d on tracer flow" % n, b"   in a model estuary",
                        b"SO JOURNAL OF MODEL HYDRAULICS", b"PY 2024", b"VL 9", b"BP %d" % (10 * n),
                        b"AB " + b"The dispersion of a dye tracer in a laboratory model estuary, case %d; " % n * 4,
                        b"   and a second line of the abstract.",
                        b"C1 [Quorn, A; Pelmet, C] Univ Examplia, Dept Phys, Springfield, IL 62701 USA.",
                        b"UT WOS:%015d" % n, b"ER", b""]
        data = b"\n".join([b"FN Clarivate Analytics Web of Science", b"VR 1.0"] + records + [b"EF"])
        folder = self.check_like_lf(data, "small")
        rows = core_rows(folder)
        self.assertEqual(len(rows), 8)
        self.assertEqual({(row["PY"].rstrip(), row["VL"].rstrip()) for row in rows}, {(b"2024", b"9")})
        self.assertEqual([row["UT"].rstrip() for row in rows], [b"WOS:%015d" % n for n in range(1, 9)])

    def test_every_real_export(self):
        exports = sample_files()
        if not exports:
            self.skipTest("no real exports on this machine")
        for path in exports:
            with open(path, "rb") as export:
                self.check_like_lf(export.read(), os.path.basename(path))


@unittest.skipUnless(os.path.exists(BIN), "the program is not built")
class CutOffRecord(unittest.TestCase):
    RECORDS = (b"FN Clarivate Analytics Web of Science\nVR 1.0\n"
               b"PT J\nAU Quorn, A\nTI Tracer flow in a model estuary\nPY 2024\n"
               b"C1 [Quorn, A] Univ Examplia, Springfield, IL 62701 USA.\nUT WOS:000000000000001\nER\n\n"
               b"PT J\nAU Pelmet, C\nTI Dye plumes under a tidal cycle of twelve minutes in a laboratory flume of "
               b"the department\nPY 2025\nC1 [Pelmet, C] Univ Examplia, Springfield, IL 62701 USA.\n")
    WARNING = b"wosnet: warning: the last record of data.txt, n2 (%s), ends without its ER line: " \
              b"the download may be cut off; the record is kept as it stands\n"

    def run_on(self, data):
        folder = tempfile.mkdtemp(prefix="wosnet-cut-off-")
        try:
            result = run_on_download(os.path.join(folder, "run"), data, OPTIONS)
            table = dbfread.DBF(os.path.join(folder, "run", "core.dbf"), encoding="latin-1", load=True)
            return result, [record["NR"] for record in table.records]
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_each_end(self):
        title = b'"Dye plumes under a tidal cycle of twelve minutes in a labora..."'
        cases = [
            ("no ER, the accession number named", self.RECORDS + b"UT WOS:000000000000002\n",
             self.WARNING % b"WOS:000000000000002"),
            ("the file ends inside a line", self.RECORDS + b"UT WOS:0000", self.WARNING % b"WOS:0000"),
            ("no accession number: the title", self.RECORDS + b"AB The dispersion of a dye", self.WARNING % title),
            ("complete, without a line end after EF", self.RECORDS + b"UT WOS:000000000000002\nER\n\nEF", b""),
            ("complete, without EF", self.RECORDS + b"UT WOS:000000000000002\nER", b""),
        ]
        for name, data, warning in cases:
            with self.subTest(name):
                result, records = self.run_on(data)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, warning)
                self.assertEqual(records, ["n1", "n2"])


if __name__ == "__main__":
    unittest.main()
