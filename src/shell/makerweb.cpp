#include "shell/makerweb.h"

#include "settings/settingsstore.h"
#include "support/environment.h"

#include <QUrl>

QString MakerServer()
{
    QString server;
    if (AppSettings)
        AppSettings->GetSettings(QStringLiteral("UpdateServer"), server);
    server = server.trimmed();
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    // Only a web address: the entry must not be able to open a local program or file.
    const QUrl url(server);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return {};
    return server;
}

bool OpenMakerPage(const QString &path)
{
    const QString server = MakerServer();
    if (server.isEmpty())
        return false;
    return OpenURLInBrowser(server + path);
}
