"""The user's guide explains every message the program can show.

Collects the program's messages from its sources: the texts it places on the
screen, the descriptions of its errors, the questions that follow an error
and the lines it writes to the terminal; each must appear in
docs/user-guide.md (blanks compared loosely). A new or reworded message
fails here until the guide says what it means and what to do.
"""

import glob
import os
import re
import sys

SOURCE = os.environ["WOSNET_SOURCE_DIR"]
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
CONSTANT = re.compile(r'constexpr (?:std::string_view|const char\*) (k\w+)\s*=\s*((?:"(?:[^"\\]|\\.)*"\s*)+);')
# Calls that put a message on the screen or into the terminal; their string
# literals and named constants are the messages.
SHOWING_CALLS = re.compile(r"\b(put_text|key_wait|write_out|fputs)\(")
# Messages that are not arguments of such calls.
OTHER_PLACES = [
    ("src/table/failure.cpp", re.compile(r"case FailureKind::\w+:\s*return\s*" + LITERAL.pattern)),
    ("src/app/error_handler.cpp", re.compile(r"return\s*" + LITERAL.pattern)),
    ("src/console/console_form.cpp", re.compile(r"kDefaultKeyPrompt = " + LITERAL.pattern)),
]
NOT_MESSAGES = {"kUsage"}  # the --help text, which the guide runs instead of quoting


def unescape(text):
    return bytes(text, "utf-8").decode("unicode_escape")


def loose(text):
    return " ".join(text.split())


def call_arguments(text, start):
    """The text between the parenthesis at `start` and its partner."""
    depth, position, in_literal = 0, start, False
    while position < len(text):
        char = text[position]
        if in_literal:
            if char == "\\":
                position += 1
            elif char == '"':
                in_literal = False
        elif char == '"':
            in_literal = True
        elif char == "(":
            depth += 1
        elif char == ")":
            depth -= 1
            if depth == 0:
                return text[start + 1:position]
        position += 1
    return text[start + 1:]


def sources(headers=False):
    patterns = ["*.cpp", "*.h"] if headers else ["*.cpp"]
    paths = [path for pattern in patterns for path in glob.glob(os.path.join(SOURCE, "src", "*", pattern))]
    for path in sorted(paths):
        with open(path, encoding="utf-8") as file:
            yield os.path.relpath(path, SOURCE), file.read()


def messages():
    constants = {}
    for _, text in sources(headers=True):
        for name, literals in CONSTANT.findall(text):
            constants[name] = "".join(LITERAL.findall(literals))
    found = {}

    def add(text, path):
        message = loose(unescape(text))
        if message:
            found.setdefault(message, path)

    for path, text in sources():
        for call in SHOWING_CALLS.finditer(text):
            arguments = call_arguments(text, call.end() - 1)
            for literal in LITERAL.findall(arguments):
                add(literal, path)
            for name in re.findall(r"\b(k[A-Z]\w*)\b", arguments):
                if name in constants and name not in NOT_MESSAGES:
                    add(constants[name], path)
    for relative, pattern in OTHER_PLACES:
        with open(os.path.join(SOURCE, relative), encoding="utf-8") as file:
            for literal in pattern.findall(file.read()):
                add(literal, relative)
    return found


def main():
    with open(os.path.join(SOURCE, "docs", "user-guide.md"), encoding="utf-8") as file:
        guide = loose(file.read())
    found = messages()
    if len(found) < 20:
        print("FAIL only %d messages found in the sources; has their form changed?" % len(found))
        return 1
    missing = [(message, path) for message, path in found.items() if message not in guide]
    for message, path in missing:
        print("FAIL the guide does not explain %r (%s)" % (message, path))
    if not missing:
        print("ok   the guide explains all %d messages" % len(found))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
