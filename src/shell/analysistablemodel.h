#pragma once

#include "analysis/analysistable.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QTableView>

#include <set>

#include <utility>
#include <vector>

/// The grid of an analysis table: the table's first heading row as the column headings, its data
/// rows (and the empty rows the grid asks for below them) as the model's rows. Texts are shown as
/// they are, never as markup.
class TAnalysisTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTable(AnalysisTable table);
    const AnalysisTable &table() const { return m_table; }

    /// Changes the looks or texts of cells in place; rows and columns stay as they are.
    template<class Change> void changeCells(Change change)
    {
        change(m_table);
        cellsChanged();
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// The cell behind a model index.
    const TableCell &cellOf(const QModelIndex &index) const;
    /// The text a cell shows, its line breaks as line feeds.
    static QString shownText(const TableCell &cell);
    /// The model rows whose tallest cell has more than one line, with that number of lines.
    const std::vector<std::pair<int, int>> &tallRows() const { return m_tallRows; }

private:
    void cellsChanged();
    void countLines();

    AnalysisTable m_table;
    std::vector<std::pair<int, int>> m_tallRows;
};

/// The grid of the analysis windows: one line per row except where a cell holds line breaks, whose
/// row shows all of them; a cell whose text does not fit shows the whole text as its tool tip.
class TAnalysisTableView : public QTableView
{
    Q_OBJECT
public:
    explicit TAnalysisTableView(QWidget *parent = nullptr);

    TAnalysisTableModel *tableModel() const { return m_model; }
    const AnalysisTable &table() const { return m_model->table(); }

    /// Shows the table. Each column gets the table's width, widened to its longest heading or text
    /// up to a limit. While the number of columns stays, a column the user sized keeps its width
    /// and the grid keeps its scroll position. True when the number of columns changed (or at the
    /// first table).
    bool showTable(AnalysisTable table);
    /// Off: showTable applies the table's widths as they are.
    void setFitsColumns(bool on) { m_fitsColumns = on; }
    /// Widens the columns from firstColumn on to their longest line (heading included), up to
    /// maxWidth pixels; none gets narrower.
    void fitColumnsToContents(int firstColumn, int maxWidth);
    /// Changes the looks or texts of cells in place (see TAnalysisTableModel::changeCells).
    template<class Change> void changeCells(Change change)
    {
        m_model->changeCells(change);
        fitRowHeights();
    }

    /// The whole text of the cell when it does not fit the cell (plain, never markup); else empty.
    QString toolTipFor(const QModelIndex &index) const;
    /// What the grid shows of the table, from the top left of its headings to its last cell, as
    /// far as that is on screen.
    QImage gridPicture();

protected:
    bool viewportEvent(QEvent *event) override;

private:
    void fitRowHeights();
    int lineHeight(int lines) const;
    /// fitColumnsToContents for the columns marked in which.
    void fitColumns(const std::vector<bool> &which, int firstColumn, int maxWidth);

    TAnalysisTableModel *m_model = nullptr;
    bool m_widthsGiven = false;
    bool m_applyingWidths = false;
    bool m_fitsColumns = true;
    std::set<int> m_userSized; // columns the user resized since the columns last changed
};
