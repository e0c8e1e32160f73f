"""The similarity results of complete runs over the real exports.

Runs the program on every export of the samples folder (answers piped: a key
for the opening screen, Enter for the threshold and the minimum, Y for the
cosines) and checks the matrices against the occurrence matrix of the run:
coocc.dbf is symmetric, blank on its diagonal and equal to the product of the
occurrence matrix with itself elsewhere; matrix2.dbf ends with the sums of
squares; cosine.dbf is symmetric, 0 on its diagonal, between 0 and 1 and the
co-occurrence over the root of the two sums of squares; coocc.dat, read by
networkx, has the vocabulary as its vertices and the co-occurrences as its
weights.
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from collections import defaultdict

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import BIN as BINARY, SAMPLES, sample_files, table_rows, use_python_with  # noqa: E402

use_python_with("dbfread", "networkx")

import networkx  # noqa: E402

ANSWERS = b"x\r\rY"


def exports():
    return [os.path.basename(path) for path in sample_files()]


@unittest.skipUnless(exports(), "no real exports on this machine")
@unittest.skipUnless(os.path.exists(BINARY), "the program is not built")
class RealRuns(unittest.TestCase):
    def test_matrices_of_every_complete_run(self):
        complete = 0
        for name in exports():
            with self.subTest(export=name):
                folder = tempfile.mkdtemp(prefix="wosnet-similarity-real-")
                try:
                    shutil.copy(os.path.join(SAMPLES, name), os.path.join(folder, "data.txt"))
                    result = subprocess.run([BINARY], input=ANSWERS, cwd=folder, capture_output=True, timeout=600)
                    network = os.path.exists(os.path.join(folder, "coocc.dat"))
                    # 3: the run ended without the network files.
                    self.assertEqual(result.returncode, 0 if network else 3, result.stderr)
                    if not network:
                        # no city left, or more than 1023: the phase does not run
                        self.assertFalse(os.path.exists(os.path.join(folder, "coocc.dbf")))
                        continue
                    self.check_run(folder)
                    complete += 1
                finally:
                    shutil.rmtree(folder, ignore_errors=True)
        self.assertGreater(complete, 0)

    def check_run(self, folder):
        fields, matrix = table_rows(os.path.join(folder, "matrix.dbf"))
        n = len(fields)
        documents = [[(j, x) for j, x in enumerate(row) if x] for row in matrix]
        expected = defaultdict(int)
        squares = [0] * n
        sums = [0] * n
        for cells in documents:
            for a, (i, x) in enumerate(cells):
                squares[i] += x * x
                sums[i] += x
                for j, y in cells[a + 1:]:
                    expected[min(i, j), max(i, j)] += x * y

        coocc_fields, coocc = table_rows(os.path.join(folder, "coocc.dbf"))
        self.assertEqual(coocc_fields, fields)
        self.assertEqual(len(coocc), n)
        for i in range(n):
            self.assertIsNone(coocc[i][i])
            for j in range(i + 1, n):
                self.assertEqual(coocc[i][j], expected[i, j], (i, j))
                self.assertEqual(coocc[j][i], coocc[i][j], (i, j))

        _, matrix2 = table_rows(os.path.join(folder, "matrix2.dbf"))
        self.assertEqual(matrix2[:-1], matrix)
        self.assertEqual(matrix2[-1], squares)

        _, cosine = table_rows(os.path.join(folder, "cosine.dbf"))
        for i in range(n):
            self.assertEqual(cosine[i][i], 0.0)
            for j in range(i + 1, n):
                value = cosine[i][j]
                self.assertTrue(0.0 <= value <= 1.0, (i, j, value))
                self.assertEqual(cosine[j][i], value)
                exact = (coocc[i][j] or 0) / math.sqrt(squares[i] * squares[j])
                self.assertLessEqual(abs(value - exact), 5e-7 + 1e-12, (i, j))

        _, words = table_rows(os.path.join(folder, "words.dbf"))
        labels = [word for word, _ in words]
        self.check_network_lines(folder, labels, sums, coocc)
        # networkx keys vertices by label, so it can only take runs whose
        # labels are distinct.
        vertex_labels = [label.replace('"', "'") for label in labels]
        if len(set(vertex_labels)) == len(vertex_labels):
            graph = networkx.read_pajek(os.path.join(folder, "coocc.dat"), encoding="latin-1")
            in_order = sorted(graph.nodes, key=lambda node: int(graph.nodes[node]["id"]))
            self.assertEqual(in_order, vertex_labels)
            for (i, j), count in expected.items():
                if count:
                    self.assertEqual(graph[vertex_labels[i]][vertex_labels[j]]["weight"], count)
                    self.assertEqual(graph[vertex_labels[j]][vertex_labels[i]]["weight"], count)
            self.assertEqual(graph.number_of_edges(), 2 * sum(1 for count in expected.values() if count))
        for j in range(n):
            self.assertGreater(sums[j], 0)


    def check_network_lines(self, folder, labels, sums, coocc):
        with open(os.path.join(folder, "coocc.dat"), "rb") as file:
            lines = file.read().decode("latin-1").split("\r\n")
        n = len(labels)
        self.assertEqual(lines[0], "")
        self.assertEqual(lines[1], "*Vertices %d" % n)
        for k, label in enumerate(labels, start=1):
            head, size_part = lines[1 + k].split(" 0.0 0.0 0.0  x_fact ")
            # A double quote inside a label is written as an apostrophe.
            self.assertEqual(head, '%d "%s"' % (k, label.replace('"', "'")))
            x_size, y_size = size_part.split(" y_fact ")
            self.assertEqual(x_size, y_size)
            self.assertAlmostEqual(float(x_size), math.log(sums[k - 1]), delta=5e-7)
        self.assertEqual(lines[2 + n], "*Matrix ")
        self.assertEqual(len(lines), 3 + 2 * n)
        for i in range(n):
            self.assertEqual(lines[3 + n + i], "".join("%d " % (cell or 0) for cell in coocc[i]))


if __name__ == "__main__":
    unittest.main()
