/*
 * Reads a workbook package back for test checks. ReadZipEntries finds the zip's
 * end-of-central-directory record, walks the central directory and returns every stored or
 * deflated entry by name. XlsxWorkbook::Read takes that map and parses the workbook, first
 * worksheet, shared strings and styles parts with pugixml. It resolves each cell's shared-string
 * index to text, and flattens each cell format's font, fill and border references into an
 * XlsxStyle keyed by format position. The query methods only look up the maps Read filled, giving
 * empty or zero values for anything absent.
 */
#include "xlsxreader.h"

#include <QFile>
#include <pugixml.hpp>
#include <vector>
#include <zlib.h>

namespace {

// Little-endian 16-bit value from the two bytes at at, as zip headers store them; callers must
// keep at + 1 inside data.
quint32 le16(const QByteArray &data, qsizetype at)
{
    return quint32(quint8(data[at])) | quint32(quint8(data[at + 1])) << 8;
}

quint32 le32(const QByteArray &data, qsizetype at)
{
    // Two little-endian halves joined, so bytes 12 34 56 78 give 0x78563412.
    return le16(data, at) | le16(data, at + 2) << 16;
}

bool fail(QString *error, const QString &reason)
{
    // A null error pointer is allowed, and the reason is then dropped.
    if (error)
        *error = reason;
    return false;
}

std::optional<QByteArray> inflateRaw(const QByteArray &compressed, qsizetype size)
{
    // The output is sized from the central directory's uncompressed size, and inflation must fill
    // it exactly.
    QByteArray out(size, Qt::Uninitialized);
    z_stream stream{};
    // Negative window bits select raw deflate data without a zlib header, which is how zip method
    // 8 entries are stored.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(size);
    // A single call with Z_FINISH gets the whole input and output at once, so any result but
    // Z_STREAM_END means corrupt data or output longer than size.
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    // A stream that ends early, with total_out below size, is refused too, so returned bytes have
    // exactly the announced length.
    if (result != Z_STREAM_END || qsizetype(stream.total_out) != size)
        return std::nullopt;
    return out;
}

bool parse(pugi::xml_document &document, const QByteArray &xml)
{
    // Any pugixml status other than ok converts to false, and that includes the empty buffer that
    // a missing part gives.
    return bool(document.load_buffer(xml.constData(), size_t(xml.size())));
}

QString attribute(pugi::xml_node node, const char *name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

bool isHex(QChar c)
{
    // Only ASCII hex digits count, in either case.
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

/// The text with the package's "_xHHHH_" escapes turned back into characters.
QString unescaped(const QString &text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape needs seven characters (underscore, x, four hex digits, underscore), so i + 6
        // must still be inside the text; "_x41_" or a trailing "_x004" stays as written.
        if (text.at(i) == u'_' && i + 6 < text.size() && text.at(i + 1) == u'x' && isHex(text.at(i + 2))
            && isHex(text.at(i + 3)) && isHex(text.at(i + 4)) && isHex(text.at(i + 5)) && text.at(i + 6) == u'_') {
            // The four digits become one UTF-16 code unit, so "_x0041_" gives "A", and i jumps to
            // the closing underscore before the loop's ++i.
            result += QChar(char16_t(text.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 6;
        } else {
            result += text.at(i);
        }
    }
    return result;
}

} // namespace

std::optional<std::map<QString, QByteArray>> ReadZipEntries(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, file.errorString());
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    // The end record is at least 22 bytes long, so the backward search for its signature starts 22
    // bytes before the end; a file shorter than that starts below zero and fails at once.
    qsizetype end = data.size() - 22;
    while (end >= 0 && le32(data, end) != 0x06054b50)
        --end;
    if (end < 0) {
        fail(error, QStringLiteral("no end of central directory"));
        return std::nullopt;
    }
    // Offset 10 of the end record holds the total entry count, and offset 16 holds where the
    // central directory starts.
    const quint32 entries = le16(data, end + 10);
    qsizetype at = qsizetype(le32(data, end + 16));
    std::map<QString, QByteArray> result;
    for (quint32 n = 0; n < entries; ++n) {
        // Each central entry has a 46-byte fixed part, which must fit in the file and begin with
        // the central header signature.
        if (at + 46 > data.size() || le32(data, at) != 0x02014b50) {
            fail(error, QStringLiteral("bad central directory entry"));
            return std::nullopt;
        }
        const quint32 method = le16(data, at + 10);
        const qsizetype compressedSize = le32(data, at + 20);
        const qsizetype size = le32(data, at + 24);
        const qsizetype nameLength = le16(data, at + 28);
        const qsizetype extraLength = le16(data, at + 30);
        const qsizetype commentLength = le16(data, at + 32);
        // Offset 42 is where the entry's local header is; the sizes at 20 and 24 come from the
        // central entry, not from the local header.
        const qsizetype local = le32(data, at + 42);
        const QString name = QString::fromUtf8(data.mid(at + 46, nameLength));
        // The next central entry follows this entry's variable-length name, extra field and
        // comment.
        at += 46 + nameLength + extraLength + commentLength;

        if (local + 30 > data.size() || le32(data, local) != 0x04034b50) {
            fail(error, QStringLiteral("bad local header of ") + name);
            return std::nullopt;
        }
        // Data begins after the 30-byte local header plus the local header's own name and extra
        // lengths, which can differ from those in the central entry.
        const qsizetype start = local + 30 + le16(data, local + 26) + le16(data, local + 28);
        const QByteArray stored = data.mid(start, compressedSize);
        if (method == 0) {
            // Method 0 means stored, so the bytes are used as they are; a duplicate name replaces
            // the earlier entry in the map.
            result[name] = stored;
        } else if (method == 8) {
            const std::optional<QByteArray> inflated = inflateRaw(stored, size);
            if (!inflated) {
                fail(error, QStringLiteral("cannot inflate ") + name);
                return std::nullopt;
            }
            result[name] = *inflated;
        } else {
            // Any other compression method rejects the whole file, not just this entry.
            fail(error, QStringLiteral("unknown compression of ") + name);
            return std::nullopt;
        }
    }
    return result;
}

std::optional<XlsxWorkbook> XlsxWorkbook::Read(const QString &fileName, QString *error)
{
    const std::optional<std::map<QString, QByteArray>> entries = ReadZipEntries(fileName, error);
    if (!entries)
        return std::nullopt;
    // A missing entry gives an empty QByteArray, which then either fails to parse or, for shared
    // strings, means there are none.
    const auto part = [&](const char *name) -> QByteArray {
        const auto found = entries->find(QString::fromLatin1(name));
        return found == entries->end() ? QByteArray() : found->second;
    };
    XlsxWorkbook workbook;
    pugi::xml_document book, sheet, strings, styles;
    // Only the first worksheet part is read. The raw sheet and shared strings texts are kept for
    // tests that inspect the XML itself.
    workbook.sheetXml = part("xl/worksheets/sheet1.xml");
    workbook.sharedStringsXml = part("xl/sharedStrings.xml");
    if (!parse(book, part("xl/workbook.xml")) || !parse(sheet, workbook.sheetXml)
        || !parse(styles, part("xl/styles.xml"))) {
        fail(error, QStringLiteral("a part is missing or malformed"));
        return std::nullopt;
    }
    const pugi::xml_node sheets = book.child("workbook").child("sheets");
    for (pugi::xml_node entry : sheets.children("sheet")) {
        // Every sheet listed in the workbook is counted, but only the first one's name is taken.
        if (workbook.sheetCount++ == 0)
            workbook.sheetName = attribute(entry, "name");
    }

    std::vector<QString> sharedStrings;
    if (!workbook.sharedStringsXml.isEmpty()) {
        // Shared strings are optional; only a part that is present but unparsable is an error.
        if (!parse(strings, workbook.sharedStringsXml)) {
            fail(error, QStringLiteral("malformed shared strings"));
            return std::nullopt;
        }
        for (pugi::xml_node item : strings.child("sst").children("si")) {
            QString text;
            // Plain items keep their text in direct t children, and rich-text items keep it in r
            // runs; run texts are appended after any direct text.
            for (pugi::xml_node t = item.child("t"); t; t = t.next_sibling("t"))
                text += QString::fromUtf8(t.text().get());
            for (pugi::xml_node run : item.children("r"))
                text += QString::fromUtf8(run.child("t").text().get());
            // Escapes are undone after joining, and an item is pushed for every si, so a cell's
            // index matches the item's position in sst.
            sharedStrings.push_back(unescaped(text));
        }
    }

    // Styles: the cell formats point into the fonts, fills and borders.
    const pugi::xml_node styleSheet = styles.child("styleSheet");
    std::vector<bool> bold;
    for (pugi::xml_node font : styleSheet.child("fonts").children("font"))
        bold.push_back(bool(font.child("b")));
    std::vector<QString> fills;
    for (pugi::xml_node fill : styleSheet.child("fills").children("fill")) {
        const pugi::xml_node pattern = fill.child("patternFill");
        const QString rgb = attribute(pattern.child("fgColor"), "rgb");
        // Only a solid pattern gives a colour. right(6) drops the alpha byte of an ARGB value, so
        // "FFC0C0C0" becomes "C0C0C0"; a fill without patternFill gives an empty string.
        fills.push_back(attribute(pattern, "patternType") == QLatin1String("solid") ? rgb.right(6) : QString());
    }
    std::vector<bool> blackBorders;
    for (pugi::xml_node border : styleSheet.child("borders").children("border")) {
        // A border counts only when all four sides are thin and each colour ends in 000000; a
        // missing side has an empty style and fails the check.
        bool all = true;
        for (const char *side : {"left", "right", "top", "bottom"}) {
            const pugi::xml_node line = border.child(side);
            all = all && attribute(line, "style") == QLatin1String("thin")
                  && attribute(line.child("color"), "rgb").right(6) == QLatin1String("000000");
        }
        blackBorders.push_back(all);
    }
    // Formats are keyed by their position in cellXfs, which is what a cell's s attribute refers
    // to.
    int index = 0;
    for (pugi::xml_node xf : styleSheet.child("cellXfs").children("xf")) {
        XlsxStyle style;
        // A missing id attribute reads as 0. An id beyond the collected lists falls back to not
        // bold, no fill and no black borders.
        const size_t font = xf.attribute("fontId").as_uint();
        const size_t fill = xf.attribute("fillId").as_uint();
        const size_t border = xf.attribute("borderId").as_uint();
        style.bold = font < bold.size() && bold[font];
        style.fill = fill < fills.size() ? fills[fill] : QString();
        style.blackBorders = border < blackBorders.size() && blackBorders[border];
        const pugi::xml_node alignment = xf.child("alignment");
        style.wrap = alignment.attribute("wrapText").as_bool();
        style.alignTop = attribute(alignment, "vertical") == QLatin1String("top");
        workbook.m_styles[index++] = style;
    }

    const pugi::xml_node worksheet = sheet.child("worksheet");
    // Column ranges are kept in file order, and the lookups below take the first range that
    // contains a column.
    for (pugi::xml_node column : worksheet.child("cols").children("col"))
        workbook.m_columns.push_back({column.attribute("min").as_int(), column.attribute("max").as_int(),
                                      column.attribute("width").as_double(), column.attribute("style").as_int()});
    for (pugi::xml_node row : worksheet.child("sheetData").children("row")) {
        // Only rows with an explicit ht get a height; rowHeight answers 0 for the others.
        if (row.attribute("ht"))
            workbook.m_rowHeights[row.attribute("r").as_int()] = row.attribute("ht").as_double();
        for (pugi::xml_node c : row.children("c")) {
            XlsxCell cell;
            cell.type = attribute(c, "t");
            // A missing s attribute gives style index 0.
            cell.styleIndex = c.attribute("s").as_int();
            const QString value = QString::fromUtf8(c.child("v").text().get());
            if (cell.isText()) {
                // For a shared-string cell, v holds the index. A non-number gives 0, and an index
                // past the list gives empty text.
                const std::size_t at = value.toULong();
                cell.value = at < sharedStrings.size() ? sharedStrings[at] : QString();
            } else {
                cell.value = value;
            }
            // Cells are keyed by their r address, so a later cell with the same address replaces
            // the earlier one.
            workbook.cells[attribute(c, "r")] = cell;
        }
    }
    return workbook;
}

XlsxCell XlsxWorkbook::cell(const QString &address) const
{
    const auto found = cells.find(address);
    // An absent address gives a default XlsxCell with empty type and value and style 0.
    return found == cells.end() ? XlsxCell() : found->second;
}

XlsxStyle XlsxWorkbook::style(const QString &address) const
{
    // This goes through cell(), so an absent address looks up format 0 and gets the file's first
    // format, when there is one, rather than a default style.
    const auto found = m_styles.find(cell(address).styleIndex);
    return found == m_styles.end() ? XlsxStyle() : found->second;
}

double XlsxWorkbook::columnWidth(int column) const
{
    // The first range containing the column wins, and no match gives 0.
    for (const Column &entry : m_columns)
        if (column >= entry.min && column <= entry.max)
            return entry.width;
    return 0;
}

XlsxStyle XlsxWorkbook::columnStyle(int column) const
{
    for (const Column &entry : m_columns) {
        if (column >= entry.min && column <= entry.max) {
            // A column's style attribute indexes the same format map as cell styles; an unknown
            // index gives a default style.
            const auto found = m_styles.find(entry.style);
            return found == m_styles.end() ? XlsxStyle() : found->second;
        }
    }
    return {};
}

double XlsxWorkbook::rowHeight(int row) const
{
    const auto found = m_rowHeights.find(row);
    return found == m_rowHeights.end() ? 0 : found->second;
}
