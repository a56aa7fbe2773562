#include "graphics/canvas.h"
#include "options/options.h"
#include "settings/settingsstore.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "support/errors.h"
#include "support/messages.h"

#include <QTimer>

int main(int argc, char **argv)
{
    // The information page's web view needs shared contexts before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    VantrixApplication app(argc, argv);
    // Before any window shows a diagram font (the font dialog, the options' samples), not only
    // before the first drawing.
    RegisterFontSubstitutes();
    SetDefaultOptionSet();
    AppSettings = std::make_unique<TMySettings>(QStringLiteral("VantraSettings"));
    try {
        AppSettings->Load();
    } catch (const EVantrixError &error) {
        // An unreadable settings file is reported; the program starts with empty settings.
        MessageDlg(error.message(), MessageKind::Error, mbOK);
    }
    TVantraMainForm window;
    const QStringList arguments = VantrixApplication::arguments();
    if (arguments.size() > 1)
        window.setCommandLineFile(arguments.at(1));
    window.show();
    QTimer::singleShot(0, &window, &TVantraMainForm::startUp);
    const int result = app.exec();
    AppSettings.reset();
    return result;
}
