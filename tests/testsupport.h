#pragma once

#include <QByteArray>
#include <QString>

/// Path of a fixture file in tests/data.
QString TestDataPath(const QString &name);
/// The bytes of a file; empty when it cannot be read.
QByteArray ReadWholeFile(const QString &fileName);
/// A fresh empty folder below the run's temporary folder.
QString MakeTempFolder(const QString &name);
