#!/usr/bin/python3
"""Reads an .xlsx workbook with openpyxl, a reader that shares nothing with the program's writer,
and prints what a spreadsheet would find in it as JSON: per sheet its name, frozen cell, autofilter,
column widths, every cell (value, type, number format, bold) and its charts (kind, title, series with
their names and cell ranges), and its conditional colours (range, rule, text, fill and font colour).
Exit 2 when openpyxl is missing, 1 when the file cannot be read."""
import datetime
import json
import sys

try:
    import openpyxl
except ImportError:
    print("python3-openpyxl is not installed", file=sys.stderr)
    sys.exit(2)


def resolve(book, ref):
    """The value of the cell a reference such as 'Übersicht'!$A$2 names."""
    sheet, cell = ref.rsplit("!", 1)
    sheet = sheet.strip("'").replace("''", "'")
    return book[sheet][cell.replace("$", "")].value


def text_of(rich):
    """The plain text of a chart's title or a series name, however openpyxl holds it."""
    if rich is None:
        return None
    if getattr(rich, "strRef", None) is not None:
        return rich.strRef.f
    if getattr(rich, "v", None) is not None:
        return rich.v
    tx = getattr(rich, "tx", None)
    if tx is not None and getattr(tx, "rich", None) is not None:
        return "".join(r.t for p in tx.rich.p for r in (p.r or []))
    return None


def cell_json(cell):
    value = cell.value
    if isinstance(value, datetime.datetime):
        value = value.isoformat()
    elif isinstance(value, datetime.time):
        value = value.isoformat()
    elif isinstance(value, datetime.date):
        value = value.isoformat()
    return {
        "value": value,
        "type": cell.data_type,
        "isDate": bool(cell.is_date),
        "format": cell.number_format,
        "bold": bool(cell.font and cell.font.b),
    }


def colour_of(colour):
    rgb = getattr(colour, "rgb", None) if colour is not None else None
    return rgb if isinstance(rgb, str) and rgb != "00000000" else None


def conditional_json(ws):
    rules = []
    for cf in ws.conditional_formatting:
        for rule in cf.rules:
            fill, font = None, None
            if rule.dxf is not None and rule.dxf.fill is not None:
                fill = colour_of(rule.dxf.fill.bgColor) or colour_of(rule.dxf.fill.fgColor)
            if rule.dxf is not None and rule.dxf.font is not None:
                font = colour_of(rule.dxf.font.color)
            rules.append({"range": str(cf.sqref), "type": rule.type, "operator": rule.operator,
                          "text": rule.text, "fill": fill, "font": font})
    return rules


def main(path):
    try:
        book = openpyxl.load_workbook(path)
    except Exception as error:  # anything that is no workbook
        print("cannot read %s: %s" % (path, error), file=sys.stderr)
        return 1
    sheets = []
    for ws in book.worksheets:
        charts = []
        for chart in ws._charts:  # openpyxl keeps the charts it read there
            series = []
            for s in chart.series:
                x = s.xVal.numRef.f if s.xVal is not None and s.xVal.numRef is not None else None
                y = s.yVal.numRef.f if s.yVal is not None and s.yVal.numRef is not None else None
                name, nameRef = None, None
                if s.tx is not None and s.tx.strRef is not None:
                    nameRef = s.tx.strRef.f
                    name = resolve(book, nameRef)
                elif s.tx is not None:
                    name = s.tx.v
                colour = None
                try:
                    colour = s.graphicalProperties.line.solidFill.srgbClr
                    colour = getattr(colour, "val", colour)
                except AttributeError:
                    pass
                series.append({"name": name, "nameRef": nameRef, "x": x, "y": y, "colour": colour})
            anchor = getattr(chart.anchor, "_from", None)
            charts.append({"kind": type(chart).__name__, "title": text_of(chart.title), "series": series,
                           "column": anchor.col if anchor is not None else None,
                           "row": anchor.row if anchor is not None else None})
        sheets.append({
            "name": ws.title,
            "freeze": ws.freeze_panes,
            "autofilter": ws.auto_filter.ref,
            "widths": {key: dim.width for key, dim in ws.column_dimensions.items() if dim.width},
            "rows": [[cell_json(c) for c in row] for row in ws.iter_rows()],
            "charts": charts,
            "conditional": conditional_json(ws),
            "print": {
                "orientation": ws.page_setup.orientation,
                "paper": ws.page_setup.paperSize,
                "fitToPage": bool(ws.sheet_properties.pageSetUpPr is not None and ws.sheet_properties.pageSetUpPr.fitToPage),
                # 1 where the file leaves them out, as the format's default
                "fitToWidth": int(ws.page_setup.fitToWidth) if ws.page_setup.fitToWidth is not None else 1,
                "fitToHeight": int(ws.page_setup.fitToHeight) if ws.page_setup.fitToHeight is not None else 1,
                "titleRows": ws.print_title_rows,
                "area": ",".join(ws.print_area) if isinstance(ws.print_area, (list, tuple)) else ws.print_area,
                "header": ws.oddHeader.center.text or ws.oddHeader.left.text,
            },
        })
    properties = {"title": book.properties.title, "subject": book.properties.subject}
    json.dump({"sheets": sheets, "properties": properties}, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
