/*
 * Test helpers that build paths in the run's temporary folder (named by VANTRIX_TEST_TMP), read
 * files, print strings and XML nodes in test output, and stage write failures: an application data
 * folder blocked by a file, a tiny tmpfs filled to its last page, and a lowered file size limit.
 * The scope types save the environment variable, or the soft limit and SIGXFSZ handler, when built
 * and restore them when destroyed.
 */
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

QString TestDataPath(const QString &name)
{
    return QStringLiteral(VANTRIX_TEST_DATA "/") + name;
}

QByteArray ReadWholeFile(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString MakeTempFolder(const QString &name)
{
    const QString root = qEnvironmentVariable("VANTRIX_TEST_TMP");
    QDir dir(root + QLatin1Char('/') + name);
    // Removing first means a name used twice in one run starts empty each time.
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path();
}

void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

QString NodeXml(TXMLNode node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

AppDataScope::AppDataScope(const QString &folder) : m_saved(qgetenv("APPDATA"))
{
    qputenv("APPDATA", QFile::encodeName(folder));
}

AppDataScope::~AppDataScope()
{
    qputenv("APPDATA", m_saved);
}

QString MakeBlockedAppDataFolder(const QString &name)
{
    const QString folder = MakeTempFolder(name);
    // A plain file takes the path vantrix, so no folder of that name can be made there; an empty
    // result means the blocker could not be created.
    QFile blocker(folder + QStringLiteral("/vantrix"));
    return blocker.open(QIODevice::WriteOnly) ? folder : QString();
}

FullFileSystem::FullFileSystem(const QString &name, const QString &keptName, const QByteArray &keep)
    : m_folder(MakeTempFolder(name)), m_kept(m_folder + QLatin1Char('/') + keptName)
{
    // Without root, or when the mount fails, m_refusal gives the reason and the folder stays
    // ordinary.
    if (geteuid() != 0) {
        m_refusal = QStringLiteral("mounting a file system needs root");
        return;
    }
    const QByteArray path = QFile::encodeName(m_folder);
    if (::mount("tmpfs", path.constData(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
        m_refusal = QStringLiteral("mount refused: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
    QFile kept(keptFile());
    // The kept file is written before the filling so it survives whole; if it fails, the mount is
    // detached again.
    if (!kept.open(QIODevice::WriteOnly) || kept.write(keep) != keep.size() || !kept.flush()) {
        m_refusal = QStringLiteral("the kept file cannot be written");
        m_mounted = false;
        ::umount2(path.constData(), MNT_DETACH);
        return;
    }
    kept.close();
    // Page by page until the file system has no page left.
    QFile filler(m_folder + QStringLiteral("/filler"));
    // Unbuffered, so each write reaches the file system and the loop ends at the first short or
    // failed write.
    filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    const QByteArray page(4096, 'x');
    while (filler.write(page) == page.size()) {
    }
}

FullFileSystem::~FullFileSystem()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void ApplyFileSizeLimit(long long bytes)
{
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit changes; the hard limit keeps the value just read.
    limit.rlim_cur = rlim_t(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimitScope::FileSizeLimitScope(long long bytes)
{
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    m_soft = (long long)limit.rlim_cur;
    // signal returns the previous handler, which the destructor puts back.
    m_handler = ::signal(SIGXFSZ, SIG_IGN);
    ApplyFileSizeLimit(bytes);
}

FileSizeLimitScope::~FileSizeLimitScope()
{
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_soft);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, m_handler);
}

QStringList FolderEntries(const QString &folder)
{
    // Hidden and system entries count, sorted by name so tests can compare whole lists.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
