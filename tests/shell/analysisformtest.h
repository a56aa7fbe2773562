#pragma once

// What the tests of the analysis windows share besides the viewer's set-up: the windows with their
// save dialogs answered, the focus given to a window, and reading what a grid shows.
#include "shell/analysisform.h"
#include "shell/analysistablemodel.h"
#include "shell/projectfiles.h"
#include "shellfixture.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <QHeaderView>
#include <QStringList>

#include <gtest/gtest.h>
#include <memory>

/// An analysis window whose save dialog and desktop opener are answered by the test.
template<class Form> class ScriptedAnalysisForm : public Form
{
public:
    using Form::Form;

    QString exportAnswer;   // empty: the save dialog is cancelled
    QString askedFolder;    // what the save dialog was opened with
    QString proposedName;
    bool openAnswer = true; // whether the desktop opens the written file
    QStringList opened;

protected:
    QString askExportFileName(const QString &folder, const QString &proposed) override
    {
        askedFolder = folder;
        proposedName = proposed;
        return exportAnswer;
    }
    bool openExportedFile(const QString &fileName) override
    {
        opened << fileName;
        return openAnswer;
    }
};

/// Makes the window the one with the focus, as a click on it would, and lets the program see it.
/// (Waiting for "active" is not enough: a window counts as active while one it owns has the focus.)
inline bool FocusWindow(QWidget &widget)
{
    widget.activateWindow();
    return QTest::qWaitFor([&widget] { return QGuiApplication::focusWindow() == widget.windowHandle(); });
}

/// The texts of a model row (grid row + 1), column by column.
inline QStringList RowTexts(const QAbstractItemModel &model, int row)
{
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.index(row, column).data().toString();
    return texts;
}

inline QStringList HeadingTexts(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.headerData(column, Qt::Horizontal).toString();
    return texts;
}

/// Every heading and every line of every cell shows whole in its column: nothing is cut.
inline void ExpectEveryTextFitsItsColumn(const TAnalysisTableView &grid)
{
    const QAbstractItemModel &model = *grid.model();
    const QFontMetrics header(grid.horizontalHeader()->font());
    for (int column = 0; column < model.columnCount(); ++column) {
        const QString heading = model.headerData(column, Qt::Horizontal).toString();
        EXPECT_LT(header.horizontalAdvance(heading), grid.columnWidth(column)) << heading.toStdString();
        for (int row = 0; row < model.rowCount(); ++row)
            for (const QString &line : model.index(row, column).data().toString().split(QLatin1Char('\n')))
                EXPECT_LT(grid.fontMetrics().horizontalAdvance(line), grid.columnWidth(column)) << line.toStdString();
    }
}

/// The colour a cell is filled with, as the model gives it.
inline QColor CellFill(const QAbstractItemModel &model, int row, int column)
{
    return model.index(row, column).data(Qt::BackgroundRole).value<QBrush>().color();
}

inline QColor CellTextColor(const QAbstractItemModel &model, int row, int column)
{
    return model.index(row, column).data(Qt::ForegroundRole).value<QBrush>().color();
}

/// The colour the grid paints a little inside the cell's top right corner, clear of its text.
inline QColor PaintedFill(TAnalysisTableView &grid, int row, int column)
{
    const QRect cell = grid.visualRect(grid.model()->index(row, column));
    const QImage picture = grid.viewport()->grab().toImage();
    return picture.pixelColor(cell.right() - 3, cell.top() + 2);
}
