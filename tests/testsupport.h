#pragma once

#include "support/xmltools.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

/// UTF-8 text as a QString, for the tables of cases.
inline QString S(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

/// Lets GoogleTest print a QString as text.
void PrintTo(const QString &text, std::ostream *os);

/// The element as the file would hold it, without indentation.
QString NodeXml(TXMLNode node);

/// Path of a fixture file in tests/data.
QString TestDataPath(const QString &name);
/// The bytes of a file; empty when it cannot be read.
QByteArray ReadWholeFile(const QString &fileName);
/// A fresh empty folder below the run's temporary folder.
QString MakeTempFolder(const QString &name);

/// Points APPDATA (and so the program's own folder below it) at folder while alive.
class AppDataScope
{
public:
    explicit AppDataScope(const QString &folder);
    ~AppDataScope();
    AppDataScope(const AppDataScope &) = delete;
    AppDataScope &operator=(const AppDataScope &) = delete;

private:
    QByteArray m_saved;
};

/// A fresh folder in which the program's folder name is taken by a file, so that nothing can be
/// written below it when APPDATA points here. Empty when the file cannot be made.
QString MakeBlockedAppDataFolder(const QString &name);

/// A tiny tmpfs mounted on a fresh folder below the run's temporary folder and filled to the last
/// byte, so that every write into it fails as on a full disk; unmounted when it goes. Mounting
/// needs root and a system that allows it: refusal() then says why and folder() is empty.
class FullFileSystem
{
public:
    /// keep is written into the folder as the file keptName before the folder is filled: the
    /// previous file that a failed write must leave as it was.
    FullFileSystem(const QString &name, const QString &keptName, const QByteArray &keep);
    ~FullFileSystem();
    FullFileSystem(const FullFileSystem &) = delete;
    FullFileSystem &operator=(const FullFileSystem &) = delete;

    QString folder() const { return m_mounted ? m_folder : QString(); }
    QString keptFile() const { return m_kept; }
    QString refusal() const { return m_refusal; }

private:
    QString m_folder;
    QString m_kept;
    QString m_refusal;
    bool m_mounted = false;
};

/// Limits every file this process (or a child made with ApplyFileSizeLimit) writes to bytes, as
/// RLIMIT_FSIZE does: a write past it fails with EFBIG ("File too large") instead of a signal.
/// Works for any user; the old limit is back when the scope ends.
class FileSizeLimitScope
{
public:
    explicit FileSizeLimitScope(long long bytes);
    ~FileSizeLimitScope();
    FileSizeLimitScope(const FileSizeLimitScope &) = delete;
    FileSizeLimitScope &operator=(const FileSizeLimitScope &) = delete;

private:
    long long m_soft = 0;
    void (*m_handler)(int) = nullptr;
};

/// The same limit in a child process between fork and exec (async-signal-safe).
void ApplyFileSizeLimit(long long bytes);

/// The names in a folder, sorted; shows files left behind.
QStringList FolderEntries(const QString &folder);
