/*
 * Implements the shared base of the analysis windows: a grid, export of a table to a workbook or
 * CSV file, and a refresh hook. The export runs from exportFolder to the overridable
 * askExportFileName, then ExportTable under a wait cursor, then rememberExportFolder and
 * openExportedFile. Its outcome is reported through exportMessage. Activation is tracked through
 * the application's focus window: focusWindowChanged remembers the previous focus window, and
 * cameFromProgramWindow decides from it whether windowActivated runs. A show started by the
 * program also calls windowActivated, and m_justShown stops the activation that follows from
 * repeating it.
 */
#include "shell/analysisform.h"

#include "analysis/analysistable.h"
#include "analysis/tableexport.h"
#include "model/project.h"
#include "settings/globaltexts.h"
#include "settings/settingsstore.h"
#include "shell/analysistablemodel.h"
#include "shell/application.h"
#include "shell/projectfiles.h"
#include "support/environment.h"
#include "support/errors.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScopeGuard>
#include <QShowEvent>
#include <QWindow>

namespace {

const QString kExportDirectoryKey = QStringLiteral("ExportDirectory");

/// The folder the save dialog starts in: the last export's, else the project's, else home.
QString exportFolder()
{
    // Each candidate is accepted only if it names an existing folder, so a remembered folder that
    // has since been deleted falls through to the project's folder, then to home.
    QString folder;
    if (AppSettings)
        AppSettings->GetSettings(kExportDirectoryKey, folder);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    if (!ProjectDirectory.isEmpty() && QFileInfo(ProjectDirectory).isDir())
        return ProjectDirectory;
    return QDir::homePath();
}

void rememberExportFolder(const QString &fileName)
{
    if (!AppSettings)
        return;
    // Only the folder is stored, as an absolute path, never the file name.
    AppSettings->SetSettings(kExportDirectoryKey, QFileInfo(fileName).absolutePath());
    try {
        AppSettings->Save();
    } catch (const EVantrixError &) {
        // The folder is a convenience for the next export; the workbook is written all the same.
    }
}

} // namespace

TAnalysisForm::TAnalysisForm(QWidget *parent) : QDialog(parent)
{
    m_grid = new TAnalysisTableView(this);
    // Every focus-window change in the application is watched, not just those of this window.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TAnalysisForm::focusWindowChanged);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // Model rows count from 0, while elementOfRow counts the first data row as 1, because grid
        // row 0 is the heading.
        const std::optional<TableRowElement> row = elementOfRow(index.row() + 1);
        // Nothing happens without a project or when the row names no element.
        if (!row || !CurrentProject.Project)
            return;
        if (const std::optional<FindHit> hit = HitOfTableRow(*CurrentProject.Project, *row))
            emit elementChosen(*hit);
    });
}

QString TAnalysisForm::askExportFileName(const QString &folder, const QString &proposedName)
{
    QFileDialog dialog(this, QStringLiteral("Export to Excel"), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Each filter is paired with the suffix it implies; the pairs feed both the filter list and
    // the suffix switch below.
    const std::pair<QString, QString> filters[] = {
        {QStringLiteral("Excel workbook (*.xlsx)"), QStringLiteral("xlsx")},
        {QStringLiteral("CSV, comma separated values (*.csv)"), QStringLiteral("csv")},
    };
    QStringList names;
    for (const auto &[filter, suffix] : filters)
        names << filter;
    dialog.setNameFilters(names);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.selectFile(proposedName);
    // Picking a filter changes the default suffix, so a name typed without an ending under the CSV
    // filter gets ".csv".
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &filters](const QString &chosen) {
        for (const auto &[filter, suffix] : filters)
            if (filter == chosen)
                dialog.setDefaultSuffix(suffix);
    });
    // A cancel, or an accept with no file, gives an empty string, which exportTable treats as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool TAnalysisForm::openExportedFile(const QString &fileName)
{
    return OpenURLInBrowser(QFileInfo(fileName).absoluteFilePath());
}

QString TAnalysisForm::exportTable(const AnalysisTable &table)
{
    const QString projectName =
        CurrentProject.Project ? CurrentProject.Project->Name() : GlobalTexts::NoProject.toString();
    QString fileName = askExportFileName(exportFolder(), ProposedExportFileName(projectName, table.worksheetName));
    if (fileName.isEmpty())
        return {};
    // A name typed with some other ending still gets a workbook.
    if (!ExportFormatOf(fileName))
        fileName += QStringLiteral(".xlsx");
    try {
        // The guard restores the cursor on both a normal exit and an exception, before the catch
        // shows the error box.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        ExportTable(table, fileName);
    } catch (const EVantrixError &error) {
        // After a failure, the folder is not remembered and no file is opened.
        ShowErrorBox(error.message());
        return {};
    }
    rememberExportFolder(fileName);
    const QString shown = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    if (openExportedFile(fileName))
        emit exportMessage(QStringLiteral("Exported to %1").arg(shown));
    else
        emit exportMessage(QStringLiteral("No application could open the export; it is at %1").arg(shown));
    return fileName;
}

void TAnalysisForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from minimised; only
    // shows made by the program refresh the window.
    if (event->spontaneous())
        return;
    // Marking the show means the activation that usually follows it does not refresh a second
    // time.
    m_justShown = true;
    windowActivated();
}

void TAnalysisForm::focusWindowChanged(QWindow *window)
{
    if (!window)
        return;
    if (window == windowHandle()) {
        // The window was filled when it was shown; its first activation brings nothing new.
        if (!m_justShown && cameFromProgramWindow())
            windowActivated();
        // The mark is cleared at the first activation either way, so later activations refresh
        // normally.
        m_justShown = false;
    } else {
        // Focus moving anywhere else also clears the mark, so a later return to this window counts
        // as an activation.
        m_justShown = false;
    }
    // QPointer makes a destroyed window read as null, which cameFromProgramWindow treats as not
    // coming from a program window.
    m_previousFocus = window;
}

bool TAnalysisForm::cameFromProgramWindow() const
{
    if (!m_previousFocus)
        return false;
    // The loop looks for the top-level widget that owns the previous focus window, and the first
    // match decides.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() != m_previousFocus)
            continue;
        // Coming from a main window counts.
        if (qobject_cast<QMainWindow *>(widget))
            return true;
        // Another analysis window counts, but this one does not; any other window, such as a
        // dialog or a message box, gives false.
        return widget != this && qobject_cast<TAnalysisForm *>(widget);
    }
    // A previous focus window that belongs to no top-level widget does not count.
    return false;
}
