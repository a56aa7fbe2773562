/*
 * Publishes the project into a folder behind a progress window whose Cancel is checked between
 * steps. An EVantrixError is shown in a message box. On success the desktop browser is asked to
 * open the folder's index.html.
 */
#include "shell/publishaction.h"

#include "support/environment.h"
#include "support/errors.h"
#include "shell/application.h"
#include "shell/progresswindow.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

PublishResult PublishWebPages(QWidget *parent, TBarrierProject &project, const QString &projectFile,
                              const QString &folder)
{
    TProgressWindow progress(parent, QStringLiteral("Publish as Web Pages"));
    progress.setText(QStringLiteral("Writing the web pages..."));
    PublishOptions options;
    options.projectFile = projectFile;
    // With no project file the publish directory stays empty.
    options.projectDirectory = projectFile.isEmpty() ? QString() : QFileInfo(projectFile).absolutePath();
    // Stays Cancelled when the publish throws, so an error and a cancel look alike to the caller.
    PublishResult result = PublishResult::Cancelled;
    try {
        // One thread: the window repaints and Cancel is read between the steps.
        result = PublishProject(project, folder, options, progress.callback());
    } catch (const EVantrixError &error) {
        ShowErrorBox(error.message());
        return PublishResult::Cancelled;
    }
    if (result == PublishResult::Done) {
        const QString index = QDir(folder).filePath(QStringLiteral("index.html"));
        // A browser that cannot be opened is only reported; the result stays Done.
        if (!OpenURLInBrowser(QUrl::fromLocalFile(index).toString()))
            ShowErrorBox(QStringLiteral("The web pages are in %1, but the desktop could not open %2 in a browser.")
                             .arg(folder, index));
    }
    return result;
}
