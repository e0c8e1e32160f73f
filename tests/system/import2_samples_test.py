"""Every real export through the whole program: the address, link, reference,
keyword and category tables hold together.

For each export the program runs in a scratch folder with the answers Enter,
Enter, Enter piped in; then the tables are read with dbfread and checked
against the input and against each other.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from collections import defaultdict

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import (BIN as BINARY, sample_files, skip_without_program_or_samples,  # noqa: E402
                            use_python_with)

use_python_with("dbfread")
from dbfread import DBF  # noqa: E402


def addresses_per_document(input_bytes):
    """Record number -> number of C1 lines (the tagged line and its
    continuation lines) of the document, from the input itself. Cut pieces
    never make an address of their own, so every address number lies within
    this count."""
    counts = defaultdict(int)
    document = 0
    in_c1 = False
    for line in input_bytes.replace(b"\r\n", b"\n").split(b"\n"):
        tag = line[:3]
        if tag == b"PT ":
            document += 1
            in_c1 = False
            continue
        if tag != b"   ":
            in_c1 = tag == b"C1 "
        if in_c1 and document > 0:
            counts["n%d" % document] += 1
    return document, counts


def rows(folder, name):
    return list(DBF(os.path.join(folder, name), encoding="latin-1", char_decode_errors="strict"))


class RealExports(unittest.TestCase):
    def setUp(self):
        skip_without_program_or_samples(self)

    def run_program(self, sample):
        folder = tempfile.mkdtemp(prefix="wosnet-samples-")
        self.addCleanup(shutil.rmtree, folder, True)
        shutil.copyfile(sample, os.path.join(folder, "data.txt"))
        result = subprocess.run(
            [BINARY], cwd=folder, input=b"\r\r\r", stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=300
        )
        # 3: a complete import, but more than 1023 cities for the network.
        self.assertIn(result.returncode, (0, 3), result.stderr.decode("latin-1")[-2000:])
        return folder

    def check_export(self, sample):
        folder = self.run_program(sample)
        with open(sample, "rb") as handle:
            documents, c1_counts = addresses_per_document(handle.read())

        core = rows(folder, "core.dbf")
        self.assertEqual(len(core), documents)
        record_numbers = {row["NR"] for row in core}
        self.assertEqual(len(record_numbers), documents)

        for table in ("au.dbf", "af.dbf", "em.dbf", "cs.dbf", "csau.dbf", "cr.dbf", "de.dbf", "id.dbf", "wc.dbf"):
            for row in rows(folder, table):
                self.assertIn(row["NR"], record_numbers, table)

        # Address numbers: 999 for the reprint row, else within the
        # document's C1 addresses.
        for row in rows(folder, "cs.dbf"):
            self.assertTrue(
                row["CSNR"] == 999 or 1 <= row["CSNR"] <= c1_counts[row["NR"]],
                "%s CSNR %s of %d addresses" % (row["NR"], row["CSNR"], c1_counts[row["NR"]]),
            )
            self.assertTrue(row["CS"] and row["CS"][0] > " ", row)

        # Links: an address number the document had before the clean-up and
        # an author number of its full or short names.
        author_numbers = defaultdict(set)
        for table in ("af.dbf", "au.dbf"):
            for row in rows(folder, table):
                author_numbers[row["NR"]].add(row["AUNR"])
        for row in rows(folder, "csau.dbf"):
            self.assertTrue(1 <= row["CSNR"] <= c1_counts[row["NR"]], row)
            self.assertIn(row["AFNR"], author_numbers[row["NR"]], row)

        for row in rows(folder, "cr.dbf"):
            self.assertTrue(row["CR"] and row["CR"][0] > " ", row)
            self.assertLessEqual(len(row["CR"]), 90)

        for table, field in (("de.dbf", "AUNR"), ("id.dbf", "AUNR"), ("wc.dbf", "WCNR")):
            previous = (None, 0)
            for row in rows(folder, table):
                expected = previous[1] + 1 if row["NR"] == previous[0] else 1
                self.assertEqual(row[field], expected, (table, row))
                previous = (row["NR"], row[field])

        for index in ("nr.ntx", "au8.ntx", "au9.ntx"):
            self.assertFalse(os.path.exists(os.path.join(folder, index)), index)

        abstracts = sum(1 for row in core if row["AB"] and row["AB"].rstrip(" ")[:1] > " ")
        with open(os.path.join(folder, "abstract.txt"), "rb") as handle:
            abstract_text = handle.read()
        self.assertEqual(abstract_text.count(b"\r\n") + (1 if abstract_text else 0), abstracts)

        with open(os.path.join(folder, "batch.txt"), "rb") as handle:
            batch = handle.read()
        self.assertEqual(batch.count(b"\r\n"), documents)

    def test_every_export(self):
        for sample in sample_files():
            with self.subTest(export=os.path.basename(sample)):
                self.check_export(sample)


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
