/*
 * Tests the seams that make messages, the clock and the environment controllable: MessageRecorder
 * captures message requests and answers them from a script, ClockOverride fixes what Now()
 * returns, and the environment helpers resolve the application-data folder and write files
 * atomically. Recorders stack, each restoring its predecessor when destroyed. TerminalSafeText is
 * checked against a table of control characters.
 */
#include "support/clock.h"
#include "support/environment.h"
#include "support/messages.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(Messages, RecorderRecordsAndAnswersFromScript)
{
    MessageRecorder recorder;
    // A single scripted answer: the first dialog returns mbNo even though mbYes is the first
    // button offered.
    recorder.script({mbNo});
    EXPECT_EQ(MessageDlg(QStringLiteral("Discard?"), MessageKind::Confirmation, mbYes | mbNo | mbCancel, 42), mbNo);
    // Script used up: the default button (the first one offered) answers.
    EXPECT_EQ(MessageDlg(QStringLiteral("Again?"), MessageKind::Confirmation, mbYes | mbNo), mbYes);
    // An explicit default button, given after the help context, answers once the script is used
    // up.
    EXPECT_EQ(MessageDlg(QStringLiteral("Sure?"), MessageKind::Confirmation, mbYes | mbNo, 0, mbNo), mbNo);
    ASSERT_EQ(recorder.count(), 3);
    EXPECT_EQ(recorder.requests()[0].helpContext, 42);
    EXPECT_EQ(recorder.requests()[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(recorder.texts().first(), QStringLiteral("Discard?"));
}

TEST(Messages, NestedRecordersRestoreTheirPredecessor)
{
    MessageRecorder outer;
    {
        MessageRecorder inner;
        ShowMessage(QStringLiteral("inner"));
        EXPECT_EQ(inner.count(), 1);
    }
    ShowMessage(QStringLiteral("outer"));
    ASSERT_EQ(outer.count(), 1);
    EXPECT_EQ(outer.texts().first(), QStringLiteral("outer"));
}

TEST(Messages, ControlCharactersAreShownEscapedOnTheTerminal)
{
    struct Row
    {
        QString text;
        QString shown;
    };
    const Row rows[] = {
        {S("plain \xC3\xA6 text"), S("plain \xC3\xA6 text")},
        {S("two\nlines\tand a tab"), S("two\nlines\tand a tab")},
        {S("crlf\r\nline"), S("crlf\nline")},
        {S("\x1B]0;title\x07"), S("\\x1B]0;title\\x07")},
        {S("\x1B[2J"), S("\\x1B[2J")},
        {S("\x1B]52;c;SGk=\x07"), S("\\x1B]52;c;SGk=\\x07")},
        {S("lone\rcr del\x7F"), S("lone\\x0Dcr del\\x7F")},
        {QStringLiteral("c1 ") + QChar(0x9B) + S("31m ") + QChar(0x85), S("c1 \\u009B31m \\u0085")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(TerminalSafeText(row.text), row.shown) << row.text.toStdString();
}

TEST(Clock, OverrideSetsNowAndDayCountsMatchTheEpoch)
{
    ClockOverride clock(QDateTime(QDate(2005, 12, 29), QTime(0, 0)));
    // Now() is a day count as a double: the integer part counts days from the epoch and the
    // fraction is the time of day, so 18:00 one day after the epoch is 1 + 0.75 = 1.75.
    EXPECT_DOUBLE_EQ(Now(), 38715.0);
    clock.set(QDateTime(QDate(1899, 12, 31), QTime(18, 0)));
    EXPECT_DOUBLE_EQ(Now(), 1.75);
}

TEST(Clock, DateTimeRoundTrips)
{
    // The values include one at the epoch, one before it and one with milliseconds, and each must
    // come back equal after the conversion there and back.
    for (const QDateTime &value : {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)),
                                   QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
                                   QDateTime(QDate(1850, 6, 1), QTime(6, 0)),
                                   QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59, 999))}) {
        EXPECT_EQ(QDateTimeFromDateTime(DateTimeFromQDateTime(value)), value) << value.toString().toStdString();
    }
}

TEST(Environment, AppDataFolderFollowsAppData)
{
    // Saved so that the variable can be put back at the end for the tests that follow.
    const QByteArray saved = qgetenv("APPDATA");
    qputenv("APPDATA", "/tmp/some where");
    EXPECT_EQ(AppDataFolder(), QStringLiteral("/tmp/some where/vantrix"));
    qunsetenv("APPDATA");
    // With APPDATA unset, the folder comes from somewhere else but keeps the same last component.
    EXPECT_TRUE(AppDataFolder().endsWith(QStringLiteral("/vantrix")));
    EXPECT_FALSE(AppDataFolder().startsWith(QStringLiteral("/tmp/some where")));
    qputenv("APPDATA", saved);
}

TEST(Environment, AtomicWriteReplacesWholeFileOrNothing)
{
    const QString folder = MakeTempFolder(QStringLiteral("atomic"));
    const QString file = folder + QStringLiteral("/nested/out.txt");
    // The nested folder does not exist yet, so this write has to create it.
    ASSERT_TRUE(WriteFileAtomically(file, "first"));
    ASSERT_TRUE(WriteFileAtomically(file, "second"));
    EXPECT_EQ(ReadWholeFile(file), QByteArray("second"));
    // A folder in the way: the write fails and says why.
    QString error;
    // The target path is now a folder, so the write fails, fills in the error text, and the file
    // written earlier keeps its content.
    EXPECT_FALSE(WriteFileAtomically(folder + QStringLiteral("/nested"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadWholeFile(file), QByteArray("second"));
}
