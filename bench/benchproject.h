#pragma once

// The generated project the benchmarks measure, written into a temporary folder of their own.
#include "projectgenerator.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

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
