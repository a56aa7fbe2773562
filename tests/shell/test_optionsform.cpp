// The Colours and Sizes dialog driven as a user would: typing, choosing colours, fonts and items,
// switching the condition type, Accept, "Accept w/o close" and Cancel; what reaches the records, the
// stores, the picture and an autosaved project.
#include "appearance/graphicsoptions.h"
#include "graphics/canvas.h"
#include "graphics/graphelements.h"
#include "options/options.h"
#include "settings/settingsstore.h"
#include "shell/diagramview.h"
#include "shell/helpviewer.h"
#include "shell/mainwindow.h"
#include "shell/optionsform.h"
#include "shell/projectfiles.h"
#include "support/clock.h"
#include "support/environment.h"
#include "support/messages.h"
#include "modaldialog.h"
#include "shellfixture.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>
#include <optional>

namespace {

/// The dialog with its colour and font dialogs answered by the test.
class ScriptedOptionsForm : public ColorAnsweredForm<TOptionsForm>
{
public:
    using ColorAnsweredForm::ColorAnsweredForm;
    std::optional<TFont> fontAnswer;

protected:
    // Leaves the font untouched and reports a cancelled dialog while no answer is scripted;
    // otherwise hands back the scripted font as if the user had picked it.
    bool askFont(TFont &font) override
    {
        if (!fontAnswer)
            return false;
        font = *fontAnswer;
        return true;
    }
};

// Main window whose options dialog is the scripted form, so the window tests can script the colour
// and font answers of the dialog that "&Colors and Sizes" opens.
class ScriptedMainForm : public OpeningMainForm
{
protected:
    // The form is created with the main window as its parent.
    TOptionsForm *createOptionsForm() override { return new ScriptedOptionsForm(this); }
};

class OptionsFormTest : public ::testing::Test
{
protected:
    // Local options must be in place before the form is built, because FormShow fills the controls
    // from the options in force. The window has to be active before the tests send keys and mouse
    // clicks to it, and the assertion ends the test if it never becomes active.
    void SetUp() override
    {
        EnsureLocalOptions();
        form = std::make_unique<ScriptedOptionsForm>();
        form->FormShow();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Looks a control up by its object name. A missing control is reported with its name through
    // EXPECT, so the test goes on and the caller gets a null pointer.
    template<class W> W *control(const char *name) const
    {
        W *found = form->findChild<W *>(S(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QLineEdit *field(const char *name) const { return control<QLineEdit>(name); }

    /// Types into a field and leaves it with Tab.
    void type(const char *name, const QString &text)
    {
        // The field's page is brought to the front first so the field can take focus. Select-all
        // makes the typed text replace the old value, an empty text becomes one Backspace that
        // deletes the selection, and Tab moves focus away so the form handles the finished edit.
        QLineEdit *edit = field(name);
        showPageOf(edit);
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    void showPageOf(QWidget *widget)
    {
        // Switches to the page that contains the widget; if no page does, the current page stays.
        for (int i = 0; i < form->pages()->count(); ++i)
            if (form->pages()->widget(i)->isAncestorOf(widget))
                form->pages()->setCurrentIndex(i);
    }
    void click(QAbstractButton *button)
    {
        showPageOf(button);
        // Check boxes and radio buttons take clicks on their mark and caption only.
        const bool marked = qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button);
        // A default QPoint clicks the centre, which suits push and tool buttons. For a wide check
        // box or radio button, x = 8 at half height lands on the mark, and the centre may fall on
        // empty space beyond the caption.
        QTest::mouseClick(button, Qt::LeftButton, {}, marked ? QPoint(8, button->height() / 2) : QPoint());
    }
    void choose(const char *box, const QString &item)
    {
        auto *combo = control<QComboBox>(box);
        showPageOf(combo);
        // findText needs the exact item text. A failed ASSERT here returns only from this helper,
        // and the test goes on.
        const int index = combo->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex by itself does not emit activated, and activated is the signal the form
        // handles.
        emit combo->activated(index); // what a choice with the mouse or keys sends
    }
    QAbstractButton *conditionType(int index) const
    {
        // The condition type buttons are named RadioGroup1_<index>; index 1 is the one checked on
        // opening.
        return control<QRadioButton>(("RadioGroup1_" + std::to_string(index)).c_str());
    }

    // Built afresh in each SetUp and destroyed after each test.
    std::unique_ptr<ScriptedOptionsForm> form;
};

TEST_F(OptionsFormTest, OpensOnTheOtherTabFilledFromTheOptionsInForce)
{
    EXPECT_EQ(form->windowTitle(), S("Vantrel - Graphics Options"));
    ASSERT_EQ(form->pages()->count(), 5);
    const QStringList tabs = {S("Barriers and Branches"), S("Gates"), S("Conditions"), S("Measures"), S("Other")};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(form->pages()->tabText(i).remove(QLatin1Char('&')), tabs.at(i));
    EXPECT_EQ(form->pages()->currentIndex(), 4);
    EXPECT_EQ(form->acceptButton()->text().remove(QLatin1Char('&')), S("Accept"));
    EXPECT_EQ(form->applyButton()->text().remove(QLatin1Char('&')), S("Accept w/o close"));
    // While a push button has focus it acts as the default itself, so focus goes to a line edit
    // before the default button is checked.
    field("EditMargin")->setFocus(); // a focused button would be the default for the while
    EXPECT_TRUE(form->acceptButton()->isDefault());
    // The title bar has no close button, so the dialog is left only through its own buttons.
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowCloseButtonHint));

    // These expected texts are the defaults from EnsureLocalOptions; Edit14 is computed and cannot
    // be typed into.
    EXPECT_EQ(field("Edit1")->text(), S("50"));
    EXPECT_EQ(field("Edit2")->text(), S("14"));
    EXPECT_EQ(field("Edit14")->text(), S("75"));
    EXPECT_TRUE(field("Edit14")->isReadOnly());
    EXPECT_EQ(field("EditMeaOffX")->text(), S("64"));
    EXPECT_EQ(field("EditSnapSize")->text(), S("10"));
    EXPECT_EQ(field("EditMark")->text(), S("*"));
    EXPECT_EQ(control<QComboBox>("ComboBox1")->currentText(), S("Solid"));
    EXPECT_EQ(control<QComboBox>("ComboBox4")->currentText(), S("Clear"));
    EXPECT_EQ(control<QComboBox>("ComboBox3")->currentText(), S("Copy"));
    EXPECT_EQ(control<QComboBox>("ComboBoxColorDepth")->currentText(), S("24"));
    EXPECT_EQ(control<QPushButton>("Label8")->text(), S("Arial"));
    EXPECT_EQ(control<QPushButton>("Label8")->font().family(), S("Arial"));
    EXPECT_TRUE(conditionType(1)->isChecked()); // "Intermediate Event"
    EXPECT_FALSE(control<QCheckBox>("CheckBoxMatrixColorsConseq")->isEnabled());
    EXPECT_TRUE(control<QRadioButton>("RadioGroupAlignArrows_1")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("CheckBox1")->isChecked());

    // Filling the controls changed nothing.
    TAppearanceEdit fresh;
    // Comparing against a fresh TAppearanceEdit shows that filling the controls wrote nothing into
    // the working copy and marked no group.
    EXPECT_EQ(form->edit().Copy(TOptionsGroup::Measure), fresh.Copy(TOptionsGroup::Measure));
    EXPECT_FALSE(form->edit().Marked(TOptionsGroup::Barrier));
}

TEST_F(OptionsFormTest, StyleBoxesShowNoItemWhereNoneMatches)
{
    // Both values match no item in their boxes, so after FormShow refills the form each box shows
    // index -1.
    IntermediateCondOptions.Brush().Style = bsDiagCross;
    IntermediateCondOptions.Pen().Mode = pmMaskPenNot;
    form->FormShow();
    EXPECT_EQ(control<QComboBox>("ComboBox4")->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>("ComboBox6")->currentIndex(), -1);
    choose("ComboBox4", S("Diagonal Cross"));
    EXPECT_EQ(form->edit().Copy(TOptionsGroup::Condition).Brush().Style, bsDiagCross);
    // The choice is written to the working copy, and the box is refilled from that copy, so it
    // shows no item again.
    EXPECT_EQ(control<QComboBox>("ComboBox4")->currentIndex(), -1); // the box follows the rule again
    choose("ComboBox6", S("Xor"));
    EXPECT_EQ(form->edit().Copy(TOptionsGroup::Condition).Pen().Mode, pmXor);
}

TEST_F(OptionsFormTest, AcceptAppliesTypedSizesAndClosesTheDialog)
{
    // Set to true beforehand so the test can see Accept clear it.
    ChangesSaved = true;
    type("Edit2", S("30"));
    EXPECT_EQ(field("Edit2")->text(), S("30"));
    EXPECT_EQ(BarrierOptions.Width(), 14); // a working copy until applied
    click(form->acceptButton());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(BarrierOptions.Width(), 30);
    EXPECT_FALSE(ChangesSaved);
    // Accept also writes the new value to the local options store.
    EXPECT_EQ(SavedLocal(S("BarrierOptions.Width")), S("30"));
}

TEST_F(OptionsFormTest, BadNumbersTakeTheDefaultWithTheMessage)
{
    // Each case gives the field, the text typed, what the field shows after Tab, and how many
    // messages appear. For example, "12a" in Edit2 falls back to 14 with one message, "abc" falls
    // back to 14 silently, and "2147483648", one past the int range, turns the snap size into 1
    // with one message.
    const struct
    {
        const char *field;
        const char *text;
        const char *shown;
        int messages;
    } cases[] = {
        {"Edit2", "abc", "14", 0},      {"Edit2", "12a", "14", 1},  {"Edit2", "", "14", 0},
        {"Edit2", "99999", "14", 1},    {"Edit5", "-4", "1", 1},    {"EditMeaRad", "x", "40", 0},
        {"EditSnapSize", "0", "1", 0},  {"EditMargin", "-9", "1", 0}, {"EditBendRadius", "-2", "0", 0},
        {"EditSnapSize", "2147483648", "1", 1},
    };
    for (const auto &c : cases) {
        // Labels any failure with the field and text of the case.
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        // A fresh recorder in each case keeps the message counts from adding up.
        MessageRecorder messages;
        type(c.field, S(c.text));
        EXPECT_EQ(field(c.field)->text(), S(c.shown));
        EXPECT_EQ(messages.count(), c.messages);
    }
    // What the stores get can be read back.
    click(form->acceptButton());
    MessageRecorder messages;
    // The stored options are loaded into a separate settings object, and the globals are reset
    // first so that reading can only bring back what Accept stored. Reading them back raises no
    // message and yields the values the fields showed.
    TMySettings saved(S("VantraOptions"));
    saved.Load();
    ResetAppearanceGlobals();
    ReadOptions(saved);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(BarrierOptions.Width(), 14);
    EXPECT_EQ(SnapSize, 1);
}

TEST_F(OptionsFormTest, GateHeightFollowsWidthAndSeparation)
{
    // Edit14 shows Edit13 plus Edit12: 35 + 40 = 75, and after the change 50 + 40 = 90.
    type("Edit13", S("35"));
    type("Edit12", S("40"));
    EXPECT_EQ(field("Edit14")->text(), S("75"));
    type("Edit13", S("50"));
    EXPECT_EQ(field("Edit14")->text(), S("90"));

    // The gate's fill is not to be changed.
    MessageRecorder messages;
    // A colour answer is scripted so that an opened colour dialog would show up in colorAsked; the
    // empty list proves none was opened.
    form->colorAnswer = QColor(Qt::red);
    click(control<QToolButton>("Shape9"));
    choose("ComboBox7", S("Cross"));
    // The fill colour button and the fill style box each give the same message once, and the style
    // box keeps Solid.
    EXPECT_EQ(messages.texts(), QStringList(2, S("Sorry, this action is not implemented yet")));
    EXPECT_TRUE(form->colorAsked.isEmpty());
    EXPECT_EQ(control<QComboBox>("ComboBox7")->currentText(), S("Solid"));
    click(form->acceptButton());
    EXPECT_EQ(GateOptions.Height(), 90);
    EXPECT_EQ(GateOptions.Brush().Color, clSilver);
}

TEST_F(OptionsFormTest, ColoursAndFontsComeFromTheirDialogs)
{
    // Fill colours open at the current colour; pen colours as the dialog was last left.
    form->colorAnswer = QColor(0, 0, 255);
    // colorAsked records, in order, the colour each colour dialog opened with. The three clicks
    // set the barrier fill, the barrier pen and the gate pen.
    click(control<QToolButton>("Shape1"));
    click(control<QToolButton>("Shape2"));
    form->colorAnswer = QColor(0, 128, 0);
    click(control<QToolButton>("Shape12"));
    ASSERT_EQ(form->colorAsked.size(), 3);
    EXPECT_EQ(form->colorAsked.at(0), ToQColor(clSilver));
    EXPECT_EQ(form->colorAsked.at(1), QColor(Qt::black));
    EXPECT_EQ(form->colorAsked.at(2), QColor(0, 0, 255));
    // Cancelled: nothing changes.
    form->colorAnswer.reset();
    click(control<QToolButton>("Shape15"));
    EXPECT_EQ(form->edit().Copy(TOptionsGroup::EventTree).Brush().Color, clSilver);
    EXPECT_FALSE(form->edit().Marked(TOptionsGroup::EventTree));

    TFont font;
    font.Name = S("DejaVu Serif");
    font.Size = 12;
    font.Style = fsBold;
    form->fontAnswer = font;
    click(control<QPushButton>("Label8"));
    EXPECT_EQ(control<QPushButton>("Label8")->text(), S("DejaVu Serif"));
    EXPECT_TRUE(control<QPushButton>("Label8")->font().bold());

    // A black measure fill means the management issue's colour.
    form->colorAnswer = QColor(Qt::black);
    // Picking black for the measure fill checks CheckBox1. Unchecking it leaves the working copy
    // with a cream fill.
    click(control<QToolButton>("ShapeMeaBru"));
    EXPECT_TRUE(control<QCheckBox>("CheckBox1")->isChecked());
    click(control<QCheckBox>("CheckBox1"));
    EXPECT_EQ(form->edit().Copy(TOptionsGroup::Measure).Brush().Color, clCream);

    // "Accept w/o close" applies and stores the changes but leaves the dialog open.
    click(form->applyButton());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(BarrierOptions.Brush().Color, FromQColor(QColor(0, 0, 255)));
    EXPECT_EQ(BarrierOptions.Pen().Color, FromQColor(QColor(0, 0, 255)));
    EXPECT_EQ(GateOptions.Pen().Color, FromQColor(QColor(0, 128, 0)));
    EXPECT_EQ(BarrierOptions.Font().Name, S("DejaVu Serif"));
    EXPECT_EQ(BarrierOptions.Font().Size, 12);
    EXPECT_EQ(SavedLocal(S("BarrierOptions.Font.Name")), S("DejaVu Serif"));
    EXPECT_EQ(SavedLocal(S("GateOptions.Pen.Color")), QString::number(FromQColor(QColor(0, 128, 0))));
}

TEST_F(OptionsFormTest, SwitchingConditionTypesAsksAboutChanges)
{
    // Edit8 holds the width of the condition type being edited, which is type 1 here.
    type("Edit8", S("99"));
    MessageRecorder messages;
    // Cancel in the question undoes the switch: type 1 stays checked and the typed 99 stays in the
    // field.
    messages.script({mbCancel});
    click(conditionType(3));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.texts().at(0), S("Do you want to save the changes made to the Intermediate Conditions settings?"));
    EXPECT_TRUE(conditionType(1)->isChecked()); // back to the remembered type
    EXPECT_EQ(field("Edit8")->text(), S("99"));

    // Yes applies the pending changes to the intermediate conditions at once, then loads the
    // consequence values into the fields. Storage is left alone, since the local store stays
    // empty.
    messages.script({mbYes});
    click(conditionType(3));
    EXPECT_EQ(IntermediateCondOptions.Width(), 99); // in force at once
    EXPECT_TRUE(conditionType(3)->isChecked());
    EXPECT_EQ(field("Edit8")->text(), QString::number(ConsequenceOptions.Width()));
    EXPECT_TRUE(control<QCheckBox>("CheckBoxMatrixColorsConseq")->isEnabled());
    EXPECT_EQ(LocalOptions->Count(), 0); // nothing stored

    // The matrix colours take effect at once and mark the consequence settings.
    click(control<QCheckBox>("CheckBoxMatrixColorsConseq"));
    EXPECT_TRUE(MatrixColorsConseq);
    messages.script({mbNo});
    click(conditionType(0));

    EXPECT_EQ(messages.texts().last(), S("Do you want to save the changes made to the Consequence settings?"));
    EXPECT_FALSE(control<QCheckBox>("CheckBoxMatrixColorsConseq")->isEnabled());
    EXPECT_TRUE(MatrixColorsConseq);
}

TEST_F(OptionsFormTest, TheOtherTabIsInForceEvenWhenCancelled)
{
    ChangesSaved = true;
    // The snap size of 0 is corrected to 1 as the field is left. The Other tab's controls take
    // effect while the dialog is open, so Cancel keeps them, leaves ChangesSaved true and writes
    // no options file.
    type("EditSnapSize", S("0"));
    EXPECT_EQ(field("EditSnapSize")->text(), S("1"));
    click(control<QRadioButton>("RadioGroupAlignArrows_2"));
    click(control<QCheckBox>("CheckBoxShowProb"));
    choose("ComboBoxColorDepth", S("8"));
    click(form->cancelButton());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(SnapSize, 1);
    EXPECT_EQ(ArrowAlign, 2);
    EXPECT_TRUE(ShowProbabilityInGraph);
    EXPECT_EQ(ColorDepth, 8);
    EXPECT_TRUE(ChangesSaved);
    EXPECT_FALSE(QFileInfo::exists(LocalOptionsFile()));

    // The Other mark survives: the next Accept stores the tab, but neither colour depth nor mark text.
    form->FormShow();
    form->show();
    click(form->acceptButton());
    EXPECT_EQ(SavedLocal(S("SnapSize")), S("1"));
    EXPECT_EQ(SavedLocal(S("ArrowAlign")), S("2"));
    EXPECT_EQ(SavedLocal(S("ShowProbabilityInGraph")), S("True"));
    EXPECT_EQ(SavedLocal(S("ColorDepth")), QString());
    EXPECT_EQ(SavedLocal(S("ShowMarkDependencyString")), QString());
    EXPECT_FALSE(ChangesSaved);
}

TEST_F(OptionsFormTest, TheMarkFieldShowsTheBarrierFont)
{
    // Switching away from the Other page and back refreshes the mark field's font from the barrier
    // font.
    BarrierOptions.Font().Name = S("DejaVu Sans Mono");
    form->pages()->setCurrentIndex(0);
    form->pages()->setCurrentIndex(4);
    EXPECT_EQ(field("EditMark")->font().family(), S("DejaVu Sans Mono"));
    // The mark text reaches the global as soon as the field is left, with no Accept.
    type("EditMark", S("#"));
    EXPECT_EQ(ShowMarkDependencyString, S("#"));
}

TEST_F(OptionsFormTest, AnUntouchedDialogStoresNothing)
{
    // An Accept with nothing changed stores nothing and leaves ChangesSaved alone.
    ChangesSaved = true;
    click(form->acceptButton());
    EXPECT_TRUE(ChangesSaved);
    EXPECT_FALSE(QFileInfo::exists(LocalOptionsFile()));
}

TEST_F(OptionsFormTest, HelpShowsTheDialogsTopic)
{
    // The Help button shows the dialog's topic, while F1 in a field shows that field's own topic.
    click(form->helpButton());
    EXPECT_TRUE(HelpWindow::instance()->browser()->source().toString().endsWith(S("colorsandsizes.html")));
    field("Edit2")->setFocus();
    QTest::keyClick(field("Edit2"), Qt::Key_F1);
    EXPECT_TRUE(HelpWindow::instance()->browser()->source().toString().endsWith(S("elementappearance.html")));
}

TEST_F(OptionsFormTest, FitsASmallScreen)
{
    // Checks each tab of the dialog against a small screen, using "optionsform" as its name.
    ExpectEveryTabFitsASmallScreen(*form, *form->pages(), S("optionsform"));
}

// ---- through the main window

class OptionsFormInWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // OpenExampleCopy creates the window and opens a copy of an example project, returning its
        // path. The assertion makes sure a diagram was loaded.
        m_project = OpenExampleCopy(window, S("optionsform"));
        ASSERT_TRUE(window->diagramView()->diagram());
    }
    /// Runs "&Colors and Sizes" with the user's work done by work.
    void runDialog(const std::function<void(ScriptedOptionsForm &)> &work)
    {
        // Triggers the menu action and runs work on the modal dialog while it is open; false means
        // the dialog could not be reached.
        EXPECT_TRUE(RunModalDialog<ScriptedOptionsForm>(window->action(S("ColorsandSizes1")), work));
    }
    TGraphElement *first(GraphElementType type) const
    {
        // Walks all elements and keeps the first one of the type, or nullptr if there is none.
        TGraphElement *found = nullptr;
        GraphElements->forEachElement([&](TGraphElement *element) {
            if (!found && element->ElementType() == type)
                found = element;
        });
        return found;
    }

