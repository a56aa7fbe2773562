/*
 * Checks how an AnalysisTable is written to a workbook or CSV file through WriteWorkbook, WriteCsv
 * and ExportTable, and the names SafeWorksheetName and ProposedExportFileName produce. Most tests
 * fill cells with cellAt, write them with WrittenWorkbook and read back an XlsxWorkbook to compare
 * cell types, texts, styles, column widths and row heights. The failure tests expect an EFileError
 * naming the file and use ReadWholeFile and FolderEntries to confirm that an existing file keeps
 * its "old" content and that no extra file is left. The locale test switches the process-wide C
 * numeric locale and LOCPATH and puts both back before any assertion can end the test.
 */
#include "analysis/analysistable.h"
#include "analysis/tableexport.h"
#include "support/errors.h"

#include "analysisfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <clocale>
#include <gtest/gtest.h>
#include <limits>

namespace {

/// A file holding "old", which a failed write must leave as it was.
QString oldFile(const QString &fileName)
{
    // The QFile closes when the helper returns, so "old" is on disk before any write is tried.
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    return fileName;
}

} // namespace

TEST(WorkbookExport, TextsStayTextsWhateverTheyLookLike)
{
    // Each text must come back as the same text cell: never a formula, number or escape.
    const QStringList texts = {S("=1+1"),          S("+A1"),           S("-2"),          S("@SUM(A1:A2)"),
                               S("Say \"hi\", then"), S("line\r\nbreak"), S("_x0041_"),     S("a\x01" "b"),
                               S("123"),           S(" lead and trail "), S("\xC3\xA6\xE2\x82\xAC \xF0\x9F\x98\x80")};
    // Text i goes to row i of column 0 and is read back from A(i+1); the set covers formula-like
    // starts, quotes, CRLF, a text shaped like the workbook's own escape, a control character,
    // digits and edge spaces.
    AnalysisTable table;
    table.worksheetName = QStringLiteral("Texts");
    for (int i = 0; i < texts.size(); ++i)
        table.cellAt(i, 0) = TableCell::fromText(texts.at(i));

    const std::optional<XlsxWorkbook> workbook = WrittenWorkbook(table, QStringLiteral("export-texts"));
    ASSERT_TRUE(workbook);
    EXPECT_EQ(workbook->sheetName, QStringLiteral("Texts"));
    EXPECT_EQ(workbook->sheetCount, 1);
    for (int i = 0; i < texts.size(); ++i) {
        const QString address = QStringLiteral("A%1").arg(i + 1);
        EXPECT_TRUE(workbook->cell(address).isText()) << texts.at(i).toStdString();
        EXPECT_EQ(workbook->text(address), texts.at(i));
    }
    // No <f> element anywhere means no cell became a formula.
    EXPECT_FALSE(workbook->sheetXml.contains("<f>"));
}

TEST(WorkbookExport, NumbersStayNumbers)
{
    // Each value is compared at full double precision, so the stored number does not depend on the
    // display digits passed to fromNumber; the set includes a tiny negative, a large integer, 0.1
    // and zero.
    const std::vector<Extended> values = {0.5L, -1E-300L, 1E15L, 0.1L, 123456.789L, 0};
    AnalysisTable table;
    for (std::size_t i = 0; i < values.size(); ++i)
        table.cellAt(int(i), 0) = TableCell::fromNumber(values[i], 6);
    // Too large for a worksheet number: kept as its own text.
    table.cellAt(int(values.size()), 0) = TableCell::fromNumber(std::numeric_limits<Extended>::infinity());

    const std::optional<XlsxWorkbook> workbook = WrittenWorkbook(table, QStringLiteral("export-numbers"));
    ASSERT_TRUE(workbook);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const XlsxCell cell = workbook->cell(QStringLiteral("A%1").arg(i + 1));
        EXPECT_TRUE(cell.isNumber()) << cell.value.toStdString();
        EXPECT_DOUBLE_EQ(cell.value.toDouble(), double(values[i]));
    }
    // Infinity sits in the row after the finite values and comes back as the text INF.
    const XlsxCell infinite = workbook->cell(QStringLiteral("A%1").arg(values.size() + 1));
    EXPECT_TRUE(infinite.isText());
    EXPECT_EQ(infinite.value, QStringLiteral("INF"));
}

