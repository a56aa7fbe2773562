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
