#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

/// A name from a file (a diagram's name) as a file name: no folder separators or control
/// characters, no leading dot; "_" for an empty name.
QString SafeFileName(QString name);

/// File names for many files in one folder made from names that may be alike or become alike as
/// file names: each its own file, each short enough for the file system.
class UniqueFileNames
{
public:
    UniqueFileNames(const QString &folder, const QString &ending);

    /// The safe name with the ending; names that are alike get " (2)", " (3)" ...; too long ones are cut.
    QString next(const QString &proposed);
    /// Keeps name (as given, with its ending) from being handed out.
    void reserve(const QString &name);

private:
    QString m_ending;
    qsizetype m_limit = 255;
    QSet<QByteArray> m_used;
};
