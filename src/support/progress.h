#pragma once

#include "support/errors.h"

#include <QString>
#include <QtGlobal>

#include <functional>

/// Where long work stands: Done of Total steps, and what the step was about (a diagram's name,
/// a sheet, a page), for a progress window to show.
struct ProgressStep
{
    qint64 Done = 0;
    qint64 Total = 0;
    QString What;
};

/// Called by the core after each step of long work, on the one thread; the front end shows it
/// and lets its window paint. Returning false asks the work to stop. An empty function is no
/// progress window at all.
using ProgressCallback = std::function<bool(const ProgressStep &)>;

/// Work stopped because its progress callback asked it to; whatever it was writing was not written.
class EWorkCancelled : public EVantrixError
{
public:
    EWorkCancelled() : EVantrixError(QStringLiteral("Cancelled.")) {}
};

/// Calls progress when it is set; throws EWorkCancelled when it asks to stop.
void ReportProgress(const ProgressCallback &progress, qint64 done, qint64 total, const QString &what = QString());
