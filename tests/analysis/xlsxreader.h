#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>

// Reads back what a workbook holds: the parts of the zip package (stored or deflated entries),
// and from them the first worksheet's cells, the shared strings and the cell styles.

/// The entries of a zip file by name; nullopt when the file is no zip this reader understands.
std::optional<std::map<QString, QByteArray>> ReadZipEntries(const QString &fileName, QString *error = nullptr);

struct XlsxStyle
{
    bool bold = false;
    bool wrap = false;
    bool alignTop = false;
    /// Thin black lines on all four sides.
    bool blackBorders = false;
    /// "RRGGBB" of a solid fill; empty for none.
    QString fill;
};

struct XlsxCell
{
    /// The cell's "t": "s" for a shared string, "" for a number.
    QString type;
    /// The shared string's text, or the number as written.
    QString value;
    int styleIndex = 0;

    bool isText() const { return type == QLatin1String("s"); }
    bool isNumber() const { return type.isEmpty() && !value.isEmpty(); }
};

class XlsxWorkbook
{
public:
    /// Reads the workbook; nullopt with a reason in error when a part is missing or malformed.
    static std::optional<XlsxWorkbook> Read(const QString &fileName, QString *error = nullptr);

    int sheetCount = 0;
    QString sheetName;
    /// Cells by A1 address.
    std::map<QString, XlsxCell> cells;

    bool has(const QString &address) const { return cells.count(address) > 0; }
    /// The cell, or an empty one.
    XlsxCell cell(const QString &address) const;
    QString text(const QString &address) const { return cell(address).value; }
    XlsxStyle style(const QString &address) const;
    /// Width of the 1-based column as the file gives it (0 when none), and its style.
    double columnWidth(int column) const;
    XlsxStyle columnStyle(int column) const;
    /// Height in points of the 1-based row (0 when the file gives none).
    double rowHeight(int row) const;
    /// The text of the shared strings part, for looking at escapes.
    QByteArray sharedStringsXml;
    QByteArray sheetXml;

private:
    std::map<int, XlsxStyle> m_styles; // by cell format index
    struct Column
    {
        int min = 0;
        int max = 0;
        double width = 0;
        int style = 0;
    };
    std::vector<Column> m_columns;
    std::map<int, double> m_rowHeights;
};
