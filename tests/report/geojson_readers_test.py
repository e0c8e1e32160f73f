"""cities.geojson of a small --places run (report_tool_places_report), read
as RFC 7946 says and as GIS programs read it.

The validator below checks the RFC's rules that the file must keep: a
FeatureCollection of Features, each with a geometry (or null) and a
properties object; positions of two numbers, longitude first, within the
degrees' range; a LineString of two or more positions; no "crs" member;
numbers as numbers. Then shapely builds every geometry, GDAL's ogrinfo, geopandas and
R's sf open the file (each where it is installed: tools/install-deps
installs them), and the features must agree with words.dbf and
vosviewer-network.txt.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import table_rows, tool, use_python_with  # noqa: E402

use_python_with("dbfread")


def is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def rfc7946_faults(document):
    """What breaks the RFC's rules in a parsed GeoJSON text (an empty list when nothing)."""
    faults = []
    if document.get("type") != "FeatureCollection" or not isinstance(document.get("features"), list):
        return ["not a FeatureCollection with a features array"]
    if "crs" in document:
        faults.append("a crs member (RFC 7946 has none: positions are WGS 84 longitude, latitude)")

    def position_faults(position, where):
        if not isinstance(position, list) or len(position) not in (2, 3) or not all(map(is_number, position)):
            return ["%s: position %r is not two or three numbers" % (where, position)]
        longitude, latitude = position[0], position[1]
        if not (-180 <= longitude <= 180 and -90 <= latitude <= 90):
            return ["%s: position %r is not longitude, latitude" % (where, position)]
        return []

    for number, feature in enumerate(document["features"]):
        where = "feature %d" % number
        if feature.get("type") != "Feature" or "geometry" not in feature or "properties" not in feature:
            faults.append("%s: not a Feature with geometry and properties" % where)
            continue
        if feature["properties"] is not None and not isinstance(feature["properties"], dict):
            faults.append("%s: properties is not an object" % where)
        geometry = feature["geometry"]
        if geometry is None:
            continue
        kind, coordinates = geometry.get("type"), geometry.get("coordinates")
        if kind == "Point":
            faults += position_faults(coordinates, where)
        elif kind == "LineString":
            if not isinstance(coordinates, list) or len(coordinates) < 2:
                faults.append("%s: a LineString needs two or more positions" % where)
            else:
                for position in coordinates:
                    faults += position_faults(position, where)
        else:
            faults.append("%s: geometry type %r" % (where, kind))
    return faults


