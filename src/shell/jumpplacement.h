#pragma once

#include <QRect>
#include <QSize>

#include <optional>

// Where a jump shows its element when the window that asked for it lies over the view.

/// The largest part of the view (all rectangles in the same coordinates) left uncovered by the
/// asking window that holds a box of the element's size: the whole view when the window covers
/// none of it; none when no such part is left.
std::optional<QRect> UncoveredPartOf(const QRect &view, const QRect &covering, QSize element);

/// Where the asking window (its frame) goes so that it no longer covers keepClear: the nearest
/// place beside it (right, left, below, above) that lies on the screen, else as near as the screen
/// allows. The window's own place when it covers nothing of keepClear.
QPoint PlaceAside(const QRect &window, const QRect &keepClear, const QRect &screen);
