#pragma once

#include <functional>

/// Called by the diagram view after it painted a diagram. The first time: writes "first diagram
/// painted N ms after process start" to standard error when VANTRIX_FIRST_PAINT_TIMING is set (to
/// anything but empty), the figure behind the start-up benchmark ("exit" then ends the program
/// at once, for timing the whole process); then starts the work left until after the first
/// diagram (see AfterFirstDiagramPaint).
void NoteDiagramPainted();

/// Work that the first diagram need not wait for: run from the event loop once a diagram has been
/// painted, or at once (from the event loop) when one has been painted already.
void AfterFirstDiagramPaint(std::function<void()> work);
