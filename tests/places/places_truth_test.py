"""--places on the real exports, checked against the hand-read check set.

The check set (places/truth-dev.tsv beside the exports' folder) gives, for
addresses of the shared exports, the city each one names as a researcher
writes it and its other correct spellings. A label is correct when its city,
folded (case, accents, punctuation, St and Saint), is one of them. The test
runs wosnet with and without --places on every export of the set, prints
correct, wrong and not found per export and overall, before (the labels cut
from the address text) and after, with the number of distinct labels of all
exports together, and holds the places to their targets: at least 98% of the
addresses that name a city get it, at most 0.5% get a wrong one.

Skips when the program, the exports or the check set are absent.
"""
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import BIN, SAMPLES, use_python_with  # noqa: E402

use_python_with("dbfread")

import dbfread  # noqa: E402

TRUTH = os.environ.get("WOSNET_PLACES_TRUTH") or (
    os.path.join(os.path.dirname(os.path.abspath(SAMPLES)), "places", "truth-dev.tsv") if SAMPLES else "")


def folded(text):
    text = unicodedata.normalize("NFKD", text)
    text = "".join(c for c in text if not unicodedata.combining(c)).lower().replace("'", "").replace("\u2019", "")
    words = re.sub(r"[^a-z0-9]+", " ", text).split()
    return " ".join({"st": "saint", "ste": "sainte"}.get(word, word) for word in words)


def label_city(label):
    return label.rsplit(", ", 1)[0] if ", " in label else label


def export_of(addresses):
    """An export with one record per address, each its one C1 address."""
    records = "".join(f"PT J\nAU Author, A\nC1 {address}.\nUT WOS:{n:015}\nER\n\n"
                      for n, address in enumerate(addresses, 1))
    return "FN Clarivate Analytics Web of Science\nVR 1.0\n" + records + "EF\n"


def run_export(export, places):
    """The addresses and labels of cs1.dbf by (NR, CSNR), and with --places whether each was found."""
    folder = tempfile.mkdtemp(prefix="wosnet-places-")
    try:
        if os.path.exists(export):
            shutil.copy(export, os.path.join(folder, "data.txt"))
        else:
            with open(os.path.join(folder, "data.txt"), "w", encoding="utf-8") as data:
                data.write(export)
        command = [BIN, "--batch", "--no-report"] + (["--places"] if places else [])
        result = subprocess.run(command, cwd=folder, capture_output=True, timeout=600)
        if result.returncode != 0:
            raise AssertionError(f"{os.path.basename(export)}: exit {result.returncode}: {result.stderr[-500:]!r}")
        # Without thresholds cs1.dbf keeps every address, in the order of cs.dbf.
        labels = {}
        for row in dbfread.DBF(os.path.join(folder, "cs1.dbf"), encoding="utf-8", char_decode_errors="replace"):
            labels[(row["NR"].strip(), int(row["CSNR"]))] = (row["CS"].strip(), row["COUNTRY"].strip())
        found = {}
        if places:
            for row in dbfread.DBF(os.path.join(folder, "places.dbf"), encoding="utf-8"):
                found[(row["NR"].strip(), int(row["CSNR"]))] = row["FOUND"] == "Y"
        return labels, found
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class Tally:
    def __init__(self):
        self.correct = self.wrong = self.not_found = self.placed_right = 0

    # Correct: the label names the city (also a label kept for want of a
    # place); wrong: the gazetteer gave another city; not found: no place and
    # a label that does not name the city.
    def add(self, right, found):
        if right:
            self.correct += 1
            self.placed_right += found
        elif found:
            self.wrong += 1
        else:
            self.not_found += 1

    def line(self, name, placed=True):
        total = self.correct + self.wrong + self.not_found
        share = (lambda n: 100.0 * n / total) if total else (lambda n: 0.0)
        return (f"{name:60.60} {total:4} correct {self.correct:4} ({share(self.correct):5.1f}%) "
                f"wrong {self.wrong:3} ({share(self.wrong):4.1f}%) not found {self.not_found:3}"
                + (f" | right from the gazetteer {self.placed_right:4}" if placed else ""))


class PlacesOnTheCheckSet(unittest.TestCase):
    def test_the_places_name_the_cities_the_addresses_name(self):
        if not BIN or not os.path.exists(BIN):
            self.skipTest("no program binary")
        if not TRUTH or not os.path.exists(TRUTH) or not SAMPLES or not os.path.isdir(SAMPLES):
            self.skipTest("no check set or no real exports on this machine")
        with open(TRUTH, encoding="utf-8", newline="") as truth_file:
            truth = list(csv.DictReader(truth_file, delimiter="\t"))
        exports = sorted({row["file"] for row in truth})
        before_labels, after_labels = set(), set()
        before_total, after_total = Tally(), Tally()
        lines, missing = [], []
        for export in exports + ["addresses the import makes otherwise"]:
            if export in exports:
                path = os.path.join(SAMPLES, export)
                self.assertTrue(os.path.exists(path), path)
                rows = [row for row in truth if row["file"] == export]
                keys = [(row["nr"], int(row["csnr"])) for row in rows]
            else:
                # The addresses the import of this version does not make as
                # the check set has them (another version's reprint
                # addresses): one record each, in an export of their own.
                rows = missing
                keys = [(f"n{n}", 1) for n in range(1, len(rows) + 1)]
                path = export_of(row["address"] for row in rows)
            before, _ = run_export(path, places=False)
            after, found = run_export(path, places=True)
            if export in exports:
                before_labels.update(label for _, label in before.values())
                after_labels.update(label for _, label in after.values())
            before_tally, after_tally = Tally(), Tally()
            for row, key in zip(rows, keys):
                if export in exports and (key not in after or after[key][0] != row["address"].strip()):
                    missing.append(row)
                    continue
                if row["kind"] == "none":
                    continue
                right = {folded(row["city"])} | {folded(name) for name in row["alternates"].split("|") if name}
                # Before, every label counts as an answer: the rules give one for every address.
                before_right = folded(label_city(before[key][1])) in right
                before_tally.add(before_right, True)
                before_total.add(before_right, True)
                after_right = folded(label_city(after[key][1])) in right
                after_tally.add(after_right, found[key])
                after_total.add(after_right, found[key])
            if export not in exports:
                lines.append(f"{len(rows)} addresses of the check set that this import makes otherwise, run as an export of their own:")
            lines.append(before_tally.line("before " + export, placed=False))
            lines.append(after_tally.line("after  " + export))
        lines.append(before_total.line("before, all exports", placed=False))
        lines.append(after_total.line("after, all exports"))
        lines.append(f"distinct labels of the exports joined: before {len(before_labels)}, after {len(after_labels)}")
        print("\n".join(lines))

        total = after_total.correct + after_total.wrong + after_total.not_found
        self.assertGreater(total, 0)
        self.assertGreaterEqual(after_total.correct / total, 0.98, "\n".join(lines))
        self.assertLessEqual(after_total.wrong / total, 0.005, "\n".join(lines))


if __name__ == "__main__":
    unittest.main(verbosity=2)
