#pragma once

#include "support/xmltools.h"

#include <QByteArray>
#include <QString>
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
