#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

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

/// Writes one piece of a file's contents; false when the write failed (errno says why).
using FileChunkWriter = std::function<bool(const char *data, qint64 size)>;

/// The same for contents too large to hold at once: produce writes them piece by piece through the
/// writer it is given and returns false when a write failed. Whatever produce throws leaves the
/// old file as it was and is thrown on.
bool WriteFileAtomically(const QString &fileName, const std::function<bool(const FileChunkWriter &write)> &produce,
                         QString *errorText = nullptr);

/// Why fileName must not be replaced by a file: it exists and is a folder, FIFO, device or socket.
/// Empty when it may (it is a regular file or does not exist).
QString NotAFileReason(const QString &fileName);

/// True when both names lead to one existing file, also through links, hard links or other paths.
bool IsSameFile(const QString &first, const QString &second);
