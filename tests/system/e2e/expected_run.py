"""Every file that a complete run over data.txt (in this folder) leaves, worked
out by hand from the rules of the system, with the answers: a key for the
opening screen, Enter for the threshold and for the minimum, Y for cosines.

The input has three documents with two addresses each, in Leiden and Paris
(n1), Amsterdam and Leiden (n2), Paris and Amsterdam (n3): each pair of the
three cities shares exactly one document. Lines are short, so the rewrite
changes nothing; only n2 has an abstract; there are no reprint addresses,
bracket lists, cited references, keywords or categories.

Tables are given as their fields and rows; table_bytes() lays them out as
dBASE III files, so the test compares whole files (the header date aside).
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
CRLF = b"\r\n"

# --- dBASE III layout -----------------------------------------------------------


def field(name, kind, width, decimals=0):
    return (name, kind, width, decimals)


def cell(value, kind, width, decimals):
    """A value as the table stores it; None is a cell that was never written."""
    if value is None:
        return b" " * width
    if kind == "C":
        return value.encode("latin-1").ljust(width, b" ")[:width]
    if kind == "M":
        return (b"%d" % value).rjust(width, b" ") if value else b" " * width
    text = ("%.*f" % (decimals, value)) if decimals else ("%d" % value)
    return text.encode("ascii").rjust(width, b" ")


def table_bytes(fields, rows, memo=False):
    """The file: header (date bytes 1 to 3 as 0), descriptors, rows, 0x1A."""
    header_length = 32 * (len(fields) + 1) + 2
    row_length = 1 + sum(width for _, _, width, _ in fields)
    out = bytearray(32)
    out[0] = 0x83 if memo else 0x03
    out[4:8] = len(rows).to_bytes(4, "little")
    out[8:10] = header_length.to_bytes(2, "little")
    out[10:12] = row_length.to_bytes(2, "little")
    for name, kind, width, decimals in fields:
        descriptor = bytearray(32)
        descriptor[0:len(name)] = name.encode("ascii")
        descriptor[11] = ord(kind)
        if kind == "C":
            descriptor[16] = width % 256
            descriptor[17] = width // 256
        else:
            descriptor[16] = width
            descriptor[17] = decimals
        out += descriptor
    out += b"\x0d\x00"
    for row in rows:
        out += b" "
        for (name, kind, width, decimals), value in zip(fields, row):
            out += cell(value, kind, width, decimals)
    out += b"\x1a"
    return bytes(out)


# --- The input ------------------------------------------------------------------

with open(os.path.join(HERE, "data.txt"), "rb") as _file:
    INPUT = _file.read()
INPUT_LINES = INPUT.decode("latin-1").split("\r\n")[:-1]

with open(os.path.join(HERE, "categories.txt"), "rb") as _file:
    CATEGORIES = _file.read().decode("ascii").splitlines()

# --- Import ---------------------------------------------------------------------

DATA_FIELDS = [field("DATA", "C", 210), field("FIELDN", "C", 3)]
# One row per line: the tag is the first three characters, the rest is DATA.
DATA_ROWS = [[line[3:], line[:3]] for line in INPUT_LINES]

CORE_FIELDS = [
    field("NR", "C", 8), field("TI", "C", 254), field("SO", "C", 154), field("SE", "C", 154),
    field("LA", "C", 10), field("DT", "C", 50), field("AB", "M", 10), field("SN", "C", 15),
    field("PU", "C", 50), field("TC", "N", 6), field("BP", "C", 10), field("EP", "C", 10),
    field("PG", "C", 3), field("J9", "C", 40), field("PY", "C", 10), field("PD", "C", 10),
    field("VL", "C", 10), field("IS", "C", 5), field("DOI", "C", 90), field("UT", "C", 30),
    field("PMID", "C", 10), field("RP", "C", 254), field("DE", "C", 254), field("NREF", "N", 5),
    field("WC", "C", 254), field("SC", "C", 254), field("ID", "C", 254), field("FU", "C", 254),
    field("FX", "C", 254), field("Z9", "N", 6), field("U1", "N", 6), field("U2", "N", 6),
    field("GA", "C", 10), field("CR", "C", 80),
]


def core_row(nr, ab_block=0, cr="", **texts):
    """Absent single-line tags: blank texts and 0 counts; the own key in CR."""
    values = []
    for name, kind, _, _ in CORE_FIELDS:
        if name == "NR":
            values.append(nr)
        elif name == "AB":
            values.append(ab_block)
        elif name == "CR":
            values.append(cr)
        elif kind == "N":
            values.append(0)
        else:
            values.append(texts.get(name, ""))
    return values


CORE_ROWS = [
    core_row("n1", TI="Tracer flow in a model estuary", SO="JOURNAL OF MODEL HYDRAULICS", J9="J MODEL HYDRAUL",
             PY="2009", VL="21", BP="101", cr="Quorn AB, 2009, J MODEL HYDRAUL, V21, P101"),
    # the abstract is the memo's first text, at block 1
    core_row("n2", TI="Tidal mixing", ab_block=1, cr="Varnish D, , , V, P"),
    core_row("n3", cr="Oakum E, , , V, P"),
]

# The abstract is stored as the whole 210-character DATA of its line, then
# 0x1A 0x1A; the header's next free block is then 2.
_ABSTRACT = "Short abstract.".ljust(210).encode("latin-1")
CORE_MEMO = ((2).to_bytes(4, "little") + (512).to_bytes(4, "little") + b"Quorvex" + bytes(497)
             + _ABSTRACT + b"\x1a\x1a")

AUTHOR_FIELDS = [field("NR", "C", 8), field("AU", "C", 80), field("AUNR", "N", 4)]
AU_ROWS = [["n1", "Quorn, AB", 1], ["n1", "Pelmet, C", 2], ["n2", "Varnish, D", 1], ["n3", "Oakum, E", 1]]

CS_FIELDS = [field("NR", "C", 8), field("CSNR", "N", 6), field("CS", "C", 254), field("COUNTRY", "C", 80)]
CS_ROWS = [
    ["n1", 1, "Leiden Univ, Dept Phys, Leiden, Netherlands", "Netherlands"],
    ["n1", 2, "Univ Paris 06, Lab Fluid Mech, Paris, France", "France"],
    ["n2", 1, "Univ Amsterdam, Inst Phys, Amsterdam, Netherlands", "Netherlands"],
    ["n2", 2, "Leiden Univ, Inst Lorentz, Leiden, Netherlands", "Netherlands"],
    ["n3", 1, "CNRS, Inst Phys, Paris, France", "France"],
    ["n3", 2, "Vrije Univ, Fac Sci, Amsterdam, Netherlands", "Netherlands"],
]

CSAU_FIELDS = [field("NR", "C", 8), field("AFNR", "N", 6), field("CSNR", "N", 6)]
CR_FIELDS = [field("NR", "C", 8), field("CR", "C", 254), field("RAU", "C", 254), field("RPY", "N", 5),
             field("JOURNALCR", "C", 40), field("DOI", "C", 90)]
WC_FIELDS = [field("NR", "C", 8), field("WC", "C", 60), field("WCNR", "N", 4)]

# --- Subject-category vector ------------------------------------------------------

WC10_FIELDS = [field("SC", "C", 60), field("NUMBER", "N", 6)]
# No category rows: every count stays blank.
WC10_ROWS = [[name, None] for name in CATEGORIES]
WC10_VEC = CRLF + b"*Vertices 224" + CRLF.join([b""] + [b"0"] * 224) + CRLF + b"\x1a"
BATCH = (CRLF + b"journal of model hydraulics|2009|21|101|quorn ab|n1|"
         + CRLF + b"||||varnish d|n2|"
         + CRLF + b"||||oakum e|n3|" + b"\x1a")
ABSTRACT = b"n2      | Short abstract."

# --- City network -----------------------------------------------------------------

AMSTERDAM, LEIDEN, PARIS = "Amsterdam, Netherlands", "Leiden, Netherlands", "Paris, France"
LABELS = [AMSTERDAM, LEIDEN, PARIS]  # ascending: the vocabulary order

# The working copy: the label replaces the country.
CS1_ROWS = [row[:3] + [label] for row, label in zip(CS_ROWS, [LEIDEN, PARIS, AMSTERDAM, LEIDEN, PARIS, AMSTERDAM])]
# In label order; equal labels keep their row order.
CS2_ROWS = [CS1_ROWS[k] for k in (2, 5, 0, 3, 1, 4)]

WORDS_FIELDS = [field("WORD", "C", 50), field("VARNAME", "C", 10)]
WORDS_ROWS = [[label, "v%d" % (k + 1)] for k, label in enumerate(LABELS)]
WORDS_TXT = b"".join(label.encode().ljust(80) + CRLF for label in LABELS) + b"\x1a"
TEMP_TXT = b"".join(label.encode().ljust(50) + CRLF for label in LABELS) + b"\x1a"
CITIES_TXT = b"".join(label.encode().ljust(50) + CRLF for label in LABELS)
VARLBL_SPS = (CRLF + b"Get translate file='matrix.dbf'/type=db3 /map." + CRLF + b"Variable labels "
              + CRLF + b"v1 'Amsterdam, Netherlands' /" + CRLF + b"v2 'Leiden, Netherlands' /"
              + CRLF + b"v3 'Paris, France' /" + CRLF + b"." + CRLF + b"\x1a")

MATRIX_FIELDS = [field("V1", "N", 6), field("V2", "N", 6), field("V3", "N", 6)]
# Rows: the larger of the 6 address rows and the highest document number 3.
MATRIX_ROWS = [[0, 1, 1], [1, 1, 0], [1, 0, 1], [0, 0, 0], [0, 0, 0], [0, 0, 0]]

# --- Similarity ---------------------------------------------------------------------

MATRIX2_ROWS = MATRIX_ROWS + [[2, 2, 2]]  # and the sums of squares
COOCC_ROWS = [[None, 1, 1], [1, None, 1], [1, 1, None]]
COSINE_FIELDS = [field("V1", "N", 10, 6), field("V2", "N", 10, 6), field("V3", "N", 10, 6)]
COSINE_ROWS = [[0.0, 0.5, 0.5], [0.5, 0.0, 0.5], [0.5, 0.5, 0.0]]

_VERTICES = (CRLF + b"*Vertices 3"
             + CRLF + b'1 "Amsterdam, Netherlands" 0.0 0.0 0.0  x_fact 0.693147 y_fact 0.693147'
             + CRLF + b'2 "Leiden, Netherlands" 0.0 0.0 0.0  x_fact 0.693147 y_fact 0.693147'
             + CRLF + b'3 "Paris, France" 0.0 0.0 0.0  x_fact 0.693147 y_fact 0.693147'
             + CRLF + b"*Matrix ")
COOCC_DAT = _VERTICES + CRLF + b"0 1 1 " + CRLF + b"1 0 1 " + CRLF + b"1 1 0 "
COSINE_DAT = (_VERTICES + CRLF + b"0.000000 0.500000 0.500000 " + CRLF + b"0.500000 0.000000 0.500000 "
              + CRLF + b"0.500000 0.500000 0.000000 ")

# Both means 0.5; every ratio is the root of 2 and N is 6, so both bounds are 2 / 6.
REPORT_LINES = [
    b"The mean of the cosine of the lower triangle is  :  0.500",
    b"but when the zeros are not included (cosine > 0) :  0.500",
    b"Pearson's r = 0 for  0.333 < cosine < 0.333",
    b"(Orvel & Kastrenholm, JASIST, 2009.) ",
]

# VOSviewer's files: the map's ids are the Pajek vertex numbers, each city has
# 2 addresses; its x and y come from the report's drawing (checked by shape).
# The network lists each pair of the upper triangle of coocc.dbf once.
VOSVIEWER_MAP_HEADER = b"id\tlabel\tx\ty\tweight<Addresses>" + CRLF
VOSVIEWER_MAP_ITEMS = [(1, b'"Amsterdam, Netherlands"', 2), (2, b'"Leiden, Netherlands"', 2), (3, b'"Paris, France"', 2)]
VOSVIEWER_NETWORK = b"1\t2\t1" + CRLF + b"1\t3\t1" + CRLF + b"2\t3\t1" + CRLF

# --- Every file of the run ------------------------------------------------------------

TABLES = {
    "data.dbf": (DATA_FIELDS, DATA_ROWS, False),
    "core.dbf": (CORE_FIELDS, CORE_ROWS, True),
    "au.dbf": (AUTHOR_FIELDS, AU_ROWS, False),
    "af.dbf": (AUTHOR_FIELDS, [], False),
    "em.dbf": (AUTHOR_FIELDS, [], False),
    "cs.dbf": (CS_FIELDS, CS_ROWS, False),
    "csau.dbf": (CSAU_FIELDS, [], False),
    "cr.dbf": (CR_FIELDS, [], False),
    "de.dbf": (AUTHOR_FIELDS, [], False),
    "id.dbf": (AUTHOR_FIELDS, [], False),
    "wc.dbf": (WC_FIELDS, [], False),
    "wc10.dbf": (WC10_FIELDS, WC10_ROWS, False),
    "cs1.dbf": (CS_FIELDS, CS1_ROWS, False),
    "cs2.dbf": (CS_FIELDS, CS2_ROWS, False),
    "words.dbf": (WORDS_FIELDS, WORDS_ROWS, False),
    "matrix.dbf": (MATRIX_FIELDS, MATRIX_ROWS, False),
    "matrix2.dbf": (MATRIX_FIELDS, MATRIX2_ROWS, False),
    "coocc.dbf": (MATRIX_FIELDS, COOCC_ROWS, False),
    "cosine.dbf": (COSINE_FIELDS, COSINE_ROWS, False),
}

PLAIN_FILES = {
    "data.txt": INPUT,
    "data2.txt": INPUT,  # no line reaches a whole block: nothing is cut
    "core.dbt": CORE_MEMO,
    "abstract.txt": ABSTRACT,
    "wc10.vec": WC10_VEC,
    "batch.txt": BATCH,
    "words.txt": WORDS_TXT,
    "temp.txt": TEMP_TXT,  # the word list replaces the abstracts' working file
    "cities.txt": CITIES_TXT,
    "varlbl.sps": VARLBL_SPS,
    "coocc.dat": COOCC_DAT,
    "cosine.dat": COSINE_DAT,
    "vosviewer-network.txt": VOSVIEWER_NETWORK,
}

# Index files and temp.dbf are removed by the clean-up; nothing else is left
# but report.html, whose contents the report tests check, and the VOSviewer map.
ALL_FILES = sorted(list(TABLES) + list(PLAIN_FILES) + ["report.html", "vosviewer-map.txt"])
