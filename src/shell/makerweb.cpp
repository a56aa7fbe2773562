/*
 * Turns the "UpdateServer" setting into a web address, rejecting anything but http or https;
 * OpenMakerPage appends a path to it and opens the result in the browser.
 */
#include "shell/makerweb.h"

#include "settings/settingsstore.h"
#include "support/environment.h"

#include <QUrl>

QString WebServerBase(const QString &server)
{
    QString base = server.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return {};
    return base;
}

QString MakerServer()
{
    QString server;
    if (AppSettings)
        AppSettings->GetSettings(QStringLiteral("UpdateServer"), server);
    return WebServerBase(server);
}

bool OpenMakerPage(const QString &path)
{
    const QString server = MakerServer();
    if (server.isEmpty())
        return false;
    return OpenURLInBrowser(server + path);
}
