"""The category vector runs beside the city network when the program may use
two processors: every file of a run is the same as with one processor (the
date in the table headers aside), also with --places and --cosines, and a
failure of the phase beside stops the run with the same message and exit
status as in the usual order.
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import BIN, Folder, results_without_dates, sample_files  # noqa: E402


def one_processor():
    """A preexec_fn that leaves the child one of the processors it may use."""
    first = min(os.sched_getaffinity(0))

    def limit():
        os.sched_setaffinity(0, {first})

    return limit


def run_batch(folder, options, preexec_fn=None):
    return subprocess.run([BIN, "--batch"] + options, cwd=folder.path, stdin=subprocess.DEVNULL,
                          capture_output=True, preexec_fn=preexec_fn, timeout=600)


@unittest.skipUnless(BIN and os.path.exists(BIN), "no program binary")
@unittest.skipUnless(len(os.sched_getaffinity(0)) >= 2, "one processor: nothing runs beside")
class PhasesBeside(unittest.TestCase):
    def inputs(self):
        samples = [path for path in sample_files() if "1000records" in path or "192records-crlf" in path]
        return [None] + samples  # None: the example input

    def test_the_files_are_those_of_a_run_on_one_processor(self):
        for data in self.inputs():
            for options in ([], ["--places", "--cosines", "--min-occurrence", "2"]):
                with self.subTest(data=os.path.basename(data or "example"), options=options):
                    with Folder(**({} if data is None else {"data": data})) as alone, \
                            Folder(**({} if data is None else {"data": data})) as beside:
                        first = run_batch(alone, options, one_processor())
                        second = run_batch(beside, options)
                        self.assertEqual(first.returncode, second.returncode, second.stderr[-2000:])
                        # The summary names the folder: the rest of it is the same.
                        self.assertEqual(first.stdout.replace(alone.path.encode(), b"FOLDER"),
                                         second.stdout.replace(beside.path.encode(), b"FOLDER"))
                        expected, found = results_without_dates(alone), results_without_dates(beside)
                        self.assertEqual(sorted(found), sorted(expected))
                        for name in expected:
                            self.assertEqual(found[name], expected[name], name)

    def test_a_failure_of_the_phase_beside_stops_the_run_as_in_the_usual_order(self):
        outcomes = []
        for preexec_fn in (one_processor(), None):
            with Folder() as folder:
                os.mkdir(folder.file("wc10.vec"))  # the category vector cannot make its file
                result = run_batch(folder, [], preexec_fn)
                with open(folder.file("report.html"), encoding="utf-8") as page:
                    stopped = "The run stopped: Create error: wc10.vec (Is a directory)" in page.read()
                outcomes.append((result.returncode, result.stderr.decode(), stopped))
        self.assertEqual(outcomes[0], outcomes[1])
        self.assertEqual(outcomes[0][0], 1)
        self.assertIn("wosnet: stopped: Create error: wc10.vec (Is a directory)", outcomes[0][1])
        self.assertTrue(outcomes[0][2])


if __name__ == "__main__":
    unittest.main()
