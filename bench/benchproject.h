#pragma once

// The generated project the benchmarks measure, written into a temporary folder of their own.
#include "projectgenerator.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/resource.h>

/// Writes the generated project into folder as "generated.vtlx"; its path, or empty after a
/// message on standard error when the folder or the file could not be made.
inline QString WriteBenchProject(const QTemporaryDir &folder)
{
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return {};
    }
    const QString project = folder.filePath(QStringLiteral("generated.vtlx"));
    std::string error;
    if (!WriteGeneratedProject(ProjectGeneratorOptions(), QFile::encodeName(project).toStdString(), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return {};
    }
    return project;
}

/// The wall clock, in seconds since an arbitrary start.
inline double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// The processor time of this process, in seconds.
inline double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

/// The largest resident size this process has had, in bytes.
inline double peakRssBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0; // kilobytes on Linux
}
