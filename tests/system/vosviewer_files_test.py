"""VOSviewer's map and network files of real runs, read as VOSviewer's
manual describes them: tab-separated columns; the map's first line names its
columns (id, label, x, y, weight<...>), a label with a comma or semicolon
stands between double quotes, an id is a positive whole number; the network
has no header and two or three columns: two ids of the map and a positive
strength.

Every real export is run (defaults): each city of words.dbf is one map item
under its Pajek vertex number, its weight the addresses of cs1.dbf with its
label, its x and y inside the report's drawing square; each non-zero cell of
the upper triangle of coocc.dbf is one link with that strength. A run
without the report leaves the map without x and y (VOSviewer then lays it out
itself); a run without a network leaves neither file of an earlier run. With
--places x and y are the longitude and latitude of cities.geojson, and the
cities without a place are left out with their links.
"""

import collections
import csv
import io
import json
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import BIN, Folder, run, sample_files, table_rows, use_python_with  # noqa: E402

use_python_with("dbfread")

MAP, NETWORK = "vosviewer-map.txt", "vosviewer-network.txt"


def read_map(path):
    """The header and the items of a map file, by the manual's rules."""
    with open(path, encoding="utf-8", newline="") as file:
        text = file.read()
    rows = list(csv.reader(io.StringIO(text), delimiter="\t", quotechar='"', strict=True))
    header, items = rows[0], rows[1:]
    for column in header:
        if column not in ("id", "label", "x", "y") and not (column.startswith("weight<") and column.endswith(">")):
            raise AssertionError("column %r is none of the manual's" % column)
    for line in text.split("\r\n")[1:-1]:
        label = line.split("\t")[1]
        if ("," in label or ";" in label) and not (label.startswith('"') and label.endswith('"')):
            raise AssertionError("label %r is not quoted" % label)
    result = []
    for item in items:
        if len(item) != len(header):
            raise AssertionError("item %r has not the header's %d columns" % (item, len(header)))
        fields = dict(zip(header, item))
        if not fields["id"].isdigit() or int(fields["id"]) < 1:
            raise AssertionError("id %r is not a positive whole number" % fields["id"])
        result.append(fields)
    return header, result


def read_network(path, ids):
    links = []
    with open(path, encoding="utf-8", newline="") as file:
        for line in file.read().split("\r\n")[:-1]:
            columns = line.split("\t")
            if len(columns) not in (2, 3):
                raise AssertionError("link %r has not two or three columns" % line)
            one, other = int(columns[0]), int(columns[1])
            strength = float(columns[2]) if len(columns) == 3 else 1.0
            if one not in ids or other not in ids or strength <= 0:
                raise AssertionError("link %r names no item or has no positive strength" % line)
            links.append((one, other, strength))
    return links


def dbf_text(value):
    """A text field as VOSviewer shows its UTF-8 bytes."""
    return value.encode("latin-1").decode("utf-8", "replace").rstrip(" ")


def map_label(word):
    """A label as the map file holds it: no escape exists between double
    quotes, so a double quote is written as an apostrophe (as in the Pajek files)."""
    return dbf_text(word).replace('"', "'")


@unittest.skipUnless(BIN and os.path.exists(BIN), "the program is not built")
class VosviewerFiles(unittest.TestCase):
    @unittest.skipUnless(sample_files(), "no real exports on this machine")
    def test_every_real_export(self):
        for sample in sample_files():
            with self.subTest(export=os.path.basename(sample)), Folder(sample) as folder:
                result = run(folder, [BIN, "--batch"], keys=b"")
                if not os.path.exists(folder.file("coocc.dat")):
                    self.assertEqual(result.returncode, 3)
                    self.assertNotIn(MAP, folder.names())
                    continue
                self.check_files(folder, with_positions=True)

    def check_files(self, folder, with_positions):
        header, items = read_map(folder.file(MAP))
        expected = ["id", "label"] + (["x", "y"] if with_positions else []) + ["weight<Addresses>"]
        self.assertEqual(header, expected)
        _, words = table_rows(folder.file("words.dbf"))
        self.assertEqual([item["label"] for item in items], [map_label(word) for word, _ in words])
        self.assertEqual([int(item["id"]) for item in items], list(range(1, len(words) + 1)))
        fields, cs1 = table_rows(folder.file("cs1.dbf"))
        per_label = collections.Counter(map_label(row[fields.index("COUNTRY")][:50]) for row in cs1)
        # Labels that agree in their first 50 characters are items of their own
        # with the same words.dbf label: together they have that label's addresses.
        weights = collections.Counter()
        for item in items:
            weights[item["label"]] += int(item["weight<Addresses>"])
        self.assertEqual(weights, per_label)
        for item in items:
            if with_positions:
                self.assertTrue(0 <= float(item["x"]) <= 1 and 0 <= float(item["y"]) <= 1, item)
        links = read_network(folder.file(NETWORK), {int(item["id"]) for item in items})
        _, coocc = table_rows(folder.file("coocc.dbf"))
        cells = [(i + 1, j + 1, float(coocc[i][j])) for i in range(len(words)) for j in range(i + 1, len(words))
                 if coocc[i][j]]
        self.assertEqual(links, cells)

    def test_places_give_longitude_and_latitude(self):
        samples = [path for path in sample_files() if "1000records" in path]
        if not samples:
            self.skipTest("the 1000-record export is not on this machine")
        with Folder(samples[0]) as folder:
            result = run(folder, [BIN, "--batch", "--places", "--no-report"], keys=b"")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            header, items = read_map(folder.file(MAP))
            self.assertEqual(header, ["id", "label", "x", "y", "weight<Addresses>"])
            with open(folder.file("cities.geojson"), encoding="utf-8") as file:
                points = [f for f in json.load(file)["features"] if f["properties"]["kind"] == "city"]
            # The cities with a place, at their longitude and latitude; the others left out.
            placed = [(str(p["properties"]["vertex"]), p["geometry"]["coordinates"]) for p in points if p["geometry"]]
            self.assertGreater(len(placed), 0.9 * len(points))
            self.assertEqual([(item["id"], [float(item["x"]), float(item["y"])]) for item in items], placed)
            links = read_network(folder.file(NETWORK), {int(item["id"]) for item in items})
            with open(folder.file("cities.geojson"), encoding="utf-8") as file:
                lines = [f["properties"] for f in json.load(file)["features"] if f["properties"]["kind"] == "link"]
            self.assertEqual([(one, other) for one, other, _ in links],
                             [(int(line["one"][1:]), int(line["other"][1:])) for line in lines])

    def test_without_report_no_positions_and_without_network_no_files(self):
        samples = [path for path in sample_files() if "1000records" in path]
        if not samples:
            self.skipTest("the 1000-record export is not on this machine")
        with Folder(samples[0]) as folder:
            result = run(folder, [BIN, "--batch", "--no-report"], keys=b"")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            self.check_files(folder, with_positions=False)
            result = run(folder, [BIN, "--batch", "--min-occurrence", "1000000"], keys=b"")
            self.assertEqual(result.returncode, 3, result.stderr[-2000:])
            self.assertNotIn(MAP, folder.names())
            self.assertNotIn(NETWORK, folder.names())


if __name__ == "__main__":
    unittest.main()
