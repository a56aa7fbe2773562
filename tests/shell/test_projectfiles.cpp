/*
 * Tests the shell's project-file layer through the globals it changes. The areas covered are the
 * recent-files list and its settings keys, opening a project by path, the timed autosave with two
 * rotating copies, and the reset of globals between tests. Each test calls a free function and
 * then checks globals such as CurrentProject, RecentFiles, ChangesSaved and LastSaveTime, or the
 * files in the app data folder. ClockOverride pins the clock, so saved times and the autosave
 * interval can be checked to the second.
 */
#include "shell/projectfiles.h"

#include "graphics/graphelements.h"
#include "model/project.h"
#include "options/options.h"
#include "settings/settingsstore.h"
#include "support/clock.h"
#include "support/environment.h"
#include "support/errors.h"
#include "support/messages.h"

#include "shellfixture.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// The moment the tests pin the clock to when a project is opened. Autosave times are offsets from
// it, so 301 seconds later appears as 09:35:01 in the stored note.
const QDateTime kOpened(QDate(2025, 3, 14), QTime(9, 30, 0));

QString AppDataFile(const QString &name)
{
    // Path of a file inside the app data folder, where the autosave copies are written.
    return AppDataFolder() + QLatin1Char('/') + name;
}

QString PlantPath()
{
    // VANTRIX_EXAMPLES is a string-literal macro, so the path is joined at compile time.
    return QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx");
}

class ProjectFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is made before the store, and AppSettings is replaced, so no value from an
        // earlier test carries over. The failed-autosave test calls SetUp again to rebuild both
        // after deleting the folder.
        QDir().mkpath(AppDataFolder());
        AppSettings = std::make_unique<TMySettings>(QStringLiteral("VantraSettings"));
    }

    /// Opens the example as the Open command does at kOpened, then marks it changed.
    void openChangedPlant(ClockOverride &clock)
    {
        // Pinning the clock before the open makes LastSaveTime equal kOpened, which the autosave
        // tests use as the start of the interval.
        clock.set(kOpened);
        // A set file name is what the autosave note shows. The first autosave test clears it to
        // get "Unnamed File".
        CurrentFileName = PlantPath();
        OpenProjectFile(PlantPath());
        // An unsaved change is what gives AutoSaveIfDue something to write.
        ChangesSaved = false;
    }
};

// --- Recent files -----------------------------------------------------------------------------

struct RecentCase
{
    // One row gives the list before the call, the path passed to AddRecentFile, and the list
    // expected after it.
    const char *name;
    QStringList before;
    QString added;
    QStringList after;
};

QStringList Numbered(int from, int to)
{
    // Paths /p/fileN.vtlx for N from `from` to `to` inclusive, so Numbered(0, 4) gives five paths,
    // file0 to file4.
    QStringList files;
    for (int i = from; i <= to; ++i)
        files << QStringLiteral("/p/file%1.vtlx").arg(i);
    return files;
}

TEST_F(ProjectFilesTest, AddRecentFileOrdersTheList)
{
    const QStringList five = Numbered(0, 4);
    const QStringList ten = Numbered(0, 9);
    // The list holds ten entries at most. Adding to ten puts the new path first and drops ten[9].
    // A match ignores letter case and keeps the spelling already stored, so "/P/FILE2.VTLX" moves
    // five[2] to the top unchanged.
    const RecentCase cases[] = {
        {"first file", {}, S("/p/a.vtlx"), {S("/p/a.vtlx")}},
        {"entry 3 moves to the top, the rest keep their order", five, five[3],
         {five[3], five[0], five[1], five[2], five[4]}},
        {"the top entry stays where it is", five, five[0], five},
        {"another letter case is the same file and keeps its spelling", five, S("/P/FILE2.VTLX"),
         {five[2], five[0], five[1], five[3], five[4]}},
        {"a new file goes on top of a short list", five, S("/p/new.vtlx"), QStringList{S("/p/new.vtlx")} + five},
        {"an eleventh file drops the oldest", ten, S("/p/new.vtlx"), QStringList{S("/p/new.vtlx")} + ten.mid(0, 9)},
        {"a path with a line break cannot be stored and is left out", five, S("/p/two\nlines.vtlx"), five},
    };
    for (const RecentCase &row : cases) {
        // Labels any failure with the row's name.
        SCOPED_TRACE(row.name);
        // Each row starts from its own list, so no row depends on the one before.
        RecentFiles = row.before;
        AddRecentFile(row.added);
        EXPECT_EQ(RecentFiles, row.after);
    }
}

