#include "support/environment.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString ProgramFileName()
{
    return QStringLiteral("vantrix");
}

QString AppDataFolder()
{
    const QByteArray appData = qgetenv("APPDATA");
    if (!appData.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(appData) + QLatin1Char('/') + ProgramFileName());
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QLatin1Char('/') + ProgramFileName());
}

bool OpenURLInBrowser(const QString &address)
{
    const QUrl url = QUrl::fromUserInput(address);
    return url.isValid() && QDesktopServices::openUrl(url);
}

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(std::min<qint64>(size, qint64(1) << 30)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) { // no progress and no reason given: the device is full
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

/// A name for the temporary file beside target: hidden, unique and short enough for any file system.
QByteArray temporaryTemplate(const QByteArray &folder, const QByteArray &target)
{
    QByteArray base = target.mid(target.lastIndexOf('/') + 1);
    base.truncate(200);
    return folder + "/." + base + ".XXXXXX";
}

} // namespace

QString NotAFileReason(const QString &fileName)
{
    struct stat status {};
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return {};
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("it is a folder, not a file");
    return QStringLiteral("it exists and is not a regular file");
}

namespace {

QString notARegularFileReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a FIFO (named pipe), not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a regular file");
    return QStringLiteral("it is not a regular file");
}

QString sizeText(qint64 bytes)
{
    return bytes >= (qint64(1) << 30) ? QStringLiteral("%1 GB").arg(bytes >> 30) : QStringLiteral("%1 MB").arg(bytes >> 20);
}

} // namespace

TReadFile::TReadFile(const QString &fileName, qint64 sizeLimit) : m_limit(sizeLimit)
{
    if (fileName.isEmpty()) {
        fail(systemReason(ENOENT));
        return;
    }
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever if none comes.
    m_fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        fail(systemReason(errno));
        return;
    }
    // The opened file is checked, not the name, which may lead elsewhere by now.
    struct stat status {};
    if (::fstat(m_fd, &status) != 0) {
        fail(systemReason(errno));
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        fail(notARegularFileReason(status.st_mode));
        return;
    }
    m_size = qint64(status.st_size);
    if (m_size > m_limit)
        fail(QStringLiteral("it is %1 bytes long, more than the %2 read from such a file").arg(m_size).arg(sizeText(m_limit)));
}

TReadFile::~TReadFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TReadFile::fail(const QString &reason)
{
    m_failure = reason;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    return false;
}

bool TReadFile::readExactly(char *buffer, qint64 count)
{
    if (m_fd < 0)
        return false;
    qint64 got = 0;
    // One byte beyond count tells a file that grew meanwhile.
    char extra = 0;
    while (true) {
        char *into = got < count ? buffer + got : &extra;
        const qint64 wanted = got < count ? std::min<qint64>(count - got, qint64(1) << 30) : 1;
        const ssize_t read = ::pread(m_fd, into, size_t(wanted), off_t(got));
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return fail(systemReason(errno));
        }
        if (read == 0)
            return got == count;
        got += read;
        if (got > count)
            return false;
    }
}

bool TReadFile::readAll(QByteArray &contents)
{
    if (m_fd < 0)
        return false;
    QByteArray bytes;
    // The size when opened; a file that changes meanwhile is read to its end, within the limit.
    bytes.resize(m_size);
    qint64 got = 0;
    while (true) {
        if (got == bytes.size()) {
            if (got > m_limit)
                return fail(QStringLiteral("it grew beyond the %1 read from such a file").arg(sizeText(m_limit)));
            bytes.resize(std::min<qint64>(got + std::max<qint64>(got / 2, 65536), m_limit + 1));
        }
        const ssize_t read = ::pread(m_fd, bytes.data() + got, size_t(std::min<qint64>(bytes.size() - got, qint64(1) << 30)), off_t(got));
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return fail(systemReason(errno));
        }
        if (read == 0)
            break;
        got += read;
    }
    bytes.truncate(got);
    contents = std::move(bytes);
    return true;
}

bool ReadFileContents(const QString &fileName, qint64 sizeLimit, QByteArray &contents, QString *errorText)
{
    TReadFile file(fileName, sizeLimit);
    if (file.readAll(contents))
        return true;
    if (errorText)
        *errorText = file.failure();
    return false;
}

bool WriteFileAtomically(const QString &fileName, const QByteArray &contents, QString *errorText)
{
    const auto fail = [errorText](const QString &reason) {
        if (errorText)
            *errorText = reason;
        return false;
    };
    if (fileName.isEmpty())
        return fail(systemReason(ENOENT));
    QFileInfo info(fileName);
    // A link is followed so that the link stays and the file it names is replaced.
    if (info.isSymLink() && info.exists())
        info = QFileInfo(info.canonicalFilePath());
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());

    const QString refusal = NotAFileReason(fileName);
    if (!refusal.isEmpty())
        return fail(refusal);
    struct stat status {};
    const bool existed = ::stat(target.constData(), &status) == 0;
    if (!existed && errno != ENOENT)
        return fail(systemReason(errno));
    if (!info.absoluteDir().exists()) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(info.absolutePath()).toStdString()), error);
        if (error)
            return fail(QStringLiteral("the folder %1 cannot be made: %2")
                            .arg(info.absolutePath(), QString::fromLocal8Bit(error.message())));
    }

    QByteArray temporary = temporaryTemplate(QFile::encodeName(info.absolutePath()), target);
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(systemReason(errno));
    const auto abandon = [&](int error, bool open) {
        if (open)
            ::close(fd);
        ::unlink(temporary.constData());
        return fail(systemReason(error));
    };

    // The new file keeps the old one's permissions (and owner, where allowed); a new one gets the usual ones.
    mode_t mode = 0;
    if (existed) {
        mode = status.st_mode & 07777;
        // Only a privileged process may give a file away; the permissions apply either way.
        if (::fchown(fd, status.st_uid, status.st_gid) != 0)
            errno = 0;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        return abandon(errno, true);
    if (!writeAll(fd, contents.constData(), contents.size()))
        return abandon(errno, true);
    // Some file systems cannot sync; they say so with EINVAL, which is no failure of this write.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        return abandon(errno, true);
    if (::close(fd) != 0)
        return abandon(errno, false);
    if (::rename(temporary.constData(), target.constData()) != 0)
        return abandon(errno, false);
    // The new name is on disk once the folder is synced; a folder that cannot be synced changes nothing.
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool IsSameFile(const QString &first, const QString &second)
{
    struct stat a {};
    struct stat b {};
    return ::stat(QFile::encodeName(first).constData(), &a) == 0 && ::stat(QFile::encodeName(second).constData(), &b) == 0
        && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
