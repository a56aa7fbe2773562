#include "graphics/canvas.h"
#include "options/options.h"
#include "settings/settingsstore.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "support/errors.h"
#include "support/messages.h"
#include "support/version.h"

#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// Also the text of the manual page, made from it at build time.
const char kUsage[] =
    "Usage: vantrix [FILE]\n"
    "  or:  vantrix --help | --version\n"
    "\n"
    "Shows the diagrams of a safety barrier diagram project, one at a time, with the\n"
    "information page of any element clicked, the risk matrix, the risk evaluation and\n"
    "the list report; each can be printed or exported as pictures or workbooks.\n"
    "\n"
    "FILE, a project (.vtlx), a project saved as .xml or a template (.vtlt), is opened\n"
    "once the window shows; File, Open opens others.\n"
    "\n"
    "The settings, the local options, the autosave copies and the information page live\n"
    "in $XDG_DATA_HOME/vantrix (usually ~/.local/share/vantrix).\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text and exit\n"
    "  --version      print the version and exit\n";

/// Answers --help and --version before anything needs a display; false for every other start.
bool answeredInformationRequest(int argc, char **argv, int &exitCode)
{
    if (argc != 2)
        return false;
    const char *text = nullptr;
    QByteArray version;
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        text = kUsage;
    } else if (std::strcmp(argv[1], "--version") == 0) {
        version = VersionText().toUtf8() + '\n';
        text = version.constData();
    } else {
        return false;
    }
    const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
    exitCode = written ? 0 : 1;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int informationExit = 0;
    if (answeredInformationRequest(argc, argv, informationExit))
        return informationExit;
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
