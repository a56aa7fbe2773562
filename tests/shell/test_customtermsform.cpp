// The "Customized Terminology" dialog driven as a user would: choosing, naming, editing cells,
// Accept, "Add to Project", Cancel and deleting from the list's menu; what reaches the terminology
// file, the local options, the project and the information page.
#include "browser/informationpage.h"
#include "graphics/graphelements.h"
#include "options/options.h"
#include "settings/settingsstore.h"
#include "settings/terminology.h"
#include "settings/terms.h"
#include "shell/customtermsform.h"
#include "shell/diagramview.h"
#include "shell/helpviewer.h"
#include "shell/mainwindow.h"
#include "shell/projectfiles.h"
#include "support/environment.h"
#include "support/messages.h"
#include "modaldialog.h"
#include "shellfixture.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Grid rows follow the native term order, so this index is the row of that term.
int Row(const char *nativeText)
{
    return TermIndexOfNative(S(nativeText));
}

// QFile::copy will not overwrite, so any old file is removed first. The copy is then given owner
// read and write so the dialog can save into it.
void InstallTerminologyFile(const char *fixture)
{
    // The settings folder may not exist yet in a fresh test environment.
    QDir().mkpath(QFileInfo(TerminologyFileName()).path());
    QFile::remove(TerminologyFileName());
    ASSERT_TRUE(QFile::copy(TestDataPath(S("settings/") + S(fixture)), TerminologyFileName()));
    QFile::setPermissions(TerminologyFileName(), QFile::ReadOwner | QFile::WriteOwner);
}

class CustomTermsFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureLocalOptions();
        form = std::make_unique<TCustomTermsForm>();
    }
    void open()
    {
        // activate can refuse, as with an unreadable terminology file; the test stops there
        // instead of showing a half-set form.
        ASSERT_TRUE(form->activate());
        form->show();
        form->activateWindow();
        // Waits until the window is active so later key clicks reach its widgets.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void typeName(const QString &name)
    {
        QLineEdit *field = form->nameField();
        field->setFocus();
        field->selectAll();
        // The text was selected first, so a single Backspace empties the field and typing replaces
        // it.
        if (name.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, name);
    }
    void choose(const QString &entry)
    {
        QComboBox *list = form->terminologyList();
        const int index = list->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        list->setFocus(); // the name field is left
        list->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which only a user's choice sends, so it
        // is emitted here to run the dialog's handler.
        emit list->activated(index);
    }
    /// Types into the customised cell of a term; the cell's editor opens as the cell is entered.
    void typeCell(int row, const QString &text)
    {
        QTableWidget *grid = form->termsGrid();
        grid->setFocus();
        grid->setCurrentCell(row, 1);
        // Making the cell current is expected to open its editor and give it focus; without an
        // editor there is nothing to type into and the test fails here.
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit *>(editor)) << "no cell editor";
        static_cast<QLineEdit *>(editor)->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(editor, text);
    }
    // Column 1 holds the customised term, column 0 the native one.
    QString cell(int row) const { return form->termsGrid()->item(row, 1)->text(); }
    QStringList entries() const
    {
        QStringList result;
        for (int i = 0; i < form->terminologyList()->count(); ++i)
            result << form->terminologyList()->itemText(i);
        return result;
    }
    /// The terminology as the file holds it; empty when the file lacks it.
    QStringList stored(const QString &name) const
    {
        // A fresh file object reads what was saved, not what the dialog holds in memory.
        TerminologyFile file;
        file.Load();
        if (!file.Contains(name))
            return {};
        auto store = file.Store(name);
        store->LoadFromXMLNode();
        // Lines come as "key=value", e.g. "Barrier=Guard", with "TermsName=<name>" first.
        return store->Lines();
    }

    std::unique_ptr<TCustomTermsForm> form;
};

