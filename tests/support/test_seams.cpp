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
    recorder.script({mbNo});
    EXPECT_EQ(MessageDlg(QStringLiteral("Discard?"), MessageKind::Confirmation, mbYes | mbNo | mbCancel, 42), mbNo);
    // Script used up: the default button (the first one offered) answers.
    EXPECT_EQ(MessageDlg(QStringLiteral("Again?"), MessageKind::Confirmation, mbYes | mbNo), mbYes);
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

TEST(Clock, OverrideSetsNowAndDayCountsMatchTheEpoch)
{
    ClockOverride clock(QDateTime(QDate(2005, 12, 29), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(Now(), 38715.0);
    clock.set(QDateTime(QDate(1899, 12, 31), QTime(18, 0)));
    EXPECT_DOUBLE_EQ(Now(), 1.75);
}

TEST(Clock, DateTimeRoundTrips)
{
    for (const QDateTime &value : {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)),
                                   QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
                                   QDateTime(QDate(1850, 6, 1), QTime(6, 0)),
                                   QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59, 999))}) {
        EXPECT_EQ(QDateTimeFromDateTime(DateTimeFromQDateTime(value)), value) << value.toString().toStdString();
    }
}

TEST(Environment, AppDataFolderFollowsAppData)
{
    const QByteArray saved = qgetenv("APPDATA");
    qputenv("APPDATA", "/tmp/some where");
    EXPECT_EQ(AppDataFolder(), QStringLiteral("/tmp/some where/vantrix"));
    qunsetenv("APPDATA");
    EXPECT_TRUE(AppDataFolder().endsWith(QStringLiteral("/vantrix")));
    EXPECT_FALSE(AppDataFolder().startsWith(QStringLiteral("/tmp/some where")));
    qputenv("APPDATA", saved);
}

TEST(Environment, AtomicWriteReplacesWholeFileOrNothing)
{
    const QString folder = MakeTempFolder(QStringLiteral("atomic"));
    const QString file = folder + QStringLiteral("/nested/out.txt");
    ASSERT_TRUE(WriteFileAtomically(file, "first"));
    ASSERT_TRUE(WriteFileAtomically(file, "second"));
    EXPECT_EQ(ReadWholeFile(file), QByteArray("second"));
    // A folder in the way: the write fails and says why.
    QString error;
    EXPECT_FALSE(WriteFileAtomically(folder + QStringLiteral("/nested"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadWholeFile(file), QByteArray("second"));
}