    std::unique_ptr<ScriptedMainForm> window;
    QString m_project;
};

/// The colour of the picture's pixel as a TColor.
TColor PixelAt(const QImage &picture, QPoint at)
{
    return FromQColor(picture.pixelColor(at));
}

TEST_F(OptionsFormInWindow, AWiderBarrierIsDrawnWider)
{
    // Beside the barrier's 14 units but inside 30, above the connector through its middle.
    const QPoint beside(11, -15);
    const QPoint inside(0, -15);
    const TGraphElement *barrier = first(BarrierType);
    ASSERT_TRUE(barrier);
    const QImage before = window->diagramView()->wholePicture(false);
    const TColor fill = PixelAt(before, barrier->CanvasPos() + inside);
    EXPECT_NE(PixelAt(before, barrier->CanvasPos() + beside), fill);
    runDialog([](ScriptedOptionsForm &dialog) {
        auto *width = dialog.findChild<QLineEdit *>(S("Edit2"));
        // setText leaves the field unmodified, so the modified flag is set by hand to match what
        // typing leaves behind.
        width->setText(S("30"));
        width->setModified(true); // typed
        dialog.acceptButton()->click();
    });
    EXPECT_EQ(BarrierOptions.Width(), 30);
    const QImage after = window->diagramView()->wholePicture(false);
    // The barrier is looked up again after the dialog rather than reusing the earlier pointer.
    barrier = first(BarrierType);
    EXPECT_EQ(PixelAt(after, barrier->CanvasPos() + beside), fill);
    EXPECT_EQ(PixelAt(after, barrier->CanvasPos() + QPoint(17, -15)), PixelAt(before, barrier->CanvasPos() + QPoint(17, -15)));
}