TEST_F(CustomTermsFormTest, ShowsTheListNameAndTheGridOfTerms)
{
    InstallTerminologyFile("terms_offshore.xml");
    open();
    EXPECT_EQ(form->windowTitle(), S("Customized Terminology"));
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(entries(), (QStringList{S("Offshore"), S("(Native)"), S("(Add new terminology)")}));
    EXPECT_EQ(form->terminologyList()->currentText(), S("(Native)"));
    EXPECT_EQ(form->nameField()->text(), S("(Native)"));
    QTableWidget *grid = form->termsGrid();
    // 82 native terms, from "Name" in row 0 to "Probability" in row 81.
    ASSERT_EQ(grid->rowCount(), 82);
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), S("Native term"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), S("Customized term"));
    EXPECT_EQ(grid->item(0, 0)->text(), S("Name"));
    EXPECT_EQ(grid->item(81, 0)->text(), S("Probability"));
    // Only the customised column can be edited.
    EXPECT_FALSE(grid->item(5, 0)->flags().testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(grid->item(5, 1)->flags().testFlag(Qt::ItemIsEditable));
    // A term with no customisation is shown as a single space.
    EXPECT_EQ(cell(Row("Barrier")), S(" "));
    form->nameField()->setFocus(); // a focused button would be the default for the while
    EXPECT_TRUE(form->acceptButton()->isDefault());
    QStringList labels;
    for (const QLabel *label : form->findChildren<QLabel *>())
        labels << label->text().remove(QLatin1Char('&'));
    EXPECT_TRUE(labels.contains(S("Select a terminology")));
    EXPECT_TRUE(labels.contains(S("Terminology name (new/edit)")));

    choose(S("Offshore"));
    EXPECT_EQ(form->nameField()->text(), S("Offshore"));
    EXPECT_EQ(cell(Row("Barrier")), S("Safeguard"));
    EXPECT_EQ(cell(Row("Critical Event")), S("Top Event"));
    // Choosing an entry puts its terms in force at once, before Accept.
    EXPECT_EQ(Term(S("Barrier")), S("Safeguard"));
    // "(Native)" leaves the grid but puts the native terms in force.
    choose(S("(Native)"));
    EXPECT_EQ(cell(Row("Barrier")), S("Safeguard"));
    EXPECT_EQ(Term(S("Barrier")), S("Barrier"));
}