class Geojson(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        report_tool = tool("report_tool_places_report")
        if report_tool is None:
            raise unittest.SkipTest("report_tool_places_report is not built")
        cls.folder = tempfile.mkdtemp(prefix="wosnet-geojson-")
        subprocess.run([report_tool], cwd=cls.folder, check=True)
        cls.path = os.path.join(cls.folder, "cities.geojson")
        with open(cls.path, "rb") as file:
            cls.raw = file.read()

        def no_constant(name):
            raise ValueError("%s is not a JSON number" % name)

        cls.document = json.loads(cls.raw.decode("utf-8"), parse_constant=no_constant)
        cls.points = [f for f in cls.document["features"] if f["properties"]["kind"] == "city"]
        cls.links = [f for f in cls.document["features"] if f["properties"]["kind"] == "link"]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_the_validator_knows_the_faults(self):
        good = {"type": "FeatureCollection", "features": [
            {"type": "Feature", "geometry": {"type": "Point", "coordinates": [4.9, 52.4]}, "properties": {}}]}
        self.assertEqual(rfc7946_faults(good), [])
        for broken in ({"type": "Point", "coordinates": ["4.9", "52.4"]},            # numbers as strings
                       {"type": "Point", "coordinates": [4.9]},                      # one number
                       {"type": "Point", "coordinates": [52.4, 153.0]},              # latitude first
                       {"type": "LineString", "coordinates": [[4.9, 52.4]]},         # one position
                       {"type": "Circle", "coordinates": [4.9, 52.4]}):
            feature = {"type": "Feature", "geometry": broken, "properties": {}}
            self.assertNotEqual(rfc7946_faults({"type": "FeatureCollection", "features": [feature]}), [], broken)
        self.assertNotEqual(rfc7946_faults(dict(good, crs={"type": "name"})), [])

    def test_keeps_the_rules_of_rfc_7946(self):
        self.assertEqual(rfc7946_faults(self.document), [])
        self.assertTrue(self.raw.endswith(b"\n"))

    def test_points_are_the_network_and_lines_its_placed_pairs(self):
        _, words = table_rows(os.path.join(self.folder, "words.dbf"))
        self.assertEqual([(p["properties"]["vertex"], p["properties"]["variable"], p["properties"]["label"])
                          for p in self.points],
                         [(k + 1, variable.rstrip(), word.encode("latin-1").decode("utf-8").rstrip())
                          for k, (word, variable) in enumerate(words)])
        for point in self.points:
            properties = point["properties"]
            self.assertTrue(is_number(properties["addresses"]) and properties["addresses"] > 0)
            if point["geometry"] is None:  # no address placed it
                self.assertEqual((properties["iso"], properties["geonameid"]), (None, None))
            else:
                self.assertRegex(properties["iso"], "^[A-Z]{2}$")
                self.assertIsInstance(properties["geonameid"], int)
        placed = {p["properties"]["variable"]: p["geometry"]["coordinates"] for p in self.points if p["geometry"]}
        with open(os.path.join(self.folder, "vosviewer-network.txt"), encoding="utf-8") as file:
            pairs = [line.split("\t") for line in file.read().splitlines()]
        expected = [("v" + one, "v" + other, int(strength)) for one, other, strength in pairs
                    if "v" + one in placed and "v" + other in placed]
        self.assertEqual([(l["properties"]["one"], l["properties"]["other"], l["properties"]["cooccurrence"])
                          for l in self.links], expected)
        for link in self.links:
            ends = [placed[link["properties"]["one"]], placed[link["properties"]["other"]]]
            self.assertEqual(link["geometry"]["coordinates"], ends)
            self.assertTrue(0 < link["properties"]["cosine"] <= 1)

    def test_shapely_builds_every_geometry(self):
        try:
            from shapely.geometry import shape
        except ImportError:
            self.skipTest("python3-shapely is not installed")
        for feature in self.document["features"]:
            if feature["geometry"] is not None:
                geometry = shape(feature["geometry"])
                self.assertTrue(geometry.is_valid and not geometry.is_empty, feature)

    def test_gdal_reads_every_feature(self):
        if shutil.which("ogrinfo") is None:
            self.skipTest("gdal-bin is not installed")
        result = subprocess.run(["ogrinfo", "-ro", "-al", "-so", self.path], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("ERROR", result.stdout + result.stderr)
        self.assertIn("Feature Count: %d" % len(self.document["features"]), result.stdout)
        self.assertIn('ID["EPSG",4326]', result.stdout)

    def test_r_sf_reads_the_layer(self):
        rscript = shutil.which("Rscript")
        if rscript is None or subprocess.run([rscript, "-e", "library(sf)"], capture_output=True).returncode != 0:
            self.skipTest("R's sf (r-cran-sf) is not installed")
        script = ('layer <- sf::st_read(commandArgs(TRUE)[1], quiet = TRUE); '
                  'cat(nrow(layer), sf::st_crs(layer)$epsg, sum(layer$addresses, na.rm = TRUE), '
                  'sum(sf::st_geometry_type(layer) == "POINT" & !sf::st_is_empty(layer)), '
                  'sum(sf::st_geometry_type(layer) == "LINESTRING"))')
        # A city without a place is a feature with an empty geometry.
        result = subprocess.run([rscript, "-e", script, self.path], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        placed = sum(1 for p in self.points if p["geometry"])
        self.assertEqual(result.stdout.split(), [str(len(self.document["features"])), "4326",
                                                 str(sum(p["properties"]["addresses"] for p in self.points)),
                                                 str(placed), str(len(self.links))])

    def test_geopandas_reads_the_layer(self):
        try:
            import geopandas
        except ImportError:
            self.skipTest("python3-geopandas is not installed")
        frame = geopandas.read_file(self.path)
        self.assertEqual(len(frame), len(self.document["features"]))
        self.assertEqual(frame.crs.to_epsg(), 4326)
        cities = frame[frame["kind"] == "city"]
        self.assertEqual(sorted(cities.geometry.geom_type.dropna().unique()), ["Point"])
        self.assertEqual(cities["addresses"].sum(), sum(p["properties"]["addresses"] for p in self.points))
        amsterdam = cities[cities["label"] == "Amsterdam, Netherlands"].geometry.iloc[0]
        self.assertEqual((amsterdam.x, amsterdam.y), (4.8897, 52.374))


if __name__ == "__main__":
    unittest.main()
