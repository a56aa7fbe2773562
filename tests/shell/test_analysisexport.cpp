// "Export to Excel" of the three analysis windows: the save dialog's proposal, the written file,
// the remembered folder, the desktop opening the file or the status bar saying where it is, and
// failed writes that leave what was there.
#include "model/project.h"
#include "shell/reportform.h"
#include "shell/riskevaluationform.h"
#include "shell/riskmatrixform.h"
#include "support/messages.h"
#include "analysisformtest.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

/// One of the windows, made ready to export as its menu item would show it.
struct Window
{
    // Label for the window, used in the trace and inside the proposed file name, e.g. "Risk
    // Evaluation" gives "plant - Risk Evaluation.xlsx".
    const char *worksheet;
    // Builds a new form each call, so every loop pass and every failure case starts from a form
    // with no answers or records left from earlier clicks.
    std::function<std::unique_ptr<TAnalysisForm>()> make;
};

// Yields null when the form is not of that scripted type, which lets scriptOf try each kind in
// turn.
template<class Form> Form *scripted(TAnalysisForm &form)
{
    return dynamic_cast<Form *>(&form);
}

// One entry per analysis window; the tests below loop over all three.
const Window kWindows[] = {
    {"Risk Matrix",
     [] {
         auto form = std::make_unique<ScriptedAnalysisForm<TRiskMatrixForm>>();
         // Consequences are switched on before FormShow, the same order the second test uses
         // before it finds consequence text in the export.
         form->ShowConsequences = true;
         form->FormShow();
         return std::unique_ptr<TAnalysisForm>(std::move(form));
     }},
    {"Risk Evaluation",
     [] {
         auto form = std::make_unique<ScriptedAnalysisForm<TRiskEvaluationForm>>();
         form->FormActivate();
         return std::unique_ptr<TAnalysisForm>(std::move(form));
     }},
    // The report exports without "Write in table".
    {"List Report", [] { return std::unique_ptr<TAnalysisForm>(std::make_unique<ScriptedAnalysisForm<TReportForm>>()); }},
};

/// The test's side of a window: its answers and what it was asked.
struct Script
{
    // Pointers into the scripted form's own members: the test writes answer and openAnswer and
    // reads the rest, so they stay valid only while that form lives.
    QString *answer;
    QString *askedFolder;
    QString *proposedName;
    bool *openAnswer;
    QStringList *opened;
};

// Checks the matrix and evaluation types first and treats anything else as the report, so only
// forms made by kWindows should be passed.
Script scriptOf(TAnalysisForm &form)
{
    if (auto *matrix = scripted<ScriptedAnalysisForm<TRiskMatrixForm>>(form))
        return {&matrix->exportAnswer, &matrix->askedFolder, &matrix->proposedName, &matrix->openAnswer, &matrix->opened};
    if (auto *evaluation = scripted<ScriptedAnalysisForm<TRiskEvaluationForm>>(form))
        return {&evaluation->exportAnswer, &evaluation->askedFolder, &evaluation->proposedName, &evaluation->openAnswer,
                &evaluation->opened};
    auto *report = scripted<ScriptedAnalysisForm<TReportForm>>(form);
    return {&report->exportAnswer, &report->askedFolder, &report->proposedName, &report->openAnswer, &report->opened};
}

void clickExport(TAnalysisForm &form)
{
    // Clicks the button found by its object name, the same signal path a user's click takes.
    form.findChild<QPushButton *>(S("BtnExcel"))->click();
}

// Loads the settings again from storage, so the check covers the folder actually written out and
// not just the value held in AppSettings.
QString StoredExportDirectory()
{
    TMySettings saved(QStringLiteral("VantraSettings"));
    saved.Load();
    QString folder;
    saved.GetSettings(S("ExportDirectory"), folder);
    return folder;
}

class AnalysisExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartAppSettings();
        // The copied project's folder is what the save dialog is expected to start in while no
        // export folder is remembered.
        project = CopyExampleProject(QStringLiteral("analysisexport"));
        OpenChosenFile(project);
    }
    QString project;
};