TEST_F(ProjectFilesTest, StoringTheListWritesItsEntriesAndLeavesOtherRecentFileEntries)
{
    // RecentFile0 is expected to be overwritten. RecentFile7 lies past the new three-entry list
    // and is expected to stay.
    AppSettings->SetSettings(S("RecentFile0"), S("/old/zero.vtlx"));
    AppSettings->SetSettings(S("RecentFile7"), S("/old/seven.vtlx"));
    RecentFiles = {S("/p/a.vtlx"), S("/p/b.vtlx")};
    int menuRebuilds = 0;
    // Counts calls of the menu callback; one add is expected to rebuild the menu once.
    RecentFilesChanged = [&] { ++menuRebuilds; };

    AddRecentFile(S("/p/c.vtlx"));

    EXPECT_EQ(menuRebuilds, 1);
    EXPECT_EQ(StoredSetting(S("RecentFile0")), S("/p/c.vtlx"));
    EXPECT_EQ(StoredSetting(S("RecentFile1")), S("/p/a.vtlx"));
    EXPECT_EQ(StoredSetting(S("RecentFile2")), S("/p/b.vtlx"));
    // Only RecentFile0 to RecentFile2 are written for a three-entry list, and RecentFile3 was
    // never set.
    EXPECT_EQ(StoredSetting(S("RecentFile3")), QString());
    EXPECT_EQ(StoredSetting(S("RecentFile7")), S("/old/seven.vtlx"));
}

TEST_F(ProjectFilesTest, LoadingClosesGapsAndReadsTenEntriesAtMost)
{
    // Keys 1, 4 and 9 are set with gaps between them; RecentFile10 lies past the ten keys read.
    AppSettings->SetSettings(S("RecentFile1"), S("/p/one.vtlx"));
    AppSettings->SetSettings(S("RecentFile4"), S("/p/four.vtlx"));
    AppSettings->SetSettings(S("RecentFile9"), S("/p/nine.vtlx"));
    AppSettings->SetSettings(S("RecentFile10"), S("/p/ten.vtlx"));
    // The stale entry must be replaced by the loaded list, not kept in front of it.
    RecentFiles = {S("/p/stale.vtlx")};
    int menuRebuilds = 0;
    RecentFilesChanged = [&] { ++menuRebuilds; };

    LoadRecentFiles();

    // The gaps close, so keys 1, 4 and 9 become positions 0, 1 and 2, and RecentFile10 is not
    // read.
    EXPECT_EQ(RecentFiles, (QStringList{S("/p/one.vtlx"), S("/p/four.vtlx"), S("/p/nine.vtlx")}));
    EXPECT_EQ(menuRebuilds, 1);
}

// --- Opening ----------------------------------------------------------------------------------

TEST_F(ProjectFilesTest, OpeningNamesTheProjectShowsItsFirstDiagramAndRemembersItsFolder)
{
    ClockOverride clock(kOpened);
    // Every global is set away from its after-open value, so the asserts below show that opening
    // sets each one.
    CurrentDiagram = 2;
    ChangesSaved = false;
    ProjectFileCurrent = false;

    OpenChosenFile(PlantPath());

    ASSERT_TRUE(CurrentProject.Loaded);
    EXPECT_EQ(CurrentProject.Project->Name(), S("plant.vtlx"));
    EXPECT_EQ(CurrentDiagram, 0);
    EXPECT_TRUE(ChangesSaved);
    EXPECT_TRUE(ProjectFileCurrent);
    // The open stamps LastSaveTime with the pinned clock.
    EXPECT_EQ(LastSaveTime, kOpened);
    EXPECT_EQ(CurrentFileName, PlantPath());
    EXPECT_EQ(RecentFiles, QStringList{PlantPath()});
    const QString folder = QFileInfo(PlantPath()).absolutePath();
    // The remembered folder is the file's absolute folder with no trailing slash, and it is also
    // written to the settings store.
    EXPECT_EQ(ProjectDirectory, folder);
    EXPECT_FALSE(ProjectDirectory.endsWith(QLatin1Char('/')));
    EXPECT_EQ(StoredSetting(S("ProjectDirectory")), folder);
    // The opened project's option and term stores exist after the open.
    EXPECT_TRUE(ProjectOptions && ProjectTerms);
}

