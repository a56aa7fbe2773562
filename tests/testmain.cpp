// Test entry: a GUI application on the offscreen platform, the application data folder in a
// temporary folder, and the message seam answering with defaults unless a test scripts it.
#include "appearance/graphicsoptions.h"

#include <QFile>
#include <QGuiApplication>
#ifdef VANTRIX_TEST_WIDGETS
#include <QApplication>
#endif
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir tempRoot;
    qputenv("APPDATA", QFile::encodeName(tempRoot.path() + QStringLiteral("/appdata")));
    qputenv("VANTRIX_TEST_TMP", QFile::encodeName(tempRoot.path()));
#ifdef VANTRIX_TEST_WIDGETS
    // Window tests: the web view needs shared contexts before the application exists.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
#else
    QGuiApplication app(argc, argv);
#endif
    SetDefaultOptions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
