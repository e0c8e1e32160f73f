"""Runs the recipes of the guide's section "Opening the results" on real
exports, not only on the invented example: the SciELO download, whose city
labels are cut by the field width inside accented letters, and a download of
two records with CR LF line ends.

For each export wosnet runs in a folder of its own with the default
thresholds and cosines; then every runnable block of the section runs there
in document order, as tests/docs/commands_test.py runs the guide's blocks,
with wosnet on the path (needs=PROGRAM skips a block where that program is not installed; R blocks
are skipped without R). The PSPP recipe must count one case per document.
DOCS_TEST_VERBOSE=1 shows what each block printed.
"""

import fnmatch
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from commands_test import BIN, blocks_of, python_with_readers  # noqa: E402

SAMPLES = os.environ.get("WOSNET_SAMPLES", "")
EXPORTS = ["*scielo*", "*2records-crlf*"]
SECTION = re.compile(r"^## 7\. ")
NEXT_SECTION = re.compile(r"^## 8\. ")
GUIDE = os.path.join("docs", "user-guide.md")
VALID_CASES = re.compile(r"^\|Valid N \(listwise\)\s*\|\s*(\d+)\|", re.M)


def section_blocks():
    """The runnable blocks between the headings of sections 7 and 8."""
    source = os.path.abspath(os.environ["WOSNET_SOURCE_DIR"])
    with open(os.path.join(source, GUIDE), encoding="utf-8") as file:
        lines = file.read().split("\n")
    start = next(number for number, line in enumerate(lines, 1) if SECTION.match(line))
    end = next(number for number, line in enumerate(lines, 1) if NEXT_SECTION.match(line))
    return [block for block in blocks_of(GUIDE) if start < block.line < end and "runnable" in block.info.split()]


def command_for(block, python):
    """The command of a block, or the reason it is not run here."""
    words = block.info.split()
    for word in words:
        if word.startswith("needs=") and shutil.which(word[len("needs="):]) is None:
            return None, "%s is not installed" % word[len("needs="):]
    language = words[0]
    if language == "sh":
        return ["bash", "-e", "-o", "pipefail", "-c", block.code], None
    if language == "python":
        return ([python, "-c", block.code], None) if python else (None, "no python3 with dbfread and networkx")
    if language == "r":
        rscript = shutil.which("Rscript")
        return ([rscript, "-e", block.code], None) if rscript else (None, "R is not installed")
    raise AssertionError("%s: no way to run %r blocks" % (block.where(), language))


def documents_in(path):
    with open(path, "rb") as file:
        return sum(1 for line in file if line.lstrip(b"\xef\xbb\xbf").startswith(b"PT "))


def run_recipes(export, folder, blocks, python, environment):
    shutil.copy(export, os.path.join(folder, "data.txt"))
    run = subprocess.run([BIN], input=b"x\r\rY", cwd=folder, capture_output=True, timeout=600)
    if run.returncode != 0:
        print("FAIL %s: wosnet ended with %d" % (os.path.basename(export), run.returncode))
        return 1
    documents = documents_in(os.path.join(folder, "data.txt"))
    failures = 0
    for block in blocks:
        where = "%s on %s" % (block.where(), os.path.basename(export))
        command, reason = command_for(block, python)
        if command is None:
            print("skip %s: %s" % (where, reason))
            continue
        result = subprocess.run(command, cwd=folder, env=environment, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=600)
        output = (result.stdout + result.stderr).decode("utf-8", "replace")
        if result.returncode != 0:
            print("FAIL %s: exit status %d\n%s\n--- output (end) ---\n%s"
                  % (where, result.returncode, block.code.rstrip(), output[-3000:]))
            failures += 1
            continue
        if re.search(r"^pspp ", block.code, re.M):
            cases = VALID_CASES.findall(output)
            if cases != [str(documents)]:
                print("FAIL %s: PSPP counts %s cases, the download has %d documents" % (where, cases, documents))
                failures += 1
                continue
        print("ok   %s" % where)
        if os.environ.get("DOCS_TEST_VERBOSE"):
            print(output)
    return failures


def main():
    names = os.listdir(SAMPLES) if os.path.isdir(SAMPLES) else []
    exports = [os.path.join(SAMPLES, sorted(fnmatch.filter(names, pattern))[0])
               for pattern in EXPORTS if fnmatch.filter(names, pattern)]
    if len(exports) < len(EXPORTS):
        print("skip: the real exports %s are not on this machine" % EXPORTS)
        return 0
    blocks = section_blocks()
    if not blocks:
        print("FAIL %s: no runnable block in the section" % GUIDE)
        return 1
    python = python_with_readers()
    root = tempfile.mkdtemp(prefix="wosnet-recipes-")
    try:
        home = os.path.join(root, "home")  # LibreOffice keeps its profile there
        os.mkdir(home)
        # wosnet on the path, as the guide's commands have it, for a recipe that runs it again.
        search = ([os.path.dirname(python)] if python else []) + [os.path.dirname(os.path.abspath(BIN))]
        environment = dict(os.environ, HOME=home, LC_ALL="C.UTF-8",
                           PATH=os.pathsep.join(search + [os.environ.get("PATH", "")]))
        failures = 0
        for index, export in enumerate(exports):
            folder = os.path.join(root, str(index))
            os.mkdir(folder)
            failures += run_recipes(export, folder, blocks, python, environment)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
