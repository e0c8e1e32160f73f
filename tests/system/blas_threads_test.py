"""The program on a machine whose BLAS is OpenBLAS, as numpy, scipy or R
make it on Debian: OpenBLAS starts a thread per processor when it is loaded,
and under a limit of the address space (ulimit -v) that pool fails or spins
for ever. The program loads no BLAS at start, and when the report draws
the network the BLAS gets one thread: `wosnet --version` under 300,000 KB
and a whole run of a real export under 600,000 KB end normally, and a run
has no more threads than the import's own.

The test machine may have another BLAS selected, so OpenBLAS is put first
on the library path (Debian's openblas-pthread folder, which holds its
libblas.so.3 and liblapack.so.3). A sanitizer build cannot run under such
a limit and is skipped.
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import BIN, SAMPLES, address_space_limited, sanitizer_build  # noqa: E402

KB = 1024
VERSION_LIMIT = 300000 * KB
RUN_LIMIT = 600000 * KB
TIMEOUT = 120
# Variables by which a user's environment sets the BLAS's thread count;
# the runs here start without them, as most users' do, or with a pool asked for.
THREAD_VARIABLES = ("OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS", "BLIS_NUM_THREADS",
                    "MKL_NUM_THREADS")
# What links the system's BLAS: none of it may be linked into the program.
BLAS_LINKED = re.compile(r"^\s*(libigraph|libblas|liblapack|libopenblas|libgomp|libarpack)\S*", re.M)


def openblas_folder():
    """Debian's folder of OpenBLAS as the system's BLAS, or None."""
    for folder in sorted(glob.glob("/usr/lib/*/openblas-pthread")) + ["/usr/lib/openblas-pthread"]:
        if os.path.exists(os.path.join(folder, "libblas.so.3")):
            return folder
    return None


def thousand_record_export():
    found = sorted(glob.glob(os.path.join(SAMPLES, "gaarbelaez-*1000records*.txt"))) if SAMPLES else []
    return found[0] if found else None


def environment(openblas, **settings):
    base = {name: value for name, value in os.environ.items() if name not in THREAD_VARIABLES}
    base.pop("LD_PRELOAD", None)
    base["LD_LIBRARY_PATH"] = openblas
    base.update(settings)
    return base


def threads_of(pid):
    """The Threads: line of the process's status, or None once it is gone."""
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("Threads:"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        return None
    return None


def watched_run(arguments, folder, env, limit):
    """Runs the program and reads its thread count every millisecond until
    it ends: (status, standard error, the most threads seen). A run that does
    not end within the timeout is killed and fails the test."""
    with tempfile.TemporaryFile() as errors:
        process = subprocess.Popen(arguments, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=errors, preexec_fn=address_space_limited(limit))
        most = 0
        deadline = time.monotonic() + TIMEOUT
        while process.poll() is None:
            if time.monotonic() > deadline:
                process.kill()
                process.wait()
                raise AssertionError("%s did not end within %d s; it had %d threads"
                                     % (" ".join(arguments), TIMEOUT, most))
            most = max(most, threads_of(process.pid) or 0)
            time.sleep(0.001)
        errors.seek(0)
        return process.returncode, errors.read().decode("utf-8", "replace"), most


@unittest.skipIf(sanitizer_build(), "a sanitizer build cannot run under a limit of its address space")
class OpenBlasMachine(unittest.TestCase):
    def setUp(self):
        self.openblas = openblas_folder()
        if self.openblas is None:
            self.skipTest("OpenBLAS is not installed (Debian's libopenblas0-pthread)")
        self.folder = tempfile.mkdtemp(prefix="wosnet-blas-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_program_links_no_blas(self):
        linked = subprocess.run(["ldd", BIN], capture_output=True, text=True, env=environment(self.openblas))
        self.assertEqual(linked.returncode, 0, linked.stderr)
        self.assertEqual(BLAS_LINKED.findall(linked.stdout), [], linked.stdout)

    def test_version_under_an_address_space_limit(self):
        for settings in ({}, {"OPENBLAS_NUM_THREADS": str(os.cpu_count() or 4)}):
            status, errors, _ = watched_run([BIN, "--version"], self.folder,
                                            environment(self.openblas, **settings), VERSION_LIMIT)
            self.assertEqual((status, errors), (0, ""), settings)

    def test_whole_run_under_an_address_space_limit_keeps_the_imports_threads(self):
        export = thousand_record_export()
        if export is None:
            self.skipTest("the shared 1,000-record export is not on this machine")
        shutil.copy(export, os.path.join(self.folder, "data.txt"))
        arguments = [BIN, "--batch", "--min-occurrence", "2"]
        # The import's own threads: the most seen in the same run with the
        # BLAS told to start no pool. Their timing decides whether one of
        # them ends before the next starts, so the most seen varies by one
        # from run to run; a pool of OpenBLAS adds a thread for every
        # processor but one, which only two or more processors tell apart.
        pool = len(os.sched_getaffinity(0)) - 1
        one_thread = {name: "1" for name in THREAD_VARIABLES}
        status, errors, own = watched_run(arguments, self.folder, environment(self.openblas, **one_thread), RUN_LIMIT)
        self.assertEqual(status, 0, errors[-2000:])
        with open(os.path.join(self.folder, "report.html"), encoding="utf-8") as page:
            told_one_thread = page.read()
        # As most users start it, and as one who asked numpy for a pool.
        for settings in ({}, {"OPENBLAS_NUM_THREADS": str(os.cpu_count() or 4)}):
            status, errors, most = watched_run(arguments, self.folder, environment(self.openblas, **settings),
                                               RUN_LIMIT)
            self.assertEqual(status, 0, "%s: %s" % (settings, errors[-2000:]))
            if pool >= 2:
                self.assertLess(most, own + pool, "%s: %d threads, the import's own are %d" % (settings, most, own))
            with open(os.path.join(self.folder, "report.html"), encoding="utf-8") as page:
                report = page.read()
            self.assertIn("force-directed layout", report)
            self.assertNotIn("on a circle", report)
            self.assertEqual(report, told_one_thread)


if __name__ == "__main__":
    unittest.main()
