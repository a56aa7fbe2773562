// Every file the program writes goes through WriteFileAtomically: these tests make writes fail for
// real and check that the previous file survives byte for byte and nothing is left behind.
#include "support/environment.h"
#include "support/errors.h"
#include "support/xmltools.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Contents that each failing write must leave in place, compared byte for byte afterwards.
const QByteArray kPrevious = "the previous contents\n";

// Error texts are expected to equal strerror exactly, in the local 8-bit encoding.
QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

/// Below 16 KB a buffered write used to fail only at close, unseen; above it at the write itself.
const qsizetype kSizes[] = {100, 6000, 200000};

} // namespace

// Each size far exceeds the 50-byte limit, so every write must fail with EFBIG. A fresh folder per
// size keeps one size's leftovers from hiding another's.
TEST(FileWriting, FailedWriteKeepsThePreviousFileAndLeavesNothingBehind)
{
    for (const qsizetype size : kSizes) {
        SCOPED_TRACE(size);
        const QString folder = MakeTempFolder(QStringLiteral("write_limit"));
        const QString file = folder + QStringLiteral("/out.txt");
        ASSERT_TRUE(WriteFileAtomically(file, kPrevious));
        QString error;
        {
            const FileSizeLimitScope limit(50);
            EXPECT_FALSE(WriteFileAtomically(file, QByteArray(size, 'n'), &error));
        }
        EXPECT_EQ(error, reasonOf(EFBIG));
        EXPECT_EQ(ReadWholeFile(file), kPrevious);
        // Only the target remains: whatever the failed write created beside it must be gone.
        EXPECT_EQ(FolderEntries(folder), QStringList{QStringLiteral("out.txt")});
    }
}

TEST(FileWriting, ContentsWrittenPieceByPieceArriveWholeOrNotAtAll)
{
    const QString folder = MakeTempFolder(QStringLiteral("write_pieces"));
    const QString file = folder + QStringLiteral("/out.txt");
    // Small pieces, one larger than what is gathered before a write, and small ones again.
    const QByteArray pieces[] = {QByteArray("<a>"), QByteArray(3, 'x'), QByteArray(3 << 20, 'y'), QByteArray(),
                                 QByteArray(70000, 'z'), QByteArray("</a>\n")};
    // The expected result is the pieces in order, the empty one included; 3 << 20 is 3,145,728
    // bytes.
    QByteArray whole;
    for (const QByteArray &piece : pieces)
        whole += piece;
    // Stops at the first piece the writer refuses and returns false, which is how a failing write
    // ends production.
    const auto produce = [&pieces](const FileChunkWriter &write) {
        for (const QByteArray &piece : pieces)
            if (!write(piece.constData(), piece.size()))
                return false;
        return true;
    };
    ASSERT_TRUE(WriteFileAtomically(file, produce));
    EXPECT_EQ(ReadWholeFile(file), whole);

    ASSERT_TRUE(WriteFileAtomically(file, kPrevious));
    QString error;
    {
        const FileSizeLimitScope limit(50);
        EXPECT_FALSE(WriteFileAtomically(file, produce, &error));
    }
    EXPECT_EQ(error, reasonOf(EFBIG));
    // The producer throws after handing over five bytes, and the exception must reach the caller
    // unchanged. After it, as after the EFBIG failure, the file must still hold kPrevious and no
    // other entry may be left.
    EXPECT_THROW(WriteFileAtomically(file,
                                     [](const FileChunkWriter &write) -> bool {
                                         write("begun", 5);
                                         throw std::runtime_error("the producer failed");
                                     }),
                 std::runtime_error);
    EXPECT_EQ(ReadWholeFile(file), kPrevious);
    EXPECT_EQ(FolderEntries(folder), QStringList{QStringLiteral("out.txt")});
}

