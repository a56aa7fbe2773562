#include "shell/filefollower.h"

#include "shell/projectfiles.h"
#include "support/errors.h"
#include "support/messages.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <new>
#include <sys/stat.h>

bool TFileFollower::Signature::operator==(const Signature &other) const
{
    return exists == other.exists && size == other.size && inode == other.inode && modified == other.modified
        && statusChanged == other.statusChanged;
}

TFileFollower::TFileFollower(QObject *parent) : QObject(parent)
{
    m_watcher = new QFileSystemWatcher(this);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("FileFollowerTimer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(SettleMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &TFileFollower::settle);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &TFileFollower::noteChange);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &TFileFollower::noteChange);
}

TFileFollower::~TFileFollower() = default;

TFileFollower::Signature TFileFollower::signatureOf(const QString &fileName)
{
    struct stat info{};
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return {};
    // A save by rename gives a new inode; a rewrite in place a new modification or change time.
    return {true, qint64(info.st_size), qint64(info.st_ino),
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

void TFileFollower::follow(const QString &fileName)
{
    m_fileName = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
    m_seen = signatureOf(m_fileName);
    m_timer->stop();
    watch();
}

void TFileFollower::setEnabled(bool on)
{
    m_enabled = on;
    m_timer->stop();
    watch();
    // What changed while following was off is read at once, not at some later change.
    if (on)
        settle();
}

void TFileFollower::watch()
{
    const QStringList old = m_watcher->files() + m_watcher->directories();
    if (!old.isEmpty())
        m_watcher->removePaths(old);
    if (!m_enabled || m_fileName.isEmpty())
        return;
    const QFileInfo info(m_fileName);
    if (info.exists())
        m_watcher->addPath(m_fileName);
    if (QFileInfo(info.absolutePath()).isDir())
        m_watcher->addPath(info.absolutePath());
}

void TFileFollower::noteChange()
{
    if (!m_enabled || m_fileName.isEmpty())
        return;
    // A file replaced by a rename is a new file: the watch on the old one ended with it.
    if (!m_watcher->files().contains(m_fileName) && QFileInfo::exists(m_fileName))
        m_watcher->addPath(m_fileName);
    m_timer->start();
}

void TFileFollower::settle()
{
    m_timer->stop();
    if (!m_enabled || m_fileName.isEmpty())
        return;
    // A dialog may be working on the project (its options, its terms): the file is read once the
    // dialog is closed.
    if (QApplication::activeModalWidget()) {
        m_timer->start();
        return;
    }
    const Signature now = signatureOf(m_fileName);
    // Other files of the folder change too; and a file that is gone for now is read when it is back.
    if (now == m_seen || !now.exists)
        return;
    m_seen = now;
    emit changed(m_fileName);
}

QStringList TFileFollower::watchedPaths() const
{
    return m_watcher->files() + m_watcher->directories();
}

ReloadResult ReloadProjectFile(const QString &fileName, const std::function<void()> &beforeReplace)
{
    ReloadResult result;
    const MessageRecorder messages;
    TOpenedProject opened;
    try {
        opened = LoadProjectFile(fileName);
    } catch (const EVantrixError &error) {
        result.failure = error.message();
    } catch (const std::bad_alloc &) {
        result.failure = QStringLiteral("not enough memory to read it");
    }
    if (result.failure.isEmpty() && !opened.Loaded)
        result.failure = messages.count() > 0 ? messages.texts().constFirst()
                                              : QStringLiteral("it does not hold a project");
    if (result.failure.isEmpty()) {
        if (beforeReplace)
            beforeReplace();
        InstallOpenedProject(std::move(opened), fileName);
        result.loaded = true;
    }
    result.messages = messages.texts();
    return result;
}

QString ReloadStatusText(const QString &fileName, const ReloadResult &result)
{
    const QString name = QFileInfo(fileName).fileName();
    if (!result.loaded)
        return QStringLiteral("Not reloaded: %1 changed on disk but cannot be read now (%2); it is read again at its "
                              "next change")
            .arg(name, result.failure.simplified());
    QString text = QStringLiteral("Reloaded %1 (changed on disk)").arg(name);
    if (result.messages.size() == 1)
        text += QStringLiteral("; 1 message: ") + result.messages.constFirst().simplified();
    else if (result.messages.size() > 1)
        text += QStringLiteral("; %1 messages, the first: %2")
                    .arg(result.messages.size())
                    .arg(result.messages.constFirst().simplified());
    return text;
}
