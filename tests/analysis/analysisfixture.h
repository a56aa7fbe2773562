#pragma once

#include "analysis/analysistable.h"
#include "analysis/tableexport.h"
#include "options/options.h"

#include "testsupport.h"
#include "xlsxreader.h"

#include <gtest/gtest.h>

/// The fixture project of the analysis tables, opened as the viewer opens it.
inline TOpenedProject OpenAnalysisFixture(const char *name = "analysis/analysis.vtlx")
{
    TOpenedProject opened = OpenProjectWithOptions(TestDataPath(QString::fromUtf8(name)));
    EXPECT_TRUE(opened.Loaded) << name;
    return opened;
}

/// The texts of a table's grid row, over its grid columns.
inline QStringList GridRowTexts(const AnalysisTable &table, int gridRow)
{
    QStringList texts;
    for (int column = 0; column < table.gridColumnCount(); ++column)
        texts << table.gridCell(gridRow, column).displayText();
    return texts;
}

/// The table written as a workbook in a fresh folder and read back; nullopt after a failure.
inline std::optional<XlsxWorkbook> WrittenWorkbook(const AnalysisTable &table, const QString &folderName)
{
    const QString file = MakeTempFolder(folderName) + QStringLiteral("/table.xlsx");
    WriteWorkbook(table, file);
    QString error;
    std::optional<XlsxWorkbook> workbook = XlsxWorkbook::Read(file, &error);
    EXPECT_TRUE(workbook.has_value()) << error.toStdString();
    return workbook;
}
