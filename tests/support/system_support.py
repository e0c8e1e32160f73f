"""What the Python tests share: where the program, its test tools, the
example and the real exports are; the one way to an interpreter that has the
packaged readers (dbfread, networkx); scratch folders with an input, runs of
the real program with keys and limits, and a strict check of every table left
behind, by an independent dBASE reader and by the layout.

A test that reads tables calls `use_python_with("dbfread")` (and "networkx"
for the Pajek files) before it imports them: when this interpreter lacks
them, the test starts again under the first python3 that has them (the
system's own, then those on the path), or is skipped when none has.
"""

import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile

SYSTEM_PYTHON = "/usr/bin/python3"


def _has_modules(python, modules):
    probe = subprocess.run([python, "-c", "import " + ", ".join(modules)], capture_output=True)
    return probe.returncode == 0


def python_with(*modules, other_than_this=False):
    """The first python3 that has the modules: this interpreter (unless
    other_than_this), the system's own, then those on the path; None when
    none has them."""
    seen = set()
    candidates = [SYSTEM_PYTHON] + [os.path.join(folder, "python3") for folder in os.get_exec_path()]
    if other_than_this:
        seen.add(os.path.realpath(sys.executable))
    else:
        candidates.insert(0, sys.executable)
    for candidate in candidates:
        if not os.access(candidate, os.X_OK) or os.path.realpath(candidate) in seen:
            continue
        seen.add(os.path.realpath(candidate))
        if _has_modules(candidate, modules):
            return candidate
    return None


def use_python_with(*modules):
    """Returns when this interpreter has the modules; otherwise runs the
    calling test again with a python3 that has them, or skips it (exit 0)."""
    try:
        for module in modules:
            __import__(module)
        return
    except ImportError:
        pass
    missing = " and ".join(modules) + (" is" if len(modules) == 1 else " are")
    if not os.environ.get("WOSNET_PYTHON_RERUN"):
        candidate = python_with(*modules, other_than_this=True)
        if candidate:
            environment = dict(os.environ, WOSNET_PYTHON_RERUN="1")
            script = os.path.abspath(sys.argv[0])
            os.execve(candidate, [candidate, script] + sys.argv[1:], environment)
    print(missing + " not installed; skipped")
    sys.exit(0)


BIN = os.environ.get("WOSNET_BIN", "")
SOURCE = os.environ.get("WOSNET_SOURCE_DIR", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
SAMPLES = os.environ.get("WOSNET_SAMPLES", "")
# The test programs and tools: build/<preset>/tests beside build/<preset>/src/wosnet.
TOOLS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(BIN))), "tests") if BIN else ""
EXAMPLE = os.path.join(SOURCE, "examples", "data.txt")


def tool(name):
    """The path of a test tool (such as "cities_tool_city_network"), or None
    when it is not built."""
    path = os.path.join(TOOLS, name) if TOOLS else ""
    return path if path and os.path.exists(path) else None


def sample_files():
    """The real exports of the samples folder, or none when it is absent."""
    if not SAMPLES or not os.path.isdir(SAMPLES):
        return []
    return sorted(
        os.path.join(SAMPLES, name)
        for name in os.listdir(SAMPLES)
        if name.endswith((".txt", ".isi")) and name[0].isalnum()
    )


def skip_without_program_or_samples(test):
    """Skips the test when the program binary or the real exports are missing."""
    if not BIN or not os.path.exists(BIN):
        test.skipTest("no program binary")
    if not sample_files():
        test.skipTest("no real exports on this machine")


# Keys for a whole run: the introduction, Enter for the threshold and the
# minimum, Y for the cosines.
WHOLE_RUN_KEYS = b"\r\r\rY"


class Folder:
    """A temporary working folder holding a copy of the example input."""

    def __init__(self, data=EXAMPLE):
        self.path = tempfile.mkdtemp(prefix="wosnet-fault-")
        if data is not None:
            shutil.copy(data, os.path.join(self.path, "data.txt"))

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        subprocess.run(["chmod", "-R", "u+rwX", self.path], capture_output=True)
        shutil.rmtree(self.path, ignore_errors=True)

    def file(self, name):
        return os.path.join(self.path, name)

    def names(self):
        return sorted(os.listdir(self.path))


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def run_cases(cases, prefix, failures_of=(AssertionError, subprocess.TimeoutExpired)):
    """Runs each (name, case) in a fresh scratch folder, given as a path; prints
    ok or FAIL with the reason for each and returns the exit status (1 when one failed)."""
    failures = 0
    for name, case in cases:
        folder = tempfile.mkdtemp(prefix=prefix)
        try:
            case(folder)
            print("ok   %s" % name)
        except failures_of as error:
            failures += 1
            print("FAIL %s: %s" % (name, error))
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    return 1 if failures else 0


def run(folder, command=None, keys=WHOLE_RUN_KEYS, preexec_fn=None, timeout=600, environment=None):
    """Runs the program (or a tool) in the folder with piped keys."""
    return subprocess.run(
        command or [BIN],
        input=keys,
        cwd=folder.path,
        capture_output=True,
        preexec_fn=preexec_fn,
        timeout=timeout,
        env=environment,
    )


def address_space_limited(limit):
    """A preexec_fn that limits the child's address space to `limit` bytes,
    as ulimit -v does."""
    def limit_memory():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    return limit_memory


def run_on_download(folder, data, options):
    """Makes the folder with data as its data.txt and runs the program there
    with the options: standard input empty, TERM unset."""
    os.makedirs(folder)
    with open(os.path.join(folder, "data.txt"), "wb") as out:
        out.write(data)
    env = dict(os.environ)
    env.pop("TERM", None)
    return subprocess.run([BIN] + list(options), cwd=folder, stdin=subprocess.DEVNULL, capture_output=True, env=env,
                          timeout=600)