TEST_F(ProjectFilesTest, OpeningAProjectWithoutDiagramsKeepsCurrentDiagram)
{
    // OpenProjectFile is the lower-level call; the first open only gives the graph below a project
    // to point into.
    OpenProjectFile(PlantPath());
    CurrentDiagram = 2;
    // The graph is built over diagram 2 of the first project, so the second open has to release it
    // before that project goes.
    GraphElements = std::make_unique<TGraphElements>(CurrentProject.Project->GetDiagram(2));

    OpenProjectFile(TestDataPath(S("shell/projectfiles_nodiagrams.vtlx")));

    EXPECT_FALSE(GraphElements) << "the graph pointed into the released project";
    EXPECT_EQ(CurrentProject.Project->Count(), 0);
    EXPECT_EQ(CurrentProject.Project->Name(), S("projectfiles_nodiagrams.vtlx"));
    // The new project has no diagram, yet CurrentDiagram still holds 2.
    EXPECT_EQ(CurrentDiagram, 2);
}

TEST_F(ProjectFilesTest, AFileThatFailsToOpenKeepsTheOpenProject)
{
    const QString notAProject = MakeTempFolder(S("projectfiles")) + S("/settings.xml");
    {
        QFile file(notAProject);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A settings root element parses as XML but holds no project, which is the third failure
        // kind.
        file.write("<VantraSettings/>");
    }
    // Truncated, missing, and read but holding no project: each is an error naming the file.
    const QString files[] = {TestDataPath(S("shell/projectfiles_truncated.vtlx")),
                             TestDataPath(S("shell/projectfiles_missing.vtlx")), notAProject};
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        // The plant is reopened on each row, so each failure starts from a known open project.
        // ASSERT stops the row if that open fails.
        ASSERT_TRUE(OpenChosenFile(PlantPath()));
        // Kept to check that afterwards the very same project object is open, not a reloaded one.
        const TBarrierProject *open = CurrentProject.Project.get();
        CurrentDiagram = 1;
        // The callback passed to OpenChosenFile is expected not to run for a file that fails to
        // open.
        bool replaced = false;
        // Collects any message raised while the open fails.
        const MessageRecorder messages;

        // All three kinds of bad file end in EVantrixError, thrown out of OpenChosenFile.
        EXPECT_THROW(OpenChosenFile(file, [&] { replaced = true; }), EVantrixError);

        EXPECT_FALSE(replaced) << "nothing that points into the open project is let go";
        EXPECT_EQ(CurrentProject.Project.get(), open);
        EXPECT_EQ(CurrentProject.Project->Name(), S("plant.vtlx"));
        EXPECT_TRUE(CurrentProject.Loaded);
        EXPECT_EQ(CurrentDiagram, 1);
        EXPECT_EQ(CurrentFileName, PlantPath());
        EXPECT_EQ(RecentFiles, QStringList{PlantPath()}) << "a file that failed is not remembered";
        EXPECT_TRUE(ProjectOptions && ProjectTerms) << "the open project keeps its stores";
    }
}

// --- Autosave ---------------------------------------------------------------------------------

