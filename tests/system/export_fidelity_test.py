"""The tables hold what the export holds: an independent check of every real
export against its own lines.

This check does not reuse the import's code or its text rules. It reads the
export as the format defines it: a record starts at a line tagged "PT ", a
tag is two characters and a blank, a continuation line starts with three
blanks and continues the field of the last tag. A byte-order mark at the
start of a line is not part of it. For every document it then compares the
tables with what its lines hold, within the documented field widths:

- core.dbf TI, SO, RP, DE, ID and WC: the field's lines joined by one blank,
  cut to the field's width;
- de.dbf, id.dbf and wc.dbf: the semicolon-separated items of that text
  that are not empty;
- cr.dbf: one row per reference line, with the reference and its DOI part;
- cs.dbf: every C1 address of the document with its number and its text,
  and no other row but reprint rows (number 999). The addresses are numbered
  1, 2, ... over all C1 fields of the document, passing over 999. Each line
  is an address, except in a field without bracket lists, where a line that
  follows an address that has not ended (no full stop, and a comma or
  ampersand at its end, or a line that does not begin like an address) is
  a wrapped piece of it;
- au.dbf: a row for every AU line.

Two cases are definitions of the tables, not losses: a reference line whose
text begins with a blank is an empty reference and has no row, and the DOI
part starts at the first ", DOI", even where that is a source title such as
"DOING BUSINESS".

Run with --report to print, per export and in total, the documents checked
and the documents failing each check instead of running as a test.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from collections import defaultdict

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from system_support import (BIN as BINARY, sample_files, skip_without_program_or_samples,  # noqa: E402
                            use_python_with)

use_python_with("dbfread")
from dbfread import DBF  # noqa: E402

BYTE_ORDER_MARK = b"\xef\xbb\xbf"
TEXT_WIDTHS = {b"TI": 254, b"SO": 154, b"RP": 254, b"DE": 254, b"ID": 254, b"WC": 254}
LIST_TABLES = {b"DE": ("de.dbf", "AU", "AUNR", 80), b"ID": ("id.dbf", "AU", "AUNR", 80), b"WC": ("wc.dbf", "WC", "WCNR", 60)}
REFERENCE_WIDTH = 90
DOI_WIDTH = 90
ADDRESS_WIDTH = 254
AUTHOR_WIDTH = 80
CHECKS = ("TI", "SO", "RP", "DE", "ID", "WC", "de.dbf", "id.dbf", "wc.dbf", "cr.dbf", "cs.dbf", "au.dbf")


# --- The export, read on its own terms --------------------------------------


def export_lines(raw):
    """The export's lines, without line ends and without a leading mark."""
    lines = raw.split(b"\n")
    for line in lines:
        if line.endswith(b"\r"):
            line = line[:-1]
        if line.startswith(BYTE_ORDER_MARK):
            line = line[len(BYTE_ORDER_MARK):]
        yield line


def starts_record(line):
    """A record starts at "PT ", also where a joined download glued it to the
    "EF" of the one before (with that download's mark between them)."""
    if line.startswith(b"EF"):
        line = line[2:]
        if line.startswith(BYTE_ORDER_MARK):
            line = line[len(BYTE_ORDER_MARK):]
    return line.startswith(b"PT ")


def export_documents(raw):
    """Each document as a list of fields (tag, [data of each line]) in order."""
    documents = []
    current = None
    for line in export_lines(raw):
        tag = line[:2]
        if starts_record(line):
            current = []
            documents.append(current)
            continue
        if current is None:
            continue
        if line.startswith(b"   "):
            if current:
                current[-1][1].append(line[3:])
            continue
        if len(line) >= 3 and line[2:3] == b" " and tag.strip():
            current.append((tag, [line[3:]]))
        else:
            current.append((None, [line]))
    return documents


def field_lines(document, tag):
    """The lines of the last occurrence of a tag (a later one replaces an earlier one)."""
    found = None
    for field_tag, lines in document:
        if field_tag == tag:
            found = lines
    return found


def joined_text(lines):
    text = b""
    for index, line in enumerate(lines):
        text = line if index == 0 else text.rstrip(b" ") + b" " + line
    return text


def list_items(text):
    """Items separated by a semicolon; the blank after a semicolon is the
    separator's, and nothing between two semicolons is no item."""
    text = text.rstrip(b" ")
    if not text or text[:1] <= b" ":
        return []
    parts = text.split(b";")
    items = [parts[0]] + [part[1:] if part.startswith(b" ") else part for part in parts[1:]]
    return [item.rstrip(b" ") for item in items if item.rstrip(b" ")]