TEST_F(OptionsFormInWindow, AConditionTypesColourIsDrawnInIt)
{
    // A corner of the box, away from its text at the top left.
    const QPoint corner(32, 24);
    const TGraphElement *condition = first(IntermediateType);
    ASSERT_TRUE(condition);
    const QImage before = window->diagramView()->wholePicture(false);
    EXPECT_NE(PixelAt(before, condition->CanvasPos() + corner), clRed);
    runDialog([](ScriptedOptionsForm &dialog) {
        // Page 2 holds the condition settings. Shape5 sets the fill colour, and the Solid style
        // makes that fill visible in the picture.
        dialog.pages()->setCurrentIndex(2);
        dialog.colorAnswer = QColor(Qt::red);
        dialog.findChild<QToolButton *>(S("Shape5"))->click();
        auto *style = dialog.findChild<QComboBox *>(S("ComboBox4"));
        style->setCurrentIndex(style->findText(S("Solid")));
        emit style->activated(style->currentIndex());
        dialog.acceptButton()->click();
    });
    EXPECT_EQ(IntermediateCondOptions.Brush().Color, clRed);
    const QImage after = window->diagramView()->wholePicture(false);
    EXPECT_EQ(PixelAt(after, first(IntermediateType)->CanvasPos() + corner), clRed);
    // Only intermediate conditions changed colour.
    const QPoint consequence = first(ConsequenceType)->CanvasPos() + corner;
    EXPECT_EQ(PixelAt(after, consequence), PixelAt(before, consequence));
}