TEST_F(CustomTermsFormTest, ANewTerminologyTypedAndAccepted)
{
    open();
    // The name is typed before choosing the new entry; choosing moves focus off the field, and the
    // typed name is the one saved.
    typeName(S("Rail"));
    choose(S("(Add new terminology)"));
    typeCell(Row("Barrier"), S("Guard"));
    typeCell(Row("Gate"), S("Switch"));
    QTest::mouseClick(form->acceptButton(), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(CurrentTermsName, S("Rail"));
    EXPECT_EQ(Term(S("Barrier")), S("Guard"));
    // Only customised terms are written, after the name line, so the 80 untouched terms leave no
    // lines.
    EXPECT_EQ(stored(S("Rail")), (QStringList{S("TermsName=Rail"), S("Barrier=Guard"), S("Gate=Switch")}));
    // Accept also records the chosen terminology in the local options file.
    TMySettings local(S("VantraOptions"));
    local.Load();
    QString name;
    EXPECT_TRUE(local.GetSettings(S("Terminology"), name));
    EXPECT_EQ(name, S("Rail"));

    // Shown again, the dialog comes back on the terminology in force.
    open();
    EXPECT_EQ(form->terminologyList()->currentText(), S("Rail"));
    EXPECT_EQ(cell(Row("Gate")), S("Switch"));
}

TEST_F(CustomTermsFormTest, BadNamesAreRefusedAndTheDialogStays)
{
    // Names starting with a digit, containing a space, or "xmlTerms" all get the same refusal.
    for (const char *name : {"1abc", "two words", "xmlTerms"}) {
        SCOPED_TRACE(name);
        open();
        MessageRecorder messages;
        typeName(S(name));
        QTest::mouseClick(form->acceptButton(), Qt::LeftButton);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(messages.texts(),
                  QStringList{S("The terminology name shall consist of letters, digits, or an underscore. "
                                "The first character may not be a digit")});
        EXPECT_TRUE(stored(S(name)).isEmpty());
        // After a refusal, Cancel still closes and the native terms stay in force.
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(CurrentTermsName, S("(Native)"));
    }
}

TEST_F(CustomTermsFormTest, EmptyingACellAndTheSingleSpace)
{
    InstallTerminologyFile("terms_offshore.xml");
    // Set before opening so the dialog starts on Offshore.
    CurrentTermsName = S("Offshore");
    open();
    typeCell(Row("Barrier"), QString());
    typeCell(Row("Critical Event"), S(" "));
    QTest::mouseClick(form->acceptButton(), Qt::LeftButton);
    // The emptied Barrier line is dropped, while the cell holding a single space keeps the stored
    // "Top Event"; the key for "Critical Event" is written as "Criticalsp20Event".
    EXPECT_EQ(stored(S("Offshore")), (QStringList{S("TermsName=Offshore"), S("Criticalsp20Event=Top Event")}));
    // With its line gone, Barrier's term reads back as empty instead of falling back to the native
    // word.
    EXPECT_EQ(Term(S("Barrier")), QString());
    EXPECT_EQ(Term(S("Critical Event")), S("Top Event"));
}

TEST_F(CustomTermsFormTest, CancelPutsBackTheTerminologyOfActivation)
{
    InstallTerminologyFile("terms_offshore.xml");
    open();
    choose(S("Offshore"));
    EXPECT_EQ(Term(S("Barrier")), S("Safeguard"));
    // Escape cancels, so the native terms in force when the dialog opened come back.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Term(S("Barrier")), S("Barrier"));
    EXPECT_EQ(CurrentTermsName, S("(Native)"));
}

TEST_F(CustomTermsFormTest, DeletingFromTheListsMenu)
{
    InstallTerminologyFile("terms_offshore.xml");
    const QByteArray before = ReadWholeFile(TerminologyFileName());
    open();
    choose(S("Offshore"));
    MessageRecorder messages;
    // Answers Yes to the delete confirmation.
    messages.script({mbYes});
    // The context menu's one item, chosen with the keyboard.
    QTimer::singleShot(0, form.get(), [] {
        QWidget *menu = QApplication::activePopupWidget();
        ASSERT_TRUE(qobject_cast<QMenu *>(menu));
        EXPECT_EQ(static_cast<QMenu *>(menu)->actions().value(0)->text(),
                  S("Delete Terminology from user's local data?"));
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    emit form->terminologyList()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(messages.texts(), QStringList{S("Do you really want to delete the terminology Offshore")});
    // The entry leaves the list at once, but the file is untouched until Accept.
    EXPECT_EQ(entries(), (QStringList{S("(Native)"), S("(Add new terminology)")}));
    EXPECT_EQ(form->nameField()->text(), S("(Native)"));
    // Cancel: the file keeps it.
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(ReadWholeFile(TerminologyFileName()), before);

    // Deleted and accepted, it is gone.
    open();
    choose(S("Offshore"));
    messages.script({mbYes});
    // Deletes straight away, without the menu, then Accept writes the change.
    form->deleteSelectedTerminology();
    QTest::mouseClick(form->acceptButton(), Qt::LeftButton);
    EXPECT_TRUE(stored(S("Offshore")).isEmpty());
}

TEST_F(CustomTermsFormTest, AnUnreadableFileKeepsTheDialogClosed)
{
    InstallTerminologyFile("terms_malformed.xml");
    const QByteArray before = ReadWholeFile(TerminologyFileName());
    MessageRecorder messages;
    // exec returns Rejected without the dialog being used, after one error naming the terminology
    // file.
    EXPECT_EQ(form->exec(), QDialog::Rejected);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.requests().at(0).kind, MessageKind::Error);
    EXPECT_TRUE(messages.texts().at(0).contains(S("CustomTerms.xml")));
    // The unreadable file is not rewritten.
    EXPECT_EQ(ReadWholeFile(TerminologyFileName()), before);
}

TEST_F(CustomTermsFormTest, HelpAndSize)
{
    open();
    QTest::mouseClick(form->helpButton(), Qt::LeftButton);
    EXPECT_TRUE(HelpWindow::instance()->browser()->source().toString().endsWith(S("terminology.html")));
    const QSize size = form->frameGeometry().size();
    // The frame must fit a 1366 by 768 screen with 60 pixels of height to spare.
    EXPECT_LE(size.width(), 1366);
    EXPECT_LE(size.height(), 768 - 60);
    const QString folder = qEnvironmentVariable("VANTRIX_SCREENSHOTS");
    // A screenshot is saved only when that environment variable names a folder.
    if (!folder.isEmpty())
        form->grab().save(folder + S("/customtermsform.png"));
}

// ---- through the main window, with a project open

class CustomTermsInWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OpenExampleCopy(window, S("customterms"));
        ASSERT_TRUE(window->diagramView()->diagram());
    }
    /// Runs "Customize" with the user's work done by work.
    void runDialog(const std::function<void(TCustomTermsForm &)> &work)
    {
        // Opens the dialog through the "Customize" action and runs the work while it is modal.
        EXPECT_TRUE(RunModalDialog<TCustomTermsForm>(window->action(S("Customize1")), work));
    }

    std::unique_ptr<OpeningMainForm> window;
};

