"""The city network's tables read by dbfread, varlbl.sps run by pspp and
coocc.dat read by networkx.

Runs the cities_tool_city_network program (next to the test programs) on a
small address list in a temporary folder and reads what it wrote with
readers that know nothing of wosnet.
"""
import csv
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import BIN, tool, use_python_with  # noqa: E402

use_python_with("dbfread", "networkx")

import dbfread  # noqa: E402
import networkx  # noqa: E402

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
    if not BIN:
        raise unittest.SkipTest("WOSNET_BIN is not set")
    network_tool = tool("cities_tool_city_network")
    if network_tool is None:
        raise unittest.SkipTest("cities_tool_city_network is not built")
    return Path(network_tool)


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
        result = run_tool(self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        shown = check_spss_labels(self, self.folder)
        self.assertIn("L'aquila, Italy", shown.values())


def check_spss_labels(test, folder):
    """Runs the label lines of varlbl.sps in pspp after a DATA LIST of the
    variables; every variable must carry its WORD. Returns name -> label."""
    if shutil.which("pspp") is None:
        test.skipTest("pspp is not installed")
    text = (folder / "varlbl.sps").read_bytes()
    test.assertTrue(text.startswith(b"\r\nGet translate file='matrix.dbf'/type=db3 /map.\r\nVariable labels \r\n"))
    test.assertTrue(text.endswith(b"\r\n.\r\n\x1a"))
    labels_part = text.split(b"\r\n", 2)[2][:-1]
    words = read_table(folder / "words.dbf")
    names = [r["VARNAME"] for r in words.records]
    syntax = (f"DATA LIST FREE / {' '.join(names)}.\r\nBEGIN DATA.\r\n{' '.join('0' for _ in names)}\r\n"
              "END DATA.\r\n").encode("latin-1") + labels_part + b"DISPLAY LABELS.\r\n"
    (folder / "check.sps").write_bytes(syntax)
    run = subprocess.run(["pspp", "--syntax-encoding=ISO-8859-1", "-o", "labels.csv", "check.sps"], cwd=folder,
                         capture_output=True, timeout=300)
    test.assertEqual(run.returncode, 0, run.stdout + run.stderr)
    with open(folder / "labels.csv", encoding="utf-8", newline="") as shown_file:
        rows = list(csv.reader(shown_file))
    test.assertNotIn("error", " ".join(" ".join(row) for row in rows).lower())
    start = rows.index(["Name", "Position", "Label"]) + 1
    shown = {row[0]: row[2].encode("latin-1", errors="replace").decode("latin-1")
             for row in rows[start:start + len(names)]}
    test.assertEqual(shown, {r["VARNAME"]: r["WORD"] for r in words.records})
    return shown


def label_order(label):
    return label.ljust(80).encode("latin-1")


class RealExports(unittest.TestCase):
    """The whole program on each real export: the city files agree with
    cs1.dbf as an independent count reads it, and pspp takes the labels."""

    def test_city_files_of_every_sample(self):
        samples = os.environ.get("WOSNET_SAMPLES", "")
        if not samples or not os.path.isdir(samples):
            self.skipTest("no real exports on this machine")
        binary = os.environ.get("WOSNET_BIN")
        if not binary:
            self.skipTest("WOSNET_BIN is not set")
        for sample in sorted(Path(samples).glob("*.txt")):
            with self.subTest(sample=sample.name):
                folder = Path(tempfile.mkdtemp(prefix="wosnet-cities-real-"))
                try:
                    shutil.copy(sample, folder / "data.txt")
                    # A key for the opening screen, Enter in the three fields.
                    run = subprocess.run([str(Path(binary).resolve())], input=b"1\r\r\r", cwd=folder, capture_output=True, timeout=600)
                    # 3: the run ended without the network files (more than 1023 cities).
                    self.assertEqual(run.returncode, 0 if (folder / "coocc.dat").exists() else 3, run.stderr)
                    self.check_city_files(folder, run.stdout)
                finally:
                    shutil.rmtree(folder, ignore_errors=True)

    def check_city_files(self, folder, screen):
        cs = read_table(folder / "cs.dbf")
        cs1 = read_table(folder / "cs1.dbf")
        cs2 = read_table(folder / "cs2.dbf")
        self.assertEqual(len(cs2.records) + len(cs2.deleted), len(cs.records))
        self.assertEqual(len(cs1.records), len(cs2.records))
        labels = sorted({r["COUNTRY"] for r in cs1.records}, key=label_order)

        words = read_table(folder / "words.dbf")
        self.assertEqual([(r["WORD"], r["VARNAME"]) for r in words.records],
                         [(label[:50].rstrip(" "), f"v{i + 1}") for i, label in enumerate(labels)])
        self.assertEqual((folder / "cities.txt").read_bytes(),
                         b"".join(label[:50].ljust(50).encode("latin-1") + b"\r\n" for label in labels))
        if len(labels) > 1023:
            self.assertFalse((folder / "matrix.dbf").exists())
            return
        if not labels:
            self.assertFalse((folder / "matrix.dbf").exists())
            self.assertFalse((folder / "varlbl.sps").exists())
            self.assertIn(b"will NOT be generated", screen)
            return

        matrix = read_table(folder / "matrix.dbf")
        self.assertEqual(matrix.field_names, [f"V{i + 1}" for i in range(len(labels))])
        column = {label: j for j, label in enumerate(labels)}
        sequence = [int(r["NR"][1:]) for r in cs1.records]
        expected = [[0] * len(labels) for _ in range(max([len(sequence)] + sequence))]
        for k, r in zip(sequence, cs1.records):
            expected[k - 1][column[r["COUNTRY"]]] += 1
        self.assertEqual([list(r.values()) for r in matrix.records], expected)
        check_spss_labels(self, folder)
        # networkx reads the Pajek file with a vertex for every city (it
        # keys them by label: labels alike in their first 50 characters are one).
        if (folder / "coocc.dat").exists():
            graph = networkx.read_pajek(str(folder / "coocc.dat"), encoding="latin-1")
            self.assertEqual(sorted(graph.nodes), sorted({r["WORD"].replace('"', "'") for r in words.records}))

if __name__ == "__main__":
    unittest.main()
