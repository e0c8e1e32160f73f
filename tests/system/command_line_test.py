"""The command line of a run: answers as options give the same run as the
same answers typed, --batch waits for no key, refusals of wrong arguments
write nothing, the exit status tells a complete run (0) from one without
the network files (3), and a run never leaves the network files of an
earlier run beside its own."""

import errno
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import BIN, Folder, run, use_python_with  # noqa: E402

use_python_with("dbfread")

NETWORK_FILES = ["matrix.dbf", "matrix2.dbf", "varlbl.sps", "coocc.dbf", "coocc.dat", "cosine.dbf", "cosine.dat"]
# Files whose bytes depend only on the answers (tables carry the day's date).
ANSWER_FILES = ["cities.txt", "varlbl.sps", "coocc.dat", "cosine.dat"]


def contents(folder, names):
    found = {}
    for name in names:
        path = folder.file(name)
        if os.path.exists(path):
            with open(path, "rb") as file:
                found[name] = file.read()
    return found


def many_cities_input(path, count, twice=0):
    """count documents, each with an address in a city of its own; the
    first `twice` cities have a second document with an address there."""
    def city(number):
        letters = ""
        for _ in range(3):
            letters = chr(ord("a") + number % 26) + letters
            number //= 26
        return letters.capitalize()

    numbers = list(range(count)) + list(range(twice))
    records = "".join(
        "PT J\nAU Smith, J\nTI Title %d\nSO JOURNAL\nC1 [Smith, J] Institute, Dept, %s, Land.\n"
        "WC Physics\nUT WOS:%015d\nER\n\n" % (number, city(number), serial)
        for serial, number in enumerate(numbers))
    with open(path, "w") as out:
        out.write("FN Clarivate Analytics Web of Science\nVR 1.0\n" + records + "EF\n")


# The example's figures, as the guide's screens show them: 19 addresses in
# 8 cities, 13 pairs of cities that share a document, and the cosine report.
EXAMPLE_SUMMARY = (
    "wosnet: run complete\n"
    "documents: %d\n"
    "addresses: 19\n"
    "city labels: 8\n"
    "cities kept: 8\n"
    "links: 13\n"
    "mean cosine: 0.196\n"
    "mean cosine above 0: 0.423\n"
    "Pearson's r = 0 for: 0.105 < cosine < 0.149\n"
    "report: %s\n")


def example_documents(folder):
    with open(folder.file("data.txt"), "rb") as data:
        return sum(1 for line in data.read().splitlines() if line.startswith(b"PT "))


