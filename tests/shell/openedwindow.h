#pragma once

// The main window as the Find, table and file-following tests use it: shown at a size where the
// picture of the test projects scrolls, its dialogs answered by the test, a project opened.
#include "settings/settingsstore.h"
#include "shell/mainwindow.h"

#include <QTest>

#include <memory>

class AnsweredMainForm : public TVantraMainForm
{
public:
    QString openAnswer;
    QString pdfAnswer; // empty: the save dialog is cancelled
    QString proposedPdf;
    QString revisionAnswer; // empty: the comparison's file dialog is cancelled

protected:
    QString askOpenFileName(const QString &) override { return openAnswer; }
    QString askRevisionFileName(const QString &) override { return revisionAnswer; }
    QString askPdfFileName(const QString &, const QString &proposed) override
    {
        proposedPdf = proposed;
        return pdfAnswer;
    }
    void firstActivation() override {}
};

/// Fresh program settings, the window shown and exposed, fileName opened with the Open command.
/// Null when the window could not be shown.
inline std::unique_ptr<AnsweredMainForm> ShowWindowWithProject(const QString &fileName)
{
    AppSettings = std::make_unique<TMySettings>(QStringLiteral("VantraSettings"));
    AppSettings->Save();
    auto window = std::make_unique<AnsweredMainForm>();
    window->resize(1000, 800);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    window->openAnswer = fileName;
    window->OpenProject1Click(nullptr);
    return window;
}
