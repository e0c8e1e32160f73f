"""A run under a limit of its address space (ulimit -v): a little above what
the run needs, it completes with the results of an unlimited run; well below
it, it ends with status 1 and "Out of memory" on standard error, never with
a crash, and leaves only valid tables behind. Every limit tried on the way
to the need (a search between the two) must end one of these two ways.

AddressSanitizer reserves terabytes of address space at start, so a
sanitizer build cannot run under such a limit: the test is skipped there.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import (BIN, Folder, address_space_limited, damaged_tables, long_input,  # noqa: E402
                            results_without_dates, run, sanitizer_build, use_python_with)

use_python_with("dbfread")

MB = 1 << 20
COPIES = 150
# Just above what loading the program and its libraries takes: the search
# starts there, where not even the terminal's threads can start.
ABOVE_LOADING = 2 * MB
HIGHEST = 512 * MB
OUT_OF_MEMORY = b"wosnet: stopped: Out of memory: the system refused the memory the run needs"


def starts_under(limit):
    """Whether the program and its shared libraries load under the limit."""
    return subprocess.run([BIN, "--version"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          preexec_fn=address_space_limited(limit)).returncode == 0


def loading_need():
    low, high = MB, HIGHEST
    while high - low > MB:
        middle = (low + high) // 2
        if starts_under(middle):
            high = middle
        else:
            low = middle
    return high


@unittest.skipIf(sanitizer_build(), "a sanitizer build cannot run under a limit of its address space")
class MemoryLimit(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix="wosnet-memory-")
        cls.input = os.path.join(cls.home, "data.txt")
        long_input(cls.input, COPIES)
        with Folder(cls.input) as folder:
            result = run(folder)
            assert result.returncode == 0, result.stderr[-2000:]
            cls.unlimited = results_without_dates(folder)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.home, ignore_errors=True)

    def limited_run(self, limit):
        """Runs under the limit; True when the run completed, False when it
        ended for want of memory, as it must."""
        with Folder(self.input) as folder:
            result = run(folder, preexec_fn=address_space_limited(limit))
            if result.returncode == 0:
                produced = results_without_dates(folder)
                differing = sorted(name for name in set(produced) | set(self.unlimited)
                                   if produced.get(name) != self.unlimited.get(name))
                self.assertEqual(differing, [], "limit %d MB" % (limit // MB))
                return True
            self.assertEqual(result.returncode, 1, "limit %d MB: %r" % (limit // MB, result.stderr[-2000:]))
            self.assertIn(OUT_OF_MEMORY, result.stderr)
            self.assertEqual(damaged_tables(folder), {})
            again = run(folder)
            self.assertEqual(again.returncode, 0, again.stderr[-2000:])
            return False

    def test_limits_below_and_above_the_need(self):
        # The libraries take a part of the address space before the run
        # begins; the report's layout module (igraph with its numeric
        # libraries) takes more near its end.
        low, high = loading_need() + ABOVE_LOADING, HIGHEST
        # Well below the need: the clear end.
        self.assertFalse(self.limited_run(low))
        self.assertTrue(self.limited_run(high))
        while high - low > MB:
            middle = (low + high) // 2
            if self.limited_run(middle):
                high = middle
            else:
                low = middle
        need = high
        print("the run needs about %d MB of address space" % (need // MB))
        # A little above the need. (Near it, the background writer's timing
        # decides whether its queue gets memory; without, the run writes
        # directly and needs less.)
        self.assertTrue(self.limited_run(need + need // 4))

    def test_every_limit_up_to_the_need(self):
        # The search above tries a few limits only; a thread that cannot
        # start, or the read-ahead without memory for a piece, each fail
        # under limits of their own between the two ends, and once ended
        # the run with another message.
        low = loading_need() + ABOVE_LOADING
        completed = False
        for limit in range(low, HIGHEST, MB):
            if self.limited_run(limit):
                completed = True
                break
        self.assertTrue(completed)


if __name__ == "__main__":
    unittest.main()
