#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QFileSystemWatcher;
class QTimer;

/// Watches the open project's file for changes made by another program. Saving often takes several
/// writes, or a write to a new file that is then renamed onto the old name (which ends a watch on
/// the file itself, hence the folder is watched too); changed() comes once the writes have settled,
/// i.e. when nothing changed for SettleMilliseconds.
class TFileFollower : public QObject
{
    Q_OBJECT
public:
    static constexpr int SettleMilliseconds = 500;

    explicit TFileFollower(QObject *parent = nullptr);
    ~TFileFollower() override;

    /// Follows that file from its present state on; an empty name follows nothing.
    void follow(const QString &fileName);
    QString fileName() const { return m_fileName; }
    /// Off: nothing is watched and a pending change is dropped; on again: the file is checked at
    /// once (changed() when it differs from the state last read) and followed from there.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }

    /// Restarted by every change; its end calls settle(). Tests call settle() themselves.
    QTimer *settleTimer() const { return m_timer; }
    /// What the watcher reports: the file or its folder changed.
    void noteChange();
    /// The writes have settled: changed() when the file is there and not as last seen.
    void settle();
    /// The paths being watched (the file while it exists, and its folder).
    QStringList watchedPaths() const;

signals:
    void changed(const QString &fileName);

private:
    struct Signature
    {
        bool exists = false;
        qint64 size = 0;
        qint64 inode = 0;
        qint64 modified = 0; // nanoseconds
        qint64 statusChanged = 0;
        bool operator==(const Signature &other) const;
    };
    static Signature signatureOf(const QString &fileName);
    void watch();

    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_timer = nullptr;
    QString m_fileName;
    Signature m_seen;
    bool m_enabled = true;
};

/// How a reload went: loaded, or why the shown project stays; the messages reading gave.
struct ReloadResult
{
    bool loaded = false;
    QString failure;
    QStringList messages;
};

/// Reads fileName into a new project while the open one stays shown. Only when it reads as a
/// project does it replace the open one (InstallOpenedProject), after beforeReplace has let go of
/// everything that points into the old one. Messages are collected, never shown: a file caught in
/// the middle of being written must not pop up boxes.
ReloadResult ReloadProjectFile(const QString &fileName, const std::function<void()> &beforeReplace);

/// One status line for a reload: "Reloaded <file> (changed on disk)", or why not.
QString ReloadStatusText(const QString &fileName, const ReloadResult &result);