def references(lines):
    """(reference, DOI part) of every reference line; a line ending in ", DOI"
    takes the next line as its DOI number."""
    result = []
    index = 0
    while index < len(lines):
        text = lines[index].rstrip(b" ")
        if text.endswith(b", DOI") and index + 1 < len(lines):
            index += 1
            text += b" " + lines[index].strip(b" ")
        index += 1
        doi = b""
        at = text.find(b", DOI")
        if at >= 0:
            doi = text[at + 2:]
            text = text[:at]
        if text[:1] > b" ":
            result.append((text[:REFERENCE_WIDTH].rstrip(b" "), doi[:DOI_WIDTH].rstrip(b" ")))
    return result


def address(line):
    """The address of a C1 line: without its bracket list, leading blanks and final period."""
    text = line.rstrip(b" ")
    if text.startswith(b"[") and b"]" in text:
        text = text[text.index(b"]") + 1:]
    text = text.strip(b" ")[:ADDRESS_WIDTH].rstrip(b" ")
    if text.endswith(b"."):
        text = text[:-1]
    return text


REPRINT_ADDRESS_NUMBER = 999


def wrapped_piece(address_text, line):
    """Whether a line of a C1 field without bracket lists carries on the
    address before it. An address ends in its full stop in every export
    that gives each address a line of its own; a dissertations export wraps
    an address over lines, after a comma or inside a part."""
    before = address_text.rstrip(b" ")
    piece = line.strip(b" ")
    if not before or not piece or before.endswith(b"."):
        return False
    if before.endswith((b",", b"&")):
        return True
    first = piece[:1]
    begins_like_address = (first.isupper() or first.isdigit() or first >= b"\x80") and b"," in piece[:-1]
    return not begins_like_address


def c1_addresses(document):
    """{address number: address} of every C1 address of a document that holds one."""
    found = {}
    number = 0
    for field_tag, lines in document:
        if field_tag != b"C1":
            continue
        may_wrap = not any(b"[" in line for line in lines)
        texts = []
        for line in lines:
            if may_wrap and texts and wrapped_piece(texts[-1], line):
                texts[-1] = texts[-1].rstrip(b" ") + b" " + line.strip(b" ")
            else:
                texts.append(line)
        for line in texts:
            number += 2 if number + 1 == REPRINT_ADDRESS_NUMBER else 1
            if address(line):
                found[number] = address(line)
    return found


# --- The tables --------------------------------------------------------------


def table(folder, name):
    return list(DBF(os.path.join(folder, name), raw=True))


def text(value):
    return value.rstrip(b"\0 ")


def number(value):
    value = value.strip(b" ")
    return int(value) if value else 0


def rows_by_document(rows):
    grouped = defaultdict(list)
    for row in rows:
        grouped[text(row["NR"])].append(row)
    return grouped


def variants():
    """(name, bytes) of every real export, and of the shapes the same records
    take when a user joins or edits downloads: CR LF line ends, a download
    without its header lines but with its byte-order mark, and downloads
    joined one after another with cat (marks, headers and EF in the middle)."""
    samples = {os.path.basename(path): path for path in sample_files()}
    contents = {}
    for name, path in samples.items():
        with open(path, "rb") as handle:
            contents[name] = handle.read()
        yield name, contents[name]
    lf_only = [name for name in sorted(contents) if b"\r\n" not in contents[name]]
    if lf_only:
        yield "CR LF of " + lf_only[0], contents[lf_only[0]].replace(b"\n", b"\r\n")
    headerless = [name for name in sorted(contents) if contents[name].startswith(b"PT ")]
    if headerless:
        yield "mark and no header: " + headerless[0], BYTE_ORDER_MARK + contents[headerless[0]]
    if len(contents) >= 3:
        names = sorted(contents, key=lambda name: len(contents[name]))[:3]
        joined = b"".join(contents[name] for name in names)
        if headerless:
            joined += BYTE_ORDER_MARK + contents[headerless[0]]
        yield "joined: " + " + ".join(names + headerless[:1]), joined


def run_program(raw, folder):
    with open(os.path.join(folder, "data.txt"), "wb") as handle:
        handle.write(raw)
    result = subprocess.run(
        [BINARY], cwd=folder, input=b"\r\r\r", stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=600
    )
    if result.returncode not in (0, 3):
        raise AssertionError("wosnet ended with status %d: %s" % (result.returncode, result.stderr[-2000:]))


