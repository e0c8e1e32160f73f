"""The program with its keys from a pipe and its output to a pipe: answers
come as bytes, the screen comes out as plain lines, and the end of the input
never leaves it waiting. Also the command-line options."""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import BIN, SOURCE, check, run_cases  # noqa: E402


def run(folder, keys, *arguments, timeout=300):
    return subprocess.run([BIN, *arguments], input=keys, cwd=folder, capture_output=True, timeout=timeout)


def no_escape_sequences(output):
    check(b"\x1b" not in output, "escape sequences in plain output: %r" % output[:200])


def retry_prompt(folder):
    prompt = b"           There is no file data.txt\n           Retry? (Y/N)   \n"
    for keys in (b"N", b"n", b"", b"y", b"\r\x1b"):
        result = run(folder, keys)
        check(result.returncode == 0, "status %d for %r" % (result.returncode, keys))
        check(os.listdir(folder) == [], "files written for %r: %s" % (keys, os.listdir(folder)))
        check(result.stdout.startswith(prompt), "output for %r: %r" % (keys, result.stdout))
        no_escape_sequences(result.stdout)
    # Any answer but N looks again, until the input runs out.
    result = run(folder, b"y\rx")
    check(result.stdout.count(b"There is no file data.txt") == 4, "prompts: %r" % result.stdout)
    check(result.stdout.endswith(b"           Retry? (Y/N)  x\n"), "last answer: %r" % result.stdout[-80:])


def options(folder):
    result = run(folder, b"", "--version")
    check(result.returncode == 0 and result.stdout.startswith(b"wosnet " + result.stdout.split()[1] + b"\n"),
          "version: %r" % result.stdout)
    check(result.stdout.splitlines()[1:] == [b"Places: GeoNames (www.geonames.org), licensed under CC BY 4.0"],
          "attribution: %r" % result.stdout)
    check(result.stdout.split()[1][:1].isdigit(), "version number: %r" % result.stdout)
    result = run(folder, b"", "--help")
    check(result.returncode == 0, "help status")
    for phrase in (b"data.txt", b"current folder", b"docs/user-guide.md", b"printf", b"core.dbf"):
        check(phrase in result.stdout, "help lacks %r" % phrase)
    for arguments in (["-x"], ["--threshold", "x"], ["--help", "extra"]):
        result = run(folder, b"N", *arguments)
        check(result.returncode == 2, "status %d for %s" % (result.returncode, arguments))
        check(result.stdout == b"" and result.stderr.count(b"\n") == 1, "refusal for %s: %r" % (arguments, result.stderr))
    check(os.listdir(folder) == [], "options wrote files")


def whole_run(folder):
    shutil.copy(os.path.join(SOURCE, "examples", "data.txt"), os.path.join(folder, "data.txt"))
    # A key for the opening screen, a threshold of 1%, Enter for the minimum,
    # and a small y for the cosines.
    result = run(folder, b"1" b"1\r" b"\r" b"y")
    log = result.stdout
    no_escape_sequences(log)
    check(b"Any key >1\n" in log, "opening screen: %r" % log[:1500])
    if b"This program uses city names" not in log:
        check(result.returncode == 1 and result.stderr.startswith(b"wosnet: stopped: "),
              "run ended before the questions without a stop: %r" % result.stderr)
        print("NOTE: the import stopped before the questions: %s" % result.stderr.decode(errors="replace"))
        return
    questions = (
        b"\n\nThis program uses city names from the field \"CS\" or \"corporate source\". \n"
        b"Because this field may include too many city names, the next question \n"
        b"allows you to set a threshold. If you set the threshold, for example, \n"
        b"at 1%, only the city names which contribute one percent or more to the \n"
        b"total number of city names in the set will be included. \n"
        b"(The default is 0%.)\n"
        b"          Specify threshold as a percentage level to be included           0.0\n"
        b"          Alternatively, specify a minimum value of occurrence             0\n"
        b"          Compute also the cosines? (Y/N)                         N\n"
        b"          Specify threshold as a percentage level to be included           1.0\n"
        b"          Compute also the cosines? (Y/N)                         y\n"
        b"\n\n      The computer is operating on the files.\n"
    )
    check(questions in log, "questions and progress screen: %r" % log[log.find(b"This program"):][:1500])
    if result.returncode != 0:
        check(result.returncode == 1 and result.stderr.startswith(b"wosnet: stopped: "), "status %d" % result.returncode)
        print("NOTE: a phase stopped the run: %s" % result.stderr.decode(errors="replace"))
        return
    files = os.listdir(folder)
    check(not [name for name in files if name.endswith(".ntx") or name == "temp.dbf"], "working files left: %s" % files)
    # The y became Y: cosines were computed and reported.
    check("cosine.dat" in files, "no cosines although y was answered: %s" % files)
    check(b"(Orvel & Kastrenholm, JASIST, 2009.)" in log, "no cosine report")


def width_failures_answered_for_all(folder):
    # A document with 20,000 authors: from the 10,000th on, the author's
    # position does not fit AUNR (N 4). The first failure asks as always (G),
    # the second offers going on for all (A); then the run goes to its end.
    authors = "".join(("AU " if i == 0 else "   ") + "Author%05d, A\n" % i for i in range(20000))
    with open(os.path.join(folder, "data.txt"), "w") as out:
        out.write("FN Clarivate Analytics Web of Science\nVR 1.0\nPT J\n" + authors + "TI Title\nSO JOURNAL\n"
                  "C1 [Author00001, A] Inst, Dept, Leiden, Netherlands.\nUT WOS:000000000000001\nER\nEF\n")
    result = run(folder, b"\rgA\r\r\r")
    check(result.returncode == 0, "status %d: %s" % (result.returncode, result.stderr[-500:]))
    log = result.stdout
    check(log.count(b" Data width error: AUNR") == 2, "asked %d times" % log.count(b" Data width error: AUNR"))
    check(log.count(b" Go on (G) or stop (S)?") == 1, "the first question")
    check(log.count(b" Go on (G), go on for all (A) or stop (S)?") == 1, "the second question")
    with open(os.path.join(folder, "au.dbf"), "rb") as table:
        data = table.read()
    check(int.from_bytes(data[4:8], "little") == 20000, "au.dbf holds %d rows" % int.from_bytes(data[4:8], "little"))


def main():
    return run_cases((("retry prompt", retry_prompt), ("options", options), ("whole run", whole_run),
                      ("a width failure for 20,000 authors answered for all", width_failures_answered_for_all)),
                     "wosnet-pipe-")


if __name__ == "__main__":
    sys.exit(main())
