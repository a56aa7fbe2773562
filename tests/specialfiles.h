#pragma once

// Files in the place of a file the program reads, made for real: a FIFO, a link to a device, a
// sparse file of any size (no room taken on the disk). Each returns false when it cannot be made.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

inline bool MakeFifo(const QString &fileName)
{
    return ::mkfifo(QFile::encodeName(fileName).constData(), 0600) == 0;
}

inline bool MakeLinkToDevice(const QString &fileName, const char *device = "/dev/zero")
{
    return ::symlink(device, QFile::encodeName(fileName).constData()) == 0;
}

inline bool MakeSparseFile(const QString &fileName, qint64 size)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}
