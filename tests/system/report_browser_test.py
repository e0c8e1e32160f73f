"""report.html of complete runs, opened in headless Chromium.

Every real export of the samples folder is run (defaults; every other one
with cosines), and again with --places, whose map must hold one circle per
city of cities.geojson that has a place, drawn over the country outlines. Chromium must load each report without a console message, and
its document must hold, in the network drawing, one circle per city of
cities.txt, titled with that city and its addresses, which add up to the
rows of cs1.dbf; the figures must match the download. Then
invented downloads: 1100 cities, where the report says which minimum
occurrence to answer, and the run with that answer, whose drawing keeps only
the strongest links; and a download without addresses.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from html.parser import HTMLParser

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import browser  # noqa: E402
from system_support import BIN as BINARY, SAMPLES, sample_files  # noqa: E402


def exports():
    return [os.path.basename(path) for path in sample_files()]


class ReportDocument(HTMLParser):
    """The parts of the rendered document the tests look at."""

    def __init__(self, text):
        super().__init__()
        self.circles, self.circle_titles, self.figures, self.sections = 0, [], {}, []
        self.lines = 0
        self.map_circles, self.map_titles, self.map_paths = {}, {}, {}  # per map drawing, by its id
        self._map = None
        self._in_network = self._in_circle = self._in_title = False
        self._in_figures = False
        self._cell, self._row = None, []
        self.feed(text)

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        if tag == "section":
            self.sections.append(attributes.get("id"))
            self._in_figures = attributes.get("id") == "figures"
        if tag == "svg" and attributes.get("id") == "network-drawing":
            self._in_network = True
        if tag == "svg" and "map" in (attributes.get("class") or "").split():
            self._map = attributes.get("id")
            self.map_circles[self._map], self.map_titles[self._map], self.map_paths[self._map] = 0, [], 0
        if self._map and tag == "circle":
            self.map_circles[self._map] += 1
            self._in_circle = True
            self.map_titles[self._map].append("")
        if self._map and tag == "path":
            self.map_paths[self._map] += 1
        if self._in_network and tag == "circle":
            self.circles += 1
            self._in_circle = True
            self.circle_titles.append("")
        if self._in_network and tag == "line":
            self.lines += 1
        if tag == "title" and self._in_circle:
            self._in_title = True
        if self._in_figures and tag in ("th", "td"):
            self._cell = ""

    def handle_endtag(self, tag):
        if tag == "svg":
            self._in_network = False
            self._map = None
        if tag == "circle":
            self._in_circle = False
        if tag == "title":
            self._in_title = False
        if self._in_figures and tag in ("th", "td") and self._cell is not None:
            self._row.append(self._cell)
            self._cell = None
        if self._in_figures and tag == "tr":
            if len(self._row) == 2:
                self.figures[self._row[0]] = self._row[1]
            self._row = []
        if tag == "section":
            self._in_figures = False

    def handle_data(self, data):
        if self._in_title and self._map:
            self.map_titles[self._map][-1] += data
        elif self._in_title:
            self.circle_titles[-1] += data
        if self._cell is not None:
            self._cell += data


# Exit status 3: the run ended without the network files (too many cities, no city).
def run_wosnet(folder, answers, statuses=(0,), options=()):
    result = subprocess.run([BINARY] + list(options), input=answers, cwd=folder, capture_output=True, timeout=600)
    if result.returncode not in statuses:
        raise AssertionError("wosnet ended with %d: %s" % (result.returncode, result.stderr))


def cities_of(folder):
    """The labels of cities.txt as a browser shows them (cut characters replaced)."""
    with open(os.path.join(folder, "cities.txt"), "rb") as file:
        lines = file.read().split(b"\r\n")
    return [line.decode("utf-8", "replace").rstrip(" ") for line in lines if line]


def opened(test, folder):
    """The report as Chromium renders it; fails on console messages."""
    page = os.path.join(folder, "report.html")
    test.assertTrue(os.path.exists(page), "no report.html")
    with open(page, "rb") as file:
        raw = file.read()
    raw.decode("utf-8")  # strict: every byte of the page is valid UTF-8
    test.assertNotIn(b"<script", raw)
    test.assertNotIn(b"http://", raw.replace(b'xmlns="http://www.w3.org/2000/svg"', b""))
    dom, log = browser.dump_dom(page)
    test.assertEqual(browser.console_messages(log), [])
    test.assertIn("wosnet report", dom)
    return ReportDocument(dom)


def rows_of(table):
    """The row count in a dBASE header."""
    with open(table, "rb") as file:
        return int.from_bytes(file.read(8)[4:8], "little")


def number(text):
    return int(text.replace(",", ""))


@unittest.skipUnless(browser.chromium(), "chromium is not installed (tools/install-deps installs it)")
@unittest.skipUnless(os.path.exists(BINARY), "the program is not built")
class ReportInBrowser(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="wosnet-report-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    @unittest.skipUnless(exports(), "no real exports on this machine")
    def test_report_of_every_real_export(self):
        for index, name in enumerate(exports()):
            with self.subTest(export=name):
                folder = os.path.join(self.folder, str(index))
                os.mkdir(folder)
                shutil.copy(os.path.join(SAMPLES, name), os.path.join(folder, "data.txt"))
                # One export names more than 1023 cities and ends without its network.
                run_wosnet(folder, b"x\r\rY" if index % 2 else b"x\r\r\r", statuses=(0, 3))
                document = opened(self, folder)
                with open(os.path.join(folder, "data.txt"), "rb") as file:
                    records = sum(1 for line in file if line.lstrip(b"\xef\xbb\xbf").startswith(b"PT "))
                self.assertEqual(number(document.figures["Documents (core.dbf)"]), records)
                if os.path.exists(os.path.join(folder, "coocc.dat")):
                    cities = cities_of(folder)
                    self.assertEqual(document.circles, len(cities))
                    titled = sorted(title.rsplit(": ", 1)[0] for title in document.circle_titles)
                    self.assertEqual(titled, sorted(cities))
                    # Each address of a kept city counts for its own city only.
                    addresses = sum(number(title.rsplit(": ", 1)[1].split(" ")[0])
                                    for title in document.circle_titles)
                    self.assertEqual(addresses, rows_of(os.path.join(folder, "cs1.dbf")))
                    self.assertIn("top-pairs", document.sections)
                else:
                    self.assertEqual(document.circles, 0)
                    self.assertIn("no-network", document.sections)

    @unittest.skipUnless(exports(), "no real exports on this machine")
    def test_map_of_every_real_export_with_places(self):
        for index, name in enumerate(exports()):
            with self.subTest(export=name):
                folder = os.path.join(self.folder, str(index))
                os.mkdir(folder)
                shutil.copy(os.path.join(SAMPLES, name), os.path.join(folder, "data.txt"))
                run_wosnet(folder, b"x\r\rY" if index % 2 else b"x\r\r\r", statuses=(0, 3), options=["--places"])
                document = opened(self, folder)
                self.assertIn("placement", document.sections)
                page = page_of(folder)
                self.assertIn("Places: GeoNames (www.geonames.org), licensed under CC BY 4.0", page)
                if not os.path.exists(os.path.join(folder, "coocc.dat")):
                    self.assertNotIn("map", document.sections)
                    continue
                self.assertIn("map", document.sections)
                self.assertIn("Natural Earth", page)
                with open(os.path.join(folder, "cities.geojson"), encoding="utf-8") as file:
                    features = json.load(file)["features"]
                placed = sorted("%s: %d addresses" % (f["properties"]["label"], f["properties"]["addresses"])
                                for f in features if f["properties"]["kind"] == "city" and f["geometry"])
                if not placed:
                    self.assertNotIn("network-map", document.map_circles)
                    continue
                # One circle per placed city, over the countries' outlines (at least its own).
                self.assertEqual(sorted(document.map_titles["network-map"]), placed)
                self.assertGreater(document.map_paths["network-map"], 0)
                if "network-map-region" in document.map_circles:
                    self.assertLess(document.map_circles["network-map-region"], len(placed))
                    self.assertGreater(2 * document.map_circles["network-map-region"], len(placed))

    def write_download(self, records):
        lines = ["FN Clarivate Analytics Web of Science", "VR 1.0"]
        for number_, addresses in enumerate(records, 1):
            lines += ["PT J", "AU Author%d, A" % number_, "TI Towns, part %d" % number_, "SO JOURNAL OF TOWNS",
                      "DT Article"]
            if addresses:
                lines += ["C1 " + addresses[0]] + ["   " + address for address in addresses[1:]]
            lines += ["PY 2020", "WC Zoology", "ER", ""]
        lines.append("EF")
        with open(os.path.join(self.folder, "data.txt"), "w", newline="\r\n") as out:
            out.write("\n".join(lines) + "\n")

    def test_too_many_cities_then_the_answer_the_report_gives(self):
        towns = ["Town%s%s" % (chr(65 + i // 26 // 26), chr(97 + i // 26 % 26)) + chr(97 + i % 26)
                 for i in range(1100)]
        records = []
        for repeat in range(3):  # town i is named in 1 + i % 3 addresses
            named = [town for i, town in enumerate(towns) if i % 3 >= repeat]
            named = named[repeat:] + named[:repeat]  # other neighbours in each round
            for start in range(0, len(named), 8):
                records.append(["%s Univ, %s, Germany" % (town, town) for town in named[start:start + 8]])
        self.write_download(records)
        run_wosnet(self.folder, b"x\r\r\r", statuses=(3,))
        document = opened(self, self.folder)
        self.assertIn("no-network", document.sections)
        self.assertEqual(document.circles, 0)
        with open(os.path.join(self.folder, "report.html"), encoding="utf-8") as file:
            page = file.read()
        self.assertIn("1,100 cities passed the thresholds", page)
        self.assertIn("minimum value of occurrence</em> with <strong>2</strong>", page)
        self.assertIn("that leaves 733 cities", page)

        run_wosnet(self.folder, b"x\r2\r\r")
        document = opened(self, self.folder)
        self.assertEqual(document.circles, 733)
        self.assertEqual(document.lines, 2500)
        self.assertIn("Only the 2,500 strongest of the", page_of(self.folder))
        png = os.path.join(self.folder, "report.png")
        browser.screenshot(os.path.join(self.folder, "report.html"), png)
        self.assertGreater(os.path.getsize(png), 20000)

    def test_download_without_addresses(self):
        self.write_download([[], []])
        run_wosnet(self.folder, b"x\r\r\r", statuses=(3,))
        document = opened(self, self.folder)
        self.assertIn("no-network", document.sections)
        self.assertIn("holds no addresses", page_of(self.folder))
        self.assertEqual(document.figures["Documents (core.dbf)"], "2")

    def test_no_report_without_the_run(self):
        # The program ends before the import when data.txt is missing: nothing is written.
        run_wosnet(self.folder, b"N")
        self.assertFalse(os.path.exists(os.path.join(self.folder, "report.html")))


def page_of(folder):
    with open(os.path.join(folder, "report.html"), encoding="utf-8") as file:
        return file.read()


if __name__ == "__main__":
    unittest.main()
