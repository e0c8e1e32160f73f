"""coocc.dat and cosine.dat as other programs read them.

Builds a random occurrence matrix with the similarity_tool_network program,
runs the similarity phase, and reads the results with networkx (the Pajek
files) and dbfread (the tables): the network weights must be the table cells,
the vertex labels the vocabulary, the vertex sizes the logarithms of the
column sums, and the matrices must hold their invariants (co-occurrences are
the product of the occurrence matrix with itself off the diagonal, cosines lie
between 0 and 1 and are the co-occurrences over the roots of the sums of
squares).
"""

import csv
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import BIN, table_rows, tool, use_python_with  # noqa: E402

use_python_with("dbfread", "networkx")

import networkx  # noqa: E402


class NetworkReaders(unittest.TestCase):
    DOCUMENTS = 300
    CITIES = 40

    @classmethod
    def setUpClass(cls):
        network_tool = tool("similarity_tool_network")
        if network_tool is None:
            raise unittest.SkipTest("similarity_tool_network is not built")
        cls.folder = tempfile.mkdtemp(prefix="wosnet-similarity-")
        subprocess.run([network_tool, str(cls.DOCUMENTS), str(cls.CITIES), "7", "Y"], cwd=cls.folder, check=True,
                       stdout=subprocess.DEVNULL)
        here = os.getcwd()
        os.chdir(cls.folder)
        try:
            cls.matrix_fields, cls.matrix = table_rows("matrix.dbf")
            _, words = table_rows("words.dbf")
            cls.labels = [word for word, _ in words]
            cls.coocc_fields, cls.coocc = table_rows("coocc.dbf")
            cls.cosine_fields, cls.cosine = table_rows("cosine.dbf")
        finally:
            os.chdir(here)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def column(self, j):
        return [row[j] for row in self.matrix]

    def vertices_in_id_order(self, graph):
        return sorted(graph.nodes, key=lambda node: int(graph.nodes[node]["id"]))

    def check_vertices(self, graph):
        self.assertEqual(self.vertices_in_id_order(graph), self.labels)
        for j, label in enumerate(self.labels):
            size = math.log(sum(self.column(j)))
            for attribute in ("x_fact", "y_fact"):
                written = graph.nodes[label][attribute]
                self.assertRegex(written, r"^\d+\.\d{6}$")
                self.assertAlmostEqual(float(written), size, delta=5e-7, msg=label)

    def test_tables_have_the_fields_of_the_occurrence_matrix(self):
        self.assertEqual(self.coocc_fields, self.matrix_fields)
        self.assertEqual(self.cosine_fields, self.matrix_fields)
        self.assertEqual(len(self.coocc), self.CITIES)
        self.assertEqual(len(self.cosine), self.CITIES)

    def test_cooccurrences_are_the_product_of_the_occurrence_matrix_with_itself(self):
        n = self.CITIES
        for i in range(n):
            self.assertIsNone(self.coocc[i][i], "the diagonal stays blank")
            for j in range(n):
                if i == j:
                    continue
                expected = sum(a * b for a, b in zip(self.column(i), self.column(j)))
                self.assertEqual(self.coocc[i][j], expected, (i, j))
                self.assertEqual(self.coocc[i][j], self.coocc[j][i])

    def test_cosines_lie_between_0_and_1_and_divide_by_the_roots_of_the_squares(self):
        n = self.CITIES
        squares = [sum(x * x for x in self.column(j)) for j in range(n)]
        for i in range(n):
            self.assertEqual(self.cosine[i][i], 0.0)
            for j in range(n):
                if i == j:
                    continue
                value = self.cosine[i][j]
                self.assertGreaterEqual(value, 0.0)
                self.assertLessEqual(value, 1.0)
                self.assertEqual(value, self.cosine[j][i])
                self.assertAlmostEqual(value, self.coocc[i][j] / math.sqrt(squares[i] * squares[j]), places=6)

    def test_networkx_reads_coocc_dat_with_the_table_cells_as_weights(self):
        graph = networkx.read_pajek(self.path("coocc.dat"), encoding="latin-1")
        self.check_vertices(graph)
        labels = self.labels
        expected_edges = 0
        for i in range(self.CITIES):
            for j in range(self.CITIES):
                cell = self.coocc[i][j] or 0
                if cell == 0:
                    self.assertFalse(graph.has_edge(labels[i], labels[j]), (i, j))
                    continue
                expected_edges += 1
                self.assertEqual(graph[labels[i]][labels[j]]["weight"], cell, (i, j))
        self.assertGreater(expected_edges, 0)
        self.assertEqual(graph.number_of_edges(), expected_edges)

    def test_cosine_dat_has_the_vocabulary_and_the_cosine_cells(self):
        # networkx parses matrix cells as integers, so the real-valued cosine
        # matrix is read by hand below the vertex part that networkx reads.
        with open(self.path("cosine.dat"), "rb") as file:
            text = file.read().decode("latin-1")
        head, matrix = text.split("\r\n*Matrix \r\n")
        graph = networkx.parse_pajek(head.split("\r\n"))
        self.check_vertices(graph)
        rows = matrix.split("\r\n")
        self.assertEqual(len(rows), self.CITIES)
        for i, line in enumerate(rows):
            self.assertTrue(line.endswith(" "))
            cells = [float(cell) for cell in line.split()]
            self.assertEqual(cells, self.cosine[i])

    def test_both_files_begin_with_a_line_break_and_end_without_one(self):
        for name in ("coocc.dat", "cosine.dat"):
            with open(self.path(name), "rb") as file:
                data = file.read()
            self.assertTrue(data.startswith(b"\r\n*Vertices %d\r\n" % self.CITIES), name)
            self.assertTrue(data.endswith(b" "), name)
            self.assertNotIn(b"\x1a", data, name)


