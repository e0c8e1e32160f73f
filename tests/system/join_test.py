"""Joining downloads: wosnet join FILE... and wosnet FILE..., on the real
exports (overlapping ranges, a download joined with itself, CR LF and LF
files, byte-order marks and header lines) and on small hand-made files for
records without a UT and the refused formats.

The expected bytes come from this file's own reading of the exports: a
record runs from a line that begins with "PT " to the next such line or to
the EF line; what is before the first record is the header."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import BIN, SAMPLES  # noqa: E402


def sample(name):
    path = os.path.join(SAMPLES, name)
    if not os.path.exists(path):
        raise unittest.SkipTest("the real exports are not on this machine")
    with open(path, "rb") as file:
        return file.read()


def parts_of(download):
    """(header, records, trailer) of a download's bytes."""
    starts = [match.start() for match in re.finditer(rb"(?m)^(?:\xef\xbb\xbf)?PT ", download)]
    end = re.search(rb"(?m)^EF\r?$", download)
    trailer_start = end.start() if end else len(download)
    header = download[:starts[0]]
    bounds = starts + [trailer_start]
    records = [download[bounds[i]:bounds[i + 1]] for i in range(len(starts))]
    return header, records, download[trailer_start:]


def report(files, kept, duplicates):
    plural = lambda count, word: "%d %s%s" % (count, word, "" if count == 1 else "s")
    return "%s read, %s kept, %s left out" % (plural(files, "file"), plural(kept, "record"),
                                             plural(duplicates, "duplicate"))


