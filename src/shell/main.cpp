#include "graphics/graphicsoptions.h"
#include "shell/application.h"
#include "shell/mainwindow.h"

#include <QFileInfo>

int main(int argc, char **argv)
{
    // The information page's web view needs shared contexts before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    VantrixApplication app(argc, argv);
    SetDefaultOptions();
    TVantraMainForm window;
    window.show();
    const QStringList arguments = VantrixApplication::arguments();
    if (arguments.size() > 1 && QFileInfo::exists(arguments.at(1)))
        window.OpenProjectFile(arguments.at(1));
    return app.exec();
}