TEST(WorkbookExport, NumbersIgnoreTheCLocale)
{
    // The application takes the C library's locale from the user's; a decimal comma there must not
    // reach the workbook. A locale of a decimal comma alone is made for the test.
    const QString folder = MakeTempFolder(QStringLiteral("export-locale"));
    QFile source(folder + QStringLiteral("/comma.src"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    // The source defines only LC_NUMERIC, with a comma as decimal point and no grouping.
    source.write("LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n");
    source.close();
    QProcess localedef;
    localedef.setStandardOutputFile(QProcess::nullDevice());
    localedef.setStandardErrorFile(QProcess::nullDevice());
    // Categories left undefined make it warn and exit 1; the numeric one is written all the same.
    localedef.start(QStringLiteral("localedef"), {QStringLiteral("-c"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                  QStringLiteral("-i"), source.fileName(),
                                                  folder + QStringLiteral("/comma.UTF-8")});
    // Waits up to 60 seconds; the exit code is not checked, only whether the numeric category was
    // produced.
    localedef.waitForFinished(60000);
    if (!QFile::exists(folder + QStringLiteral("/comma.UTF-8/LC_NUMERIC")))
        GTEST_SKIP() << "localedef cannot make a locale here";

    // setlocale returns a pointer to storage that later calls may overwrite, so the old name is
    // copied before switching.
    const QByteArray previous = std::setlocale(LC_NUMERIC, nullptr);
    const QByteArray previousLocPath = qgetenv("LOCPATH");
    // glibc looks for locales by name under LOCPATH, which lets "comma.UTF-8" be found in the
    // temporary folder.
    qputenv("LOCPATH", QFile::encodeName(folder));
    const bool switched = std::setlocale(LC_NUMERIC, "comma.UTF-8") != nullptr;
    // The probe shows whether the switch took effect: printf gives "0,5" under the comma locale.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);

    AnalysisTable table;
    table.cellAt(0, 0) = TableCell::fromNumber(0.5L);
    const QString file = folder + QStringLiteral("/n.xlsx");
    WriteWorkbook(table, file);
    // Locale and LOCPATH are restored before the ASSERTs below, since a failing ASSERT returns at
    // once and would leave them changed for later tests.
    std::setlocale(LC_NUMERIC, previous.constData());
    if (previousLocPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", previousLocPath);

    ASSERT_TRUE(switched);
    ASSERT_EQ(QByteArray(probe), QByteArray("0,5"));
    const std::optional<XlsxWorkbook> workbook = XlsxWorkbook::Read(file);
    ASSERT_TRUE(workbook);
    // Written under the comma locale, the cell still reads back 0.5.
    EXPECT_EQ(workbook->text(QStringLiteral("A1")), QStringLiteral("0.5"));
}

TEST(WorkbookExport, FormatsReachTheCells)
{
    AnalysisTable table;
    table.worksheetName = QStringLiteral("Look");
    // Ranges list first row, first column, last row, last column: the headings span A1:D1, the
    // borders A1:D3 and the wrap D2 alone; the first column format starts at column 0 and covers
    // two columns.
    table.columnFormats = {{.lastColumn = 1, .width = 25, .wrapTop = true},
                           {.firstColumn = 2, .lastColumn = 3, .width = 15}};
    table.rangeFormats = {{.range = {0, 0, 0, 3}, .bold = true, .fill = clTableHeadingFill},
                          {.range = {0, 0, 2, 3}, .borders = true},
                          {.range = {1, 3, 1, 3}, .wrap = true}};
    table.cellAt(0, 0) = TableCell::fromText(QStringLiteral("Heading"));
    TableCell red = TableCell::fromText(QStringLiteral("red"));
    // TColor keeps red in the low byte, so 0x0000FF is written FF0000; in 0x0292D050 the bytes 50,
    // D0 and 92 give 50D092 and the top 02 is dropped.
    red.fill = 0x0000FF;
    TableCell green = TableCell::fromText(QStringLiteral("green"));
    green.fill = TColor(0x0292D050); // the palette-relative top byte is not part of the colour
    TableCell black = TableCell::fromNumber(1);
    // A fill of 0 is black, not a missing fill.
    black.fill = 0;
    TableCell bold = TableCell::fromText(QStringLiteral("one\ntwo\nthree"));
    bold.bold = true;
    table.cellAt(1, 0) = bold;
    table.cellAt(1, 2) = red;
    table.cellAt(2, 2) = green;
    table.cellAt(2, 3) = black;

    const std::optional<XlsxWorkbook> workbook = WrittenWorkbook(table, QStringLiteral("export-formats"));
    ASSERT_TRUE(workbook);
    const XlsxStyle heading = workbook->style(QStringLiteral("A1"));
    // A1 combines both range formats with the wrap and top alignment of its column format.
    EXPECT_TRUE(heading.bold && heading.blackBorders && heading.wrap && heading.alignTop);
    EXPECT_EQ(heading.fill, QStringLiteral("A6CAF0"));
    // Formatted cells without a value are written too.
    const XlsxStyle emptyHeading = workbook->style(QStringLiteral("D1"));
    EXPECT_TRUE(workbook->has(QStringLiteral("D1")));
    EXPECT_TRUE(emptyHeading.bold && emptyHeading.blackBorders);
    // D1 lies under the second column format, which has no wrap; D2 wraps from its own range.
    EXPECT_FALSE(emptyHeading.wrap);
    EXPECT_TRUE(workbook->style(QStringLiteral("D2")).wrap);

    EXPECT_TRUE(workbook->style(QStringLiteral("A2")).bold);
    EXPECT_EQ(workbook->style(QStringLiteral("C2")).fill, QStringLiteral("FF0000"));
    EXPECT_EQ(workbook->style(QStringLiteral("C3")).fill, QStringLiteral("50D092"));
    EXPECT_EQ(workbook->style(QStringLiteral("D3")).fill, QStringLiteral("000000"));
    EXPECT_TRUE(workbook->style(QStringLiteral("C3")).blackBorders);
    EXPECT_FALSE(workbook->style(QStringLiteral("C3")).bold);

    // Widths in characters; the file adds the cell padding.
    EXPECT_NEAR(workbook->columnWidth(1), 25.71, 0.01);
    // Column 2 falls under the first column format and so also gets 25.71.
    EXPECT_NEAR(workbook->columnWidth(2), 25.71, 0.01);
    EXPECT_NEAR(workbook->columnWidth(3), 15.71, 0.01);
    EXPECT_TRUE(workbook->columnStyle(1).wrap && workbook->columnStyle(1).alignTop);
    EXPECT_FALSE(workbook->columnStyle(3).wrap);
    // The three lines of A2 get room; spreadsheets do not all fit rows when opening a file.
    EXPECT_DOUBLE_EQ(workbook->rowHeight(2), 45);
    EXPECT_DOUBLE_EQ(workbook->rowHeight(1), 0);
}

TEST(WorkbookExport, TooLongTextIsCutAtTheCellLimit)
{
    AnalysisTable table;
    // 40000 characters are cut to 32767.
    table.cellAt(0, 0) = TableCell::fromText(QString(40000, u'a'));
    table.cellAt(1, 0) = TableCell::fromText(QString(32766, u'b') + QStringLiteral("_x0041_"));
    const std::optional<XlsxWorkbook> workbook = WrittenWorkbook(table, QStringLiteral("export-long"));
    ASSERT_TRUE(workbook);
    EXPECT_EQ(workbook->text(QStringLiteral("A1")), QString(32767, u'a'));
    // The escape of "_" takes seven of the characters the writer counts, so it no longer fits.
    EXPECT_EQ(workbook->text(QStringLiteral("A2")), QString(32766, u'b'));
}

TEST(WorkbookExport, CharactersXmlCannotCarryStillGiveAWorkbookThatOpens)
{
    const QString emoji = S("\xF0\x9F\x98\x80"); // two UTF-16 units
    struct Row
    {
        QString text;
        QString read; // what a reader finds in the cell
    };
    // Each pair is what is written and what a reader should find: U+FFFE and U+FFFF survive, lone
    // surrogates become U+FFFD and control characters stay. At the limit, 32765 plus the emoji's
    // two units fits 32767 while 32766 drops the whole emoji; U+FFFF counts as the seven
    // characters of its escape, so 32760 plus 7 fits and the z is dropped, while 32761 plus 7 is
    // one too many.
    const std::vector<Row> rows = {
        {S("a") + QChar(0xFFFE) + S("b") + QChar(0xFFFF), S("a") + QChar(0xFFFE) + S("b") + QChar(0xFFFF)},
        {S("lone ") + QChar(0xD800) + S(" high"), S("lone ") + QChar(0xFFFD) + S(" high")},
        {QChar(0xDC00) + S(" low first"), QChar(0xFFFD) + S(" low first")},
        {S("bell\x07 esc\x1B"), S("bell\x07 esc\x1B")},
        // The limit counts UTF-16 units, as spreadsheets count.
        {QString(32765, u'a') + emoji, QString(32765, u'a') + emoji},
        {QString(32766, u'a') + emoji, QString(32766, u'a')},
        {QString(32760, u'a') + QChar(0xFFFF) + S("z"), QString(32760, u'a') + QChar(0xFFFF)},
        {QString(32761, u'a') + QChar(0xFFFF) + S("z"), QString(32761, u'a')},
    };
    AnalysisTable table;
    // Noncharacters in the sheet name each become "_".
    table.worksheetName = S("Odd ") + QChar(0xFFFE) + S(" names ") + QChar(0xFFFF);
    for (size_t i = 0; i < rows.size(); ++i)
        table.cellAt(int(i), 0) = TableCell::fromText(rows[i].text);
    const std::optional<XlsxWorkbook> workbook = WrittenWorkbook(table, QStringLiteral("export-noncharacters"));
    ASSERT_TRUE(workbook);
    EXPECT_EQ(workbook->sheetName, S("Odd _ names _"));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(workbook->text(QStringLiteral("A%1").arg(i + 1)), rows[i].read) << i;
    // In the shared strings the noncharacters are stored as _xFFFE_ and _xFFFF_ escapes.
    EXPECT_TRUE(workbook->sharedStringsXml.contains("a_xFFFE_b_xFFFF_"));
}

TEST(WorkbookExport, WorksheetNamesAreMadeValid)
{
    // Forbidden characters become "_", a line break a space, surrounding apostrophes go, a name
    // left empty becomes Sheet1 and 40 characters are cut to 31.
    const std::vector<std::pair<QString, QString>> cases = {
        {S("Risk Matrix"), S("Risk Matrix")},
        {S("a/b\\c"), S("a_b_c")},
        {S("[x]:*?"), S("_x____")},
        {S("line\nbreak"), S("line break")},
        {S("'quoted'"), S("quoted")},
        {S(""), S("Sheet1")},
        {S("'"), S("Sheet1")},
        {QString(40, u'n'), QString(31, u'n')},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(SafeWorksheetName(name), expected) << name.toStdString();

    AnalysisTable table;
    table.worksheetName = S("Risk: [all]/'x'");
    const std::optional<XlsxWorkbook> workbook = WrittenWorkbook(table, QStringLiteral("export-sheetname"));
    ASSERT_TRUE(workbook);
    // In "Risk: [all]/'x'" the colon, both brackets and the slash become "_", the inner apostrophe
    // stays and the trailing one is removed.
    EXPECT_EQ(workbook->sheetName, S("Risk_ _all__'x"));
}

TEST(WorkbookExport, ReplacesAnExistingFileAndLeavesNoTemporary)
{
    const QString folder = MakeTempFolder(QStringLiteral("export-replace"));
    const QString file = oldFile(folder + QStringLiteral("/table.xlsx"));
    AnalysisTable table;
    table.cellAt(0, 0) = TableCell::fromText(QStringLiteral("new"));
    // Only the target remains afterwards, so no intermediate file is left behind.
    WriteWorkbook(table, file);
    EXPECT_EQ(FolderEntries(folder), QStringList{QStringLiteral("table.xlsx")});
    const std::optional<XlsxWorkbook> workbook = XlsxWorkbook::Read(file);
    ASSERT_TRUE(workbook);
    EXPECT_EQ(workbook->text(QStringLiteral("A1")), QStringLiteral("new"));
}

TEST(WorkbookExport, FailuresNameTheFileAndKeepWhatWasThere)
{
    struct Case
    {
        const char *name;
        QString file;
        AnalysisTable table;
    };
    const QString folder = MakeTempFolder(QStringLiteral("export-failures"));
    const QString existing = oldFile(folder + QStringLiteral("/existing.xlsx"));
    const QString blocker = oldFile(folder + QStringLiteral("/file"));
    // A folder named like the target stands where the workbook would go.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("folder.xlsx")));
    AnalysisTable tooTall;
    // The bold range ends at row index 1048576, one beyond a worksheet's 1048576 rows; column
    // index 16384 is one beyond its 16384 columns.
    tooTall.rangeFormats.push_back({.range = {0, 0, 1048576, 0}, .bold = true});
    AnalysisTable tooWide;
    tooWide.cellAt(0, 16384) = TableCell::fromText(QStringLiteral("x"));

    const std::vector<Case> cases = {
        {"a folder in the way", folder + QStringLiteral("/folder.xlsx"), AnalysisTable()},
        {"a file where the folder should be", blocker + QStringLiteral("/table.xlsx"), AnalysisTable()},
        {"more rows than a worksheet", existing, tooTall},
        {"more columns than a worksheet", existing, tooWide},
    };
    for (const Case &c : cases) {
        try {
            WriteWorkbook(c.table, c.file);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EFileError &error) {
            // The message must contain the path in the platform's native separators.
            EXPECT_TRUE(error.message().contains(QDir::toNativeSeparators(c.file))) << error.message().toStdString();
        }
    }
    // CSV writing fails the same way for a folder in the way and for a file in place of a folder.
    EXPECT_THROW(WriteCsv(AnalysisTable(), folder + QStringLiteral("/folder.xlsx")), EFileError);
    EXPECT_THROW(WriteCsv(AnalysisTable(), blocker + QStringLiteral("/table.csv")), EFileError);
    // Though two cases targeted existing.xlsx, it still holds "old" and nothing was added beside
    // it.
    EXPECT_EQ(ReadWholeFile(existing), QByteArray("old"));
    EXPECT_EQ(FolderEntries(folder), (QStringList{QStringLiteral("existing.xlsx"), QStringLiteral("file"),
                                              QStringLiteral("folder.xlsx")}));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/folder.xlsx")).isDir());
}

TEST(WorkbookExport, AFullDiskKeepsTheOldFile)
{
    const QString folder = MakeTempFolder(QStringLiteral("export-full"));
    const QString workbook = oldFile(folder + QStringLiteral("/table.xlsx"));
    const QString csv = oldFile(folder + QStringLiteral("/table.csv"));
    AnalysisTable table;
    for (int row = 0; row < 500; ++row)
        table.cellAt(row, 0) = TableCell::fromText(QStringLiteral("row %1 of a table too large for the disk").arg(row));
    {
        // While full is in scope, writing the 500 rows must fail for the workbook and the CSV
        // alike.
        const FileSizeLimitScope full(2000);
        for (const QString &file : {workbook, csv}) {
            try {
                ExportTable(table, file);
                ADD_FAILURE() << "no error for " << file.toStdString();
            } catch (const EFileError &error) {
                // The message begins with "Cannot write " and the path as given, and carries the
                // system's reason.
                EXPECT_TRUE(error.message().startsWith(QStringLiteral("Cannot write ") + file))
                    << error.message().toStdString();
                EXPECT_TRUE(error.message().contains(QStringLiteral("File too large")))
                    << error.message().toStdString();
            }
        }
    }
    // Both files keep their old content and nothing else was created.
    EXPECT_EQ(ReadWholeFile(workbook), QByteArray("old"));
    EXPECT_EQ(ReadWholeFile(csv), QByteArray("old"));
    EXPECT_EQ(FolderEntries(folder), (QStringList{QStringLiteral("table.csv"), QStringLiteral("table.xlsx")}));
}

TEST(TableExport, TheEndingChoosesTheForm)
{
    const QString folder = MakeTempFolder(QStringLiteral("export-endings"));
    AnalysisTable table;
    table.cellAt(0, 0) = TableCell::fromText(QStringLiteral("a"));
    // The ending is matched regardless of letter case.
    ExportTable(table, folder + QStringLiteral("/t.XLSX"));
    ExportTable(table, folder + QStringLiteral("/t.csv"));
    // An xlsx file is a zip archive and so starts with "PK"; the CSV quotes the text and ends the
    // line with CRLF.
    EXPECT_TRUE(ReadWholeFile(folder + QStringLiteral("/t.XLSX")).startsWith("PK"));
    EXPECT_EQ(ReadWholeFile(folder + QStringLiteral("/t.csv")), QByteArray("\"a\"\r\n"));
    // An unknown ending throws and creates no file.
    EXPECT_THROW(ExportTable(table, folder + QStringLiteral("/t.ods")), EFileError);
    EXPECT_EQ(FolderEntries(folder), (QStringList{QStringLiteral("t.XLSX"), QStringLiteral("t.csv")}));
}

TEST(TableExport, ProposedNameJoinsProjectAndWorksheet)
{
    // Project and sheet name are joined by " - "; a slash, a line break and a leading dot each
    // become "_".
    EXPECT_EQ(ProposedExportFileName(S("Plant"), S("Risk Matrix")), S("Plant - Risk Matrix.xlsx"));
    EXPECT_EQ(ProposedExportFileName(S("a/b"), S("c\nd")), S("a_b - c_d.xlsx"));
    EXPECT_EQ(ProposedExportFileName(S(".hidden"), S("List Report")), S("_hidden - List Report.xlsx"));
    // The project file's ending is not part of the name.
    EXPECT_EQ(ProposedExportFileName(S("plant.vtlx"), S("Risk Evaluation")), S("plant - Risk Evaluation.xlsx"));
    // Only the last ending is removed, so ".rev3" stays.
    EXPECT_EQ(ProposedExportFileName(S("unit 2.rev3.xml"), S("List Report")), S("unit 2.rev3 - List Report.xlsx"));
}
