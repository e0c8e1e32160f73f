"""The program at a real terminal: runs it in a tmux pane of 80x25, sends keys
as a user types them, and reads the pane's cells and colours back.

Covers the retry prompt (texts, positions, the inverse field, the cursor),
the answers N and y, data.txt appearing while the prompt waits, Ctrl+C at a
key wait (exit status 130), the terminal handed back in its old mode with
the last screen left visible, the question form with typed answers and
editing keys, as far as the phases allow a whole run on the example, and
the screen in UTF-8 on the SciELO export ("Perú", "Clínica").
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import BIN, SAMPLES, SOURCE, TOOLS, check, run_cases  # noqa: E402

QUESTIONS_TOOL = os.path.join(TOOLS, "app_tool_questions")


class Pane:
    """One tmux server with one 80x25 pane running a command in a folder."""

    def __init__(self, folder, command):
        self.folder = folder
        self.socket = "wosnet-test-%d-%d" % (os.getpid(), int(time.time() * 1000) % 100000)
        config = os.path.join(folder, ".tmux.conf")
        with open(config, "w") as out:
            out.write("set -g status off\nset -g escape-time 10\n")
        # The shell stays after the program so that its last screen can be read;
        # its INT trap keeps it alive when Ctrl+C reaches the whole group.
        wrapper = (
            "trap : INT; cd '%s' && %s; s=$?; stty -a > .stty; echo $s > .status; exec sleep 600"
            % (folder, command)
        )
        self.tmux("-f", config, "new-session", "-d", "-s", "w", "-x", "80", "-y", "25", wrapper)

    def tmux(self, *arguments):
        # -u: the pane's cells come back as UTF-8 whatever this process's locale.
        return subprocess.run(
            ["tmux", "-u", "-L", self.socket] + list(arguments), check=True, capture_output=True,
            encoding="utf-8", errors="replace"
        ).stdout

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)

    def rows(self):
        lines = self.tmux("capture-pane", "-p", "-N", "-t", "w").split("\n")[:25]
        return [line.ljust(80) for line in lines]

    def inverse_cells(self, row):
        """The columns of a row drawn black on light grey (or reversed)."""
        line = self.tmux("capture-pane", "-p", "-N", "-e", "-t", "w").split("\n")[row]
        inverse = set()
        background, reverse, column = None, False, 0
        for token in re.finditer(r"\x1b\[([0-9;]*)m|.", line, re.S):
            if token.group(0).startswith("\x1b["):
                codes = [int(code) if code else 0 for code in token.group(1).split(";")]
                for code in codes:
                    if code == 0:
                        background, reverse = None, False
                    elif 40 <= code <= 47 or code == 49:
                        background = code
                    elif code == 7:
                        reverse = True
                    elif code == 27:
                        reverse = False
                continue
            if background == 47 or reverse:
                inverse.add(column)
            column += 1
        return inverse

    def cursor(self):
        x, y = self.tmux("display", "-p", "-t", "w", "#{cursor_x} #{cursor_y}").split()
        return int(y), int(x)

    def keys(self, *keys, literal=False):
        self.tmux("send-keys", "-t", "w", *(["-l"] if literal else []), *keys)

    def wait_for(self, condition, what, timeout=30.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            rows = self.rows()
            if condition(rows):
                return rows
            time.sleep(0.1)
        raise AssertionError("timed out waiting for %s; screen:\n%s" % (what, "\n".join(self.rows())))

    def wait_for_text(self, text, timeout=30.0):
        return self.wait_for(lambda rows: any(text in row for row in rows), repr(text), timeout)

    def status(self, timeout=60.0):
        path = os.path.join(self.folder, ".status")
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(path):
                with open(path) as status:
                    text = status.read().strip()
                if text:
                    return int(text)
            time.sleep(0.1)
        raise AssertionError("the program did not end; screen:\n" + "\n".join(self.rows()))

    def terminal_mode(self):
        with open(os.path.join(self.folder, ".stty")) as mode:
            return mode.read().split()


def program_files(folder):
    return sorted(name for name in os.listdir(folder) if not name.startswith("."))


def check_handed_back(pane):
    mode = pane.terminal_mode()
    check("icanon" in mode and "echo" in mode and "icrnl" in mode, "terminal left in raw mode: %s" % mode)


def retry_prompt_answered_no(folder):
    pane = Pane(folder, "'%s'" % BIN)
    try:
        rows = pane.wait_for_text("There is no file data.txt")
        check(rows[10][10:36] == " There is no file data.txt", "row 10: %r" % rows[10])
        check(rows[11][10:24] == " Retry? (Y/N) ", "row 11: %r" % rows[11])
        check(all(row.strip() == "" for number, row in enumerate(rows) if number not in (10, 11)), "stray text")
        check(pane.inverse_cells(11) == {25}, "inverse cells of row 11: %s" % pane.inverse_cells(11))
        check(pane.inverse_cells(10) == set(), "row 10 has inverse cells")
        check(pane.cursor() == (11, 25), "cursor at %s" % (pane.cursor(),))

        pane.keys("y", literal=True)  # still missing: the prompt stays, showing the answer
        rows = pane.wait_for(lambda rows: rows[11][25] == "y", "the answer y in the field")
        check(rows[10][10:36] == " There is no file data.txt", "prompt gone after y")
        pane.keys("N", literal=True)
        check(pane.status() == 0, "exit status after N")
        check(program_files(folder) == [], "files written: %s" % program_files(folder))
        rows = pane.rows()
        check(rows[10][10:36] == " There is no file data.txt", "last screen not left visible")
        check(pane.cursor()[0] == 12, "cursor not below the last used row: %s" % (pane.cursor(),))
        check_handed_back(pane)
    finally:
        pane.close()


def file_appearing_while_waiting_then_ctrl_c(folder):
    pane = Pane(folder, "'%s'" % BIN)
    try:
        pane.wait_for_text("There is no file data.txt")
        shutil.copy(os.path.join(SOURCE, "examples", "data.txt"), os.path.join(folder, "data.txt"))
        pane.keys("Enter")  # any answer but N looks again, and now finds the file
        pane.wait_for_text("Any key >")  # the import's opening screen
        pane.keys("C-c")
        check(pane.status() == 130, "exit status after Ctrl+C")
        check_handed_back(pane)
        check("Any key >" in "".join(pane.rows()), "last screen not left visible")
    finally:
        pane.close()


def question_form(folder, keys, expected):
    pane = Pane(folder, "'%s'" % QUESTIONS_TOOL)
    try:
        rows = pane.wait_for_text("Compute also the cosines?")
        texts = [
            'This program uses city names from the field "CS" or "corporate source".',
            "Because this field may include too many city names, the next question",
            "allows you to set a threshold. If you set the threshold, for example,",
            "at 1%, only the city names which contribute one percent or more to the",
            "total number of city names in the set will be included.",
            "(The default is 0%.)",
        ]
        for offset, text in enumerate(texts):
            check(rows[2 + offset].rstrip() == text, "row %d: %r" % (2 + offset, rows[2 + offset]))
        check(rows[16][10:66] == "Specify threshold as a percentage level to be included  ", rows[16])
        check(rows[17][10:66] == "Alternatively, specify a minimum value of occurrence    ", rows[17])
        check(rows[18][10:66] == "Compute also the cosines? (Y/N)                         ", rows[18])
        check(rows[16][66:78] == "         0.0" and rows[17][66:76] == "         0" and rows[18][66] == "N",
              "fields: %r %r %r" % (rows[16][66:], rows[17][66:], rows[18][66:]))
        check(pane.inverse_cells(16) == set(range(66, 78)), "threshold field colours")
        check(pane.inverse_cells(17) == set(range(66, 76)), "minimum field colours")
        check(pane.inverse_cells(18) == {66}, "cosine field colours")
        check(pane.cursor() == (16, 66), "cursor at %s" % (pane.cursor(),))
        for key in keys:
            if key.startswith("literal:"):
                pane.keys(key[len("literal:"):], literal=True)
            else:
                pane.keys(key)
            time.sleep(0.15)  # keys one by one, as typed
        check(pane.status() == 0, "the form did not end")
        with open(os.path.join(folder, "answers.txt")) as answers:
            got = answers.read().split("\n")[:3]
        check(got == expected, "answers %s, expected %s" % (got, expected))
        check_handed_back(pane)
    finally:
        pane.close()


def process_state(pid):
    with open("/proc/%d/stat" % pid) as stat:
        return stat.read().rsplit(")", 1)[1].split()[0]


def terminal_mode_of(pane):
    tty = pane.tmux("display", "-p", "-t", "w", "#{pane_tty}").strip()
    return subprocess.run(["stty", "-F", tty, "-a"], capture_output=True, text=True, check=True).stdout.split(), tty


def write_over_the_pane(tty, text):
    """What a shell writes while the program is stopped: the picture is gone."""
    with open(tty, "w") as terminal:
        terminal.write("\x1b[H\x1b[2J" + text + "\r\n")


def form_is_drawn(threshold):
    return lambda rows: (rows[18][10:41] == "Compute also the cosines? (Y/N)" and rows[16][66:78] == threshold
                         and rows[17][66:76] == "         0"
                         and not any(word in row for row in rows for word in ("Stopped", "fg", "shell")))


def process_of(program, folder):
    """The process id of the program running in the folder."""
    deadline = time.time() + 10
    while time.time() < deadline:
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                if os.readlink("/proc/%s/exe" % entry) == program and os.readlink("/proc/%s/cwd" % entry) == folder:
                    return int(entry)
            except OSError:
                continue
        time.sleep(0.05)
    raise AssertionError("%s is not running" % program)


def form_stopped_continued_and_resized(folder):
    # An interactive shell with job control that leaves the terminal's mode
    # to its jobs (dash): Ctrl+Z must hand the terminal back as it was, fg
    # must take it again and draw the form over the shell's lines, and so
    # must a change of the window's size.
    if shutil.which("dash") is None:
        print("NOTE: dash is not installed; Ctrl+Z and fg not checked")
        return
    pane = Pane(folder, "env PS1='$ ' dash -i")
    try:
        pane.wait_for_text("$")
        pane.keys("'%s'" % QUESTIONS_TOOL, literal=True)
        pane.keys("Enter")
        pane.wait_for(form_is_drawn("         0.0"), "the form")
        pid = process_of(os.path.realpath(QUESTIONS_TOOL), os.path.realpath(folder))
        pane.keys("C-z")
        deadline = time.time() + 10
        while process_state(pid) != "T" and time.time() < deadline:
            time.sleep(0.05)
        check(process_state(pid) == "T", "Ctrl+Z did not stop the program")
        mode, tty = terminal_mode_of(pane)
        check("icanon" in mode and "echo" in mode and "icrnl" in mode, "terminal left raw while stopped: %s" % mode)
        pane.wait_for_text("Stopped")
        pane.keys("fg", literal=True)
        pane.keys("Enter")
        pane.wait_for(form_is_drawn("         0.0"), "the form drawn again after fg")
        mode, _ = terminal_mode_of(pane)
        check("-icanon" in mode and "-echo" in mode, "terminal not raw again after fg: %s" % mode)
        pane.keys("3", literal=True)  # one key, taken at once and shown in the field
        pane.wait_for(lambda rows: rows[16][66:78].replace(".", " ").strip() == "3", "the typed 3 in the field")
        pane.keys("Enter")
        pane.wait_for(form_is_drawn("         3.0"), "the threshold stored")
        write_over_the_pane(tty, "the shell was here")
        pane.tmux("resize-window", "-t", "w", "-x", "90", "-y", "30")
        pane.wait_for(form_is_drawn("         3.0"), "the form drawn again after a resize")
        pane.keys("Enter")
        pane.keys("y", literal=True)
        answers_path = os.path.join(folder, "answers.txt")
        deadline = time.time() + 30
        while not os.path.exists(answers_path) and time.time() < deadline:
            time.sleep(0.1)
        time.sleep(0.2)
        with open(answers_path) as answers:
            got = answers.read().split("\n")[:3]
        check(got == ["3.0", "0", "Y"], "answers %s" % got)
        mode, _ = terminal_mode_of(pane)
        check("icanon" in mode and "echo" in mode and "icrnl" in mode, "terminal left raw at the end: %s" % mode)
    finally:
        pane.close()


def plain_lines_for_a_dumb_terminal(folder):
    # TERM=dumb, or no TERM at all: the screens as plain lines, no escape sequence.
    shutil.copy(os.path.join(SOURCE, "examples", "data.txt"), os.path.join(folder, "data.txt"))
    for setting in ["TERM=dumb", "-u TERM"]:
        for name in os.listdir(folder):
            if name != "data.txt" and not name.startswith(".tmux"):
                os.remove(os.path.join(folder, name))
        # The run waits for a line until every byte of the pane is captured.
        # Options and no keys: a run that shows its screens (--batch would show only its summary).
        pane = Pane(folder, "read start && env %s '%s' --min-occurrence 0 < /dev/null" % (setting, BIN))
        try:
            pane.tmux("pipe-pane", "-t", "w", "-o", "cat > '%s'" % os.path.join(folder, ".screen"))
            pane.keys("Enter")
            check(pane.status() == 0, "the run with %s did not end with status 0" % setting)
        finally:
            pane.close()
        with open(os.path.join(folder, ".screen"), "rb") as screen:
            shown = screen.read()
        check(b"\x1b" not in shown, "escape sequences with %s: %r" % (setting, shown[:200]))
        check(b"Processing. Please wait." in shown and b"*Vertices" in shown, "no plain lines with %s" % setting)


def whole_run_on_the_example(folder):
    shutil.copy(os.path.join(SOURCE, "examples", "data.txt"), os.path.join(folder, "data.txt"))
    pane = Pane(folder, "'%s'" % BIN)
    try:
        pane.wait_for_text("Any key >")
        pane.keys("Enter")
        rows = pane.wait_for(
            lambda rows: any("Compute also the cosines?" in row or "(S)?" in row for row in rows),
            "the questions or a failure", timeout=120)
        if not any("Compute also the cosines?" in row for row in rows):
            pane.keys("s", literal=True)
            print("NOTE: the import stopped before the questions:\n" + "\n".join(r for r in rows if r.strip()))
            check(pane.status() == 1, "a stop ends with status 1")
            check_handed_back(pane)
            return
        pane.keys("literal:1"[len("literal:"):], literal=True)
        pane.keys("Enter")
        pane.keys("Enter")
        pane.keys("y", literal=True)
        rows = pane.wait_for(
            lambda rows: os.path.exists(os.path.join(folder, ".status"))
            or any("(S)?" in row or "Press any key" in row for row in rows),
            "the end of the run", timeout=300)
        if any("(S)?" in row or "Press any key" in row for row in rows) and not os.path.exists(
                os.path.join(folder, ".status")):
            pane.keys("s", literal=True)
            time.sleep(0.3)
            pane.keys("Enter")
        status = pane.status(timeout=120)
        if status != 0:
            print("NOTE: a phase after the questions stopped the run (status %d):\n%s"
                  % (status, "\n".join(r for r in pane.rows() if r.strip())))
            check(status == 1, "unexpected exit status %d" % status)
        else:
            left = [name for name in program_files(folder)
                    if name.endswith(".ntx") or name == "temp.dbf"]
            check(left == [], "working files left after a complete run: %s" % left)
        check_handed_back(pane)
    finally:
        pane.close()


def first_record_at_a_clinica(export):
    """The first record of the export with a C1 address at a "Clínica"."""
    with open(export, "rb") as file:
        lines = file.read().split(b"\n")
    record, in_c1 = None, False
    for line in lines:
        if line.startswith(b"PT "):
            record, found, in_c1 = [], False, False
        if record is None:
            continue
        record.append(line)
        in_c1 = line.startswith(b"C1 ") or (in_c1 and line.startswith(b"   "))
        found = found or (in_c1 and "Clínica".encode() in line)
        if line == b"ER":
            if found:
                return b"\n".join(record) + b"\n"
            record = None
    raise AssertionError("no record with a Clínica address in " + export)


def screen_rows_of(log):
    """The rows a plain log's lines take on an 80-column screen, one column a character."""
    rows = []
    for line in log.decode("utf-8").split("\n"):
        rows.extend([line[at:at + 80] for at in range(0, len(line), 80)] or [""])
    return [row.rstrip() for row in rows]


