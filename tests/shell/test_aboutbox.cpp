// The about box's link to the maker's web page.
#include "settings/settingsstore.h"
#include "shell/aboutbox.h"
#include "support/messages.h"
#include "testsupport.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(AboutBox, TheWebLinkLooksLikeALinkAndSaysWhenThereIsNoAddress)
{
    AppSettings.reset(); // no maker's address, as by default
    TAboutBox box;
    QLabel *link = box.Comments;
    EXPECT_EQ(link->text(), S("vantrel on the web"));
    EXPECT_TRUE(link->isEnabled());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link->textFormat(), Qt::PlainText);

    MessageRecorder messages;
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.texts().at(0).contains(S("UpdateServer"))) << messages.texts().at(0).toStdString();
    // A double click: its first click opens the page, the rest of it nothing more.
    messages.clear();
    QTest::mouseClick(link, Qt::LeftButton);
    QTest::mouseDClick(link, Qt::LeftButton);
    QTest::mouseRelease(link, Qt::LeftButton);
    EXPECT_EQ(messages.count(), 1);
}

} // namespace
