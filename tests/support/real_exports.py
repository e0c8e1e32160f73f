"""Support of the whole-program Python tests: the real exports and dbfread.

dbfread comes from the distribution's python3-dbfread, so a test started by
another interpreter starts itself again under /usr/bin/python3; call
`use_system_python(__file__)` before importing dbfread.
"""

import os
import sys

SAMPLES = os.environ.get("WOSNET_SAMPLES", "")
BINARY = os.environ.get("WOSNET_BIN", "")
SYSTEM_PYTHON = "/usr/bin/python3"


def use_system_python(script):
    try:
        import dbfread  # noqa: F401
    except ImportError:
        if os.path.exists(SYSTEM_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON):
            os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON, script] + sys.argv[1:])
        raise


def sample_files():
    """The real exports of the samples folder, or none when it is absent."""
    if not SAMPLES or not os.path.isdir(SAMPLES):
        return []
    return sorted(
        os.path.join(SAMPLES, name)
        for name in os.listdir(SAMPLES)
        if name.endswith((".txt", ".isi"))
    )
