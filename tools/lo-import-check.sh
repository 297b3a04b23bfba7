#!/bin/bash
# Opens the CSV tables and Excel workbooks of the progress window and of the class overview in
# LibreOffice Calc, headless, as a teacher's double-click would: the CSV with LibreOffice's stock
# import settings (separators Tab, comma and semicolon, UTF-8, German, no extended number
# recognition), the workbook as it is. Checks that every number comes in as a number in its own cell,
# dates as dates, times as times, every grade as the text shown ("3+", "5-", never 3 or -5), and that no
# header became a truth value; then prints the first rows as a German LibreOffice shows them.
#
#   tools/lo-import-check.sh [BUILD_FOLDER]     (default build/; builds make_sample_exports there)
#
# Exit 0: all right; 1: a check failed; 77: skipped, LibreOffice (libreoffice-calc-nogui) or
# python3-openpyxl is not installed. LibreOffice is not among the packages ./test.sh installs.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}

soffice=$(command -v soffice || command -v libreoffice) || {
  echo "SKIP: LibreOffice is not installed (apt-get install libreoffice-calc-nogui)"
  exit 77
}
python=/usr/bin/python3
if ! "$python" -c 'import openpyxl' 2>/dev/null; then
  echo "SKIP: python3-openpyxl is not installed"
  exit 77
