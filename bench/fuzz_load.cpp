// libFuzzer target: opens any bytes as a project file, then works the project as the viewer does
// (condition roles, diagram extents) and writes it back. Loading may end in EConvertError or
// EFileError only; a project that loaded must work and save, and what it writes must read again.
#include "appearance/graphicsoptions.h"
#include "model/projectfile.h"
#include "support/errors.h"
#include "support/messages.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QString &inputFile()
{
    static QString path;
    return path;
}

void removeInputFile()
{
    QFile::remove(inputFile());
}

void writeInput(const uint8_t *data, size_t size)
{
    QFile file(inputFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "fuzz_load: cannot write %s\n", qPrintable(inputFile()));
        std::abort();
    }
}

void workProject(TOpenedProject &opened)
{
    TBarrierProject &project = *opened.Project;
    for (int d = 0; d < project.Count(); ++d)
        project.GetDiagram(d)->GetGraphSize();
    project.UpdateConditionStates();
    for (int d = 0; d < project.Count(); ++d)
        project.GetDiagram(d)->GetGraphSize();
    project.WriteToXML();
    const QByteArray saved = opened.Document->SaveToText();
    try {
        TXMLDocument again;
        again.LoadFromText(saved, QStringLiteral("the saved project"));
    } catch (const EVantrixError &error) {
        std::fprintf(stderr, "fuzz_load: the saved project does not read again: %s\n", qPrintable(error.message()));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Boxes answer at once with their default button, and quietly: inputs show thousands.
    SetMessageHandler([](const MessageRequest &request) { return request.defaultButton; });
    SetDefaultOptions();
    // The loader takes a file name; tmpfs keeps the per-input file off the disk.
    const QString folder = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    inputFile() = QStringLiteral("%1/vantrix-fuzz-%2.vtlx").arg(folder).arg(qint64(getpid()));
    std::atexit(removeInputFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    writeInput(data, size);
    TOpenedProject opened;
    try {
        opened = LoadProjectFile(inputFile());
    } catch (const EVantrixError &) {
        return 0; // a clear error is a right answer to a bad file
    }
    if (!opened.Loaded)
        return 0;
    try {
        workProject(opened);
    } catch (const EVantrixError &error) {
        // A project that loaded must also work and save.
        std::fprintf(stderr, "fuzz_load: a loaded project failed: %s\n", qPrintable(error.message()));
        std::abort();
    }
    return 0;
}