def check_export(raw):
    """{check: [failure descriptions]} and the number of documents checked."""
    documents = export_documents(raw)
    failures = defaultdict(list)
    folder = tempfile.mkdtemp(prefix="wosnet-fidelity-")
    try:
        run_program(raw, folder)
        core = table(folder, "core.dbf")
        lists = {tag: rows_by_document(table(folder, target[0])) for tag, target in LIST_TABLES.items()}
        cited = rows_by_document(table(folder, "cr.dbf"))
        addresses = rows_by_document(table(folder, "cs.dbf"))
        authors = rows_by_document(table(folder, "au.dbf"))
    finally:
        shutil.rmtree(folder, True)

    if len(core) != len(documents):
        failures["documents"].append("%d rows in core.dbf for %d documents" % (len(core), len(documents)))
        return failures, len(documents)

    for number_in_input, (document, row) in enumerate(zip(documents, core), start=1):
        record = b"n%d" % number_in_input
        if text(row["NR"]) != record:
            failures["documents"].append("row %d has record number %r" % (number_in_input, row["NR"]))
            continue

        for tag, width in TEXT_WIDTHS.items():
            lines = field_lines(document, tag)
            expected = text(joined_text(lines)[:width]) if lines else b""
            if text(row[tag.decode()]) != expected:
                failures[tag.decode()].append("%s: %r != %r" % (record, text(row[tag.decode()]), expected))

        for tag, (name, item_field, position_field, width) in LIST_TABLES.items():
            lines = field_lines(document, tag)
            expected = [item[:width].rstrip(b" ") for item in list_items(joined_text(lines)[:254])] if lines else []
            stored = [text(item[item_field]) for item in lists[tag][record]]
            positions = [number(item[position_field]) for item in lists[tag][record]]
            if stored != expected or positions != list(range(1, len(stored) + 1)):
                failures[name].append("%s: %r != %r" % (record, stored, expected))

        expected_references = []
        for field_tag, lines in document:
            if field_tag == b"CR":
                expected_references += references(lines)
        stored_references = [(text(item["CR"]), text(item["DOI"])) for item in cited[record]]
        if stored_references != expected_references:
            failures["cr.dbf"].append("%s: %d rows for %d references" % (record, len(stored_references), len(expected_references)))

        stored_addresses = {}
        for item in addresses[record]:
            if number(item["CSNR"]) != REPRINT_ADDRESS_NUMBER:
                stored_addresses.setdefault(number(item["CSNR"]), []).append(text(item["CS"]))
        expected_addresses = {address_number: [line] for address_number, line in c1_addresses(document).items()}
        for address_number in sorted(set(stored_addresses) | set(expected_addresses)):
            stored, expected = stored_addresses.get(address_number), expected_addresses.get(address_number)
            if stored != expected:
                failures["cs.dbf"].append("%s address %d: %r != %r" % (record, address_number, stored, expected))

        expected_authors = []
        for field_tag, lines in document:
            if field_tag == b"AU":
                expected_authors += [(position, line.rstrip(b" ")[:AUTHOR_WIDTH].rstrip(b" ")) for position, line in enumerate(lines, 1)]
        stored_authors = [(number(item["AUNR"]), text(item["AU"])) for item in authors[record]]
        if stored_authors != expected_authors:
            failures["au.dbf"].append("%s: %r != %r" % (record, stored_authors, expected_authors))
    return failures, len(documents)


def failing_documents(messages):
    return len({message.split(":")[0].split(" ")[0] for message in messages})


def failure_report(failures):
    return ["%s: %s" % (check, messages[:3]) for check, messages in failures.items() if messages]


def dissertations_export():
    """Lines in the layout of a dissertations export (each address a C1 tag
    of its own, wrapped over a continuation line, a keyword list with an
    entity's semicolon before the separator), and a document with more C1
    addresses than the reprint address's number."""
    lines = [b"FN Clarivate Analytics Web of Science", b"VR 1.0",
             b"PT D",
             b"AU Rahman, A",
             b"AF Rahman, Aminah",
             b"TI Teachers' readiness for inclusive classrooms",
             b"DE inclusion & alpha;; readiness; teacher education",
             b"WC ; Education & Educational Research",
             b"C1 Sultan Idris Educ Univ, Fac Human Dev, Tanjong Malim 35900, Perak,",
             b"   Malaysia",
             b"C1 Univ Malaya, Fac Educ, Kuala Lumpur 50603,",
             b"   Malaysia",
             b"PY 2019",
             b"ER",
             b"",
             b"PT J",
             b"AU Quorn, A"]
    lines += [(b"C1 " if n == 1 else b"   ") + b"Univ Oslo, Dept %d, Town%c, Norway." % (n, 65 + n % 20)
              for n in range(1, 1002)]
    lines += [b"RP Quorn, A (reprint author), Univ Bergen, Bergen, Norway.", b"ER", b"", b"EF"]
    return b"\n".join(lines)


