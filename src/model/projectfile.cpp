/*
 * Opens a project file into a fresh document and project, and turns each failure of the load into
 * an exception whose message names the file, so callers see EFileError or EConvertError. The
 * document is created before the project and is passed by reference into the project's load.
 */
#include "model/projectfile.h"

#include "support/errors.h"

#include <QDir>

#include <new>

QString NotEnoughMemoryText(const QString &shownFileName)
{
    return QStringLiteral("The project file %1 could not be read: there is not enough memory to read it")
        .arg(shownFileName);
}

TOpenedProject LoadProjectFile(const QString &fileName)
{
    TOpenedProject opened;
    opened.Document = std::make_unique<TXMLDocument>();
    opened.Project = std::make_unique<TBarrierProject>();
    const QString shown = QDir::toNativeSeparators(fileName);
    try {
        opened.Project->LoadFromXML(fileName, *opened.Document);
    } catch (const EFileError &) {
        throw; // already names the file
    } catch (const EVantrixError &error) {
        throw EConvertError(QStringLiteral("The project file %1 could not be read: %2").arg(shown, error.message()));
    } catch (const std::bad_alloc &) {
        throw EFileError(NotEnoughMemoryText(shown));
    } catch (const std::exception &error) {
        throw EFileError(QStringLiteral("The project file %1 could not be read: %2")
                             .arg(shown, QString::fromLocal8Bit(error.what())));
    }
    // A root that is not a project leaves XNode unset without throwing, so this flag is how the
    // caller learns the file did not open.
    opened.Loaded = bool(opened.Project->XNode);
    return opened;
}
