/*
 * Geometry for showing a jump's target element while another window lies over the diagram view.
 * UncoveredPartOf picks the largest strip of the view, as wide or as high as the view, outside the
 * covering window that can still hold the element; PlaceAside instead moves the covering window,
 * trying four places beside the area to keep clear and falling back to the one that covers least
 * of it. Both work on plain rectangles in one coordinate system and keep no state.
 */
#include "shell/jumpplacement.h"

#include <algorithm>
#include <vector>

namespace {

// Room left between the element and a window moved aside.
constexpr int kGap = 12;

qint64 area(const QRect &rect)
{
    // Empty or negative-size rectangles count as zero, so such strips never win; the product is
    // taken in 64 bits so a large rectangle cannot overflow int.
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

} // namespace

std::optional<QRect> UncoveredPartOf(const QRect &view, const QRect &covering, QSize element)
{
    const QRect covered = view & covering;
    if (covered.isEmpty())
        return view;
    // The strips of the view beside the covered part, each as wide or high as the view.
    const QRect strips[] = {
        QRect(QPoint(view.left(), view.top()), QPoint(covered.left() - 1, view.bottom())),
        QRect(QPoint(covered.right() + 1, view.top()), QPoint(view.right(), view.bottom())),
        QRect(QPoint(view.left(), view.top()), QPoint(view.right(), covered.top() - 1)),
        QRect(QPoint(view.left(), covered.bottom() + 1), QPoint(view.right(), view.bottom())),
    };
    // Example: view x 0..999, covered x 600..999: the left strip is 600 wide and full height; the
    // right strip starts at 1000 and ends at 999, so it has no width and is rejected. Only a
    // strictly larger area replaces best, so on a tie the earlier strip stays.
    std::optional<QRect> best;
    for (const QRect &strip : strips)
        if (strip.width() >= element.width() && strip.height() >= element.height()
            && (!best || area(strip) > area(*best)))
            best = strip;
    return best;
}

QPoint PlaceAside(const QRect &window, const QRect &keepClear, const QRect &screen)
{
    if (!window.intersects(keepClear))
        return window.topLeft();
    const QSize size = window.size();
    // Within the screen as far as the window fits on it.
    const auto onScreen = [&](QPoint at) {
        // The max() keeps the clamp's range valid when the window is wider than the screen; it is
        // then pinned to the screen's left edge.
        at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
        return at;
    };
    // The order is the preference: right, left, below, above, each kGap pixels from keepClear and
    // keeping the window's other coordinate.
    const std::vector<QPoint> places = {
        {keepClear.right() + 1 + kGap, window.top()},
        {keepClear.left() - kGap - size.width(), window.top()},
        {window.left(), keepClear.bottom() + 1 + kGap},
        {window.left(), keepClear.top() - kGap - size.height()},
    };
    QPoint fallback = onScreen(places.front());
    // -1 marks that nothing has been measured yet; the first place measured then becomes the
    // fallback.
    qint64 leastCovered = -1;
    for (const QPoint &place : places) {
        const QPoint at = onScreen(place);
        const qint64 covered = area(QRect(at, size) & keepClear);
        // The first place that, after clamping onto the screen, covers none of keepClear wins at
        // once.
        if (covered == 0)
            return at;
        if (leastCovered < 0 || covered < leastCovered) {
            leastCovered = covered;
            fallback = at;
        }
    }
    return fallback;
}
