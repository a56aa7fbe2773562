// The splash window and the about box: their texts, and the splash closing by itself.
#include "shell/aboutbox.h"
#include "shell/splash.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(Splash, ShowsTheVersionAndClosesWhenItsTimerFires)
{
    QMainWindow main;
    main.resize(800, 600);
    main.show();
    QPointer<TSplash> splash = new TSplash(&main);
    EXPECT_EQ(splash->LabelTitel->text(), S("Vantrix"));
    EXPECT_EQ(splash->LabelVersion->text(), S("Version 2.1.0800"));
    EXPECT_EQ(splash->TimerSplash->interval(), 4000);
    EXPECT_TRUE(splash->TimerSplash->isActive());
    splash->showCentredOn(&main);
    EXPECT_TRUE(splash->isVisible());
    // The timer's own signal, as when it fires.
    ASSERT_TRUE(QMetaObject::invokeMethod(splash->TimerSplash, "timeout", Qt::DirectConnection));
    EXPECT_FALSE(splash->isVisible());
    // Closed and gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

TEST(AboutBox, NamesTheProductAndVersion)
{
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), S("About"));
    EXPECT_EQ(box.ProductName->text(), S("Vantrix"));
    EXPECT_EQ(box.Version->text(), S("Version 2.1.0800"));
    // No maker's address is set by default: the link still shows as one (a click says so).
    EXPECT_TRUE(box.Comments->isEnabled());
}

} // namespace
