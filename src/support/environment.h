#pragma once

#include <QByteArray>
#include <QString>

/// The folder of local settings, terminology, autosave copies and the information page:
/// $APPDATA/<program name> when APPDATA is set, else the XDG data folder of the program.
/// No trailing separator; the folder is not created here.
QString AppDataFolder();

/// The program name used for the application data folder; shared by the viewer and the command-line tool.
QString ProgramFileName();

/// Opens a web address (or a local file) with the desktop's default application.
/// Returns false when the desktop could not open it.
bool OpenURLInBrowser(const QString &address);

/// Every file the program writes goes through here. The contents go to a temporary file beside the
/// target; write, sync and close are checked and the file is renamed into place, so the target is
/// either the whole new file or the old file exactly as it was, and no temporary file stays behind.
/// A target that exists and is not a regular file (a folder, FIFO or device) is refused; a link is
/// followed and stays a link. Missing folders are made. Returns false and puts the system's reason
/// into errorText (when given); callers name the file in their message.
bool WriteFileAtomically(const QString &fileName, const QByteArray &contents, QString *errorText = nullptr);

/// Why fileName must not be replaced by a file: it exists and is a folder, FIFO, device or socket.
/// Empty when it may (it is a regular file or does not exist).
QString NotAFileReason(const QString &fileName);

/// True when both names lead to one existing file, also through links, hard links or other paths.
bool IsSameFile(const QString &first, const QString &second);

/// The largest settings or terminology file read: far beyond any real one (a few kilobytes), small
/// enough that a wrong file never fills the memory.
inline constexpr qint64 SettingsFileSizeLimit = qint64(16) << 20;
/// The largest project file read: far beyond any real one (tens of megabytes).
inline constexpr qint64 ProjectFileSizeLimit = qint64(2) << 30;

/// Every file the program reads is opened here: without blocking, so that a FIFO or a device never
/// stalls the program, and read only when the opened file is a regular file of at most sizeLimit
/// bytes. Anything else leaves it closed with the reason in failure().
class TReadFile
{
public:
    TReadFile(const QString &fileName, qint64 sizeLimit);
    ~TReadFile();
    TReadFile(const TReadFile &) = delete;
    TReadFile &operator=(const TReadFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    /// Why the file cannot be read, for a message that names the file; empty while all went well.
    const QString &failure() const { return m_failure; }
    /// The size the file had when it was opened.
    qint64 size() const { return m_size; }
    /// Reads count bytes from the start into buffer; false when the file now holds another number of
    /// bytes (it changed meanwhile) or reading failed.
    bool readExactly(char *buffer, qint64 count);
    /// The whole file from its start; false when reading failed or it grew beyond the limit.
    bool readAll(QByteArray &contents);

private:
    bool fail(const QString &reason);

    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_limit = 0;
    QString m_failure;
};

/// The whole of a file read through TReadFile; false with the reason in errorText (when given).
bool ReadFileContents(const QString &fileName, qint64 sizeLimit, QByteArray &contents, QString *errorText = nullptr);
