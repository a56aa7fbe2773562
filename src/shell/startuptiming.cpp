#include "shell/startuptiming.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTimer>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

bool g_painted = false;

std::vector<std::function<void()>> &deferredWork()
{
    static std::vector<std::function<void()>> work;
    return work;
}

void runLater(std::function<void()> work)
{
    QTimer::singleShot(0, std::move(work));
}

/// Milliseconds since the process started (from the kernel's start time, in clock ticks since
/// boot); -1 when it cannot be told.
double millisecondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.read(4096);
    // The command name may hold blanks and parentheses: the fields follow the last ')'.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Field 22 of the line, the 20th after the name.
    if (fields.size() < 20)
        return -1;
    bool ok = false;
    const double startTicks = fields.at(19).toDouble(&ok);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (!ok || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const double sinceBoot = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    return sinceBoot - startTicks * 1e3 / double(ticksPerSecond);
}

} // namespace

void NoteDiagramPainted()
{
    if (g_painted)
        return;
    g_painted = true;
    const QByteArray timing = qgetenv("VANTRIX_FIRST_PAINT_TIMING");
    if (!timing.isEmpty()) {
        std::fprintf(stderr, "first diagram painted %.0f ms after process start\n",
                     millisecondsSinceProcessStart());
        std::fflush(stderr);
        // For timing the whole process from outside: nothing was changed, nothing is to be saved.
        if (timing == "exit")
            std::_Exit(0);
    }
    std::vector<std::function<void()>> work;
    work.swap(deferredWork());
    for (std::function<void()> &item : work)
        runLater(std::move(item));
}

void AfterFirstDiagramPaint(std::function<void()> work)
{
    if (g_painted)
        runLater(std::move(work));
    else
        deferredWork().push_back(std::move(work));
}