TEST(FileWriting, FullFileSystemKeepsThePreviousFile)
{
    const FullFileSystem full(QStringLiteral("write_full"), QStringLiteral("kept.txt"), kPrevious);
    // An empty folder means no full file system could be set up; the test is then skipped with the
    // reason instead of failing.
    if (full.folder().isEmpty())
        GTEST_SKIP() << full.refusal().toStdString();
    // Listed once before the writes, since the full file system may hold entries besides kept.txt;
    // every later listing must match this one.
    const QStringList before = FolderEntries(full.folder());
    for (const qsizetype size : kSizes) {
        SCOPED_TRACE(size);
        // Replacing an existing file and creating a new one must both fail with ENOSPC.
        for (const QString &file : {full.keptFile(), full.folder() + QStringLiteral("/new.txt")}) {
            QString error;
            EXPECT_FALSE(WriteFileAtomically(file, QByteArray(size, 'n'), &error));
            EXPECT_EQ(error, reasonOf(ENOSPC));
        }
        EXPECT_EQ(ReadWholeFile(full.keptFile()), kPrevious);
        EXPECT_EQ(FolderEntries(full.folder()), before);
    }
    // The project and terminology files are XML documents: their error names the file and the reason.
    TXMLDocument document;
    // The XML save is expected to throw EFileError whose message names the file and the ENOSPC
    // reason, and to leave the kept file unchanged.
    document.LoadFromText(QByteArray("<BarrierProject Name=\"P\"/>"));
    try {
        document.SaveToFile(full.keptFile());
        ADD_FAILURE() << "no error";
    } catch (const EFileError &error) {
        EXPECT_TRUE(error.message().contains(full.keptFile())) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(reasonOf(ENOSPC))) << error.message().toStdString();
    }
    EXPECT_EQ(ReadWholeFile(full.keptFile()), kPrevious);
}

TEST(FileWriting, RefusesWhatIsNotARegularFile)
{
    const QString folder = MakeTempFolder(QStringLiteral("write_refuse"));
    const QByteArray path = QFile::encodeName(folder);
    // The folder and FIFO are asserted, but mknod is not: creating a device may be refused, and
    // that row is then skipped below.
    ASSERT_EQ(::mkdir((path + "/folder").constData(), 0755), 0);
    ASSERT_EQ(::mkfifo((path + "/fifo").constData(), 0644), 0);
    // A device of our own: a copy of /dev/null, so that a fault cannot touch the real one.
    ::mknod((path + "/device").constData(), S_IFCHR | 0666, makedev(1, 3));
    struct Row
    {
        const char *name;
        mode_t kind;
        const char *reason;
    };
    for (const Row &row : {Row{"folder", S_IFDIR, "it is a folder, not a file"},
                           Row{"fifo", S_IFIFO, "it exists and is not a regular file"},
                           Row{"device", S_IFCHR, "it exists and is not a regular file"}}) {
        SCOPED_TRACE(row.name);
        const QString target = folder + QLatin1Char('/') + S(row.name);
        if (!QFileInfo::exists(target))
            continue; // no device without root
        const QStringList before = FolderEntries(folder);
        QString error;
        EXPECT_FALSE(WriteFileAtomically(target, "x", &error));
        EXPECT_EQ(error, S(row.reason));
        struct stat status {};
        // stat afterwards checks that the target kept its kind, so a refused write did not put a
        // regular file in its place.
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & S_IFMT, row.kind);
        EXPECT_EQ(FolderEntries(folder), before);
        // NotAFileReason gives the same text as the refused write; for a path that does not exist
        // it gives an empty text.
        EXPECT_EQ(NotAFileReason(target), S(row.reason));
    }
    EXPECT_TRUE(NotAFileReason(folder + QStringLiteral("/missing")).isEmpty());
}

TEST(FileWriting, ALinkStaysALinkAndPermissionsStay)
{
    const QString folder = MakeTempFolder(QStringLiteral("write_link"));
    const QString file = folder + QStringLiteral("/file.txt");
    const QString link = folder + QStringLiteral("/link.txt");
    ASSERT_TRUE(WriteFileAtomically(file, kPrevious));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    // The link target is relative, so it resolves to file.txt inside the same folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("file.txt"), link));
    // Writing through the link must change the target's contents, keep the link a link and keep
    // mode 0640. The 07777 mask keeps the permission bits plus setuid, setgid and sticky.
    ASSERT_TRUE(WriteFileAtomically(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadWholeFile(file), QByteArray("new"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode_t(0640));
    EXPECT_EQ(FolderEntries(folder), (QStringList{QStringLiteral("file.txt"), QStringLiteral("link.txt")}));
}
