/*
 * Holds a worksheet-shaped table of cells and writes it as CSV. Reads through cell() and
 * gridCell() are bounds-checked and return a shared empty cell outside the rows. cellAt() grows
 * rows and columns so builders can write anywhere. TableToCsv writes one header row, taken from
 * csvHeadings or else row 0, then every row after the headingRowCount heading rows.
 */
#include "analysis/analysistable.h"

#include "quantification/quantification.h"

#include <algorithm>

namespace {

// Default-constructed, so Empty. Every out-of-range read returns a reference to this one object.
const TableCell kEmptyCell;

// Every text is quoted. Quotes are doubled after UTF-8 conversion, so a"b becomes "a""b".
void appendCsvText(QByteArray &out, const QString &text)
{
    out += '"';
    // Spreadsheets read a cell beginning like this as a formula, even quoted (a live link, a DDE
    // call); the apostrophe makes it text, as typing one does.
    if (!text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front()))
        out += '\'';
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "\"\"");
    out += bytes;
    out += '"';
}

// Numbers go out bare through FloatToStrUS. Empty cells and empty texts write nothing, which
// leaves ",," in the record.
void appendCsvCell(QByteArray &out, const TableCell &cell)
{
    if (cell.isNumber())
        out += FloatToStrUS(cell.number).toLatin1();
    else if (!cell.isEmpty())
        appendCsvText(out, cell.text);
}

} // namespace

TableCell TableCell::fromText(const QString &text)
{
    TableCell cell;
    cell.kind = Text;
    cell.text = text;
    return cell;
}

TableCell TableCell::fromNumber(Extended value, int precision)
{
    TableCell cell;
    cell.kind = Number;
    cell.number = value;
    // The precision is kept within 1..18 so it fits the byte: 0 becomes 1 and 25 becomes 18.
    cell.precision = static_cast<unsigned char>(std::clamp(precision, 1, 18));
    return cell;
}

QString TableCell::displayText() const
{
    if (kind == Number)
        return localGeneralText(number, precision);
    return text;
}

int AnalysisTable::columnCount() const
{
    std::size_t widest = 0;
    for (const std::vector<TableCell> &row : rows)
        widest = std::max(widest, row.size());
    return int(widest);
}

const TableCell &AnalysisTable::cell(int row, int column) const
{
    // A negative or past-the-end row, or a negative column, reads as empty without growing
    // anything.
    if (row < 0 || row >= int(rows.size()) || column < 0)
        return kEmptyCell;
    const std::vector<TableCell> &cells = rows[std::size_t(row)];
    return column < int(cells.size()) ? cells[std::size_t(column)] : kEmptyCell;
}

TableCell &AnalysisTable::cellAt(int row, int column)
{
    // Row and column must not be negative. A returned reference is invalidated when its row is
    // grown later.
    if (int(rows.size()) <= row)
        rows.resize(std::size_t(row) + 1);
    std::vector<TableCell> &cells = rows[std::size_t(row)];
    if (int(cells.size()) <= column)
        cells.resize(std::size_t(column) + 1);
    return cells[std::size_t(column)];
}

const TableCell &AnalysisTable::gridCell(int gridRow, int column) const
{
    // Columns past the grid read as empty even when the row holds more cells. With headingRowCount
    // 2, grid row 1 maps to row 2.
    if (gridRow < 0 || column >= gridColumnCount())
        return kEmptyCell;
    return cell(rowOfGridRow(gridRow), column);
}

double AnalysisTable::columnWidth(int column) const
{
    // Formats with width 0 are skipped and later ones overwrite earlier ones. Columns 0..26 at 20
    // followed by column 0 at 25 give column 0 a width of 25.
    double width = 0;
    for (const ColumnFormat &format : columnFormats)
        if (column >= format.firstColumn && column <= format.lastColumn && format.width > 0)
            width = format.width;
    return width;
}

bool AnalysisTable::columnWrapTop(int column) const
{
    // Any matching format with wrapTop set is enough; a later format cannot switch wrapping off.
    for (const ColumnFormat &format : columnFormats)
        if (column >= format.firstColumn && column <= format.lastColumn && format.wrapTop)
            return true;
    return false;
}

QByteArray TableToCsv(const AnalysisTable &table)
{
    // The record width covers both the widest row and the header texts, so every record has the
    // same number of commas.
    const int columns = std::max(table.columnCount(), int(table.csvHeadings.size()));
    QByteArray out;
    const auto endRecord = [&out] { out += "\r\n"; };

    for (int column = 0; column < columns; ++column) {
        if (column > 0)
            out += ',';
        if (!table.csvHeadings.empty()) {
            if (column < int(table.csvHeadings.size()) && !table.csvHeadings[std::size_t(column)].isEmpty())
                appendCsvText(out, table.csvHeadings[std::size_t(column)]);
        } else {
            appendCsvCell(out, table.cell(0, column));
        }
    }
    endRecord();

    // Heading rows after row 0 are not written; the header row stands in for them.
    for (int row = table.headingRowCount; row < int(table.rows.size()); ++row) {
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                out += ',';
            appendCsvCell(out, table.cell(row, column));
        }
        endRecord();
    }
    return out;
}
