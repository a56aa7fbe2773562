#pragma once

#include "shell/tablejump.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QWindow;
class TAnalysisTableView;
struct AnalysisTable;

/// What the risk matrix, risk evaluation and report windows share: the grid and "Export to Excel".
///
/// An export asks for a file (proposing "<project name> - <worksheet name>.xlsx" in the last
/// export folder, else the project's folder), writes the workbook (or CSV) whole or not at all,
/// remembers the folder in AppSettings "ExportDirectory" and opens the file with the desktop's
/// application for it. A failed write shows the error box naming the file and the reason.
class TAnalysisForm : public QDialog
{
    Q_OBJECT
public:
    TAnalysisTableView *grid() const { return m_grid; }

    /// The export described above; the written file, or empty when cancelled or failed.
    QString exportTable(const AnalysisTable &table);

signals:
    /// Where an exported file is, for the main window's status bar.
    void exportMessage(const QString &text);
    /// A row naming an element placed in a diagram was double-clicked: show it there.
    void elementChosen(const FindHit &hit);

protected:
    explicit TAnalysisForm(QWidget *parent);

    /// Dialog seams; tests answer them. Empty means cancelled.
    virtual QString askExportFileName(const QString &folder, const QString &proposedName);
    /// False when nothing on the desktop opened the file.
    virtual bool openExportedFile(const QString &fileName);

    /// Called when the window becomes active coming from the main window or another analysis
    /// window, where the project, its scales, terms or matrix may have changed; not when it comes
    /// back from its own dialogs, a message or the help. Also called when the window is shown.
    virtual void windowActivated() {}
    /// The element a grid row names (1: the first data row), for a double click; none by default.
    virtual std::optional<TableRowElement> elementOfRow(int gridRow) const
    {
        (void)gridRow;
        return std::nullopt;
    }

    void showEvent(QShowEvent *event) override;

private:
    void focusWindowChanged(QWindow *window);
    bool cameFromProgramWindow() const;

    TAnalysisTableView *m_grid = nullptr;
    QPointer<QWindow> m_previousFocus;
    bool m_justShown = false;
};
