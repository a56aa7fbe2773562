#include "cli/clicommands.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    // Drawing and fonts need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("vantrix-cli"));
    return RunCli(QGuiApplication::arguments().mid(1));
}
