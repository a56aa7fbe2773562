#pragma once

// What the viewer's tests share: the main window with its dialogs answered, the example project
// opened from a folder of the test's own, and the settings as they are on disk.
#include "settings/settingsstore.h"
#include "shell/mainwindow.h"
#include "support/environment.h"
#include "testsupport.h"

#include <QColor>
#include <QFile>
#include <QList>
#include <QTabWidget>

#include <gtest/gtest.h>
#include <memory>
#include <optional>

/// The main window without the splash and update check, opening what the test names.
class OpeningMainForm : public TVantraMainForm
{
public:
    QString openAnswer;

protected:
    QString askOpenFileName(const QString &) override { return openAnswer; }
    void firstActivation() override {}
};

/// A window whose colour dialog is answered by the test.
template<class Form> class ColorAnsweredForm : public Form
{
public:
    using Form::Form;
    std::optional<QColor> colorAnswer; // none: the colour dialog is cancelled
    QList<QColor> colorAsked;          // the colour each colour dialog opened with

protected:
    bool askColor(QColor &color) override
    {
        colorAsked << color;
        if (!colorAnswer)
            return false;
        color = *colorAnswer;
        return true;
    }
};

/// Opens the file through the window's Open command, as the user would.
inline void OpenInWindow(OpeningMainForm &window, const QString &fileName)
{
    window.openAnswer = fileName;
    window.OpenProject1Click(nullptr);
}

/// A copy of the example project in a fresh folder; the path of the copy.
inline QString CopyExampleProject(const QString &folderName)
{
    const QString folder = MakeTempFolder(folderName);
    const QString project = folder + QStringLiteral("/plant.vtlx");
    QFile::remove(project);
    EXPECT_TRUE(QFile::copy(QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx"), project));
    return project;
}

/// Program settings in memory and on disk, as the viewer has them after start-up.
inline void StartAppSettings()
{
    AppSettings = std::make_unique<TMySettings>(QStringLiteral("VantraSettings"));
    AppSettings->Save();
}

/// Fresh program settings, a new window, and a copy of the example project in the folder named
/// opened in it; the path of the copy.
template<class Window> QString OpenExampleCopy(std::unique_ptr<Window> &window, const QString &folderName)
{
    StartAppSettings();
    const QString project = CopyExampleProject(folderName);
    window = std::make_unique<Window>();
    OpenInWindow(*window, project);
    return project;
}

/// The value of a key in a settings store as a later program start would find it on disk; empty
/// when absent.
inline QString StoredValue(const QString &store, const QString &key)
{
    TMySettings stored(store);
    stored.Load();
    QString value;
    stored.GetSettings(key, value);
    return value;
}

/// The program settings on disk.
inline QString StoredSetting(const QString &key)
{
    return StoredValue(QStringLiteral("VantraSettings"), key);
}

/// The local options on disk.
inline QString SavedLocal(const QString &key)
{
    return StoredValue(QStringLiteral("VantraOptions"), key);
}

inline QString LocalOptionsFile()
{
    return AppDataFolder() + QStringLiteral("/VantraOptions.txt");
}

/// Every tab of the dialog fits a 1366 x 768 screen with room for a panel and a title bar.
/// Screenshots for a look at it: VANTRIX_SCREENSHOTS names a folder, shotName the files.
inline void ExpectEveryTabFitsASmallScreen(QWidget &dialog, QTabWidget &pages, const QString &shotName)
{
    for (int i = 0; i < pages.count(); ++i) {
        pages.setCurrentIndex(i);
        const QSize size = dialog.frameGeometry().size().expandedTo(dialog.sizeHint());
        EXPECT_LE(size.width(), 1366) << i;
        EXPECT_LE(size.height(), 768 - 60) << i;
        const QString folder = qEnvironmentVariable("VANTRIX_SCREENSHOTS");
        if (!folder.isEmpty())
            dialog.grab().save(QStringLiteral("%1/%2_%3.png").arg(folder, shotName).arg(i));
    }
}