TEST_F(ProjectFilesTest, AutoSaveWaitsFiveMinutesThenWritesAndRotatesTheCopies)
{
    ClockOverride clock(kOpened);
    openChangedPlant(clock);
    // With no current file name, the note names the project "Unnamed File".
    CurrentFileName.clear(); // as when the program was started with the file
    // The German short format gives the note's date as 14.03.25 09:35:01.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // Exactly 300 seconds after the last save is not yet due; the save needs more than 300
    // seconds.
    clock.set(kOpened.addSecs(300));
    EXPECT_FALSE(AutoSaveIfDue());
    EXPECT_FALSE(QFile::exists(AppDataFile(S("AutoSave.xml"))));

    clock.set(kOpened.addSecs(301));
    // At 301 seconds a save is written. It is the first one, so there is no previous copy to
    // rotate.
    ASSERT_TRUE(AutoSaveIfDue());
    const QByteArray first = ReadWholeFile(AppDataFile(S("AutoSave.xml")));
    EXPECT_TRUE(first.contains("<BarrierProject Name=\"plant.vtlx\""));
    EXPECT_FALSE(QFile::exists(AppDataFile(S("PreviousAutoSave.xml"))));
    // The note is the file name or "Unnamed File", then "@", the save time in the locale's short
    // format, then " (AutoSaved)".
    const QString note = S("Unnamed File@14.03.25 09:35:01 (AutoSaved)");
    EXPECT_EQ(StoredSetting(S("AutoSave")), note);
    EXPECT_TRUE(ChangesSaved);
    // After an autosave the project's own file no longer holds the latest state.
    EXPECT_FALSE(ProjectFileCurrent);
    // The interval restarts at this save, so the next one is due after 601 seconds.
    EXPECT_EQ(LastSaveTime, kOpened.addSecs(301));

    // Nothing changed since, yet the project's own file is no longer current.
    clock.set(kOpened.addSecs(301 + 300));
    // 300 seconds after the last save is again too early. One second later a save follows even
    // though ChangesSaved is true, because ProjectFileCurrent is false.
    EXPECT_FALSE(AutoSaveIfDue());
    clock.set(kOpened.addSecs(301 + 301));
    CurrentFileName = PlantPath();
    // A file name and the US locale make the second note show the full path and the US short time
    // format.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(AutoSaveIfDue());
    // Rotation moves the last AutoSave.xml byte for byte to PreviousAutoSave.xml, and its note
    // gains " (Previous)".
    EXPECT_EQ(ReadWholeFile(AppDataFile(S("PreviousAutoSave.xml"))), first);
    EXPECT_EQ(StoredSetting(S("PreviousAutoSave")), note + S(" (Previous)"));
    // Newer locale data puts a narrow no-break space before AM.
    EXPECT_EQ(StoredSetting(S("AutoSave")).replace(QChar(0x202F), QLatin1Char(' ')),
              PlantPath() + S("@3/14/25 9:40:02 AM (AutoSaved)"));
    // The .new file written on the way to AutoSave.xml is gone after a save that succeeds.
    EXPECT_FALSE(QFile::exists(AppDataFile(S("AutoSave.xml.new"))));
}

TEST_F(ProjectFilesTest, NothingUnsavedMeansNoAutoSave)
{
    ClockOverride clock(kOpened);
    openChangedPlant(clock);
    // After opening, the project file is current, and with nothing unsaved an hour's wait gives no
    // save.
    ChangesSaved = true;
    clock.set(kOpened.addSecs(3600));
    EXPECT_FALSE(AutoSaveIfDue());
    EXPECT_FALSE(QFile::exists(AppDataFile(S("AutoSave.xml"))));
}