fi
cmake --build "$build" --target make_sample_exports >/dev/null || { echo "FAIL: cannot build make_sample_exports"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/make_sample_exports" "$work" >/dev/null || { echo "FAIL: make_sample_exports"; exit 1; }

stock_csv='CSV:44/59/9,34,76,1,,1031'
shown_txt='txt:Text - txt - csv (StarCalc):59,34,76,1,,1031,false,false,true'   # cells as shown
lo() {   # a private profile, German as a teacher's desktop; LibreOffice ends by itself after converting
  LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 timeout 300 "$soffice" -env:UserInstallation="file://$work/profile" \
    --headless --norestore "$@" >>"$work/lo.log" 2>&1
}
for name in Verlauf Klassenuebersicht; do
  lo --infilter="$stock_csv" --convert-to xlsx --outdir "$work/csv" "$work/$name.csv"
  lo --infilter="$stock_csv" --convert-to "$shown_txt" --outdir "$work/csv-shown" "$work/$name.csv"
  lo --convert-to xlsx --outdir "$work/xlsx" "$work/$name.xlsx"
  lo --convert-to "$shown_txt" --outdir "$work/xlsx-shown" "$work/$name.xlsx"
  for f in csv/$name.xlsx csv-shown/$name.txt xlsx/$name.xlsx xlsx-shown/$name.txt; do
    [[ -s $work/$f ]] || { echo "FAIL: LibreOffice made no $f"; cat "$work/lo.log"; exit 1; }
  done
done

"$python" - "$work" <<'EOF'
import csv, datetime, re, sys
import openpyxl

work = sys.argv[1]
failures = []


def typed(text):
    """A CSV field as a spreadsheet should take it: whole number, decimal, date, time or text; ="3+"
    is the text 3+."""
    m = re.fullmatch(r'="([^"]*)"', text)
    if m:
        return m[1]
    if text == "":
        return None
    if re.fullmatch(r"\d+", text):
        return int(text)
    if re.fullmatch(r"\d+,\d+", text):
        return float(text.replace(",", "."))
    m = re.fullmatch(r"(\d\d)\.(\d\d)\.(\d{4})", text)
    if m:
        return datetime.datetime(int(m[3]), int(m[2]), int(m[1]))
    m = re.fullmatch(r"(\d\d):(\d\d):(\d\d)", text)
    if m:
        return datetime.time(int(m[1]), int(m[2]), int(m[3]))
    return text


def same(got, want):
    if want is None:
        return got is None
    if isinstance(want, (int, float)):
        return isinstance(got, (int, float)) and not isinstance(got, bool) and abs(got - want) < 1e-9
    if isinstance(want, datetime.time):
        return isinstance(got, datetime.time) and got.replace(microsecond=0) == want
    if isinstance(want, datetime.datetime):
        return isinstance(got, datetime.datetime) and got == want
    return got == want


def compare(what, rows, expected):
    cells = 0
    if len(rows) != len(expected):
        failures.append("%s: %d rows, expected %d" % (what, len(rows), len(expected)))
    for i, (row, want) in enumerate(zip(rows, expected)):
        row, want = list(row), list(want)
        while row and row[-1] is None:
            row.pop()
        while want and want[-1] is None:
            want.pop()
        if len(row) != len(want):
            failures.append("%s row %d: %d cells, expected %d: %r" % (what, i + 1, len(row), len(want), row))
            continue
        for j, (g, w) in enumerate(zip(row, want)):
            cells += 1
            if i == 0 and isinstance(g, bool):
                failures.append("%s: header %r became the truth value %r" % (what, w, g))
            elif not same(g, w):
                failures.append("%s row %d column %d: %r (%s), expected %r (%s)"
                                % (what, i + 1, j + 1, g, type(g).__name__, w, type(w).__name__))
    return cells


for name, chart_sheet in (("Verlauf", 1), ("Klassenuebersicht", 1)):
    with open("%s/%s.csv" % (work, name), encoding="utf-8-sig", newline="") as f:
        fields = list(csv.reader(f, delimiter=";"))
    expected = [fields[0]] + [[typed(x) for x in row] for row in fields[1:]]
    # The values a formula such as ="3+" gives, as LibreOffice stored them.
    imported = list(openpyxl.load_workbook("%s/csv/%s.xlsx" % (work, name), data_only=True)
                    .worksheets[0].iter_rows(values_only=True))
    n = compare(name + ".csv", imported, expected)
    print("%s.csv, stock import: %d rows, %d cells compared" % (name, len(imported), n))
    if "Note" in fields[0]:
        column = fields[0].index("Note")
        grades = [row[column] for row in imported[1:] if column < len(row) and row[column] is not None]
        bad = [g for g in grades if not isinstance(g, str)]
        if bad or not grades:
            failures.append("%s.csv: grades not kept as text: %r" % (name, grades))
        else:
            print("%s.csv: grades as text: %s" % (name, " ".join(grades)))

    original = openpyxl.load_workbook("%s/%s.xlsx" % (work, name))
    reopened = openpyxl.load_workbook("%s/xlsx/%s.xlsx" % (work, name))
    for sheet in original.sheetnames:
        want = list(original[sheet].iter_rows(values_only=True))
        if sheet not in reopened.sheetnames:
            failures.append("%s.xlsx: sheet %s lost" % (name, sheet))
            continue
        got = list(reopened[sheet].iter_rows(values_only=True))
        n = compare("%s.xlsx sheet %s" % (name, sheet), got, [list(r) for r in want])
        print("%s.xlsx, sheet %s: %d rows, %d cells compared" % (name, sheet, len(got), n))
    charts = len(reopened[original.sheetnames[chart_sheet]]._charts)
    print("%s.xlsx, charts on sheet %s after LibreOffice saved it again: %d"
          % (name, original.sheetnames[chart_sheet], charts))
    if charts != 1:
        failures.append("%s.xlsx: %d charts on sheet %s" % (name, charts, original.sheetnames[chart_sheet]))
    for ws in reopened.worksheets:
        if ws.page_setup.orientation != "landscape":
            failures.append("%s.xlsx sheet %s: prints %s" % (name, ws.title, ws.page_setup.orientation))

    for kind in ("csv-shown", "xlsx-shown"):
        print("--- %s %s: the header and the last rows as a German LibreOffice shows them"
              % (name, "CSV" if kind == "csv-shown" else "workbook"))
        with open("%s/%s/%s.txt" % (work, kind, name), encoding="utf-8") as f:
            lines = f.read().splitlines()
        for line in lines[:1] + lines[-3:]:
            print("   " + line)

for f in failures[:40]:
    print("FAIL: " + f)
if failures:
    print("%d failures" % len(failures))
    sys.exit(1)
print("PASS: every number a number in its own cell, dates and times as such, grades as text, no header a truth value")
EOF