def utf8_screen_on_the_scielo_export(folder):
    export = os.path.join(SAMPLES, "zelcofir-scielo-citation-index-214records.txt")
    if not os.path.exists(export):
        print("NOTE: the SciELO export is not on this machine; UTF-8 screen not checked")
        return
    record = first_record_at_a_clinica(export)
    with open(os.path.join(folder, "data.txt"), "wb") as out:
        out.write(record)
    # The same run with its output to a pipe: the plain log, bytes as written.
    logged = tempfile.mkdtemp(prefix="wosnet-tmux-log-")
    try:
        with open(os.path.join(logged, "data.txt"), "wb") as out:
            out.write(record)
        log = subprocess.run([BIN, "--min-occurrence", "0"], cwd=logged, capture_output=True, timeout=300,
                             stdin=subprocess.DEVNULL, env=dict(os.environ, LC_ALL="C.UTF-8")).stdout
    finally:
        shutil.rmtree(logged, ignore_errors=True)
    check("Clínica".encode() in log and "Perú".encode() in log, "the log lacks the accented names")
    pane = Pane(folder, "LC_ALL=C.UTF-8 '%s' --min-occurrence 0 < /dev/null" % BIN)
    try:
        check(pane.status() == 0, "the run did not end with status 0")
        shown = [row.rstrip() for row in pane.rows()]
        expected = screen_rows_of(log)
        while expected and expected[-1] == "":
            expected.pop()
        while shown and shown[-1] == "":
            shown.pop()
        # The last rows: the vertices with their accented names and the
        # matrix, each character in one column, long lines wrapped after 80.
        check(len(shown) >= 12 and shown[-12:] == expected[-12:],
              "screen:\n%s\nexpected:\n%s" % ("\n".join(shown[-12:]), "\n".join(expected[-12:])))
        check(any(row.startswith('1 "Clínica Ricardo Palma, Perú" 0.0') for row in shown), "no Clínica row")
        check(not any("Ã" in row for row in shown), "UTF-8 bytes drawn one by one")
        check_handed_back(pane)
    finally:
        pane.close()


