"""The city network's tables read by dbfread, and varlbl.sps run by pspp.

Runs the cities_tool_city_network program (next to the test programs) on a
small address list in a temporary folder and reads what it wrote with
readers that know nothing of wosnet.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

try:
    import dbfread
except ImportError:
    # The system interpreter carries the distribution's dbfread.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", __file__] + sys.argv[1:])
    print("dbfread is not installed; skipped")
    sys.exit(0)

AACHEN = "RWTH Aachen, Inst Phys, D-52056 Aachen, Germany"
URBANA = "Univ Illinois, Dept Phys, Urbana, IL 61801 USA"
AQUILA = "Univ L'Aquila, Dipartimento Fis, L'Aquila, Italy"
SHIELDS = "Marine Lab, N Shields NE29 6DE, England"
LONG_A = "Inst, " + "q" * 50 + "a, Brazil"
LONG_B = "Inst, " + "q" * 50 + "b, Brazil"

# NR, CSNR, CS, COUNTRY as the import leaves cs.dbf.
ADDRESSES = [
    ("n1", 1, AACHEN, "Germany"),
    ("n1", 2, URBANA, "USA"),
    ("n2", 1, AACHEN, "Germany"),
    ("n2", 2, AACHEN, "Germany"),
    ("n2", 999, AQUILA, "Italy"),
    ("n4", 1, SHIELDS, "England"),
    ("n4", 2, LONG_B, "Brazil"),
    ("n5", 1, LONG_A, "Brazil"),
    ("n6", 1, AQUILA, "Italy"),
]

LABELS = {
    AACHEN: "Aachen, Germany",
    URBANA: "Urbana, USA",
    AQUILA: "L'aquila, Italy",
    SHIELDS: "Shields, UK",
    LONG_A: "Q" + "q" * 49 + "a, Brazil",
    LONG_B: "Q" + "q" * 49 + "b, Brazil",
}


def tool_path():
    binary = os.environ.get("WOSNET_BIN")
    if not binary:
        raise unittest.SkipTest("WOSNET_BIN is not set")
    tool = Path(binary).resolve().parent.parent / "tests" / "cities_tool_city_network"
    if not tool.exists():
        raise unittest.SkipTest(f"{tool} is not built")
    return tool


def run_tool(folder, vthresh=0, voccur=0):
    with open(folder / "addresses.tsv", "w", encoding="latin-1", newline="") as out:
        for nr, csnr, cs, country in ADDRESSES:
            out.write(f"{nr}\t{csnr}\t{cs}\t{country}\r\n")
    return subprocess.run([str(tool_path()), "addresses.tsv", str(vthresh), str(voccur)], cwd=folder,
                          capture_output=True, timeout=300)


def read_table(path):
    return dbfread.DBF(str(path), encoding="latin-1", load=True)


class CityFiles(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="wosnet-cities-"))

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_tables_read_by_dbfread(self):
        result = run_tool(self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)

        cs1 = read_table(self.folder / "cs1.dbf")
        self.assertEqual(cs1.field_names, ["NR", "CSNR", "CS", "COUNTRY"])
        self.assertEqual([r["COUNTRY"] for r in cs1.records], [LABELS[a[2]] for a in ADDRESSES])
        self.assertEqual([r["CSNR"] for r in cs1.records], [a[1] for a in ADDRESSES])

        labels = sorted(set(LABELS[a[2]] for a in ADDRESSES), key=lambda s: s.encode("latin-1"))
        words = read_table(self.folder / "words.dbf")
        self.assertEqual(words.field_names, ["WORD", "VARNAME"])
        self.assertEqual([(r["WORD"], r["VARNAME"]) for r in words.records],
                         [(label[:50], f"v{i + 1}") for i, label in enumerate(labels)])

        cs2 = read_table(self.folder / "cs2.dbf")
        self.assertEqual([r["COUNTRY"] for r in cs2.records],
                         sorted((LABELS[a[2]] for a in ADDRESSES), key=lambda s: s.encode("latin-1")))
        self.assertEqual(len(cs2.deleted), 0)

        matrix = read_table(self.folder / "matrix.dbf")
        self.assertEqual(matrix.field_names, [f"V{i + 1}" for i in range(len(labels))])
        for field in matrix.fields:
            self.assertEqual((field.type, field.length, field.decimal_count), ("N", 6, 0))
        documents = max(len(ADDRESSES), max(int(a[0][1:]) for a in ADDRESSES))
        expected = [[0] * len(labels) for _ in range(documents)]
        for nr, _, cs, _ in ADDRESSES:
            expected[int(nr[1:]) - 1][labels.index(LABELS[cs])] += 1
        self.assertEqual([list(r.values()) for r in matrix.records], expected)

    def test_removed_labels_keep_their_marks_in_cs2(self):
        result = run_tool(self.folder, voccur=2)
        self.assertEqual(result.returncode, 0, result.stderr)

        cs2 = read_table(self.folder / "cs2.dbf")
        self.assertEqual(sorted(r["COUNTRY"] for r in cs2.deleted),
                         sorted(LABELS[a] for a in (URBANA, SHIELDS, LONG_A, LONG_B)))
        self.assertEqual(len(cs2.records), 5)
        cs1 = read_table(self.folder / "cs1.dbf")
        self.assertEqual(len(cs1.records), 5)
        self.assertEqual(len(cs1.deleted), 0)
        words = read_table(self.folder / "words.dbf")
        self.assertEqual([r["WORD"] for r in words.records], ["Aachen, Germany", "L'aquila, Italy"])

    def test_spss_labels_run_in_pspp(self):
        if shutil.which("pspp") is None:
            self.skipTest("pspp is not installed")
        result = run_tool(self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)

        text = (self.folder / "varlbl.sps").read_bytes()
        self.assertTrue(text.startswith(b"\r\nGet translate file='matrix.dbf'/type=db3 /map.\r\n"))
        self.assertTrue(text.endswith(b"\r\n.\r\n\x1a"))
        labels_part = text.split(b"\r\n", 2)[2][:-1]
        words = read_table(self.folder / "words.dbf")
        names = [r["VARNAME"] for r in words.records]
        syntax = (f"DATA LIST FREE / {' '.join(names)}.\r\nBEGIN DATA.\r\n{' '.join('0' for _ in names)}\r\n"
                  "END DATA.\r\n").encode("latin-1") + labels_part + b"DISPLAY LABELS.\r\n"
        (self.folder / "check.sps").write_bytes(syntax)
        run = subprocess.run(["pspp", "-o", "labels.csv", "check.sps"], cwd=self.folder, capture_output=True,
                             timeout=120)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        lines = (self.folder / "labels.csv").read_text(encoding="latin-1").splitlines()
        self.assertNotIn("error", " ".join(lines).lower())
        table_start = lines.index("Name,Position,Label") + 1
        shown = {}
        for line in lines[table_start:table_start + len(names)]:
            name, _, label = line.split(",", 2)
            shown[name] = label[1:-1].replace('""', '"') if label.startswith('"') else label
        self.assertEqual(shown, {r["VARNAME"]: r["WORD"] for r in words.records})
        self.assertIn("L'aquila, Italy", shown.values())


if __name__ == "__main__":
    unittest.main()
