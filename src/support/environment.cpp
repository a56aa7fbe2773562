#include "support/environment.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

QString ProgramFileName()
{
    return QStringLiteral("vantrix");
}

QString AppDataFolder()
{
    const QByteArray appData = qgetenv("APPDATA");
    if (!appData.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(appData) + QLatin1Char('/') + ProgramFileName());
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QLatin1Char('/') + ProgramFileName());
}

bool OpenURLInBrowser(const QString &address)
{
    const QUrl url = QUrl::fromUserInput(address);
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool WriteFileAtomically(const QString &fileName, const QByteArray &contents, QString *errorText)
{
    const QFileInfo info(fileName);
    if (!info.absoluteDir().exists() && !QDir().mkpath(info.absolutePath())) {
        if (errorText)
            *errorText = QStringLiteral("Cannot create the folder %1").arg(info.absolutePath());
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    if (file.write(contents) != contents.size()) {
        if (errorText)
            *errorText = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    return true;
}
