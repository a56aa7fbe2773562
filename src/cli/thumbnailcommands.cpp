// Commands the desktop runs: the file managers' previews and the shell's completion of diagram names.
#include "cli/clicommands.h"

#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "options/options.h"
#include "support/errors.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

/// File managers ask for previews of every file in a folder they show: a larger project is left
/// without one rather than keep the desktop waiting.
constexpr qint64 kThumbnailMaxFileBytes = qint64(32) * 1024 * 1024;
constexpr double kThumbnailDefaultSeconds = 10;
constexpr int kThumbnailMaxSize = 4096;
/// The diagram is drawn as the viewer shows it, at 100 %, and scaled down smoothly, so that the
/// preview is a true miniature (at a small zoom lines and frames would stay as wide as at 100 %).
/// A diagram larger than this is drawn smaller first; one smaller than twice the asked size larger.
constexpr int kThumbnailMaxDrawnSide = 4096;
const QString kSize = QStringLiteral("-s");
const QString kSeconds = QStringLiteral("-t");

extern "C" void thumbnailTimeUp(int)
{
    static const char message[] = "vantrix-cli thumbnail: time limit reached; no preview made\n";
    // Only async-signal-safe calls here; nothing was written to the output yet.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(ExitFailed);
}

/// While it lives, the process ends with exit code 1 once that many seconds have passed, wherever
/// it is then.
class TimeLimit
{
public:
    explicit TimeLimit(double seconds)
    {
        std::signal(SIGALRM, thumbnailTimeUp);
        itimerval timer{};
        timer.it_value.tv_sec = time_t(seconds);
        timer.it_value.tv_usec = suseconds_t((seconds - std::floor(seconds)) * 1e6);
        if (timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0)
            timer.it_value.tv_usec = 1;
        ::setitimer(ITIMER_REAL, &timer, nullptr);
    }
    ~TimeLimit()
    {
        itimerval timer{};
        ::setitimer(ITIMER_REAL, &timer, nullptr);
        std::signal(SIGALRM, SIG_DFL);
    }
    TimeLimit(const TimeLimit &) = delete;
    TimeLimit &operator=(const TimeLimit &) = delete;
};