def main():
    if shutil.which("tmux") is None:
        print("SKIP: tmux is not installed")
        return 0
    cases = [
        ("retry prompt answered N", retry_prompt_answered_no),
        ("data.txt appears while the prompt waits; Ctrl+C", file_appearing_while_waiting_then_ctrl_c),
        ("question form, typed answers",
         lambda folder: question_form(folder, ["literal:5", "Enter", "literal:12", "Enter", "literal:y"],
                                      ["5.0", "12", "Y"])),
        ("question form, editing keys",
         lambda folder: question_form(
             folder, ["literal:7", "Tab", "literal:3", "BTab", "C-Home", "literal:9", "BSpace",
                      "literal:4.2", "Up", "Down", "Down", "Escape"],
             ["4.2", "3", "N"])),
        ("the form stopped (Ctrl+Z), continued (fg) and resized", form_stopped_continued_and_resized),
        ("TERM=dumb and no TERM give plain lines", plain_lines_for_a_dumb_terminal),
        ("whole run on the example", whole_run_on_the_example),
        ("the screen in UTF-8 on the SciELO export", utf8_screen_on_the_scielo_export),
    ]
    return run_cases(cases, "wosnet-tmux-", (AssertionError, OSError, subprocess.CalledProcessError))


if __name__ == "__main__":
    sys.exit(main())