TEST_F(OptionsFormInWindow, AcceptWithoutCloseRedrawsBehindTheOpenDialog)
{
    const QImage before = window->diagramView()->windowPicture();
    bool redrawn = false;
    runDialog([&](ScriptedOptionsForm &dialog) {
        auto *width = dialog.findChild<QLineEdit *>(S("Edit2"));
        width->setText(S("30"));
        width->setModified(true);
        dialog.applyButton()->click();
        EXPECT_TRUE(dialog.isVisible());
        // The window picture is compared while the dialog is still open, so only "Accept w/o
        // close" can have redrawn it.
        redrawn = window->diagramView()->windowPicture() != before;
        dialog.cancelButton()->click();
    });
    EXPECT_TRUE(redrawn);
    EXPECT_EQ(BarrierOptions.Width(), 30); // applied, so Cancel keeps it
}

TEST_F(OptionsFormInWindow, AnAutosavedProjectKeepsItsOptions)
{
    const QDateTime start = QDateTime::currentDateTime();
    // The clock is moved 301 seconds ahead, so the redraw after the dialog finds the autosave
    // interval past.
    ClockOverride clock(start.addSecs(301)); // the open was more than five minutes ago
    runDialog([](ScriptedOptionsForm &dialog) {
        auto *width = dialog.findChild<QLineEdit *>(S("Edit2"));
        width->setText(S("30"));
        width->setModified(true);
        dialog.acceptButton()->click();
    });
    // The change went into the project's document...
    const TXMLNode settings = FindNode(CurrentProject.Document->DocumentElement(), "ProjectSettings");
    const TXMLNode width = FindNode(settings, "BarrierOptions.Width");
    ASSERT_TRUE(width);
    EXPECT_STREQ(width.attribute("Value").value(), "30");
    // ...and the redraw after the dialog autosaved it.
    const QString autosave = AppDataFolder() + S("/AutoSave.xml");
    ASSERT_TRUE(QFileInfo::exists(autosave));
    // Autosaving leaves ChangesSaved true.
    EXPECT_TRUE(ChangesSaved);

    // Reopened without local options, the copy brings the width back.
    LocalOptions->Clear();
    LocalOptions->Save();
    ResetAppearanceGlobals();
    window->openAnswer = autosave;
    window->OpenProject1Click(nullptr);
    EXPECT_EQ(BarrierOptions.Width(), 30);
}

} // namespace
