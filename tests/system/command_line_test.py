"""The command line of a run: answers as options give the same run as the
same answers typed, --batch waits for no key, refusals of wrong arguments
write nothing, the exit status tells a complete run (0) from one without
the network files (3), and a run never leaves the network files of an
earlier run beside its own."""

import errno
import os
import subprocess
import sys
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


def many_cities_input(path, count):
    """count documents, each with an address in a city of its own."""
    def city(number):
        letters = ""
        for _ in range(3):
            letters = chr(ord("a") + number % 26) + letters
            number //= 26
        return letters.capitalize()

    records = "".join(
        "PT J\nAU Smith, J\nTI Title %d\nSO JOURNAL\nC1 [Smith, J] Institute, Dept, %s, Land.\n"
        "WC Physics\nUT WOS:%015d\nER\n\n" % (number, city(number), number) for number in range(count))
    with open(path, "w") as out:
        out.write("FN Clarivate Analytics Web of Science\nVR 1.0\n" + records + "EF\n")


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
            self.assertIn(b"Any key >", out)
            self.assertIn(b"(Orvel & Kastrenholm, JASIST, 2009.)", out)
            self.assertIn("cosine.dat", folder.names())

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
            self.assertIn(b"No city name remains after the thresholds.", result.stdout)
            self.assertEqual(result.stderr, b"")
            self.assertEqual([name for name in NETWORK_FILES if name in folder.names()], [])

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
