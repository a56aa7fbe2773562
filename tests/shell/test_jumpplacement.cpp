// Where a jump shows its element beside the window that asked for it, and where that window goes
// when it leaves no room.
#include "shell/jumpplacement.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(JumpPlacement, TheLargestUncoveredPartOfTheViewThatHoldsTheElement)
{
    const QRect view(100, 100, 800, 500); // x 100..899, y 100..599
    struct Case
    {
        const char *what;
        QRect covering;
        QSize element;
        // nullopt when no uncovered part of the view can hold the element.
        std::optional<QRect> expected;
    };
    // In the middle case the cover spans x 300..499, leaving 200 wide on the left and 400 on the
    // right, so the right part is expected. In the centred case every strip is 50 thick: left and
    // right are too narrow for the 80-wide element, so the top 800x50 strip wins. In the last case
    // all strips are 30 thick, too small either way.
    const Case cases[] = {
        {"beside the view", QRect(950, 100, 300, 300), QSize(80, 40), view},
        {"over the middle: the wider side", QRect(300, 50, 200, 700), QSize(80, 40), QRect(500, 100, 400, 500)},
        {"over the right", QRect(600, 0, 600, 900), QSize(80, 40), QRect(100, 100, 500, 500)},
        {"over the bottom", QRect(0, 400, 1200, 400), QSize(80, 40), QRect(100, 100, 800, 300)},
        {"over the top left", QRect(0, 0, 500, 400), QSize(80, 40), QRect(500, 100, 400, 500)},
        {"centred, too little room beside", QRect(150, 150, 700, 400), QSize(80, 40), QRect(100, 100, 800, 50)},
        {"the whole view", QRect(0, 0, 1200, 900), QSize(80, 40), std::nullopt},
        {"only strips narrower than the element", QRect(130, 130, 740, 440), QSize(80, 40), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QRect> part = UncoveredPartOf(view, c.covering, c.element);
        ASSERT_EQ(part.has_value(), c.expected.has_value());
        if (part) {
            EXPECT_EQ(*part, *c.expected);
            // The returned part never overlaps the covering window.
            EXPECT_FALSE(part->intersects(c.covering));
        }
    }
}

TEST(JumpPlacement, TheAskingWindowMovesBesideTheElementAndStaysOnTheScreen)
{
    const QRect screen(0, 0, 1366, 768);
    // middle spans x 600..699, y 300..349; right spans x 1000..1099.
    const QRect middle(600, 300, 100, 50);
    const QRect right(1000, 300, 100, 50);
    struct Case
    {
        const char *what;
        QRect window;
        QRect element;
        QPoint expected;
        bool clear; // the element is no longer covered
    };
    // For 'room on the right' the window goes to 712, 12 past the element's right edge at 700, and
    // ends at 1112 on the 1366-wide screen. For 'no room right' it ends at 988, 12 short of 1000.
    // For 'room below' it drops to 362, 12 under the element's bottom at 350.
    const Case cases[] = {
        {"not covering: stays", QRect(800, 400, 300, 200), middle, QPoint(800, 400), true},
        {"room on the right", QRect(400, 200, 400, 300), middle, QPoint(712, 200), true},
        {"no room right, room left", QRect(900, 200, 400, 300), right, QPoint(588, 200), true},
        {"no room beside, room below", QRect(0, 100, 1366, 300), middle, QPoint(0, 362), true},
        {"room nowhere: on the screen all the same", QRect(0, 200, 1366, 500), middle, QPoint(0, 200), false},
        {"as large as the screen", QRect(0, 0, 1366, 768), middle, QPoint(0, 0), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint at = PlaceAside(c.window, c.element, screen);
        EXPECT_EQ(at, c.expected);
        // Every placement keeps the whole window on the screen, whether or not the element is
        // cleared.
        EXPECT_TRUE(screen.contains(QRect(at, c.window.size())));
        EXPECT_EQ(!QRect(at, c.window.size()).intersects(c.element), c.clear);
    }
}

} // namespace