/// Refuses, before opening it, what is not a regular file or is too large for a preview; a FIFO
/// or device would block or never end.
void checkThumbnailInput(const QString &fileName)
{
    struct stat status {};
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0)
        throw EFileError(QStringLiteral("Cannot read %1: %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(status.st_mode))
        throw EFileError(QStringLiteral("Cannot read %1: it is not a regular file").arg(fileName));
    if (status.st_size > kThumbnailMaxFileBytes)
        throw EFileError(QStringLiteral("%1 is larger than %2 MB; no preview is made")
                             .arg(fileName)
                             .arg(kThumbnailMaxFileBytes / (1024 * 1024)));
}

/// The diagram drawn to fit into size x size pixels, proportions kept, on white.
QImage drawThumbnail(TBarrierDiagram &diagram, int size)
{
    TGraphElements graph(&diagram);
    TDiagramScale scale;
    PlaceDiagramPicture(diagram, scale);
    const double width = double(scale.HeightWidth().x()) - scale.Origin().x();
    const double height = double(scale.HeightWidth().y()) - scale.Origin().y();
    const double longest = std::max(width, height);
    if (!(longest > 0)) {
        QImage blank(size, size, QImage::Format_RGB32);
        blank.fill(Qt::white);
        return blank;
    }
    const double drawnSide = std::clamp(longest, 2.0 * size, std::max(2.0 * size, double(kThumbnailMaxDrawnSide)));
    scale.SetPixelPerAbsUnit(drawnSide / longest);
    const QSize drawn = PlaceDiagramPicture(diagram, scale).expandedTo(QSize(1, 1));
    QImage picture;
    DrawDiagramRect(graph, scale, QRect(QPoint(0, 0), drawn), picture);
    return picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

int runThumbnail(const QStringList &rawArguments)
{
    const CliArguments arguments = ParseCliArguments(rawArguments, {kSize, kSeconds});
    if (arguments.positional.size() != 2)
        throw CliUsageError{QStringLiteral("expected a project file and an output file")};
    int size = 128;
    if (arguments.has(kSize)) {
        bool ok = false;
        size = arguments.value(kSize).toInt(&ok);
        if (!ok || size < 1 || size > kThumbnailMaxSize)
            throw CliUsageError{QStringLiteral("the size must be a number of pixels from 1 to %1").arg(kThumbnailMaxSize)};
    }
    double seconds = kThumbnailDefaultSeconds;
    if (arguments.has(kSeconds)) {
        bool ok = false;
        seconds = arguments.value(kSeconds).toDouble(&ok);
        if (!ok || !(seconds > 0) || seconds > 3600)
            throw CliUsageError{QStringLiteral("the time limit must be a number of seconds above 0, at most 3600")};
    }
    const QString fileName = arguments.positional.at(0);
    const QString out = arguments.positional.at(1);

    QImage thumbnail;
    {
        const TimeLimit limit(seconds);
        checkThumbnailInput(fileName);
        CheckOutputFile(out, fileName);
        TOpenedProject opened = OpenProjectWithOptions(fileName);
        if (!opened.Loaded)
            throw EFileError(QStringLiteral("%1 is not a project file").arg(fileName));
        if (opened.Project->Count() == 0)
            throw EFileError(QStringLiteral("%1 holds no diagram").arg(fileName));
        try {
            thumbnail = drawThumbnail(*opened.Project->GetDiagram(0), size);
        } catch (const std::bad_alloc &) {
            throw EFileError(QStringLiteral("Not enough memory to draw the first diagram of %1").arg(fileName));
        }
    }
    // Written whole or not at all, and never cut off by the time limit halfway.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!thumbnail.save(&buffer, "PNG"))
        throw EFileError(QStringLiteral("Cannot write %1: the picture cannot be encoded as PNG").arg(out));
    WriteOutputFile(out, png);
    return ExitOk;
}

int runListDiagrams(const QStringList &rawArguments)
{
    const CliArguments arguments = ParseCliArguments(rawArguments, {});
    if (arguments.positional.size() != 1)
        throw CliUsageError{QStringLiteral("expected exactly one project file")};
    const QString fileName = arguments.positional.first();
    const TOpenedProject opened = LoadProjectFile(fileName);
    if (!opened.Loaded)
        throw EFileError(QStringLiteral("%1 is not a project file").arg(fileName));
    QString names;
    for (int i = 0; i < opened.Project->Count(); ++i)
        names += opened.Project->GetDiagram(i)->Name() + QLatin1Char('\n');
    CliPrint(names);
    return ExitOk;
}

} // namespace

void AddThumbnailCommands(std::vector<CliCommand> &commands)
{
    commands.push_back(
        {QStringLiteral("thumbnail"), QStringLiteral("a preview of the first diagram, for file managers"),
         QStringLiteral("Usage: vantrix-cli thumbnail FILE OUT [-s SIZE] [-t SECONDS]\n\n"
                        "Draws the project's first diagram into the PNG file OUT, fitted into SIZE x SIZE\n"
                        "pixels (128 when -s is absent, at most %1) on white, proportions kept.\n"
                        "A file larger than %2 MB is refused, and after SECONDS (%3 when -t is absent)\n"
                        "the command gives up; both exit with code 1 and write nothing.\n")
             .arg(kThumbnailMaxSize)
             .arg(kThumbnailMaxFileBytes / (1024 * 1024))
             .arg(kThumbnailDefaultSeconds),
         runThumbnail});
    commands.push_back(
        {QStringLiteral("list-diagrams"), QStringLiteral("the names of the project's diagrams, one a line"),
         QStringLiteral("Usage: vantrix-cli list-diagrams FILE\n\n"
                        "Prints the name of every diagram of FILE in the project's order, one a line, as\n"
                        "render -d and page -d take them.\n"),
         runListDiagrams});
}
