#pragma once

#include "compare/comparison.h"
#include "graphics/finder.h"
#include "model/projectfile.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QTreeView;

/// The changes of a comparison as rows: Kind, Diagram, Element, Change, Property, Old, New, Cause.
class TChangesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setChanges(const std::vector<RevisionChange> *changes);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const std::vector<RevisionChange> *m_changes = nullptr;
};

/// How an element is marked on its diagram while a comparison is shown.
enum class CompareMark : unsigned char { Added, Changed, DerivedOnly, Removed };

/// "Changes": a small window beside the main window, like Find, with every change of the open
/// project (the newer revision) against an older file. While it compares, the diagrams carry the
/// marks (green added, amber changed, amber dashed derived values only) in the window, in saved
/// pictures and in print, and each changed element's page shows old -> new. A double click shows
/// the element as Find does; a removed element shows in its old diagram's picture.
class TChangesWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TChangesWindow(QWidget *parent = nullptr);
    ~TChangesWindow() override;

    /// Compares CurrentProject (the newer revision) with the older file; after a message (the
    /// reason) false, and any comparison shown before stays.
    bool compareWith(const QString &oldFile);
    /// Takes the marks, the pages' additions and the old revision away and hides the window.
    void endComparison();
    bool comparing() const { return m_comparing; }
    /// Drops everything that points into the open project: call before it goes.
    void forgetProject() { endComparison(); }

    const std::vector<RevisionChange> &changes() const { return m_changes; }
    QTreeView *changeList() const { return m_list; }
    QLabel *countLabel() const { return m_count; }
    /// The window with the old diagram of the last removed element chosen; null before one.
    QWidget *oldDiagramWindow() const { return m_oldWindow; }
    QLabel *oldDiagramPicture() const { return m_oldPicture; }
    /// The mark an element of the open project carries; none when it is unmarked.
    std::optional<CompareMark> markOf(const TAbstractElement *element) const;
    /// Shows the change of that row: as a Find hit, or a removed element in its old diagram.
    void choose(int row);

signals:
    /// Show this element of the open project as Find shows a hit.
    void hitChosen(const FindHit &hit);
    /// The marks came or went: the diagram is to be drawn again.
    void marksChanged();

private:
    void showOldDiagram(const RevisionChange &change);
    void installHooks();

    TChangesModel *m_model = nullptr;
    QTreeView *m_list = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_end = nullptr;
    QWidget *m_oldWindow = nullptr;
    QLabel *m_oldPicture = nullptr;
    QScrollArea *m_oldScroll = nullptr;

    std::vector<RevisionChange> m_changes;
    TOpenedProject m_old;
    QString m_oldFile;
    QHash<const TAbstractElement *, CompareMark> m_marks;
    QHash<const TAbstractElement *, std::vector<int>> m_changesOf;
    bool m_comparing = false;
    bool m_placed = false;
};

/// Where an element of the open project shows, as Find would give it: its diagram (the given
/// one) and the role it plays there; diagram -1 for what shows in no diagram.
FindHit HitOfElement(const TBarrierProject &project, const TAbstractElement *element, int diagram);
