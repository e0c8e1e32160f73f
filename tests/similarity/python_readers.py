"""Opens the run's tables and Pajek files with the packaged readers.

dbfread and networkx come with the system's python3; when the first python3 on
the path lacks them, importing this module runs the calling test again with
another python3 on the path that has them.
"""

import os
import subprocess
import sys


def _readers_available():
    try:
        import dbfread  # noqa: F401
        import networkx  # noqa: F401
    except ImportError:
        return False
    return True


def _rerun_with_a_python_that_has_the_readers():
    if os.environ.get("WOSNET_READERS_RERUN"):
        return
    seen = {os.path.realpath(sys.executable)}
    for folder in os.get_exec_path():
        candidate = os.path.join(folder, "python3")
        if not os.access(candidate, os.X_OK) or os.path.realpath(candidate) in seen:
            continue
        seen.add(os.path.realpath(candidate))
        probe = subprocess.run([candidate, "-c", "import dbfread, networkx"], capture_output=True)
        if probe.returncode == 0:
            environment = dict(os.environ, WOSNET_READERS_RERUN="1")
            script = os.path.abspath(sys.argv[0])
            os.execve(candidate, [candidate, script] + sys.argv[1:], environment)


if not _readers_available():
    _rerun_with_a_python_that_has_the_readers()

HAVE_READERS = _readers_available()


def table_rows(path):
    """The field names and the rows (lists of values) of a dBASE table."""
    import dbfread

    table = dbfread.DBF(path, encoding="latin-1", char_decode_errors="strict")
    fields = table.field_names
    return fields, [[record[field] for field in fields] for record in table]
