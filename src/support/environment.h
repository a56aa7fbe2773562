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

/// Writes the whole file or nothing: the old file stays intact when any step fails.
/// Returns false and fills errorText (when given) on failure.
bool WriteFileAtomically(const QString &fileName, const QByteArray &contents, QString *errorText = nullptr);
