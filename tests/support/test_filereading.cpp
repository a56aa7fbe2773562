// Every file the program reads is opened through TReadFile: FIFOs, devices, folders and files far
// too large are refused with a reason at once, never read and never waited on.
#include "support/environment.h"
#include "support/errors.h"
#include "support/xmltools.h"
#include "specialfiles.h"
#include "testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

// Each row gives a path and either an empty reason or a text the refusal must contain. An empty
// reason means the read must succeed with exactly that many bytes. Sparse files supply the large
// sizes without filling the disk.
TEST(FileReading, OnlyRegularFilesWithinTheLimitAreRead)
{
    const QString folder = MakeTempFolder(QStringLiteral("read_kinds"));
    const auto at = [&](const char *name) { return folder + QLatin1Char('/') + QLatin1String(name); };
    ASSERT_TRUE(MakeFifo(at("fifo"))) << std::strerror(errno);
    ASSERT_TRUE(MakeLinkToDevice(at("zero-link")));
    // qint64(5) << 30 is 5 × 1,073,741,824 = 5,368,709,120 bytes, more than a 32-bit size can
    // hold.
    ASSERT_TRUE(MakeSparseFile(at("five-gigabytes"), qint64(5) << 30));
    // With the next line this makes one file one byte over SettingsFileSizeLimit and one exactly
    // at it, so a file at the limit is read and one byte more is refused.
    ASSERT_TRUE(MakeSparseFile(at("just-over"), SettingsFileSizeLimit + 1));
    ASSERT_TRUE(MakeSparseFile(at("just-within"), SettingsFileSizeLimit));
    ASSERT_TRUE(WriteFileAtomically(at("small"), "<a/>"));
    ASSERT_TRUE(WriteFileAtomically(at("empty"), QByteArray()));

    struct Row
    {
        QString file;
        const char *reason; // empty: read whole
        qint64 size;
    };
    const Row rows[] = {
        {at("small"), "", 4},
        {at("empty"), "", 0},
        {at("just-within"), "", SettingsFileSizeLimit},
        {at("fifo"), "FIFO", 0},
        {at("zero-link"), "device", 0},
        {QStringLiteral("/dev/zero"), "device", 0},
        {QStringLiteral("/dev/urandom"), "device", 0},
        {folder, "folder", 0},
        {at("five-gigabytes"), "more than the 16 MB", 0},
        {at("just-over"), "more than the 16 MB", 0},
        {at("missing"), std::strerror(ENOENT), 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file.toStdString());
        // Seeded so that a refusal can be seen to leave the output exactly as it was, not emptied.
        QByteArray contents("before");
        QString reason;
        const bool read = ReadFileContents(row.file, SettingsFileSizeLimit, contents, &reason);
        if (QByteArray(row.reason).isEmpty()) {
            EXPECT_TRUE(read) << reason.toStdString();
            EXPECT_EQ(contents.size(), row.size);
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(contents, QByteArray("before"));
        // The missing-file row expects the strerror text for ENOENT, which comes in the local
        // 8-bit encoding, hence fromLocal8Bit.
        EXPECT_TRUE(reason.contains(QString::fromLocal8Bit(row.reason))) << reason.toStdString();

        // The XML reader refuses it the same way, naming the file.
        TXMLDocument document;
        try {
            document.LoadFromFile(row.file, SettingsFileSizeLimit);
            ADD_FAILURE() << "loaded";
        } catch (const EFileError &error) {
            EXPECT_TRUE(error.message().contains(row.file)) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(reason)) << error.message().toStdString();
        }
    }
}

TEST(FileReading, AFileThatChangesWhileReadIsReadAsItIsNow)
{
    const QString file = MakeTempFolder(QStringLiteral("read_changing")) + QStringLiteral("/grows.xml");
    ASSERT_TRUE(WriteFileAtomically(file, "<a/>"));
    TReadFile reader(file, 100);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.size(), 4);
    // Appended to after it was opened: the size taken at opening no longer holds.
    QFile append(file);
    ASSERT_TRUE(append.open(QIODevice::Append));
    append.write("<!-- more -->");
    append.close();
    char buffer[4];
    // Four bytes are still there, yet this read is expected to fail, because the file no longer
    // matches the size measured at opening. readAll instead takes what is on disk now: 4 + 13 = 17
    // bytes.
    EXPECT_FALSE(reader.readExactly(buffer, 4));
    QByteArray contents;
    ASSERT_TRUE(reader.readAll(contents));
    EXPECT_EQ(contents, QByteArray("<a/><!-- more -->"));

    // Beyond the limit by now: refused.
    TReadFile limited(file, 10);
    EXPECT_FALSE(limited.isOpen());
    // The reason quotes the size found, 17, against the limit of 10.
    EXPECT_TRUE(limited.failure().contains(QStringLiteral("17 bytes"))) << limited.failure().toStdString();
}