def table_faults(path):
    """What is wrong with a table file, or an empty list: the layout of its
    header, descriptors, rows and end byte, and every row read by dbfread."""
    with open(path, "rb") as table:
        data = table.read()
    if len(data) < 32:
        return ["%d bytes, shorter than a file header" % len(data)]
    version = data[0]
    count, header_length, row_length = struct.unpack("<IHH", data[4:12])
    faults = []
    if version not in (0x03, 0x83):
        faults.append("version byte %#x" % version)
    if (header_length - 2) % 32 != 0 or header_length < 66 or len(data) < header_length:
        return faults + ["header length %d" % header_length]
    if data[header_length - 2 : header_length] != b"\r\0":
        faults.append("no header terminator")
    expected = header_length + count * row_length + 1
    if len(data) != expected:
        faults.append("%d bytes for %d rows; %d expected" % (len(data), count, expected))
    elif data[-1:] != b"\x1a":
        faults.append("no end byte")
    widths = 1
    for start in range(32, header_length - 2, 32):
        kind = chr(data[start + 11])
        widths += data[start + 16] + (data[start + 17] * 256 if kind == "C" else 0)
    if widths != row_length:
        faults.append("row length %d, fields %d" % (row_length, widths))
    if faults:
        return faults
    import dbfread

    try:
        table = dbfread.DBF(path, encoding="latin-1", char_decode_errors="replace", load=True)
        rows = len(table.records) + len(table.deleted)
    except Exception as error:  # any complaint of the reader is a fault
        return ["dbfread: %s" % error]
    if rows != count:
        return ["dbfread read %d rows of %d" % (rows, count)]
    return []


def damaged_tables(folder):
    """Every table of the folder that is not a valid table, with its faults."""
    damaged = {}
    for name in folder.names():
        if name.endswith(".dbf"):
            faults = table_faults(folder.file(name))
            if faults:
                damaged[name] = faults
    return damaged


def sanitizer_build():
    """Whether the program was built with a sanitizer (it then runs slower
    and cannot run under a limit of its address space)."""
    linked = subprocess.run(["ldd", BIN], capture_output=True).stdout
    return any(name in linked for name in (b"libasan", b"libubsan", b"libtsan"))


def no_sanitizer_report(result):
    text = result.stderr.decode("latin-1")
    return "Sanitizer" not in text and "runtime error" not in text


class Session:
    """The program with keys sent as the test goes and its screen log read as
    it comes (standard output is a pipe: the screen arrives as plain lines)."""

    def __init__(self, folder, command=None, preexec_fn=None):
        self.process = subprocess.Popen(command or [BIN], cwd=folder.path, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=preexec_fn)
        self.screen = b""

    def wait_for(self, text, timeout=120):
        """Reads the screen log until the text shows; the log read so far."""
        import select
        import time

        wanted = text.encode("latin-1")
        deadline = time.time() + timeout
        while wanted not in self.screen:
            ready, _, _ = select.select([self.process.stdout], [], [], max(deadline - time.time(), 0))
            chunk = os.read(self.process.stdout.fileno(), 65536) if ready else b""
            if not chunk:
                raise AssertionError("%r did not show; the screen log ends:\n%s"
                                     % (text, self.screen[-1500:].decode("latin-1")))
            self.screen += chunk
        return self.screen.decode("latin-1")

    def send(self, keys):
        self.process.stdin.write(keys)
        self.process.stdin.flush()

    def finish(self, keys=b"", timeout=600):
        """Sends the last keys, ends the input, and waits: status and stderr."""
        out, errors = self.process.communicate(keys, timeout=timeout)
        self.screen += out
        return self.process.returncode, errors.decode("latin-1")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.communicate()


NOBODY = 65534


def as_nobody_if_root():
    """For runs where permission bits must count: as root they do not, so the
    program runs as the user nobody; None when that is not needed."""
    if os.geteuid() != 0:
        return None

    def drop():
        os.setgroups([])
        os.setgid(NOBODY)
        os.setuid(NOBODY)

    return drop


def nobody_can_run(program=None):
    """Whether the program can be run as nobody in a scratch folder: the
    folders that hold the program and the scratch folders must let other
    users in, which a checkout in root's home does not."""
    if os.geteuid() != 0:
        return True
    scratch = tempfile.mkdtemp(prefix="wosnet-nobody-")
    try:
        os.chmod(scratch, 0o777)
        probe = subprocess.run([program or BIN, "--version"], capture_output=True, cwd=scratch,
                               preexec_fn=as_nobody_if_root())
        return probe.returncode == 0
    except OSError:  # the program or the folder cannot be entered: exec or chdir refused
        return False
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def long_input(path, copies):
    """The example's documents repeated, for a run that lasts a while."""
    with open(EXAMPLE, "rb") as example:
        text = example.read()
    first = text.index(b"PT J")
    with open(path, "wb") as out:
        out.write(text[:first] + text[first:] * copies)


def results_without_dates(folder):
    """Every file of the folder (a Folder or a path) with its bytes, a table's
    date of last change left out."""
    path = getattr(folder, "path", folder)
    files = {}
    for name in sorted(os.listdir(path)):
        with open(os.path.join(path, name), "rb") as result:
            data = result.read()
        if name.endswith(".dbf") and len(data) > 4:
            data = data[:1] + b"..." + data[4:]
        files[name] = data
    return files


def table_rows(path):
    """The field names and the rows (lists of values) of a dBASE table, as
    dbfread reads them."""
    import dbfread

    table = dbfread.DBF(path, encoding="latin-1", char_decode_errors="strict")
    fields = table.field_names
    return fields, [[record[field] for field in fields] for record in table]
