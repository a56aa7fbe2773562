#pragma once

#include "graphics/finder.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeView;

/// The hits of a search as rows: name, kind, diagram. Rows are made when the view asks for them,
/// so a search with tens of thousands of hits costs no more to show than one with ten.
class TFindHitsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setHits(std::vector<FindHit> hits);
    const std::vector<FindHit> &hits() const { return m_hits; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<FindHit> m_hits;
};

/// "Find": a small window beside the main window with a text field and the list of hits, which
/// follows every keystroke. Enter or a double click asks for the hit to be shown; Find Next and
/// Find Previous step through the hits. It searches CurrentProject.
class TFindPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TFindPanel(QWidget *parent = nullptr);
    ~TFindPanel() override;

    /// Shows the panel (placed beside the parent at its first showing) with its text selected.
    void showAndFocus();
    /// Drops the index and the hits: call before the project they point into goes.
    void forgetProject();
    /// Searches the text again in the project now open (after forgetProject).
    void refresh();
    /// The hit after (before) the current one, wrapping, is made current and shown. Without hits
    /// the panel is shown instead.
    void findNext();
    void findPrevious();

    QLineEdit *textField() const { return m_text; }
    QCheckBox *descriptionsBox() const { return m_descriptions; }
    QTreeView *hitList() const { return m_list; }
    QLabel *countLabel() const { return m_count; }
    const std::vector<FindHit> &hits() const { return m_model->hits(); }
    /// The row last shown; -1 when none.
    int currentHit() const { return m_current; }

signals:
    /// Show this hit: its diagram, the element marked in the middle of the view, its page.
    void hitChosen(const FindHit &hit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search();
    void choose(int row);
    void step(int by);
    void showCount();

    QLineEdit *m_text = nullptr;
    QCheckBox *m_descriptions = nullptr;
    QTreeView *m_list = nullptr;
    QLabel *m_count = nullptr;
    TFindHitsModel *m_model = nullptr;
    std::unique_ptr<TProjectFinder> m_finder;
    int m_current = -1;
    bool m_placed = false;
};
