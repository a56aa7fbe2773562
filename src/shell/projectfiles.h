#pragma once

#include "model/projectfile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

/// The open project with its document; an empty project named "No Project" before the first open.
extern TOpenedProject CurrentProject;
/// Index of the diagram shown; -1 or any index outside the project's diagrams means none.
extern int CurrentDiagram;
/// Full path of the file chosen last by the Open command; empty until then.
extern QString CurrentFileName;
/// Folder of the last opened project, without a trailing separator.
extern QString ProjectDirectory;
/// Recently opened files, most recent first.
extern QStringList RecentFiles;
inline constexpr int MaxRecentFiles = 10;
/// Nothing changed since the last open or autosave.
extern bool ChangesSaved;
/// The project's own file holds the current state (set by open, cleared by autosave).
extern bool ProjectFileCurrent;
extern QDateTime LastSaveTime;

/// Bumped by every change of the project, its options, terms or matrix (and by every project
/// replaced), so that a window can tell whether what it built is still current. Never goes back.
quint64 ProjectChangeCount();
void NoteProjectChange();

/// Releases the graph and the project, then makes the empty project "No Project".
void NewEmptyProject();

/// The globals of this file as at program start: the empty project, no diagram, file, folder or
/// recent files, nothing unsaved, no window hooks; LastSaveTime from the clock in force.
void ResetShellGlobals();

/// Loads the file and applies defaults, local options, the project's terms and options; names
/// the project after the file; CurrentDiagram := 0 when it has a diagram; stores ProjectDirectory;
/// resets ChangesSaved, ProjectFileCurrent and LastSaveTime. Throws when the file cannot be read
/// or parsed (CurrentProject is then the empty project). The window shows the result.
void OpenProjectFile(const QString &fileName);
/// The part of OpenProjectFile after loading, for a project read already: the shown project goes,
/// then the options as OpenProjectWithOptions applies them, the name, CurrentDiagram and the rest.
void InstallOpenedProject(TOpenedProject opened, const QString &fileName);

/// The Open command once a file is chosen. The file is read while the open project stays; only
/// when it reads as a project does it replace that one (beforeReplace first lets go of everything
/// that points into it), become CurrentFileName and go on the recent list. Throws when the file
/// cannot be read; false when it holds no project (its message was shown). Either way the open
/// project, CurrentFileName and the recent list stay as they were.
bool OpenChosenFile(const QString &fileName, const std::function<void()> &beforeReplace = {});

/// RecentFiles from the "RecentFile0".."RecentFile9" entries of AppSettings, gaps closed.
void LoadRecentFiles();
/// Puts the file at the top (case-insensitive match moves it), stores the list in AppSettings.
/// A path holding a line break cannot be stored and is not added.
void AddRecentFile(const QString &fileName);
/// Called after RecentFiles changed, so the window can rebuild its recent-file menu items.
extern std::function<void()> RecentFilesChanged;

/// Shows and restores the status text around an autosave; set by the window.
extern std::function<QString()> AutoSaveStatusText;
extern std::function<void(const QString &)> SetAutoSaveStatusText;

/// Autosaves when more than 5 minutes passed since LastSaveTime and something is unsaved.
bool AutoSaveIfDue();
/// Writes the project as the new "AutoSave.xml", the one before becoming "PreviousAutoSave.xml";
/// true on success. A failure leaves both copies as they were. The empty project is not saved.
bool AutoSaveProject();
