"""Whole runs with --places: places.dbf as dbfread reads it, the labels it
gives the network, and a missing or damaged gazetteer, which stops the run
before anything in the folder changes."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import BIN, SOURCE, results_without_dates, use_python_with  # noqa: E402

use_python_with("dbfread")

import dbfread  # noqa: E402

GAZETTEER = os.path.join(SOURCE, "data", "gazetteer.txt")

# Invented records at real towns, as the Web of Science writes addresses.
ADDRESSES = [
    "Univ Queensland, Sch Chem, Brisbane, Qld 4072, Australia",
    "Univ Melbourne, Sch Phys, Parkville, Vic 3010, Australia",
    "McGill Univ, Dept Chem, Montreal, PQ H3A 0B8, Canada",
    "Inst Quim, Campinas, SP, Brazil",
    "Middle East Tech Univ, Dept Phys, TR-06800 Ankara, Turkey",
    "Bilkent Univ, Fac Engn, Ankara, Turkiye",
    "Inst Angew Forsch, Qwertzhausen, Germany",
]


def export(addresses):
    records = "".join(
        f"PT J\nAU Author, A\nTI Title {n}\nC1 [Author, A] {address}.\nUT WOS:{n:015}\nER\n\n"
        for n, address in enumerate(addresses, 1))
    return "FN Clarivate Analytics Web of Science\nVR 1.0\n" + records + "EF\n"


def run(folder, *options, environment=None, keys=None):
    """A run with --batch, or with keys piped in as a user types them."""
    env = dict(os.environ)
    env.update(environment or {})
    batch = [] if keys is not None else ["--batch"]
    return subprocess.run([BIN, *batch, "--no-report", *options], cwd=folder, capture_output=True, env=env,
                          input=keys, timeout=300)


def rows(path):
    return list(dbfread.DBF(path, encoding="utf-8"))


class PlacesRun(unittest.TestCase):
    def setUp(self):
        if not BIN or not os.path.exists(BIN):
            self.skipTest("no program binary")
        self.folder = tempfile.mkdtemp(prefix="wosnet-places-run-")
        with open(os.path.join(self.folder, "data.txt"), "w", encoding="utf-8") as data:
            data.write(export(ADDRESSES))

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_places_dbf_has_a_row_per_address_with_its_place(self):
        result = run(self.folder, "--places")
        self.assertEqual(result.returncode, 0, result.stderr)
        table = dbfread.DBF(os.path.join(self.folder, "places.dbf"), encoding="utf-8")
        self.assertEqual([(f.name, f.type, f.length, f.decimal_count) for f in table.fields], [
            ("NR", "C", 8, 0), ("CSNR", "N", 6, 0), ("CITY", "C", 80, 0), ("ISO", "C", 2, 0),
            ("LAT", "N", 9, 4), ("LON", "N", 9, 4), ("GEONAMEID", "N", 10, 0), ("FOUND", "C", 1, 0)])
        places = list(table)
        addresses = rows(os.path.join(self.folder, "cs.dbf"))
        self.assertEqual([(p["NR"], p["CSNR"]) for p in places], [(a["NR"], a["CSNR"]) for a in addresses])
        self.assertEqual([p["CITY"] for p in places],
                         ["Brisbane", "Parkville", "Montreal", "Campinas", "Ankara", "Ankara", "Qwertzhausen"])
        self.assertEqual([p["ISO"] for p in places], ["AU", "AU", "CA", "BR", "TR", "TR", "DE"])
        self.assertEqual([p["FOUND"] for p in places], ["Y"] * 6 + ["N"])
        brisbane = places[0]
        self.assertAlmostEqual(brisbane["LAT"], -27.47, delta=0.1)
        self.assertAlmostEqual(brisbane["LON"], 153.03, delta=0.1)
        self.assertGreater(brisbane["GEONAMEID"], 0)
        self.assertEqual(places[4]["GEONAMEID"], places[5]["GEONAMEID"])
        not_found = places[6]
        # Blank, which readers take for a missing value (dbfread: None).
        self.assertEqual((not_found["LAT"], not_found["LON"], not_found["GEONAMEID"]), (None, None, None))

        # The network counts the places' labels: Ankara once, in one spelling of its country.
        with open(os.path.join(self.folder, "cities.txt"), encoding="utf-8") as cities:
            self.assertEqual([line.rstrip() for line in cities], [
                "Ankara, Turkiye", "Brisbane, Australia", "Campinas, Brazil", "Montreal, Canada",
                "Parkville, Australia", "Qwertzhausen, Germany"])

    def test_places_in_a_run_that_asks_its_questions(self):
        # The opening page, the threshold, the minimum, and N for the cosines.
        result = run(self.folder, "--places", keys=b"\r\r\rN")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"Compute also the cosines?", result.stdout)
        places = rows(os.path.join(self.folder, "places.dbf"))
        self.assertEqual([p["FOUND"] for p in places], ["Y"] * 6 + ["N"])

    def test_without_places_the_labels_are_cut_from_the_address(self):
        result = run(self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "places.dbf")))
        with open(os.path.join(self.folder, "cities.txt"), encoding="utf-8") as cities:
            labels = [line.rstrip() for line in cities]
        self.assertIn("Qld, Australia", labels)
        self.assertIn("Vic, Australia", labels)
        self.assertIn("Sp, Brazil", labels)
        self.assertIn("Ankara, Turkey", labels)

    def test_a_missing_or_damaged_gazetteer_stops_the_run_before_it_touches_the_folder(self):
        self.assertEqual(run(self.folder).returncode, 0)
        earlier = results_without_dates(self.folder)
        with open(GAZETTEER, "rb") as shipped:
            text = shipped.read()
        damaged = os.path.join(self.folder, "..", os.path.basename(self.folder) + "-gazetteer.txt")
        cases = [
            (os.path.join(self.folder, "no-such-gazetteer.txt"), None, "No such file or directory"),
            (damaged, text[: len(text) // 3], "is damaged"),
        ]
        try:
            for path, content, reason in cases:
                if content is not None:
                    with open(path, "wb") as file:
                        file.write(content)
                result = run(self.folder, "--places", environment={"WOSNET_GAZETTEER": path})
                self.assertEqual(result.returncode, 1, result.stderr)
                message = result.stderr.decode()
                self.assertTrue(message.startswith("wosnet: "), message)
                self.assertIn(path, message)
                self.assertIn(reason, message)
                self.assertEqual(message.count("\n"), 1, message)
                self.assertEqual(results_without_dates(self.folder), earlier, path)
        finally:
            if os.path.exists(damaged):
                os.remove(damaged)


if __name__ == "__main__":
    unittest.main(verbosity=2)