TEST_F(AnalysisExportTest, EachWindowWritesItsWorkbookWhereTheUserSaysAndRemembersTheFolder)
{
    for (const Window &window : kWindows) {
        SCOPED_TRACE(window.worksheet);
        // Cleared for each window so its first export starts from the project's folder and not
        // from the previous window's.
        AppSettings->SetSettings(S("ExportDirectory"), QString());
        const std::unique_ptr<TAnalysisForm> form = window.make();
        const Script script = scriptOf(*form);
        QStringList messages;
        // Collects every exportMessage; the desktop-open and status-bar paths are told apart only
        // by these texts.
        QObject::connect(form.get(), &TAnalysisForm::exportMessage, [&](const QString &text) { messages << text; });
        const QString folder = MakeTempFolder(QStringLiteral("analysisexport_out"));
        const QString fileName = folder + QStringLiteral("/export.xlsx");
        *script.answer = fileName;

        clickExport(*form);
        // Nothing remembered yet, so the dialog is asked to start beside the project file.
        EXPECT_EQ(*script.askedFolder, QFileInfo(project).absolutePath());
        EXPECT_EQ(*script.proposedName, S("plant - ") + S(window.worksheet) + S(".xlsx"));
        ASSERT_TRUE(QFileInfo(fileName).isFile());
        EXPECT_TRUE(ReadWholeFile(fileName).startsWith("PK\x03\x04")); // a zip package
        EXPECT_EQ(*script.opened, QStringList{fileName});
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(fileName)) << messages.first().toStdString();
        // A successful export stores its folder, and the next click's askedFolder shows it being
        // used.
        EXPECT_EQ(StoredExportDirectory(), folder);

        // The next export starts in that folder; a desktop that opens nothing gets the file named.
        *script.openAnswer = false;
        *script.answer = folder + QStringLiteral("/second");
        clickExport(*form);
        EXPECT_EQ(*script.askedFolder, folder);
        // The answer "second" has no extension, and the file lands as "second.xlsx".
        EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/second.xlsx")).isFile()); // no ending: a workbook
        ASSERT_EQ(messages.size(), 2);
        EXPECT_TRUE(messages.last().contains(folder + QStringLiteral("/second.xlsx"))) << messages.last().toStdString();

        // Cancelled: nothing written, opened or remembered.
        *script.answer = QString();
        script.opened->clear();
        AppSettings->SetSettings(S("ExportDirectory"), QString());
        clickExport(*form);
        EXPECT_TRUE(script.opened->isEmpty());
        EXPECT_EQ(messages.size(), 2);
        // The folder still holds only the two earlier workbooks, so the cancel wrote no file.
        EXPECT_EQ(FolderEntries(folder), (QStringList{S("export.xlsx"), S("second.xlsx")}));
    }
}

TEST_F(AnalysisExportTest, TheExportHoldsWhatTheWindowShowsOrTheChosenKind)
{
    const QString folder = MakeTempFolder(QStringLiteral("analysisexport_csv"));

    ScriptedAnalysisForm<TRiskMatrixForm> matrix;
    matrix.ShowConsequences = true;
    matrix.FormShow();
    matrix.exportAnswer = folder + QStringLiteral("/matrix.csv");
    clickExport(matrix);
    // The first export is read back as text because its answer ends in ".csv".
    EXPECT_TRUE(ReadWholeFile(matrix.exportAnswer).contains("Small release isolated"));
    // After "Fill whole matrix yellow" the matrix is written as the window shows it.
    matrix.popupMenu()->findChild<QAction *>(S("Fillwholematrixyellow1"))->trigger();
    clickExport(matrix);
    const QByteArray cleared = ReadWholeFile(matrix.exportAnswer);
    // Once filled yellow, the first cell is empty and the first content is the "Expected
    // Frequency" header, with the consequence text gone.
    EXPECT_TRUE(cleared.startsWith(",\"Expected Frequency")) << cleared.constData();
    EXPECT_FALSE(cleared.contains("Small release isolated"));

    ScriptedAnalysisForm<TReportForm> report;
    // Picks the Measures kind through the combo box, as a user would, before the export.
    report.kindBox()->setCurrentIndex(int(ReportKind::Measures));
    report.exportAnswer = folder + QStringLiteral("/measures.csv");
    clickExport(report);
    // Records are split on newlines; the first one must be the Measures header.
    const QList<QByteArray> records = ReadWholeFile(report.exportAnswer).split('\n');
    ASSERT_FALSE(records.isEmpty());
    EXPECT_TRUE(records.first().startsWith("\"Measure\",\"Description\",")) << records.first().constData();
    EXPECT_TRUE(ReadWholeFile(report.exportAnswer).contains("Annual proof test of trips"));
    EXPECT_EQ(report.grid()->model()->rowCount(), 1); // the table stays as it was
}

