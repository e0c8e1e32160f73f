"""The abstracts in core.dbf's memo file core.dbt, as readers of dBASE III
tables get them back.

Each document's abstract is stored once: its AB line and continuation lines
joined with one blank, whole, whatever its length. core.dbt is its 512-byte
header, naming the next free block, and the texts one after the other, each
from a block boundary and ended by two 0x1A bytes, so the file is about as
large as the abstracts. dbfread (and LibreOffice, where it is installed)
read back each document's abstract from the block number in its row.

The texts are checked against the export's own lines, read here as the
format defines them, without the import's code.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import BIN, run_on_download, sample_files, use_python_with  # noqa: E402

use_python_with("dbfread")

import dbfread  # noqa: E402

BLOCK = 512
OPTIONS = ["--batch", "--min-occurrence", "1", "--no-report"]


def export_abstracts(data):
    """Per record (from a line tagged PT to the next), its AB field joined
    over its continuation lines with one blank, without trailing blanks;
    None for a record without AB. Of several AB fields the last counts."""
    abstracts = []
    tag = None
    for line in re.split(b"\r\n|\n|\r", data):
        if line.startswith(b"\xef\xbb\xbf"):
            line = line[3:]
        head = line[:3]
        if head in (b"PT ", b"EFP"):
            abstracts.append(None)
            tag = b"PT "
        elif head == b"   ":
            if tag == b"AB " and abstracts:
                abstracts[-1] = abstracts[-1].rstrip(b" ") + b" " + line[3:]
        else:
            tag = head
            if head == b"AB " and abstracts:
                abstracts[-1] = line[3:]
    return [None if text is None else text.rstrip(b" ") for text in abstracts]


def memo_blocks(folder):
    """The block number in each row's AB field (0 for a blank one)."""
    table = dbfread.DBF(os.path.join(folder, "core.dbf"), encoding="latin-1", raw=True, load=True)
    return [int(record["AB"].strip() or b"0") for record in table.records]


def memo_texts(folder):
    table = dbfread.DBF(os.path.join(folder, "core.dbf"), encoding="latin-1", load=True)
    return [record["AB"].encode("latin-1") if record["AB"] else None for record in table.records]


@unittest.skipUnless(os.path.exists(BIN), "the program is not built")
class AbstractMemo(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="wosnet-memo-")

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def check_memo(self, folder, data):
        """Every abstract read back as the export has it, and core.dbt laid out as
        the texts need it: no byte for an earlier state of a text."""
        expected = export_abstracts(data)
        texts = memo_texts(folder)
        self.assertEqual(len(texts), len(expected))
        for number, (text, wanted) in enumerate(zip(texts, expected), start=1):
            self.assertEqual(None if text is None else text.rstrip(b" "), wanted, "n%d" % number)

        with open(os.path.join(folder, "core.dbt"), "rb") as memo:
            stored = memo.read()
        self.assertEqual(stored[4:8], BLOCK.to_bytes(4, "little"))
        blocks = [block for block in memo_blocks(folder) if block]
        self.assertEqual(blocks, sorted(set(blocks)))
        next_block = 1
        for block in blocks:
            # Each text starts at the block after the one before and ends in two
            # 0x1A bytes, the second of which the next text may take (a text of
            # 511 bytes, 1023, ...).
            self.assertEqual(block, next_block)
            start = block * BLOCK
            length = stored.index(b"\x1a", start) - start
            next_block = block + length // BLOCK + 1
            if length % BLOCK != BLOCK - 1 or block == blocks[-1]:
                self.assertEqual(stored[start + length:start + length + 2], b"\x1a\x1a")
        self.assertEqual(int.from_bytes(stored[0:4], "little"), next_block)
        self.assertLessEqual(len(stored), next_block * BLOCK + 1)
        return stored, texts

    def test_long_abstracts_whole_and_once(self):
        many_lines = [b"AB w0"] + [b"   w%d" % k for k in range(1, 40000)]
        one_line = [b"AB " + b" ".join(b"word%d" % k for k in range(20000))]
        records = [many_lines, one_line, [b"AB A short abstract."], [],
                   [b"AB A first abstract.", b"TI Two AB fields", b"AB The second one counts."]]
        lines = [b"FN Clarivate Analytics Web of Science", b"VR 1.0"]
        for number, abstract in enumerate(records, start=1):
            lines += [b"PT J", b"AU Quorn, A", b"TI Record %d" % number] + abstract
            lines += [b"C1 [Quorn, A] Univ Examplia, Springfield, IL 62701 USA.", b"UT WOS:%015d" % number, b"ER", b""]
        data = b"\n".join(lines + [b"EF"]) + b"\n"
        folder = os.path.join(self.scratch, "long")
        result = run_on_download(folder, data, OPTIONS)
        self.assertEqual(result.returncode, 0, result.stderr)
        stored, texts = self.check_memo(folder, data)
        self.assertGreater(len(texts[0]), 200000)
        self.assertGreater(len(texts[1]), 65536)
        # The texts, each with the padding of its last line and its end bytes, and one
        # block's rest at most between two of them: no copy of an earlier state.
        stored_texts = sum(len(text) + 2 for text in texts if text is not None)
        self.assertLessEqual(len(stored), BLOCK + stored_texts + (BLOCK - 1) * 4)

        soffice = shutil.which("soffice")
        if not soffice:
            return
        # A profile of its own, so that no other LibreOffice running takes the conversion over.
        profile = "-env:UserInstallation=file://" + os.path.join(self.scratch, "libreoffice-profile")
        converted = subprocess.run([soffice, profile, "--headless", "--infilter=dBase:UTF8", "--convert-to",
                                    "csv:Text - txt - csv (StarCalc):44,34,76", "core.dbf"], cwd=folder,
                                   capture_output=True, timeout=300)
        if not os.path.exists(os.path.join(folder, "core.csv")):
            self.skipTest("LibreOffice could not convert dBASE tables here: %r" % converted.stderr[-300:])
        import csv
        csv.field_size_limit(sys.maxsize)
        with open(os.path.join(folder, "core.csv"), encoding="utf-8", newline="") as table:
            rows = list(csv.reader(table))
        column = [name.split(",")[0] for name in rows[0]].index("AB")
        self.assertEqual([row[column].encode("utf-8") for row in rows[1:]], [text or b"" for text in texts])

    def test_every_real_export(self):
        exports = sample_files()
        if not exports:
            self.skipTest("no real exports on this machine")
        for path in exports:
            with self.subTest(export=os.path.basename(path)):
                with open(path, "rb") as export:
                    data = export.read()
                folder = os.path.join(self.scratch, os.path.basename(path))
                result = run_on_download(folder, data, OPTIONS)
                self.assertIn(result.returncode, (0, 3), result.stderr)
                stored, texts = self.check_memo(folder, data)
                present = [text for text in texts if text is not None]
                self.assertLessEqual(len(stored), BLOCK + sum(len(text) + 2 + BLOCK - 1 for text in present))


if __name__ == "__main__":
    unittest.main()
