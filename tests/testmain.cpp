// Test entry: a GUI application on the offscreen platform, the application data folder in a
// temporary folder, and the message seam answering with defaults unless a test scripts it.
#include "graphics/graphicsoptions.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir tempRoot;
    qputenv("APPDATA", QFile::encodeName(tempRoot.path() + QStringLiteral("/appdata")));
    qputenv("VANTRIX_TEST_TMP", QFile::encodeName(tempRoot.path()));
    QGuiApplication app(argc, argv);
    SetDefaultOptions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