TEST_F(CustomTermsInWindow, TheInformationPageUsesTheNewTerms)
{
    TGraphElement *barrier = nullptr;
    // Takes the first barrier on the diagram; clicking its canvas position selects it and writes
    // its information page.
    GraphElements->forEachElement([&](TGraphElement *element) {
        if (!barrier && element->ElementType() == BarrierType)
            barrier = element;
    });
    ASSERT_TRUE(barrier);
    QTest::mouseClick(window->diagramView()->widget(), Qt::LeftButton, {}, barrier->CanvasPos());
    ASSERT_TRUE(window->diagramView()->SelectedElement());
    EXPECT_FALSE(ReadWholeFile(InformationPageFileName()).contains("Safeguard"));

    runDialog([](TCustomTermsForm &dialog) {
        dialog.nameField()->selectAll();
        QTest::keyClicks(dialog.nameField(), S("Offshore"));
        // Sets the cell text directly, without opening an editor.
        dialog.termsGrid()->item(Row("Barrier"), 1)->setText(S("Safeguard"));
        dialog.acceptButton()->click();
    });
    EXPECT_EQ(Term(S("Barrier")), S("Safeguard"));
    EXPECT_TRUE(window->diagramView()->SelectedElement());
    // The page of the still-selected barrier is rewritten with the new term.
    EXPECT_TRUE(ReadWholeFile(InformationPageFileName()).contains("Safeguard"));
}

TEST_F(CustomTermsInWindow, AddToProjectListsTheProjectsTerminology)
{
    runDialog([](TCustomTermsForm &dialog) {
        dialog.nameField()->selectAll();
        QTest::keyClicks(dialog.nameField(), S("Plant"));
        dialog.termsGrid()->item(Row("Gate"), 1)->setText(S("Valve"));
        // Set to true so Add to Project can be seen marking the project as changed.
        ChangesSaved = true;
        dialog.addToProjectButton()->click();
        EXPECT_FALSE(ChangesSaved);
        // Add to Project leaves the dialog open, and Accept then closes it.
        EXPECT_TRUE(dialog.isVisible());
        dialog.acceptButton()->click();
    });
    QString name;
    // The project's own terms now record the terminology's name.
    ASSERT_TRUE(ProjectTerms->GetSettings(S("TermsName"), name));
    EXPECT_EQ(name, S("Plant"));
    runDialog([](TCustomTermsForm &dialog) {
        // Reopened, the dialog starts on the project's terminology entry.
        EXPECT_EQ(dialog.terminologyList()->currentText(), S("Current project terminology: Plant"));
        EXPECT_EQ(dialog.termsGrid()->item(Row("Gate"), 1)->text(), S("Valve"));
        dialog.cancelButton()->click();
    });
    EXPECT_EQ(Term(S("Gate")), S("Valve"));
    EXPECT_EQ(CurrentTermsName, S("Plant"));
}

} // namespace
