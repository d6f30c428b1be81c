"""Reads the reports the real writers make (report_samples) with Python's own readers: csv
for the text reports, html.parser for the page, zipfile and ElementTree for the workbooks;
and the workbooks once more with openpyxl, as a common reader reads them.

Usage: read_back.py <report_samples program> <work folder>
"""
import csv
import html.parser
import io
import os
import re
import shutil
import subprocess
import sys
import urllib.parse
import xml.etree.ElementTree as ET
import zipfile

import openpyxl

LIMIT = 32767
CUT_MARK = "\u2026 [cut]"

# value written, text the workbook must give back, name of the sheet named after it
CASES = [
    (b"Processes", "Processes", "Processes"),
    (b"", "", "Sheet2"),
    (b"caf\xe9 \xff end", "caf\ufffd \ufffd end", "caf  end"),
    (b"a\xed\xa0\x80b", "a\ufffdb", "ab"),
    (b"x\xef\xbf\xbey", "x\ufffdy", "xy"),
    (b"_x0041_", "_x0041_", "_x0041_"),
    (b"a_x00e9_b_X0041_", "a_x00e9_b_X0041_", "a_x00e9_b_X0041_"),
    (b"_x004F\x01", "_x004F\x01", "_x004F"),
    (b"bell\x07 nul\x00 esc\x1b", "bell\x07 nul\x00 esc\x1b", "bell nul esc"),
    (b"line1\r\nline2\rline3", "line1\r\nline2\rline3", "line1line2line3"),
    (b"l1\nl2\n", "l1\nl2\n", "l1l2"),
    (b"a\tb", "a\tb", "ab (2)"),
    (b'"quoted', '"quoted', '"quoted'),
    (b'a,"b",c', 'a,"b",c', 'a,"b",c'),
    (b"'Quoted'", "'Quoted'", "Quoted"),
    (b"''", "''", "Sheet16"),
    (b"Run/Key [x]: *?\\", "Run/Key [x]: *?\\", "RunKey x "),
    (b"PROCESSES", "PROCESSES", "PROCESSES (2)"),
    (b"History", "History", "History (2)"),
    ("Gr\u00fc\u00dfe \u2603 \U0001d11e".encode(), "Gr\u00fc\u00dfe \u2603 \U0001d11e",
     "Gr\u00fc\u00dfe \u2603 \U0001d11e"),
    (b"x" * 40, "x" * 40, "x" * 31),
    # Characters beyond the 16-bit range count twice toward a sheet name's 31.
    ("\U0001f600".encode() * 20, "\U0001f600" * 20, "\U0001f600" * 15),
    (b"y" * 40000, "y" * (LIMIT - len(CUT_MARK)) + CUT_MARK, "y" * 31),
    # Each control character takes seven characters of the cell ("_x0001_").
    (b"\x01" * 40000, "\x01" * ((LIMIT - len(CUT_MARK)) // 7) + CUT_MARK, "Sheet24"),
    (b"_X0041_", "_X0041_", "_X0041_ (2)"),
    (b"\ttab\r", "\ttab\r", "tab"),
    # As much as a cell holds, kept whole.
    (b"z" * LIMIT, "z" * LIMIT, "z" * 31),
]
PAGE = "Report #1 50% \u00fc.html"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def raw(value):
    """The bytes as text, bytes that are not UTF-8 kept as they are."""
    return value.decode("utf-8", "surrogateescape")


def read_text_report(file, delimiter, parts=1):
    with open(file, "rb") as f:
        text = raw(f.read())
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter))
    check(rows[0] == ['Values, "all"\tof them'], f"{file}: header line {rows[0]!r}")
    titles = [i for i, row in enumerate(rows) if row == ["Value", "Case"]]
    check(len(titles) == parts, f"{file}: {len(titles)} parts")
    for title in titles:
        data = rows[title + 1:title + 1 + len(CASES)]
        for number, (value, _, _) in enumerate(CASES):
            check(data[number] == [raw(value), str(number)],
                  f"{file}: case {number} reads back as {data[number]!r}"[:300])
    check(rows[titles[-1] + 1 + len(CASES):] == [[], []], f"{file}: rows after the data")


class PageReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.pictures = []
        self.rows = []
        self.cell = None
        self.picture_in_cell = False

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.cell = ""
            self.picture_in_cell = False
        elif tag == "img":
            self.pictures.append(dict(attrs)["src"])
            self.picture_in_cell = True

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            # One blank separates a picture from the text.
            text = self.cell[1:] if self.picture_in_cell else self.cell
            self.rows[-1].append(text)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def read_page(folder, name, parts=1):
    with open(os.path.join(folder, name), "rb") as f:
        page = PageReader()
        page.feed(raw(f.read()))
        page.close()
    check(page.pictures, "the page shows no pictures")
    for source in set(page.pictures):
        folder_part = urllib.parse.quote(name + "_images", safe="")
        check(source.startswith(folder_part + "/"),
              f"picture path not relative and encoded: {source}")
        picture = os.path.join(folder, *urllib.parse.unquote(source).split("/"))
        check(os.path.isfile(picture), f"picture {source} not found beside the page")
    titles = [i for i, row in enumerate(page.rows) if row == ["Value", "Case"]]
    check(len(titles) == parts, f"{name}: {len(titles)} parts")
    for title in titles:
        data = page.rows[title + 1:]
        for number, (value, _, _) in enumerate(CASES):
            check(data[number] == [raw(value), str(number)],
                  f"{name}: case {number} reads back as {data[number]!r}"[:300])


NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}


def unescape(text):
    """The format's escapes decoded, "_X" as well as "_x" (as some readers do)."""
    return re.sub(r"_[xX]([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)


def as_openpyxl_reads(text):
    """openpyxl gives back the escapes of characters XML cannot carry as they stand, and no
    value for an empty cell."""
    return re.sub(r"[\x00-\x08\x0b\x0c\x0e-\x1f]", lambda m: "_x%04X_" % ord(m.group(0)),
                  text) or None


def workbook_parts(file):
    with zipfile.ZipFile(file) as book:
        check(book.testzip() is None, f"{file}: a damaged part")
        return {name: ET.fromstring(book.read(name))
                for name in book.namelist() if name.endswith((".xml", ".rels"))}


def cell_texts(sheet, strings):
    """The texts of a sheet by row number, from the shared strings, unescaped."""
    rows = {}
    for row in sheet.iter(f"{{{NS['m']}}}row"):
        texts = []
        for cell in row.findall("m:c", NS):
            check(cell.get("t") in ("s", None), f"workbook: a cell of type {cell.get('t')}")
            v = cell.find("m:v", NS)
            texts.append(unescape(strings[int(v.text)]) if v is not None else "")
        rows[int(row.get("r"))] = texts
    return rows


def read_workbooks(folder):
    parts = workbook_parts(os.path.join(folder, "values.xlsx"))
    strings = ["".join(t.text or "" for t in si.iter(f"{{{NS['m']}}}t"))
               for si in parts["xl/sharedStrings.xml"].findall("m:si", NS)]
    check(len(strings) == len(set(strings)), "workbook: a shared string twice")
    rows = cell_texts(parts["xl/worksheets/sheet1.xml"], strings)
    title = next(r for r, texts in rows.items() if texts[:2] == ["Value", "Case"])
    for number, (_, expected, _) in enumerate(CASES):
        texts = rows.get(title + 1 + number, [])
        check(texts[:2] == [expected, str(number)],
              f"workbook: case {number} reads back as {texts[:2]!r}"[:300])
        check(all(len(t.encode("utf-16-le", "surrogatepass")) // 2 <= LIMIT for t in texts),
              f"workbook: case {number} holds more than a cell may")
    for t in parts["xl/sharedStrings.xml"].iter(f"{{{NS['m']}}}t"):
        check(len(t.text or "") <= LIMIT, "workbook: a cell text over the limit")

    book = openpyxl.load_workbook(os.path.join(folder, "values.xlsx"))
    rows = list(book.worksheets[0].iter_rows(values_only=True))
    title = next(r for r, values in enumerate(rows) if list(values[:2]) == ["Value", "Case"])
    for number, (_, expected, _) in enumerate(CASES):
        values = list(rows[title + 1 + number][:2]) if title + 1 + number < len(rows) else []
        check(values == [as_openpyxl_reads(expected), str(number)],
              f"openpyxl: case {number} reads back as {values!r}"[:300])

    parts = workbook_parts(os.path.join(folder, "sheets.xlsx"))
    names = [s.get("name") for s in parts["xl/workbook.xml"].iter(f"{{{NS['m']}}}sheet")]
    check(names == [name for _, _, name in CASES], f"sheet names {names!r}"[:2000])
    check(len({n.casefold() for n in names}) == len(names), "sheet names not unique")
    for name in names:
        check(0 < len(name.encode("utf-16-le")) // 2 <= 31 and not re.search(r"[\[\]:*?/\\]", name)
              and not name.startswith("'") and not name.endswith("'"),
              f"sheet name not valid: {name!r}")
    check(sum(1 for p in parts if p.startswith("xl/worksheets/sheet")) == len(CASES),
          "a sheet is missing")
    names = openpyxl.load_workbook(os.path.join(folder, "sheets.xlsx"), read_only=True).sheetnames
    check(names == [name for _, _, name in CASES], f"openpyxl: sheet names {names!r}"[:2000])


def main():
    program, folder = sys.argv[1], sys.argv[2]
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    cases = os.path.join(folder, "cases.hex")
    with open(cases, "w") as f:
        f.writelines(value.hex() + "\n" for value, _, _ in CASES)
    result = subprocess.run([program, cases, folder, PAGE])
    check(result.returncode == 0, f"the writers failed ({result.returncode})")
    read_text_report(os.path.join(folder, "values.txt"), "\t")
    read_text_report(os.path.join(folder, "values.csv"), ",")
    read_text_report(os.path.join(folder, "appended.csv"), ",", parts=2)
    read_page(folder, PAGE)
    read_page(folder, "appended.html", parts=2)
    read_workbooks(folder)
    check(not [f for f in os.listdir(folder) if f.endswith(".tmp") or ".tmp." in f],
          "a temporary file was left")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
