/*
 * Tests of AnalysisTable and TableToCsv, each on a table built by hand with no project or file
 * behind it. They check how CSV quotes texts, writes numbers and marks texts that a spreadsheet
 * would take for formulas, how the grid picks its rows and columns out of the table's rows, how
 * shown numbers follow the default QLocale, and which column format wins where several cover a
 * column.
 */
#include "analysis/analysistable.h"

#include "testsupport.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(AnalysisTable, CsvQuotesTextsAndWritesNumbersPlain)
{
    AnalysisTable table;
    table.rows = {
        {TableCell::fromText(S("Name")), TableCell::fromText(S("Value")), TableCell::fromText(S("Note"))},
        {TableCell::fromText(S("Say \"hi\", then")), TableCell::fromNumber(0.5L), TableCell::fromText(S("=1+1"))},
        {TableCell::fromText(S("two\r\nlines")), TableCell::fromNumber(1E-5L), TableCell::fromText(S(""))},
        {TableCell::fromText(S("+x")), TableCell::fromNumber(0.123456789012345678L, 6)},
        {TableCell(), TableCell::fromNumber(-1234567890123456789.0L)},
        {TableCell::fromText(S("\xC3\xA6\xE2\x82\xAC"))},
    };
    // Texts are always double-quoted with inner quotes doubled, and a CR LF inside a text stays
    // inside its quotes. Numbers are unquoted with 15 significant digits whatever the display
    // precision: 0.123456789012345678 given 6 is written 0.123456789012346, and
    // -1234567890123456789 becomes -1.23456789012346E18. An empty text is written like an empty
    // cell. Short rows are padded to three fields, and the non-ASCII UTF-8 bytes pass through
    // unchanged.
    const QByteArray expected = "\"Name\",\"Value\",\"Note\"\r\n"
                                "\"Say \"\"hi\"\", then\",0.5,\"'=1+1\"\r\n"
                                "\"two\r\nlines\",1E-5,\r\n"
                                "\"'+x\",0.123456789012346,\r\n"
                                ",-1.23456789012346E18,\r\n"
                                "\"\xC3\xA6\xE2\x82\xAC\",,\r\n";
    EXPECT_EQ(TableToCsv(table), expected);
}

TEST(AnalysisTable, CsvTextsThatSpreadsheetsTakeForFormulasGetAnApostrophe)
{
    struct Row
    {
        const char *text;
        const char *csv;
    };
    // A first character of =, +, -, @, tab or CR earns the apostrophe. An equals sign after a
    // letter or a space does not, and a text that already starts with an apostrophe is written as
    // it is.
    const Row rows[] = {
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1", "\"'+1\""},
        {"-1+2", "\"'-1+2\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\t=1", "\"'\t=1\""},
        {"\r=1", "\"'\r=1\""},
        {"a=1", "\"a=1\""},
        {" =1", "\" =1\""},
        {"'quoted", "\"'quoted\""},
    };
    for (const Row &row : rows) {
        AnalysisTable table;
        // The same text goes in the first row and in a data row, so the apostrophe rule is checked
        // on both.
        table.rows = {{TableCell::fromText(S(row.text)), TableCell::fromText(S("Value"))},
                      {TableCell::fromText(S(row.text)), TableCell::fromNumber(-2.5L)}};
        const QByteArray line = QByteArray(row.csv) + ",-2.5\r\n";
        EXPECT_EQ(TableToCsv(table), QByteArray(row.csv) + ",\"Value\"\r\n" + line) << row.text;
    }
}

TEST(AnalysisTable, CsvHeaderOfSeveralHeadingRows)
{
    AnalysisTable table;
    table.headingRowCount = 2;
    table.rows = {{TableCell::fromText(S("A")), TableCell(), TableCell::fromText(S("Issue"))},
                  {TableCell(), TableCell(), TableCell::fromText(S("Weight")), TableCell::fromText(S("Rating"))},
                  {TableCell::fromText(S("x")), TableCell(), TableCell::fromNumber(2), TableCell::fromNumber(0.5L)}};
    // With two heading rows, csvHeadings replaces both as the single first CSV line, and the data
    // starts at rows[2]. An empty heading and an empty cell are both written as empty fields.
    table.csvHeadings = {S("A"), S(""), S("Issue: Weight"), S("Issue: Rating")};
    EXPECT_EQ(TableToCsv(table), QByteArray("\"A\",,\"Issue: Weight\",\"Issue: Rating\"\r\n\"x\",,2,0.5\r\n"));
}

TEST(AnalysisTable, GridShowsTheFirstHeadingRowAndTheDataRows)
{
    AnalysisTable table;
    table.headingRowCount = 2;
    table.gridColumnWidths = {100, 100};
    // Grid row 0 is rows[0]; the second heading row only goes to the workbook, so grid row 1 is
    // rows[2] and dataRowCount is 3 - 2 = 1. With two grid column widths, the grid has two
    // columns, and "hidden" in column 2 never shows.
    table.rows = {{TableCell::fromText(S("heading")), TableCell::fromText(S("second"))},
                  {TableCell::fromText(S("workbook only"))},
                  {TableCell::fromText(S("first")), TableCell::fromNumber(0.1234567L, 6), TableCell::fromText(S("hidden"))}};
    EXPECT_EQ(table.dataRowCount(), 1);
    EXPECT_EQ(table.gridCell(0, 1).displayText(), S("second"));
    EXPECT_EQ(table.gridCell(1, 0).displayText(), S("first"));
    EXPECT_EQ(table.gridCell(1, 1).displayText(), S("0.123457"));
    // Outside the data and the grid's columns the cells are empty.
    EXPECT_TRUE(table.gridCell(2, 0).isEmpty());
    EXPECT_TRUE(table.gridCell(1, 2).isEmpty());
    EXPECT_EQ(table.rowOfGridRow(1), 2);
}

TEST(AnalysisTable, ShownNumbersFollowTheUsersDecimalSeparator)
{
    // Under a German default locale, a display precision of 6 rounds 0.1234567 to "0,123457".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TableCell::fromNumber(0.1234567L, 6).displayText(), S("0,123457"));
    EXPECT_EQ(TableCell::fromNumber(2.5L).displayText(), S("2,5"));
    // CSV keeps "." whatever the user's locale.
    AnalysisTable table;
    table.rows = {{TableCell::fromNumber(2.5L)}};
    EXPECT_EQ(TableToCsv(table), QByteArray("2.5\r\n"));
}

TEST(AnalysisTable, ColumnFormatsLaterOnesWin)
{
    AnalysisTable table;
    // The first format covers columns 0 to 26 and the second covers column 1 only. Column 1 takes
    // the later width of 60 yet still reports wrap-top. Column 27 lies outside both, so it has
    // width 0 and no wrap.
    table.columnFormats = {{.lastColumn = 26, .width = 20, .wrapTop = true},
                           {.firstColumn = 1, .lastColumn = 1, .width = 60}};
    EXPECT_EQ(table.columnWidth(0), 20);
    EXPECT_EQ(table.columnWidth(1), 60);
    EXPECT_EQ(table.columnWidth(27), 0);
    EXPECT_TRUE(table.columnWrapTop(1));
    EXPECT_FALSE(table.columnWrapTop(27));
}