TEST_F(AnalysisExportTest, AFailedWriteNamesTheFileAndTheReasonAndLeavesWhatWasThere)
{
    const QByteArray previous("the workbook the user had");
    const QString folder = MakeTempFolder(QStringLiteral("analysisexport_fail"));
    const QString kept = folder + QStringLiteral("/kept.xlsx");
    QFile file(kept);
    // The existing workbook's exact bytes are kept so a failed write can be shown to leave them
    // untouched.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(previous) == previous.size());
    file.close();
    // A plain file, so any path beneath it cannot be opened and the write fails with ENOTDIR.
    const QString blocker = folder + QStringLiteral("/notafolder");
    QFile block(blocker);
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    const QStringList before = FolderEntries(folder);

    const struct
    {
        const char *what;
        QString fileName;
        long long sizeLimit; // 0: none
        // The errno whose system text the error message must contain.
        int reason;
    } cases[] = {
        {"a folder that cannot be written", blocker + QStringLiteral("/export.xlsx"), 0, ENOTDIR},
        {"a disk that takes no more", kept, 200, EFBIG},
    };
    for (const Window &window : kWindows) {
        for (const auto &test : cases) {
            SCOPED_TRACE(std::string(window.worksheet) + ": " + test.what);
            const std::unique_ptr<TAnalysisForm> form = window.make();
            const Script script = scriptOf(*form);
            *script.answer = test.fileName;
            AppSettings->SetSettings(S("ExportDirectory"), QString());
            MessageRecorder messages;
            {
                // The limit exists only inside this block, so it covers the export click and
                // nothing the checks below read or write. With 200 bytes the workbook cannot be
                // completed, and the 25 bytes already in kept must survive.
                std::optional<FileSizeLimitScope> limit;
                if (test.sizeLimit > 0)
                    limit.emplace(test.sizeLimit);
                clickExport(*form);
            }
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.requests().front().kind, MessageKind::Error);
            const QString text = messages.texts().first();
            // The message shows the path with the platform's separators, so the expected name is
            // converted the same way.
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(test.fileName))) << text.toStdString();
            // strerror gives the local text for the reason, matching what the message is expected
            // to contain.
            EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(test.reason)))) << text.toStdString();
            EXPECT_TRUE(script.opened->isEmpty());
            QString remembered;
            AppSettings->GetSettings(S("ExportDirectory"), remembered);
            // A failed export must not remember its folder.
            EXPECT_EQ(remembered, QString());
            EXPECT_EQ(ReadWholeFile(kept), previous);
            // No partial or temporary file is left behind in the folder.
            EXPECT_EQ(FolderEntries(folder), before);
        }
    }
}

TEST_F(AnalysisExportTest, TheMainWindowsStatusBarSaysWhereTheExportIs)
{
    OpeningMainForm window;
    OpenInWindow(window, project);
    window.action(S("ListSearch1"))->trigger();
    window.action(S("ConsequenceRisk1"))->trigger();
    for (TAnalysisForm *form : {static_cast<TAnalysisForm *>(window.reportForm()),
                                static_cast<TAnalysisForm *>(window.riskEvaluationForm()),
                                static_cast<TAnalysisForm *>(window.riskMatrixForm())}) {
        // The signal is emitted directly, so this checks only the main window's link from each
        // form to its status bar, not an export.
        const QString text = S("Exported to /somewhere/") + form->objectName();
        emit form->exportMessage(text);
        EXPECT_EQ(window.statusMessage(), text);
    }
}

} // namespace
