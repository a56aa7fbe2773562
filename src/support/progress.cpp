/*
 * Turns a callback's request to stop into an EWorkCancelled exception.
 */
#include "support/progress.h"

void ReportProgress(const ProgressCallback &progress, qint64 done, qint64 total, const QString &what)
{
    if (progress && !progress(ProgressStep{done, total, what}))
        throw EWorkCancelled();
}
