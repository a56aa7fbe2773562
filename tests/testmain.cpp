// Test entry: a GUI application on the offscreen platform, the application data folder in a
// temporary folder, and before each test every global back to its start-up state, an empty
// application data folder and the start-up locale, so that tests pass alone and in any order.
#include "core/coreglobals.h"
#ifdef VANTRIX_TEST_WIDGETS
#include "shell/projectfiles.h"
#endif

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#ifdef VANTRIX_TEST_WIDGETS
#include <QApplication>
#endif
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ResetBeforeEachTest : public ::testing::EmptyTestEventListener
{
public:
    explicit ResetBeforeEachTest(const QString &appData) : m_appData(appData), m_locale(QLocale()) {}

    void OnTestStart(const ::testing::TestInfo &) override
    {
        qputenv("APPDATA", QFile::encodeName(m_appData));
        // Settings, options, terminologies and autosave copies written by one test are no
        // business of the next.
        QDir(m_appData).removeRecursively();
        QLocale::setDefault(m_locale);
#ifdef VANTRIX_TEST_WIDGETS
        // A window left open (the help window is kept for the whole run) goes now.
        QApplication::closeAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
#endif
        ResetCoreGlobals();
#ifdef VANTRIX_TEST_WIDGETS
        ResetShellGlobals();
#endif
    }

private:
    QString m_appData;
    QLocale m_locale;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir tempRoot;
    const QString appData = tempRoot.path() + QStringLiteral("/appdata");
    qputenv("APPDATA", QFile::encodeName(appData));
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
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest(appData));
    return RUN_ALL_TESTS();
}