class AnswersAsOptions(unittest.TestCase):
    def test_options_run_as_the_typed_answers(self):
        cases = [
            (["--threshold", "20"], b"\r20\r\r\r"),
            (["--min-occurrence=3", "--cosines"], b"\r\r3\rY"),
            (["--threshold", "12.5", "--min-occurrence", "2", "--no-cosines"], b"\r12.5\r2\rN"),
        ]
        for options, typed in cases:
            with self.subTest(options=options), Folder() as by_keys, Folder() as by_options:
                keyed = run(by_keys, keys=typed)
                self.assertEqual(keyed.returncode, 0, keyed.stderr[-2000:])
                optioned = run(by_options, [BIN] + options, keys=b"\r")
                self.assertEqual(optioned.returncode, 0, optioned.stderr[-2000:])
                self.assertEqual(by_options.names(), by_keys.names())
                self.assertEqual(contents(by_options, ANSWER_FILES), contents(by_keys, ANSWER_FILES))
                self.assertIn(b"Specify threshold", keyed.stdout)
                self.assertNotIn(b"Specify threshold", optioned.stdout)  # no form
                self.assertIn(b"The computer is operating on the files.", optioned.stdout)

    def test_batch_waits_for_no_key(self):
        with Folder() as folder:
            # Standard input stays open and silent: only --batch gets through.
            silent, kept_open = os.pipe()
            try:
                process = subprocess.Popen([BIN, "--batch", "--cosines", "--no-report"], cwd=folder.path,
                                           stdin=silent, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                os.close(silent)
                out, errors = process.communicate(timeout=300)
            finally:
                os.close(kept_open)
            self.assertEqual(process.returncode, 0, errors[-2000:])
            # Standard output carries the summary block and nothing of the screens.
            self.assertEqual(out.decode(), EXAMPLE_SUMMARY % (example_documents(folder), "none (--no-report)"))
            self.assertEqual(errors, b"")
            self.assertIn("cosine.dat", folder.names())

    def test_batch_summary_names_the_report(self):
        with Folder() as folder:
            result = run(folder, [BIN, "--batch", "--cosines"], keys=b"")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            report = os.path.join(os.path.realpath(folder.path), "report.html")
            self.assertEqual(result.stdout.decode(), EXAMPLE_SUMMARY % (example_documents(folder), report))
            self.assertTrue(os.path.isfile(report))

    def test_batch_summary_says_when_the_drawing_is_a_circle(self):
        # The program alone, without the layout module it loads from beside itself.
        with Folder() as folder, tempfile.TemporaryDirectory() as alone:
            program = os.path.join(alone, "bin", "wosnet")
            os.mkdir(os.path.dirname(program))
            shutil.copy(BIN, program)
            result = run(folder, [program, "--batch"], keys=b"")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            self.assertIn(b"\nlinks: 13\ndrawing: the cities of report.html are on a circle: the layout module could "
                          b"not be loaded (", result.stdout)

    def test_an_interactive_run_ends_with_a_line_naming_the_report(self):
        with Folder() as folder:
            result = run(folder, keys=b"\r\r\r\r")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            self.assertTrue(result.stdout.endswith(b"\nwosnet: done; report.html in this folder shows the results at "
                                                   b"a glance\n"), result.stdout[-300:])
            self.assertIn(b"The computer is operating on the files.", result.stdout)

    def test_batch_without_data_txt_ends_at_once(self):
        with Folder(None) as folder:
            process = subprocess.Popen([BIN, "--batch"], cwd=folder.path, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            out, errors = process.communicate(timeout=60)
            self.assertEqual(process.returncode, 1)
            self.assertEqual(errors, b"wosnet: there is no file data.txt in this folder, and --batch waits for none\n")
            self.assertEqual(out, b"")
            self.assertEqual(folder.names(), [])


class Refusals(unittest.TestCase):
    def test_wrong_arguments_write_nothing(self):
        cases = [
            (["--threshold", "abc"], b"--threshold"),
            (["--threshold", "-1"], b"--threshold"),
            (["--min-occurrence", "-1"], b"--min-occurrence"),
            (["--min-occurrence"], b"--min-occurrence"),
            (["--frobnicate"], b"--frobnicate"),
            (["savedrecs.txt", "--batch=yes"], b"--batch"),
            (["--help", "extra"], b"--help"),
            (["join"], b"join"),
        ]
        for arguments, named in cases:
            with self.subTest(arguments=arguments), Folder() as folder:
                with open(folder.file("data.txt"), "rb") as before:
                    data = before.read()
                result = run(folder, [BIN] + arguments, keys=b"")
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertTrue(result.stderr.startswith(b"wosnet: ") and result.stderr.count(b"\n") == 1,
                                result.stderr)
                self.assertIn(named, result.stderr)
                self.assertEqual(folder.names(), ["data.txt"])
                with open(folder.file("data.txt"), "rb") as after:
                    self.assertEqual(after.read(), data)


class TextOnStandardOutput(unittest.TestCase):
    def test_help_and_version_report_a_failed_write(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("this system has no /dev/full")
        for argument in ["--help", "--version"]:
            with self.subTest(argument=argument), open("/dev/full", "wb") as full:
                result = subprocess.run([BIN, argument], stdout=full, stderr=subprocess.PIPE, timeout=60)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr,
                                 ("wosnet: cannot write standard output (%s)\n" % os.strerror(errno.ENOSPC)).encode())

    def test_help_and_version_written_whole(self):
        for argument, begins in [("--help", b"usage: wosnet"), ("--version", b"wosnet ")]:
            with self.subTest(argument=argument):
                result = subprocess.run([BIN, argument], capture_output=True, timeout=60)
                self.assertEqual(result.returncode, 0)
                self.assertTrue(result.stdout.lower().startswith(begins), result.stdout[:80])
                self.assertTrue(result.stdout.endswith(b"\n"))
                self.assertEqual(result.stderr, b"")


class ExitStatusAndNetworkFiles(unittest.TestCase):
    def complete_run_with_cosines(self, folder):
        result = run(folder, [BIN, "--batch", "--cosines"], keys=b"")
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        self.assertTrue(set(NETWORK_FILES) <= set(folder.names()))

    def test_no_city_left_exits_3_and_leaves_no_earlier_network(self):
        with Folder() as folder:
            self.complete_run_with_cosines(folder)
            result = run(folder, [BIN, "--batch", "--min-occurrence", "1000"], keys=b"")
            self.assertEqual(result.returncode, 3, result.stderr[-2000:])
            self.assertIn(b"\ncities kept: 0\nnetwork: none: no city name remains after the thresholds\n",
                          result.stdout)
            self.assertNotIn(b"No city name remains after the thresholds.", result.stdout)  # the screen's message
            self.assertEqual(result.stderr, b"")
            self.assertEqual([name for name in NETWORK_FILES if name in folder.names()], [])

    def test_download_without_addresses_says_so_not_the_thresholds(self):
        with Folder() as folder:
            with open(folder.file("data.txt"), "w") as out:
                out.write("FN Clarivate Analytics Web of Science\nVR 1.0\n"
                          "PT J\nAU Smith, J\nTI Title\nSO JOURNAL\nWC Physics\nUT WOS:000000000000001\nER\n\nEF\n")
            result = run(folder, [BIN, "--batch"], keys=b"")
            self.assertEqual(result.returncode, 3, result.stderr[-2000:])
            self.assertIn(b"\naddresses: 0\n", result.stdout)
            self.assertIn(b"\nnetwork: none: the addresses hold no city name\n", result.stdout)
            self.assertNotIn(b"after the thresholds", result.stdout)

    def test_too_many_cities_exits_3_and_leaves_no_earlier_network(self):
        with Folder() as folder:
            self.complete_run_with_cosines(folder)
            many_cities_input(folder.file("data.txt"), 1024)
            # Typed answers end the same way: the exit status is the run's, not the options'.
            result = run(folder, keys=b"\r\r\r\r\r")
            self.assertEqual(result.returncode, 3, result.stderr[-2000:])
            self.assertIn(b"The file contains more than 1024 city names", result.stdout)
            self.assertEqual([name for name in NETWORK_FILES if name in folder.names()], [])
            with open(folder.file("cities.txt"), "rb") as cities:
                self.assertEqual(cities.read().count(b"\n"), 1024)

    def test_too_many_cities_name_the_smallest_minimum_that_fits(self):
        # 1100 cities, 1000 of them in two addresses: a minimum of 2 keeps those 1000.
        advice = ("1100 city labels passed the thresholds; the matrix holds 1023.",
                  "A minimum occurrence of 2 (the smallest that fits) keeps 1000 cities.")
        with Folder() as folder:
            many_cities_input(folder.file("data.txt"), 1100, twice=1000)
            typed = run(folder, keys=b"\r\r\r\r\r")
            self.assertEqual(typed.returncode, 3, typed.stderr[-2000:])
            log = typed.stdout.decode()
            self.assertIn("     %s\n     %s\n" % advice, log)  # the screen's message, in the plain log
            batch = run(folder, [BIN, "--batch"], keys=b"")
            self.assertEqual(batch.returncode, 3, batch.stderr[-2000:])
            self.assertEqual(batch.stderr.decode(),
                             "wosnet: 1100 city labels passed the thresholds, more than the 1023 the matrix holds; "
                             "a minimum occurrence of 2 (the smallest that fits) keeps 1000 cities: run again with "
                             "--min-occurrence 2 or --min-occurrence auto\n")
            self.assertIn(b"\nfitting minimum: 2 keeps 1000 cities (--min-occurrence 2 or auto)\n", batch.stdout)

    def test_min_occurrence_auto_takes_the_smallest_minimum_that_fits(self):
        cases = [
            (1100, 1000, 0, 2, "minimum occurrence: 2 (chosen by --min-occurrence auto: the smallest that leaves at "
                               "most 1023 of the 1100 cities)"),
            (30, 10, 0, 0, "minimum occurrence: 0 (--min-occurrence auto: all 30 cities fit)"),
        ]
        for cities, twice, status, minimum, said in cases:
            with self.subTest(cities=cities), Folder() as folder:
                many_cities_input(folder.file("data.txt"), cities, twice=twice)
                result = run(folder, [BIN, "--batch", "--min-occurrence", "auto"], keys=b"")
                self.assertEqual(result.returncode, status, result.stderr[-2000:])
                self.assertIn(("\n%s\n" % said).encode(), result.stdout)
                self.assertEqual(result.stderr, b"")
                with open(folder.file("cities.txt"), "rb") as kept:
                    self.assertEqual(kept.read().count(b"\n"), cities if minimum == 0 else twice)
                # The same cities as the minimum given by hand.
                by_hand = run(folder, [BIN, "--batch", "--min-occurrence", str(minimum)], keys=b"")
                self.assertEqual(by_hand.returncode, status, by_hand.stderr[-2000:])
                self.assertEqual(by_hand.stdout.replace(b"\n" + said.encode(), b""), result.stdout.replace(
                    b"\n" + said.encode(), b""))

    def test_categories_outside_the_profile_are_told_at_the_end(self):
        records = [("Archaeology", 1), ("Archaeology; Physics, Applied", 2), ("Philosophy", 3), ("Ecology", 4)]
        data = "FN Clarivate Analytics Web of Science\nVR 1.0\n" + "".join(
            "PT J\nAU Smith, J\nTI Title %d\nC1 [Smith, J] Inst, Leiden, Netherlands.\nWC %s\nUT WOS:%015d\nER\n\n"
            % (number, categories, number) for categories, number in records) + "EF\n"
        line = "3 category rows name 2 categories outside the profile's 224: ARCHAEOLOGY (2), PHILOSOPHY (1)"
        with Folder() as folder:
            with open(folder.file("data.txt"), "w") as out:
                out.write(data)
            typed = run(folder, keys=b"\r\r\r\r")
            self.assertEqual(typed.returncode, 0, typed.stderr[-2000:])
            self.assertIn(("\nwosnet: %s\nwosnet: done; " % line).encode(), typed.stdout)
            batch = run(folder, [BIN, "--batch"], keys=b"")
            self.assertIn(("\ncategories left out: %s\n" % line).encode(), batch.stdout)
            with open(folder.file("report.html"), encoding="utf-8") as page:
                report = page.read()
            self.assertIn("3 of the 5 category rows</strong> of wc.dbf, in 3 documents, name 2 categories outside "
                          "the profile's 224", report)
            self.assertIn("2 documents have no category in the profile at all", report)
            self.assertIn('<tr class="outside"><td>ARCHAEOLOGY</td><td class="n">2</td>', report)
            # Without any, the end says nothing of categories.
            many_cities_input(folder.file("data.txt"), 3)
            plain = run(folder, [BIN, "--batch"], keys=b"")
            self.assertNotIn(b"categor", plain.stdout)

    def test_1023_cities_is_a_complete_run(self):
        with Folder() as folder:
            many_cities_input(folder.file("data.txt"), 1023)
            result = run(folder, [BIN, "--batch"], keys=b"")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            self.assertIn("coocc.dat", folder.names())

    def test_no_cosines_after_cosines_leaves_no_earlier_cosines(self):
        with Folder() as folder:
            self.complete_run_with_cosines(folder)
            earlier = contents(folder, ["cosine.dbf"])["cosine.dbf"]
            result = run(folder, keys=b"\r\r\rN")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            names = folder.names()
            self.assertNotIn("cosine.dat", names)
            # The similarity phase always makes cosine.dbf; without cosines its rows are blank.
            self.assertNotEqual(contents(folder, ["cosine.dbf"])["cosine.dbf"], earlier)
            self.assertTrue({"matrix.dbf", "matrix2.dbf", "varlbl.sps", "coocc.dbf", "coocc.dat"} <= set(names))

    def test_no_report_leaves_no_earlier_report(self):
        with Folder() as folder:
            self.complete_run_with_cosines(folder)
            self.assertIn("report.html", folder.names())
            result = run(folder, [BIN, "--batch", "--no-report"], keys=b"")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            self.assertNotIn("report.html", folder.names())


if __name__ == "__main__":
    unittest.main()