class ControlBytesInLabels(unittest.TestCase):
    """City labels with a tab, other control bytes, quotes and a backslash,
    from a whole run: networkx reads both Pajek files and pspp runs
    varlbl.sps, each finding every city with its control bytes as blanks.
    (A CR in data.txt ends a line; the label lines' own tests cover it.)"""

    CITIES = ["Pa\tris, France", "Le\x0bi\"den, Netherlands", "Ly\x1bon\x01, France", "L'Aquila\x7f, Italy",
              "Ro\x0cme, Italy", "Back\\, Italy"]
    # As the labels come out of the run, control bytes as blanks.
    LABELS = ["Back\\, Italy", "L'aquila , Italy", "Le i\"den, Netherlands", "Ly on , France", "Pa ris, France",
              "Ro me, Italy"]

    @classmethod
    def setUpClass(cls):
        if not BIN:
            raise unittest.SkipTest("WOSNET_BIN is not set")
        cls.folder = tempfile.mkdtemp(prefix="wosnet-control-bytes-")
        records = []
        for i, city in enumerate(cls.CITIES):
            for j in range(2):
                number = 2 * i + j
                records.append("PT J\nAU Smith, J\nTI Title %d\nSO JOURNAL\nC1 [Smith, J] Institute, Dept, %s\n"
                               "C1 [Smith, J] Institute, Dept, %s\nWC Physics\nUT WOS:%015d\nER\n\n"
                               % (number, city, cls.CITIES[(i + 1) % len(cls.CITIES)], number))
        with open(os.path.join(cls.folder, "data.txt"), "wb") as out:
            out.write(("FN Clarivate Analytics Web of Science\nVR 1.0\n" + "".join(records) + "EF\n").encode("latin-1"))
        run = subprocess.run([BIN], input=b"\r\r\rY", cwd=cls.folder, capture_output=True, timeout=300)
        if run.returncode != 0:
            raise AssertionError(run.stderr.decode("latin-1"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def shown_labels(self, label):
        """A label as readers see it: the vertex label of Pajek (double quotes as apostrophes, a backslash as a slash)."""
        return label.replace('"', "'").replace("\\", "/")

    def test_networkx_reads_both_pajek_files(self):
        expected = [self.shown_labels(label) for label in self.LABELS]
        for name in ("coocc.dat", "cosine.dat"):
            with self.subTest(name=name):
                with open(os.path.join(self.folder, name), "rb") as file:
                    text = file.read().decode("latin-1")
                self.assertIsNone(re.search(r"[\x00-\x09\x0b\x0c\x0e-\x1f\x7f]", text), name)
                self.assertEqual(text.count("\r"), text.count("\r\n"), name)
                head = text.split("\r\n*Matrix \r\n")[0]
                graph = networkx.parse_pajek(head.split("\r\n"))
                self.assertEqual(sorted(graph.nodes, key=lambda node: int(graph.nodes[node]["id"])), expected)
        graph = networkx.read_pajek(os.path.join(self.folder, "coocc.dat"), encoding="latin-1")
        self.assertEqual(sorted(graph.nodes), sorted(expected))

    def test_pspp_runs_the_label_file(self):
        if shutil.which("pspp") is None:
            self.skipTest("pspp is not installed")
        with open(os.path.join(self.folder, "varlbl.sps"), "rb") as file:
            text = file.read()
        labels_part = text.split(b"\r\n", 2)[2][:-1]
        self.assertEqual(labels_part.count(b"\r"), labels_part.count(b"\r\n"))
        names = ["v%d" % (i + 1) for i in range(len(self.LABELS))]
        syntax = ("DATA LIST FREE / %s.\r\nBEGIN DATA.\r\n%s\r\nEND DATA.\r\n"
                  % (" ".join(names), " ".join("0" for _ in names))).encode() + labels_part + b"DISPLAY LABELS.\r\n"
        with open(os.path.join(self.folder, "check.sps"), "wb") as out:
            out.write(syntax)
        run = subprocess.run(["pspp", "--syntax-encoding=ISO-8859-1", "-o", "labels.csv", "check.sps"],
                             cwd=self.folder, capture_output=True, timeout=300)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        with open(os.path.join(self.folder, "labels.csv"), encoding="utf-8", newline="") as shown_file:
            rows = list(csv.reader(shown_file))
        start = rows.index(["Name", "Position", "Label"]) + 1
        self.assertEqual({row[0]: row[2] for row in rows[start:start + len(names)]}, dict(zip(names, self.LABELS)))


if __name__ == "__main__":
    unittest.main()