class ExportFidelity(unittest.TestCase):
    def test_tables_hold_what_every_export_holds(self):
        skip_without_program_or_samples(self)
        for name, raw in variants():
            with self.subTest(export=name):
                failures, _ = check_export(raw)
                self.assertEqual(failure_report(failures), [])

    def test_tables_hold_what_a_dissertations_export_holds(self):
        if not BINARY or not os.path.exists(BINARY):
            self.skipTest("no program binary")
        failures, documents = check_export(dissertations_export())
        self.assertEqual(documents, 2)
        self.assertEqual(failure_report(failures), [])


class ExportReading(unittest.TestCase):
    """The reading of the export itself, on small invented lines."""

    def test_documents_fields_and_marks(self):
        raw = (BYTE_ORDER_MARK + b"PT J\r\nTI A title\r\n   continued\r\nER\r\n\r\nPT J\nDE a; b\n" + BYTE_ORDER_MARK
               + b"PT J\nEF" + BYTE_ORDER_MARK + b"PT J\nEFPT J\n")
        documents = export_documents(raw)
        self.assertEqual(len(documents), 5)
        self.assertEqual(joined_text(field_lines(documents[0], b"TI")), b"A title continued")
        self.assertEqual(list_items(joined_text(field_lines(documents[1], b"DE"))), [b"a", b"b"])

    def test_references_and_their_doi_parts(self):
        lines = [b"Quorn AB, 2001, J X, V1, P2, DOI 10.1/x", b" blank first", b"Pelmet C, 1999, Y, DOI", b"10.2/y"]
        self.assertEqual(references(lines), [(b"Quorn AB, 2001, J X, V1, P2", b"DOI 10.1/x"), (b"Pelmet C, 1999, Y", b"DOI 10.2/y")])

    def test_address_without_bracket_list_and_period(self):
        self.assertEqual(address(b"[Quorn, A] Univ X, Springfield, USA."), b"Univ X, Springfield, USA")
        self.assertEqual(address(b"[Quorn, A]"), b"")

    def test_list_items_leave_out_empty_ones(self):
        self.assertEqual(list_items(b"Chlorophyll & alpha;; Fluorescence lifetime"),
                         [b"Chlorophyll & alpha", b"Fluorescence lifetime"])
        self.assertEqual(list_items(b"; Oceanography; ; Limnology;"), [b"Oceanography", b"Limnology"])

    def test_c1_addresses_numbered_over_fields_with_wrapped_pieces_joined(self):
        document = export_documents(dissertations_export())[0]
        self.assertEqual(c1_addresses(document), {
            1: b"Sultan Idris Educ Univ, Fac Human Dev, Tanjong Malim 35900, Perak, Malaysia",
            2: b"Univ Malaya, Fac Educ, Kuala Lumpur 50603, Malaysia"})
        many = c1_addresses(export_documents(dissertations_export())[1])
        self.assertEqual((len(many), min(many), max(many), REPRINT_ADDRESS_NUMBER in many), (1001, 1, 1002, False))
        self.assertEqual(many[1000], b"Univ Oslo, Dept 999, TownT, Norway")
        # With bracket lists, or after a full stop, each line is an address.
        bracketed = export_documents(
            b"PT J\nC1 [Quorn, A] Univ X, Oslo,\n   Norway\nC1 Univ Y, Dept Z.\n   de Bergen\n")[0]
        self.assertEqual(c1_addresses(bracketed), {1: b"Univ X, Oslo,", 2: b"Norway", 3: b"Univ Y, Dept Z",
                                                   4: b"de Bergen"})


def print_report():
    totals = defaultdict(int)
    checked = 0
    for name, raw in variants():
        failures, documents = check_export(raw)
        checked += documents
        line = ", ".join("%s %d" % (check, failing_documents(messages)) for check, messages in sorted(failures.items()))
        print("%-60s %5d documents  %s" % (name[:60], documents, line or "nothing lost"))
        for check, messages in failures.items():
            totals[check] += failing_documents(messages)
    print("total: %d documents checked; failing per check: %s" % (
        checked, ", ".join("%s %d" % (check, totals[check]) for check in CHECKS + ("documents",)) or "none"))


if __name__ == "__main__":
    if "--report" in sys.argv:
        print_report()
        sys.exit(0)
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
