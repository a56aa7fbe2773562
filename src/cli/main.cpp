#include "cli/clicommands.h"
#include "appearance/graphicsoptions.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv)
{
    // Drawing and fonts need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // The offscreen platform wants a runtime folder; without one Qt warns on every run.
        const QString runtime = QDir::tempPath() + QStringLiteral("/runtime-") + QString::number(getuid());
        if (QDir().mkpath(runtime)) {
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        }
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("vantrix-cli"));
    SetDefaultOptions();
    const int exitCode = RunCli(QGuiApplication::arguments().mid(1));
    // Every output is written and standard output flushed. Tearing the application down would
    // only cost time: the font database, never asked for by most commands, would be loaded just
    // to be freed.
    std::fflush(stderr);
    std::_Exit(exitCode);
}
