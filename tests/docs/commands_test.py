"""Runs every command of README.md and docs/user-guide.md, so that the
documentation cannot drift from the program.

Fenced blocks say in their info string how they run:

  sh runnable      bash, in the guide's study folder: three downloads made
                   from examples/data.txt, wosnet ($WOSNET_BIN) on the path
  python runnable  python3 (one that has dbfread and networkx), same folder
  r runnable       Rscript, same folder; skipped when R is not installed
  sh clone         bash, at the root of a copy of the source tree, with a
                   HOME of its own that holds Downloads/savedrecs.txt. The
                   installation runs through stand-ins: apt-get only
                   simulates (so every package name must exist), sudo runs
                   its command, and cmake checks the preset and target names
                   and places the built wosnet where the real build would,
                   and installs into the CMAKE_INSTALL_PREFIX given at
                   configuration (~/.local/bin is on the path, as a login
                   shell puts it there).
  text             not a command

A runnable block may add needs=PROGRAM (for example needs=soffice for a
LibreOffice command); it is skipped where that program is not installed.

The one block left plain `sh` is `tools/test`, which would run this suite
inside itself. Every other block in a command language must say how it runs.
Blocks run in document order, each in a fresh shell, with no standard input;
each must end with status 0. DOCS_TEST_VERBOSE=1 shows what each block printed.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import python_with  # noqa: E402

BIN = os.path.abspath(os.environ["WOSNET_BIN"])
SOURCE = os.path.abspath(os.environ["WOSNET_SOURCE_DIR"])
DOCUMENTS = ["README.md", os.path.join("docs", "user-guide.md")]
COMMAND_LANGUAGES = {"sh", "bash", "shell", "console", "python", "py", "r", ""}
NOT_RUN = {("sh", "tools/test")}
BLOCK_TIMEOUT = 600

FENCE = re.compile(r"^```(.*)$")


class Block:
    def __init__(self, document, line, info, code):
        self.document, self.line, self.info, self.code = document, line, info.strip(), code

    def where(self):
        return "%s:%d (```%s)" % (self.document, self.line, self.info)


def blocks_of(document):
    with open(os.path.join(SOURCE, document), encoding="utf-8") as file:
        lines = file.read().split("\n")
    found, opening, info, body = [], None, None, []
    for number, line in enumerate(lines, 1):
        match = FENCE.match(line)
        if opening is None:
            if match:
                opening, info, body = number, match.group(1), []
        elif line == "```":
            found.append(Block(document, opening, info, "\n".join(body) + "\n"))
            opening = None
        else:
            body.append(line)
    if opening is not None:
        raise AssertionError("%s:%d: the fenced block is never closed" % (document, opening))
    return found


def python_with_readers():
    """A python3 that has dbfread and networkx, or None."""
    return python_with("dbfread", "networkx")


def path_without_wosnet():
    """The search path without folders that hold some other wosnet."""
    folders = os.environ.get("PATH", "").split(os.pathsep)
    return [folder for folder in folders if folder and not os.path.exists(os.path.join(folder, "wosnet"))]


def example_records():
    """The documents of examples/data.txt, each from its PT line to its ER line."""
    with open(os.path.join(SOURCE, "examples", "data.txt"), encoding="utf-8", newline="") as file:
        lines = file.read().replace("\r\n", "\n").split("\n")
    records, current = [], None
    for line in lines:
        if line.startswith("PT "):
            current = [line]
        elif current is not None:
            current.append(line)
            if line == "ER":
                records.append(current)
                current = None
    return records


def make_downloads(folder):
    """Three downloads as the Web of Science writes them: a byte-order mark,
    the FN and VR lines, the records, and EF without a line end."""
    records = example_records()
    if len(records) < 3:
        raise AssertionError("examples/data.txt has fewer than three documents")
    third = (len(records) + 2) // 3
    names = ["savedrecs.txt", "savedrecs (1).txt", "savedrecs (2).txt"]
    for index, name in enumerate(names):
        part = records[index * third:(index + 1) * third]
        text = "FN Clarivate Analytics Web of Science\nVR 1.0\n"
        text += "".join("\n".join(record) + "\n\n" for record in part) + "EF"
        with open(os.path.join(folder, name), "wb") as out:
            out.write(b"\xef\xbb\xbf" + text.encode("utf-8"))
    return len(records)


CMAKE_STAND_IN = r'''#!/usr/bin/env python3
"""cmake as the documentation test needs it: checks names, builds nothing."""
import glob, json, os, sys

def fail(message):
    sys.stderr.write("cmake (documentation test): %s\n" % message)
    sys.exit(2)

def presets(kind):
    try:
        with open("CMakePresets.json") as file:
            return {preset["name"]: preset for preset in json.load(file).get(kind, [])}
    except OSError:
        fail("no CMakePresets.json in " + os.getcwd())

def binary_folder(configure_preset):
    preset = presets("configurePresets").get(configure_preset)
    if preset is None:
        fail("no configure preset %r" % configure_preset)
    return preset["binaryDir"].replace("${sourceDir}", os.getcwd())

def install_prefix(folder):
    """The prefix the configure step recorded, or the stand-in for /usr/local."""
    try:
        with open(os.path.join(folder, "install-prefix.txt")) as file:
            return file.read()
    except OSError:
        return os.environ["DOCS_TEST_PREFIX"]

def link(source, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    if os.path.lexists(target):
        os.remove(target)
    os.symlink(source, target)

arguments = sys.argv[1:]
if len(arguments) >= 2 and arguments[0] == "--preset":
    folder = binary_folder(arguments[1])
    os.makedirs(folder, exist_ok=True)
    for setting in arguments[2:]:
        name, _, value = setting[2:].partition("=")
        if not setting.startswith("-D") or name != "CMAKE_INSTALL_PREFIX" or not value:
            fail("the documentation may set only -DCMAKE_INSTALL_PREFIX=..., not %s" % setting)
        with open(os.path.join(folder, "install-prefix.txt"), "w") as file:
            file.write(os.path.abspath(os.path.expanduser(value)))
elif arguments[:2] == ["--build", "--preset"] and len(arguments) >= 3:
    preset = presets("buildPresets").get(arguments[2])
    if preset is None:
        fail("no build preset %r" % arguments[2])
    rest = arguments[3:]
    if rest != ["--target", "wosnet"]:
        fail("the documentation may build only --target wosnet, not %s" % rest)
    folder = binary_folder(preset["configurePreset"])
    if not os.path.isdir(folder):
        fail("%s is not configured: run cmake --preset first" % folder)
    link(os.environ["DOCS_TEST_WOSNET"], os.path.join(folder, "src", "wosnet"))
elif len(arguments) == 2 and arguments[0] == "--install":
    built = os.path.join(arguments[1], "src", "wosnet")
    if not os.path.exists(built):
        fail("nothing built in %s" % arguments[1])
    # What the project's install rules put into the prefix.
    prefix = install_prefix(arguments[1])
    link(os.path.realpath(built), os.path.join(prefix, "bin", "wosnet"))
    module = os.path.join(os.path.dirname(os.path.realpath(built)), "..", "lib", "wosnet", "libwosnet_layout.so")
    if not os.path.exists(module):
        fail("no layout module beside %s" % os.path.realpath(built))
    link(os.path.realpath(module), os.path.join(prefix, "lib", "wosnet", "libwosnet_layout.so"))
    link(os.path.abspath("docs/wosnet.1"), os.path.join(prefix, "share", "man", "man1", "wosnet.1"))
    for document in ["README.md", "docs/user-guide.md"] + sorted(glob.glob("docs/report-*.png")):
        link(os.path.abspath(document), os.path.join(prefix, "share", "doc", "wosnet", document))
else:
    fail("unexpected arguments %s" % arguments)
'''

SUDO_STAND_IN = '''#!/bin/sh
case "$1" in -*) echo "sudo (documentation test): options are not expected: $*" >&2; exit 2;; esac
exec "$@"
'''

APT_GET_STAND_IN = '''#!/bin/sh
# Simulates: checks that every package exists, installs nothing.
case " $* " in *" update "*) exit 0;; esac
exec '%s' --simulate "$@"
'''


def write_executable(path, text):
    with open(path, "w") as out:
        out.write(text)
    os.chmod(path, 0o755)


class Runner:
    def __init__(self, root):
        self.root = root
        self.home = os.path.join(root, "home")
        self.study = os.path.join(root, "study")
        self.clone = os.path.join(root, "clone")
        stand_ins = os.path.join(root, "stand-ins")
        prefix = os.path.join(root, "prefix")
        guide_bin = os.path.join(root, "guide-bin")
        for folder in (self.home, self.study, stand_ins, guide_bin, os.path.join(root, "tmp"),
                       os.path.join(self.home, "Downloads")):
            os.makedirs(folder, exist_ok=True)
        shutil.copy(os.path.join(SOURCE, "examples", "data.txt"),
                    os.path.join(self.home, "Downloads", "savedrecs.txt"))
        self.documents = make_downloads(self.study)
        shutil.copytree(SOURCE, self.clone, symlinks=True,
                        ignore=lambda folder, names: [n for n in names if n in ("build", ".git")])
        os.symlink(BIN, os.path.join(guide_bin, "wosnet"))

        write_executable(os.path.join(stand_ins, "cmake"), CMAKE_STAND_IN)
        write_executable(os.path.join(stand_ins, "sudo"), SUDO_STAND_IN)
        real_apt_get = shutil.which("apt-get")
        if real_apt_get:
            write_executable(os.path.join(stand_ins, "apt-get"), APT_GET_STAND_IN % real_apt_get)

        base = dict(os.environ, HOME=self.home, TMPDIR=os.path.join(root, "tmp"), LC_ALL="C.UTF-8")
        base.pop("WOSNET_READERS_RERUN", None)
        self.python = python_with_readers()
        python_folder = [os.path.dirname(self.python)] if self.python else []
        search = path_without_wosnet()
        # ~/.local/bin is on the path as a login shell's profile puts it there.
        self.clone_environment = dict(base, PATH=os.pathsep.join(
            [stand_ins, os.path.join(prefix, "bin"), os.path.join(self.home, ".local", "bin")] + search),
            DOCS_TEST_WOSNET=BIN, DOCS_TEST_PREFIX=prefix)
        self.study_environment = dict(base, PATH=os.pathsep.join([guide_bin] + python_folder + search))
        self.real_apt_get = real_apt_get

    def command_for(self, block):
        """The command line, folder and environment of a block, or the reason it is not run."""
        language, _, mode = block.info.partition(" ")
        words = mode.split()
        needs = [word[len("needs="):] for word in words if word.startswith("needs=")]
        mode = " ".join(word for word in words if not word.startswith("needs="))
        for program in needs:
            if shutil.which(program, path=self.study_environment["PATH"]) is None:
                return None, "%s is not installed" % program
        if mode == "clone":
            if language != "sh":
                raise AssertionError("%s: only sh blocks run in the source tree" % block.where())
            if not self.real_apt_get and "apt-get" in block.code:
                return None, "apt-get is not available here"
            return (["bash", "-e", "-o", "pipefail", "-c", block.code], self.clone, self.clone_environment), None
        if mode != "runnable":
            raise AssertionError("%s: a command block must be marked runnable or clone" % block.where())
        if language == "sh":
            return (["bash", "-e", "-o", "pipefail", "-c", block.code], self.study, self.study_environment), None
        if language == "python":
            if self.python is None:
                return None, "no python3 with dbfread and networkx"
            return ([self.python, "-c", block.code], self.study, self.study_environment), None
        if language == "r":
            rscript = shutil.which("Rscript")
            if rscript is None:
                return None, "R is not installed"
            return ([rscript, "-e", block.code], self.study, self.study_environment), None
        raise AssertionError("%s: no way to run %r blocks" % (block.where(), language))

    def run(self, block):
        command, reason = self.command_for(block)
        if command is None:
            print("skip %s: %s" % (block.where(), reason))
            return True
        arguments, folder, environment = command
        try:
            result = subprocess.run(arguments, cwd=folder, env=environment, stdin=subprocess.DEVNULL,
                                    capture_output=True, timeout=BLOCK_TIMEOUT)
        except subprocess.TimeoutExpired:
            print("FAIL %s: no end after %d s" % (block.where(), BLOCK_TIMEOUT))
            return False
        if result.returncode != 0:
            output = (result.stdout + result.stderr).decode("utf-8", "replace")
            print("FAIL %s: exit status %d\n%s\n--- output (end) ---\n%s"
                  % (block.where(), result.returncode, block.code.rstrip(), output[-3000:]))
            return False
        print("ok   %s" % block.where())
        if os.environ.get("DOCS_TEST_VERBOSE"):
            print(result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace"))
        return True


def commands_in(document):
    commands = []
    for block in blocks_of(document):
        language, _, mode = block.info.partition(" ")
        if language.lower() not in COMMAND_LANGUAGES:
            continue
        if not mode.strip():
            if (language, block.code.strip()) in NOT_RUN:
                print("not run %s: %s" % (block.where(), block.code.strip()))
                continue
            raise AssertionError("%s: a command block without runnable or clone; every command of the "
                                 "documentation is run by this test" % block.where())
        commands.append(block)
    return commands


def main():
    root = tempfile.mkdtemp(prefix="wosnet-docs-")
    failures = 0
    try:
        runner = Runner(root)
        for document in DOCUMENTS:
            for block in commands_in(document):
                failures += 0 if runner.run(block) else 1
            if document == "README.md" and failures == 0:
                # The README leads from a fresh clone to the city network.
                found = [folder for folder, _, names in os.walk(runner.home) if "coocc.dat" in names]
                if not found:
                    print("FAIL README.md: its commands leave no coocc.dat in the home folder")
                    failures += 1
        joined = os.path.join(runner.study, "data.txt")
        if os.path.exists(joined):
            with open(joined, "rb") as file:
                documents = sum(1 for line in file if line.startswith(b"PT "))
            if documents != runner.documents:
                print("FAIL the guide's joined data.txt has %d documents, the downloads %d"
                      % (documents, runner.documents))
                failures += 1
    except AssertionError as error:
        print("FAIL %s" % error)
        failures += 1
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