class Join(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="wosnet-join-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def write(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as out:
            out.write(data)
        return name

    def join(self, *names):
        return subprocess.run([BIN, "join", *names], cwd=self.folder, capture_output=True, timeout=300)

    def assert_joined(self, names, expected, kept, duplicates):
        result = self.join(*names)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr.decode(), "wosnet: joined: %s\n" % report(len(names), kept, duplicates))
        self.assertTrue(result.stdout == expected, "joined bytes differ from the expected ones")

    def test_overlapping_downloads_join_back_into_the_export(self):
        for name in ("gaarbelaez-tp-init-recherche-1000records-2011-2026.txt",
                     "tethne-wos-altman-yale-192records-crlf.txt"):
            with self.subTest(export=name):
                export = sample(name)
                header, records, trailer = parts_of(export)
                count = len(records)
                ranges = [(0, count * 4 // 10), (count * 3 // 10, count * 7 // 10), (count * 65 // 100, count)]
                names = []
                for number, (first, last) in enumerate(ranges):
                    names.append(self.write("savedrecs (%d).txt" % number,
                                            header + b"".join(records[first:last]) + trailer))
                overlap = sum(last for _, last in ranges[:-1]) - sum(first for first, _ in ranges[1:])
                self.assert_joined(names, export, count, overlap)

    def test_every_download_joined_with_itself_is_itself(self):
        if not os.path.isdir(SAMPLES):
            self.skipTest("the real exports are not on this machine")
        exports = sorted(name for name in os.listdir(SAMPLES) if name.endswith((".txt", ".isi")))
        self.assertGreater(len(exports), 0)
        for name in exports:
            with self.subTest(export=name):
                export = sample(name)
                count = len(parts_of(export)[1])
                path = os.path.join(SAMPLES, name)
                self.assert_joined([path, path], export, count, count)

    def test_crlf_and_lf_downloads_with_and_without_header(self):
        crlf = sample("tethne-wos-altman-yale-192records-crlf.txt")  # mark, FN, VR, CR LF
        lf = sample("auslei-scientometicsr-325records-1992-2021.txt")  # mark, FN, VR, LF
        headerless = sample("grmwld-neurobib-2000records-headerless-2012-2013.txt")  # no header, no EF
        names = [self.write("a.txt", crlf), self.write("b.txt", lf), self.write("c.txt", headerless)]
        header, crlf_records, _ = parts_of(crlf)
        _, lf_records, lf_trailer = parts_of(lf)
        _, headerless_records, _ = parts_of(headerless)
        # The first download's header, every record with its own line ends, the last EF line.
        expected = header + b"".join(crlf_records + lf_records + headerless_records) + lf_trailer
        self.assertTrue(header.startswith(b"\xef\xbb\xbfFN ") and b"\r\n" in header)
        kept = len(crlf_records) + len(lf_records) + len(headerless_records)
        self.assert_joined(names, expected, kept, 0)

    def test_cr_and_mixed_line_ends(self):
        # Lines ended by a CR alone, and CR, LF and CR LF mixed in one file:
        # every record is read, and each keeps its own line ends.
        lines = re.split(rb"\r\n|\n|\r", sample("gaarbelaez-tp-init-recherche-1000records-2011-2026.txt"))
        ends = {"CR": [b"\r"], "mixed": [b"\r", b"\n", b"\r\n", b"\n", b"\r"]}
        for name, cycle in ends.items():
            with self.subTest(line_ends=name):
                download = b"".join(line + cycle[i % len(cycle)] for i, line in enumerate(lines[:-1])) + lines[-1]
                path = self.write(name + ".txt", download)
                self.assert_joined([path], download, 1000, 0)
                self.assert_joined([path, path], download, 1000, 1000)

    def test_records_without_ut_and_repeated_uts(self):
        a = b"PT J\nAU Old, A\nTI Same title\nER\n\n"
        a_crlf = a.replace(b"\n", b"\r\n")
        a_changed = b"PT J\nAU Old, A\nTI Same title.\nER\n\n"
        b = b"PT J\nAU New, B\nTI First\nUT WOS:1\nER\n\n"
        b_later = b"PT J\nAU New, B\nTI First, corrected\nUT WOS:1\nER\n\n"
        c = b"PT J\nAU Third, C\nTI Other\nUT WOS:2\nER\n"
        first = self.write("one.txt", b"\xef\xbb\xbfFN Clarivate Analytics Web of Science\nVR 1.0\n" + a + b + b + b"EF\n")
        # A download whose header was removed by hand: the mark directly before PT.
        second = self.write("two.txt", b"\xef\xbb\xbf" + a_crlf + a_changed + b_later + c)
        self.assert_joined(
            [first, second],
            b"\xef\xbb\xbfFN Clarivate Analytics Web of Science\nVR 1.0\n" + a + b + a_changed + c + b"EF\n",
            kept=4, duplicates=3)

    def test_a_download_read_from_a_pipe_loses_nothing(self):
        # Larger than the part the format check looks at: a pipe can be read only once.
        records = b"".join(b"PT J\nAU Piped, A\nTI Record %d\nUT WOS:%09d\nER\n\n" % (n, n) for n in range(5000))
        download = b"FN Clarivate Analytics Web of Science\nVR 1.0\n" + records + b"EF\n"
        self.assertGreater(len(download), 3 * 65536)
        pipe = os.path.join(self.folder, "piped.txt")
        for command in (["join", "piped.txt"], ["--batch", "--no-report", "piped.txt"]):
            with self.subTest(command=command[0]):
                os.mkfifo(pipe)
                writer = threading.Thread(target=lambda: open(pipe, "wb").write(download))
                writer.start()
                result = subprocess.run([BIN, *command], cwd=self.folder, capture_output=True, timeout=300)
                writer.join()
                os.remove(pipe)
                self.assertIn(result.returncode, (0, 3), result.stderr[-2000:])
                self.assertTrue(result.stderr.decode().startswith("wosnet: joined"), result.stderr[-2000:])
                if command[0] == "join":
                    joined = result.stdout
                else:
                    with open(os.path.join(self.folder, "data.txt"), "rb") as data:
                        joined = data.read()
                self.assertTrue(joined == download, "%d of %d bytes joined" % (len(joined), len(download)))

    def test_a_run_joins_into_data_txt_first(self):
        export = sample("tethne-wos-altman-yale-192records-crlf.txt")
        header, records, trailer = parts_of(export)
        names = [self.write("savedrecs.txt", header + b"".join(records[:120]) + trailer),
                 self.write("savedrecs (1).txt", header + b"".join(records[100:]) + trailer)]
        self.write("data.txt", b"an older input\n")
        result = subprocess.run([BIN, "--batch", *names], cwd=self.folder, capture_output=True, timeout=600)
        self.assertIn(result.returncode, (0, 3), result.stderr[-2000:])
        self.assertTrue(result.stderr.decode().startswith(
            "wosnet: joined into data.txt: %s\n" % report(2, len(records), 20)), result.stderr[-2000:])
        with open(os.path.join(self.folder, "data.txt"), "rb") as joined:
            self.assertTrue(joined.read() == export)
        self.assertIn("core.dbf", os.listdir(self.folder))
        self.assertEqual([name for name in os.listdir(self.folder) if "joining" in name], [])

    def test_a_signal_stops_the_join_into_data_txt_at_once(self):
        # A download large enough that its join lasts about a second; the
        # signal comes as soon as the join's new file is in the folder.
        record = (b"PT J\nAU Smith, J\nAF Smith, John\nTI A title of some length, to give the record its usual "
                  b"size\nSO JOURNAL\nC1 [Smith, J] Institute, Dept, Leiden, Netherlands.\nUT WOS:%015d\nER\n\n")
        with open(os.path.join(self.folder, "savedrecs.txt"), "wb") as out:
            out.write(b"FN Clarivate Analytics Web of Science\nVR 1.0\n")
            for block in range(60):
                out.write(b"".join(record % number for number in range(block * 10000, (block + 1) * 10000)))
            out.write(b"EF\n")
        older = b"the input of an earlier run\n"
        self.write("data.txt", older)
        for signal_number in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=signal_number):
                run = subprocess.Popen([BIN, "--batch", "savedrecs.txt"], cwd=self.folder, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)
                deadline = time.time() + 60
                while not any("joining" in name for name in os.listdir(self.folder)) and time.time() < deadline:
                    self.assertIsNone(run.poll(), "the join ended before its new file was seen")
                    time.sleep(0.002)
                run.send_signal(signal_number)
                _, errors = run.communicate(timeout=60)
                self.assertEqual(run.returncode, 128 + signal_number, errors)
                self.assertEqual(errors.decode(),
                                 "wosnet: interrupted; the join was stopped and data.txt is as it was\n")
                with open(os.path.join(self.folder, "data.txt"), "rb") as kept:
                    self.assertEqual(kept.read(), older)
                self.assertEqual(sorted(os.listdir(self.folder)), ["data.txt", "savedrecs.txt"])

    def test_the_output_itself_is_refused_before_anything_is_read(self):
        export = sample("jmithani-wiki-ba-10records-2017.txt")
        self.write("savedrecs.txt", export)
        os.link(os.path.join(self.folder, "savedrecs.txt"), os.path.join(self.folder, "same-file.txt"))
        # The second `wosnet join *.txt > data.txt`: the shell has emptied data.txt, which *.txt names.
        cases = [
            ("data.txt", "wosnet join *.txt > data.txt", "data.txt"),
            ("data.txt", "wosnet join savedrecs.txt ./data.txt >> data.txt", "./data.txt"),
            ("same-file.txt", "wosnet join savedrecs.txt >> same-file.txt", "savedrecs.txt"),
        ]
        for output, command, named in cases:
            with self.subTest(command=command):
                if output == "data.txt":
                    self.write("data.txt", export)
                with open(os.path.join(self.folder, output), "rb") as before:
                    kept = before.read() if ">>" in command else b""
                result = subprocess.run(command.replace("wosnet", "'%s'" % BIN, 1), shell=True, cwd=self.folder,
                                        capture_output=True, timeout=60)
                errors = result.stderr.decode()
                self.assertEqual(result.returncode, 1, errors)
                self.assertEqual(errors, "wosnet: %s is the join's own output (standard output), so it cannot also "
                                         "be joined; leave it out of the files to join\n" % named)
                with open(os.path.join(self.folder, output), "rb") as after:
                    self.assertTrue(after.read() == kept, "the output was written to")

    def test_the_opening_page_says_what_was_joined(self):
        record = lambda n: b"PT J\nAU Page, A\nTI Record %d\nC1 Univ Leiden, Leiden, Netherlands.\nUT WOS:%09d\nER\n\n" % (n, n)
        first = self.write("savedrecs.txt", b"FN Clarivate Analytics Web of Science\nVR 1.0\n" + record(1) + record(2) + b"EF\n")
        second = self.write("savedrecs (1).txt", b"FN Clarivate Analytics Web of Science\nVR 1.0\n" + record(2) + b"EF\n")
        for names, shown in [([first, second], b"The 2 downloads named on the command line were joined into "
                                                b"\"data.txt\",\neach record once: 2 records kept, 1 duplicate "
                                                b"left out.\nThis run reads \"data.txt\".\n"),
                             ([], b"Rename it into \"data.txt\", please.\n")]:
            with self.subTest(names=names):
                result = subprocess.run([BIN, *names], cwd=self.folder, capture_output=True, input=b"\r\r\r\r",
                                        timeout=60)
                self.assertEqual(result.returncode, 0, result.stderr[-2000:])
                self.assertIn(shown, result.stdout)
                self.assertEqual(b"too long a filename" in result.stdout, not names)

    def test_files_of_an_earlier_run_are_not_taken_for_downloads(self):
        # `wosnet *.txt` in a folder that holds a run's results names its text
        # files too: the run says which one is its own, and changes nothing.
        export = sample("jmithani-wiki-ba-10records-2017.txt")
        good = self.write("savedrecs.txt", export)
        self.write("data.txt", export)
        self.write("abstract.txt", b"an earlier run's abstracts\n")
        self.write("vosviewer-map.txt", b"id\tlabel\n")
        for files in (["abstract.txt"], ["./vosviewer-map.txt"]):
            for options in ([], ["--batch"]):
                with self.subTest(files=files, options=options):
                    result = subprocess.run([BIN, *options, good, *files], cwd=self.folder, capture_output=True,
                                            input=b"", timeout=60)
                    self.assertEqual(result.returncode, 1, result.stderr[-2000:])
                    self.assertEqual(result.stderr.decode(),
                                     "wosnet: %s is a file of an earlier run in this folder, not a download; "
                                     "name the downloads alone, as in wosnet savedrecs*.txt\n" % files[0])
                    with open(os.path.join(self.folder, "data.txt"), "rb") as kept:
                        self.assertEqual(kept.read(), export)
                    self.assertEqual(sorted(os.listdir(self.folder)),
                                     ["abstract.txt", "data.txt", "savedrecs.txt", "vosviewer-map.txt"])

    def test_refused_files_leave_data_txt_alone(self):
        export = sample("jmithani-wiki-ba-10records-2017.txt")
        tab_delimited = b"PT\tAU\tBA\tBE\tGP\tAF\tTI\tSO\tUT\r\nJ\tSmith, J\t\t\t\tSmith, John\tA title\tA JOURNAL\tWOS:1\r\n"
        cases = [
            ("utf16.txt", b"\xff\xfe" + export.decode("utf-8").encode("utf-16-le"), "UTF-16", True),
            ("utf16-no-mark.txt", export.decode("utf-8").encode("utf-16-be"), "UTF-16", True),
            ("tabs.txt", tab_delimited, "tab-delimited", True),
            ("notes.txt", b"These are my notes on the search.\n", "no record", True),
            ("missing.txt", None, "cannot read missing.txt", False),
        ]
        for name, data, reason, names_plain_text in cases:
            with self.subTest(file=name):
                if data is not None:
                    self.write(name, data)
                good = self.write("good.txt", export)
                self.write("data.txt", b"the input of an earlier run\n")
                for command in ([BIN, good, name], [BIN, "--batch", good, name], [BIN, "join", good, name]):
                    result = subprocess.run(command, cwd=self.folder, capture_output=True, input=b"", timeout=60)
                    errors = result.stderr.decode()
                    self.assertEqual(result.returncode, 1, errors)
                    self.assertEqual(result.stdout, b"")
                    self.assertEqual(errors.count("\n"), 1, errors)
                    self.assertTrue(errors.startswith("wosnet: "), errors)
                    self.assertIn(name, errors)
                    self.assertIn(reason, errors)
                    if names_plain_text:
                        self.assertIn('choose the "Plain text" format', errors)
                with open(os.path.join(self.folder, "data.txt"), "rb") as kept:
                    self.assertEqual(kept.read(), b"the input of an earlier run\n")
                self.assertEqual(sorted(os.listdir(self.folder)), sorted({"data.txt", "good.txt", name} - (
                    set() if data is not None else {name})))
                if data is not None:
                    os.remove(os.path.join(self.folder, name))


if __name__ == "__main__":
    unittest.main()