TEST_F(ProjectFilesTest, TheEmptyProjectIsNotAutoSaved)
{
    // No project is opened here, so the start-up empty project is the one in place.
    MessageRecorder messages;
    ChangesSaved = false;
    // Ten minutes past LastSaveTime is due by time, so only the empty project can stop the save,
    // and it must do so without a message.
    ClockOverride clock(LastSaveTime.addSecs(600));
    EXPECT_FALSE(AutoSaveIfDue());
    EXPECT_FALSE(QFile::exists(AppDataFile(S("AutoSave.xml"))));
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(ProjectFilesTest, AFailedAutoSaveKeepsTheLastGoodCopies)
{
    struct Case
    {
        const char *name;
        // A folder made at the path of a file the save needs to create or rename.
        const char *blocked; // a folder made where a file has to go
        const char *message; // empty: any message
    };
    const Case cases[] = {
        {"the new copy cannot be written", "AutoSave.xml.new", ""},
        {"the new copy cannot take its name", "AutoSave.xml", "AutoSave: Error Saving File"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // Each row starts without the copies and blocking folders of the one before.
        QDir(AppDataFolder()).removeRecursively();
        SetUp();
        ClockOverride clock(kOpened);
        openChangedPlant(clock);
        QStringList statusShown;
        // The save is expected to show "Autosaving..." and then put back the text from
        // AutoSaveStatusText, even when it fails.
        AutoSaveStatusText = [] { return S("Current Diagram: Reactor"); };
        SetAutoSaveStatusText = [&](const QString &text) { statusShown << text; };
        clock.set(kOpened.addSecs(400));
        // Two good saves, at 400 and 800 seconds, leave both a current and a previous copy to
        // compare after the failure.
        ASSERT_TRUE(AutoSaveIfDue());
        clock.set(kOpened.addSecs(800));
        ASSERT_TRUE(AutoSaveIfDue());
        const QByteArray current = ReadWholeFile(AppDataFile(S("AutoSave.xml")));
        const QByteArray previous = ReadWholeFile(AppDataFile(S("PreviousAutoSave.xml")));
        const QString note = StoredSetting(S("AutoSave"));
        const QString previousNote = StoredSetting(S("PreviousAutoSave"));
        const QString blocked = AppDataFile(QString::fromLatin1(row.blocked));
        QFile::remove(blocked);
        // The file is removed first so a folder of the same name can take its place.
        ASSERT_TRUE(QDir().mkpath(blocked));
        statusShown.clear();

        MessageRecorder messages;
        clock.set(kOpened.addSecs(1200));
        // At 1200 seconds the save is due, fails, and returns false.
        EXPECT_FALSE(AutoSaveIfDue());

        ASSERT_GE(messages.count(), 1);
        if (*row.message) {
            EXPECT_EQ(messages.texts().last(), QString::fromLatin1(row.message));
        }
        // In the second row AutoSave.xml is itself the blocking folder, so there is no content to
        // compare.
        if (!QFileInfo(AppDataFile(S("AutoSave.xml"))).isDir()) {
            EXPECT_EQ(ReadWholeFile(AppDataFile(S("AutoSave.xml"))), current);
        }
        EXPECT_EQ(ReadWholeFile(AppDataFile(S("PreviousAutoSave.xml"))), previous);
        EXPECT_EQ(StoredSetting(S("AutoSave")), note);
        EXPECT_EQ(StoredSetting(S("PreviousAutoSave")), previousNote);
        // A failed save leaves LastSaveTime at the last good save.
        EXPECT_EQ(LastSaveTime, kOpened.addSecs(800));
        EXPECT_EQ(statusShown, (QStringList{S("Autosaving..."), S("Current Diagram: Reactor")}));
        // The callback captures statusShown, which ends with this row, so it is cleared before the
        // row goes.
        SetAutoSaveStatusText = nullptr;
    }
}

// --- The reset between tests -------------------------------------------------------------------

TEST_F(ProjectFilesTest, ResetShellGlobalsGoesBackToTheStartUpState)
{
    ClockOverride clock(kOpened);
    OpenChosenFile(PlantPath());
    GraphElements = std::make_unique<TGraphElements>(CurrentProject.Project->GetDiagram(0));
    CurrentDiagram = 2;
    ChangesSaved = false;
    ProjectFileCurrent = false;
    RecentFilesChanged = [] {};
    AutoSaveStatusText = [] { return QString(); };
    SetAutoSaveStatusText = [](const QString &) {};
    // The clock moves on so the test can show that reset stamps LastSaveTime with the current
    // time, not the open time.
    clock.set(kOpened.addSecs(60));

    ResetShellGlobals();

    // After reset, CurrentProject holds an empty placeholder named "No Project" with no diagrams,
    // not null pointers.
    ASSERT_TRUE(CurrentProject.Project && CurrentProject.Document);
    EXPECT_FALSE(CurrentProject.Loaded);
    EXPECT_EQ(CurrentProject.Project->Name(), S("No Project"));
    EXPECT_EQ(CurrentProject.Project->Count(), 0);
    EXPECT_EQ(GraphElements, nullptr);
    EXPECT_FALSE(ProjectOptions || ProjectTerms);
    // -1 is the start-up value: no diagram shown.
    EXPECT_EQ(CurrentDiagram, -1);
    EXPECT_TRUE(CurrentFileName.isEmpty() && ProjectDirectory.isEmpty() && RecentFiles.isEmpty());
    EXPECT_TRUE(ChangesSaved && ProjectFileCurrent);
    EXPECT_EQ(LastSaveTime, kOpened.addSecs(60));
    // The three callbacks are expected to be empty std::function objects after reset.
    EXPECT_FALSE(RecentFilesChanged || AutoSaveStatusText || SetAutoSaveStatusText);
}

} // namespace
