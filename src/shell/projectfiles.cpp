#include "shell/projectfiles.h"

#include "graphics/graphelements.h"
#include "settings/globaltexts.h"
#include "options/options.h"
#include "settings/settingsstore.h"
#include "support/clock.h"
#include "support/environment.h"
#include "support/errors.h"
#include "support/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <QLocale>

#include <filesystem>
#include <system_error>

namespace {

TOpenedProject MakeEmptyProject()
{
    TOpenedProject empty;
    empty.Document = std::make_unique<TXMLDocument>();
    empty.Project = std::make_unique<TBarrierProject>();
    empty.Project->SetName(GlobalTexts::NoProject.toString());
    return empty;
}

} // namespace

TOpenedProject CurrentProject = MakeEmptyProject();
int CurrentDiagram = -1;
QString CurrentFileName;
QString ProjectDirectory;
QStringList RecentFiles;
bool ChangesSaved = true;
bool ProjectFileCurrent = true;
QDateTime LastSaveTime = CurrentDateTime();
std::function<void()> RecentFilesChanged;
std::function<QString()> AutoSaveStatusText;
std::function<void(const QString &)> SetAutoSaveStatusText;

namespace {

const QString kRecentFileKey = QStringLiteral("RecentFile");
const QString kProjectDirectoryKey = QStringLiteral("ProjectDirectory");
const QString kAutoSaveKey = QStringLiteral("AutoSave");
const QString kPreviousAutoSaveKey = QStringLiteral("PreviousAutoSave");
const QString kAutoSaveErrorText = QStringLiteral("AutoSave: Error Saving File");
constexpr qint64 kAutoSaveIntervalSecs = 300;

// The graph points into the project and the project's nodes into its document: release them
// in that order, here and when the program ends.
void ReleaseProject()
{
    GraphElements.reset();
    // The option stores are bound to elements of the document that goes now.
    ProjectOptions.reset();
    ProjectTerms.reset();
    CurrentProject.Project.reset();
    CurrentProject.Document.reset();
    CurrentProject.Loaded = false;
}

// At exit the graph must go before the project. The globals involved live in several files whose
// destruction order is unknown, so the release is registered at first use, after every static
// object was made: such a handler runs before any of them is destroyed.
void ReleaseAtExit()
{
    static const bool registered = [] {
        std::atexit(ReleaseProject);
        return true;
    }();
    (void)registered;
}

TMySettings &ProgramSettings()
{
    if (!AppSettings) {
        AppSettings = std::make_unique<TMySettings>(QStringLiteral("VantraSettings"));
        AppSettings->Load();
    }
    return *AppSettings;
}

// Losing a remembered folder or list is no reason to abandon what was done; say so and go on.
void SaveProgramSettings()
{
    try {
        ProgramSettings().Save();
    } catch (const EVantrixError &error) {
        MessageDlg(error.message(), MessageKind::Error, mbOK);
    }
}

bool HasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Qt's long time format names the time zone as well; the regional long time the note shows is
// hours, minutes and seconds. Drops the zone token "t" outside quoted text.
QString LongTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            result += c;
    }
    return result.simplified();
}

void SetStatus(const QString &text)
{
    if (SetAutoSaveStatusText)
        SetAutoSaveStatusText(text);
}

/// Moves from onto to, replacing to in one step (rename(2) semantics). False with the system's reason.
bool ReplaceByRename(const QString &from, const QString &to, QString &reason)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), error);
    reason = QString::fromLocal8Bit(error.message());
    return !error;
}

/// Makes to a copy of from; to is replaced whole or not at all.
bool CopyReplacing(const QString &from, const QString &to)
{
    QByteArray bytes;
    return ReadFileContents(from, ProjectFileSizeLimit, bytes) && WriteFileAtomically(to, bytes);
}

// The last good copy must survive any failure. So the new copy is written in full beside the
// old one first; only then is the old one copied over "PreviousAutoSave.xml" (itself an atomic
// replace) and the new one renamed onto "AutoSave.xml", which replaces it in one step. At every
// moment "AutoSave.xml" holds a complete copy, old or new: a new copy that cannot be written
// touches neither file, and one that cannot take its name leaves the last good copy where it
// was. Copying rather than renaming the old copy keeps "AutoSave.xml" in place until the new one
// takes its name.
bool WriteAutoSaveCopies(TBarrierProject &project)
{
    const QString folder = AppDataFolder();
    QDir().mkpath(folder);
    const QString current = folder + QStringLiteral("/AutoSave.xml");
    const QString previous = folder + QStringLiteral("/PreviousAutoSave.xml");
    const QString fresh = folder + QStringLiteral("/AutoSave.xml.new");

    if (!project.SaveProjectToXML(fresh)) { // it has shown its message
        if (QFileInfo(fresh).isFile())
            QFile::remove(fresh);
        return false;
    }

    TMySettings &settings = ProgramSettings();
    // A copy that cannot be kept as the previous one is given up; the new copy matters more.
    const bool rotated = QFileInfo(current).isFile() && CopyReplacing(current, previous);

    QString reason;
    if (!ReplaceByRename(fresh, current, reason)) {
        QFile::remove(fresh);
        throw EFileError(QStringLiteral("Cannot replace %1: %2").arg(QDir::toNativeSeparators(current), reason));
    }

    QString note;
    if (rotated && settings.GetSettings(kAutoSaveKey, note))
        settings.SetSettings(kPreviousAutoSaveKey, note + QStringLiteral(" (Previous)"));

    const QDateTime now = CurrentDateTime();
    const QLocale locale;
    QString fileName = CurrentFileName.isEmpty() ? QStringLiteral("Unnamed File") : CurrentFileName;
    // A settings line cannot hold a line break; a file name may.
    fileName.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    note = fileName + QLatin1Char('@') + locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(now.time(), LongTimeFormat(locale)) + QStringLiteral(" (AutoSaved)");
    settings.SetSettings(kAutoSaveKey, note);
    settings.Save();
    return true;
}

} // namespace

