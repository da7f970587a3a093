"""Reads an exported file back with an independent reader and prints it as JSON.

    readback.py csv FILE    Python's csv module: {"bom": bool, "rows": [[text, ...], ...]}
    readback.py xlsx FILE   openpyxl: {"sheets": [names], NAME: [[{"t": type, "v": value}, ...], ...]}
    readback.py zip FILE    zipfile: {"names": [...], "bad": first damaged entry or null, "manifest": {...}}
"""
import csv
import io
import json
import re
import sys
import zipfile

# openpyxl leaves the workbook format's escapes of control characters ("_x000D_" for a
# carriage return) as they stand; spreadsheet programs read them as the character.
ESCAPE = re.compile(r"_x([0-9A-Fa-f]{4})_")


def unescape(value):
    return ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), value) if isinstance(value, str) else value


def read_csv(path):
    data = open(path, "rb").read()
    text = data.decode("utf-8-sig")
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    return {"bom": data.startswith(b"\xef\xbb\xbf"), "rows": rows}


def read_xlsx(path):
    import openpyxl

    book = openpyxl.load_workbook(path)
    result = {"sheets": book.sheetnames}
    for sheet in book.worksheets:
        result[sheet.title] = [
            [{"t": cell.data_type, "v": unescape(cell.value)} for cell in row] for row in sheet.iter_rows()
        ]
    return result


def read_zip(path):
    with zipfile.ZipFile(path) as archive:
        return {
            "names": archive.namelist(),
            "bad": archive.testzip(),
            "manifest": json.loads(archive.read("manifest.json")),
        }


readers = {"csv": read_csv, "xlsx": read_xlsx, "zip": read_zip}
print(json.dumps(readers[sys.argv[1]](sys.argv[2]), ensure_ascii=True))
