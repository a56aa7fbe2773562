#include "shell/publishaction.h"

#include "support/environment.h"
#include "support/errors.h"
#include "shell/application.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QUrl>

PublishResult PublishWebPages(QWidget *parent, TBarrierProject &project, const QString &projectFile,
                              const QString &folder)
{
    QProgressDialog progress(QStringLiteral("Writing the web pages..."), QStringLiteral("Cancel"), 0, 1, parent);
    progress.setWindowTitle(QStringLiteral("Publish as Web Pages"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    PublishOptions options;
    options.projectFile = projectFile;
    options.projectDirectory = projectFile.isEmpty() ? QString() : QFileInfo(projectFile).absolutePath();
    PublishResult result = PublishResult::Cancelled;
    try {
        // One thread: the window repaints and Cancel is read between the steps.
        result = PublishProject(project, folder, options, [&](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
    } catch (const EVantrixError &error) {
        progress.close();
        ShowErrorBox(error.message());
        return PublishResult::Cancelled;
    }
    progress.close();
    if (result == PublishResult::Done) {
        const QString index = QDir(folder).filePath(QStringLiteral("index.html"));
        if (!OpenURLInBrowser(QUrl::fromLocalFile(index).toString()))
            ShowErrorBox(QStringLiteral("The web pages are in %1, but the desktop could not open %2 in a browser.")
                             .arg(folder, index));
    }
    return result;
}