namespace {
quint64 g_changeCount = 0;
} // namespace

quint64 ProjectChangeCount()
{
    return g_changeCount;
}

void NoteProjectChange()
{
    ++g_changeCount;
}

void NewEmptyProject()
{
    NoteProjectChange();
    ReleaseAtExit();
    ReleaseProject();
    CurrentProject = MakeEmptyProject();
}

void ResetShellGlobals()
{
    NewEmptyProject();
    CurrentDiagram = -1;
    CurrentFileName.clear();
    ProjectDirectory.clear();
    RecentFiles.clear();
    ChangesSaved = true;
    ProjectFileCurrent = true;
    LastSaveTime = CurrentDateTime();
    RecentFilesChanged = nullptr;
    AutoSaveStatusText = nullptr;
    SetAutoSaveStatusText = nullptr;
}

void OpenProjectFile(const QString &fileName)
{
    NewEmptyProject();
    InstallOpenedProject(LoadProjectFile(fileName), fileName);
}

void InstallOpenedProject(TOpenedProject opened, const QString &fileName)
{
    NewEmptyProject();
    ApplyProjectOptions(opened);
    // The empty project holds nothing that points into it; swap the opened one in.
    CurrentProject.Project = std::move(opened.Project);
    CurrentProject.Document = std::move(opened.Document);
    CurrentProject.Loaded = opened.Loaded;
    NoteProjectChange();

    const QFileInfo info(fileName);
    CurrentProject.Project->SetName(info.fileName());
    if (CurrentProject.Project->Count() > 0)
        CurrentDiagram = 0;

    ChangesSaved = true;
    ProjectFileCurrent = true;
    LastSaveTime = CurrentDateTime();

    ProjectDirectory = info.absolutePath();
    if (!HasLineBreak(ProjectDirectory)) {
        ProgramSettings().SetSettings(kProjectDirectoryKey, ProjectDirectory);
        SaveProgramSettings();
    }
}

bool OpenChosenFile(const QString &fileName, const std::function<void()> &beforeReplace)
{
    // Read first: a file that fails must not cost the user the project on screen.
    TOpenedProject opened = LoadProjectFile(fileName);
    if (!opened.Loaded)
        return false;
    if (beforeReplace)
        beforeReplace();
    CurrentFileName = fileName;
    InstallOpenedProject(std::move(opened), fileName);
    AddRecentFile(fileName);
    return true;
}

void LoadRecentFiles()
{
    RecentFiles.clear();
    const TMySettings &settings = ProgramSettings();
    for (int i = 0; i < MaxRecentFiles; ++i) {
        QString file;
        if (settings.GetSettings(kRecentFileKey + QString::number(i), file))
            RecentFiles.append(file);
    }
    if (RecentFilesChanged)
        RecentFilesChanged();
}

void AddRecentFile(const QString &fileName)
{
    if (fileName.isEmpty() || HasLineBreak(fileName))
        return;
    qsizetype found = -1;
    for (qsizetype i = 0; i < RecentFiles.size() && found < 0; ++i)
        if (RecentFiles.at(i).compare(fileName, Qt::CaseInsensitive) == 0)
            found = i;
    if (found >= 0) {
        RecentFiles.move(found, 0);
    } else {
        RecentFiles.prepend(fileName);
        while (RecentFiles.size() > MaxRecentFiles)
            RecentFiles.removeLast();
    }
    if (RecentFilesChanged)
        RecentFilesChanged();

    // Only the entries in use are written; other "RecentFile" entries stay as they are.
    TMySettings &settings = ProgramSettings();
    for (int i = 0; i < RecentFiles.size(); ++i)
        settings.SetSettings(kRecentFileKey + QString::number(i), RecentFiles.at(i));
    SaveProgramSettings();
}

bool AutoSaveIfDue()
{
    if (ChangesSaved && ProjectFileCurrent)
        return false;
    if (CurrentDateTime() <= LastSaveTime.addSecs(kAutoSaveIntervalSecs))
        return false;
    return AutoSaveProject();
}

bool AutoSaveProject()
{
    TBarrierProject *project = CurrentProject.Project.get();
    // The empty project stands for no project: a copy of it would only push the last real
    // copy out of the pair.
    if (!project || !project->Document())
        return false;

    const QString remembered = AutoSaveStatusText ? AutoSaveStatusText() : QString();
    SetStatus(QStringLiteral("Autosaving..."));
    bool written = false;
    try {
        written = WriteAutoSaveCopies(*project);
    } catch (const std::exception &) {
        MessageDlg(kAutoSaveErrorText, MessageKind::Error, mbOK);
        written = false;
    }
    // Also after a failure: a status that still says "Autosaving..." would claim work in progress.
    SetStatus(remembered);
    if (!written)
        return false;
    ChangesSaved = true;
    ProjectFileCurrent = false;
    LastSaveTime = CurrentDateTime();
    return true;
}
