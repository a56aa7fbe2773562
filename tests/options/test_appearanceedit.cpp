// The rules behind the Colours and Sizes dialog: working copies, typed numbers, the condition type
// switch and applying into the records in force and the option stores.
#include "options/appearanceedit.h"
#include "options/optionchanges.h"
#include "options/options.h"
#include "settings/settingsstore.h"
#include "support/environment.h"
#include "support/errors.h"
#include "support/messages.h"

#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QString kConversionMessage = QStringLiteral("This string could not be converted to an integer");

QString LocalOptionsFile()
{
    return AppDataFolder() + QStringLiteral("/VantraOptions.txt");
}

// Constructing the edit takes its working copies from the records in force at that moment. The
// globals are set beforehand, so the copies must show 21 and the changed colour rather than the
// defaults. No group starts marked.
TEST(AppearanceEdit, ShowingCopiesTheRecordsAndChangesNothing)
{
    BarrierOptions.SetWidth(21);
    IntermediateCondOptions.Brush().Color = 0x123456;
    TAppearanceEdit edit;
    EXPECT_EQ(edit.Copy(TOptionsGroup::Barrier), BarrierOptions);
    EXPECT_EQ(edit.Copy(TOptionsGroup::Condition), IntermediateCondOptions); // "Intermediate Event" at first
    EXPECT_EQ(edit.ConditionType(), ccIntermediate);
    EXPECT_EQ(edit.Field(TOptionsField::BarrierWidth), 21);
    for (TOptionsGroup group : {TOptionsGroup::Barrier, TOptionsGroup::EventTree, TOptionsGroup::Condition,
                                TOptionsGroup::Gate, TOptionsGroup::Measure, TOptionsGroup::Other})
        EXPECT_FALSE(edit.Marked(group));
}

// Each row types one text into one field and expects the value shown and any message. Empty or
// wholly non-numeric text quietly takes the field's default. Partly numeric text, a lone minus or
// an overflowing number gives the conversion message. A number the stores would refuse names the
// option. For example, "12a" shows 14 with a message, while "abc" shows 14 silently.
TEST(AppearanceEdit, TypedNumbersTakeTheFieldsDefaults)
{
    const struct
    {
        TOptionsField field;
        const char *text;
        int shown;
        const char *message; // first words of the message, "" for none
    } cases[] = {
        {TOptionsField::BarrierWidth, "17", 17, ""},
        {TOptionsField::BarrierWidth, "", 14, ""},
        {TOptionsField::BarrierWidth, "abc", 14, ""},
        {TOptionsField::BarrierWidth, "12a", 14, "This string could not be converted"},
        {TOptionsField::BarrierWidth, "-", 14, "This string could not be converted"},
        {TOptionsField::BarrierWidth, "99999999999", 14, "This string could not be converted"},
        {TOptionsField::BarrierWidth, "20000", 14, "The option \"Barrier Width\" holds 20000"},
        {TOptionsField::BarrierHeight, "-1", 50, "The option"},
        {TOptionsField::BarrierVerSeparation, "x", 40, ""},
        {TOptionsField::BarrierVerSeparation, "-30", -30, ""},
        {TOptionsField::BarrierPenWidth, "1000", 1, "The option"},
        {TOptionsField::EventTreeRadius, "x", 7, ""},
        {TOptionsField::ConditionHeight, "x", 60, ""},
        {TOptionsField::ConditionWidth, "x", 80, ""},
        {TOptionsField::ConditionRadius, "x", 0, ""},
        {TOptionsField::MeasureHeight, "x", 40, ""},
        {TOptionsField::MeasureVerSeparation, "x", 35, ""},
        // Defaults that follow other fields: the measure's height, half its width plus the barrier's.
        {TOptionsField::MeasureRadius, "x", 40, ""},
        {TOptionsField::MeasureOffsetX, "x", 100 / 2 + 14, ""},
        {TOptionsField::MeasureOffsetY, "x", 40 / 2 + 50, ""},
        {TOptionsField::SnapSize, "0", 1, ""},
        {TOptionsField::SnapSize, "-7", 1, ""},
        {TOptionsField::SnapSize, "x", 1, ""},
        {TOptionsField::SnapSize, "5000", 1, "The option"},
        {TOptionsField::Margin, "0", 1, ""},
        {TOptionsField::ConnectorRadius, "-3", 0, ""},
        {TOptionsField::ConnectorRadius, "12", 12, ""},
    };
    // Some defaults follow other fields. So the rows only hold while those fields keep their start
    // values, which the reset on each pass provides.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Without this reset, an earlier row's value could feed a derived default in a later row,
        // and the recorder below would still count only this row's messages.
        ResetAppearanceGlobals();
        MessageRecorder messages;
        TAppearanceEdit edit;
        // SetField returns the value the field ends up holding, so the return and the read-back
        // must agree whether the text was taken or replaced.
        EXPECT_EQ(edit.SetField(c.field, S(c.text)), c.shown);
        EXPECT_EQ(edit.Field(c.field), c.shown);
        // An empty message text means the row expects no message at all. Otherwise exactly one
        // message must begin with the given words.
        if (*c.message) {
            ASSERT_EQ(messages.count(), 1);
            EXPECT_TRUE(messages.texts().at(0).startsWith(S(c.message))) << messages.texts().at(0).toStdString();
        } else {
            EXPECT_EQ(messages.count(), 0);
        }
    }
}

// Other-tab settings write the globals at once, while record fields only change the working copy.
// Both kinds set their group's mark.
TEST(AppearanceEdit, TheOtherTabTakesEffectAtOnceTheRecordsOnlyWhenApplied)
{
    TAppearanceEdit edit;
    edit.SetField(TOptionsField::BarrierWidth, S("30"));
    edit.SetField(TOptionsField::SnapSize, S("4"));
    edit.SetShowProbability(true);
    edit.SetArrowAlign(2);
    // The typed width 30 went into the copy only, so the barrier record still holds its default.
    EXPECT_EQ(BarrierOptions.Width(), 14);
    EXPECT_EQ(SnapSize, 4);
    EXPECT_TRUE(ShowProbabilityInGraph);
    EXPECT_EQ(ArrowAlign, 2);
    EXPECT_TRUE(edit.Marked(TOptionsGroup::Barrier));
    EXPECT_TRUE(edit.Marked(TOptionsGroup::Other));

    // Cancelled and shown again: the Other mark stays, the copies are fresh.
    edit.Close();
    // Showing again reloads the copies from the records and clears record marks. The Other changes
    // are already in force, so their mark survives the cancel.
    edit.Show();
    EXPECT_FALSE(edit.Marked(TOptionsGroup::Barrier));
    EXPECT_EQ(edit.Field(TOptionsField::BarrierWidth), 14);
    EXPECT_TRUE(edit.Marked(TOptionsGroup::Other));
}

// Gate height is derived as width plus separation and is recalculated when either changes: 35 + 40
// = 75, then 60 + 40 = 100.
TEST(AppearanceEdit, GateHeightIsWidthPlusSeparation)
{
    MessageRecorder messages;
    TAppearanceEdit edit;
    edit.SetField(TOptionsField::GateWidth, S("35"));
    edit.SetField(TOptionsField::GateSeparation, S("40"));
    EXPECT_EQ(edit.Field(TOptionsField::GateHeight), 75);
    edit.SetField(TOptionsField::GateWidth, S("60"));
    EXPECT_EQ(edit.Field(TOptionsField::GateHeight), 100);
    // The read-only field cannot be typed into.
    EXPECT_EQ(edit.SetField(TOptionsField::GateHeight, S("5")), 100);
    // A separation that would give a height the stores refuse takes the default.
    EXPECT_EQ(edit.SetField(TOptionsField::GateSeparation, S("9990")), 40);
    // The refused separation 9990 would give 60 + 9990 = 10050. It fell back to 40, so the height
    // stays at 100 and exactly one message was raised.
    EXPECT_EQ(edit.Field(TOptionsField::GateHeight), 100);
    EXPECT_EQ(messages.count(), 1);
}

// Both fill setters refuse the gate group. Each gives the same warning, leaves the brush as it was
// and sets no mark, so two identical messages are expected.
TEST(AppearanceEdit, GateFillIsNotEditable)
{
    MessageRecorder messages;
    TAppearanceEdit edit;
    const TBrush before = edit.Copy(TOptionsGroup::Gate).Brush();
    edit.SetBrushColor(TOptionsGroup::Gate, clRed);
    edit.SetBrushStyle(TOptionsGroup::Gate, bsCross);
    EXPECT_EQ(edit.Copy(TOptionsGroup::Gate).Brush(), before);
    EXPECT_FALSE(edit.Marked(TOptionsGroup::Gate));
    EXPECT_EQ(messages.texts(), QStringList(2, QStringLiteral("Sorry, this action is not implemented yet")));
    EXPECT_EQ(messages.requests().at(0).kind, MessageKind::Warning);
}

// A measure fill colour of zero is read as "use the issue colour". Clearing the flag puts a
// concrete colour back into the copy, and setting the flag writes zero again. Either change marks
// the measure group.
TEST(AppearanceEdit, MeasureFillOfZeroMeansTheIssueColour)
{
    TAppearanceEdit edit;
    EXPECT_FALSE(edit.UseIssueColor());
    edit.SetBrushColor(TOptionsGroup::Measure, 0);
    EXPECT_TRUE(edit.UseIssueColor());
    edit.SetUseIssueColor(false);
    EXPECT_EQ(edit.Copy(TOptionsGroup::Measure).Brush().Color, 15793151); // cream
    edit.SetUseIssueColor(true);
    EXPECT_EQ(edit.Copy(TOptionsGroup::Measure).Brush().Color, 0);
    EXPECT_TRUE(edit.Marked(TOptionsGroup::Measure));
}

// A font whose name exceeds MaxAppearanceTextLength is refused entirely, so the copy keeps the
// record's font and the group stays unmarked.
TEST(AppearanceEdit, FontsTheStoresCannotHoldAreRefused)
{
    MessageRecorder messages;
    TAppearanceEdit edit;
    TFont font;
    font.Name = QString(MaxAppearanceTextLength + 1, QLatin1Char('F'));
    edit.SetFont(TOptionsGroup::Barrier, font);
    EXPECT_EQ(edit.Copy(TOptionsGroup::Barrier).Font(), BarrierOptions.Font());
    EXPECT_FALSE(edit.Marked(TOptionsGroup::Barrier));
    font.Name = QStringLiteral("Serif");
    font.Size = 5000;
    font.Style = fsBold;
    // In this font the name is acceptable but the size is not. The name is taken while the size
    // keeps the record's value, so the parts are checked one by one, and each refusal adds one
    // message.
    edit.SetFont(TOptionsGroup::Barrier, font);
    EXPECT_EQ(edit.Copy(TOptionsGroup::Barrier).Font().Name, QStringLiteral("Serif"));
    EXPECT_EQ(edit.Copy(TOptionsGroup::Barrier).Font().Size, BarrierOptions.Font().Size);
    EXPECT_EQ(messages.count(), 2);
}

// The question names the type being left and is empty when the target equals the current type.
// Keeping the changes writes the copy into the old record (99); dropping them leaves its default
// (80). Either way, the new type's record becomes the copy and the mark is cleared.
TEST(AppearanceEdit, SwitchingTheConditionTypeKeepsOrDropsUnappliedChanges)
{
    const struct
    {
        bool keepChanges;
        int oldRecordWidth; // IntermediateCondOptions after the switch
    } cases[] = {{true, 99}, {false, 80}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keepChanges);
        // The first row writes 99 into IntermediateCondOptions, so the second row needs the reset
        // to see the default 80.
        ResetAppearanceGlobals();
        MessageRecorder messages;
        TAppearanceEdit edit;
        edit.SetField(TOptionsField::ConditionWidth, S("99"));
        EXPECT_EQ(edit.ConditionSwitchQuestion(ccConsequence),
                  S("Do you want to save the changes made to the Intermediate Conditions settings?"));
        EXPECT_TRUE(edit.ConditionSwitchQuestion(ccIntermediate).isEmpty()); // no switch, no question
        edit.SwitchConditionType(ccConsequence, c.keepChanges);
        EXPECT_EQ(messages.count(), 0); // the dialog asks, not the rules
        EXPECT_EQ(edit.ConditionType(), ccConsequence);
        EXPECT_EQ(IntermediateCondOptions.Width(), c.oldRecordWidth);
        EXPECT_FALSE(edit.Marked(TOptionsGroup::Condition));
        EXPECT_EQ(edit.Copy(TOptionsGroup::Condition).Width(), ConsequenceOptions.Width());
        EXPECT_EQ(edit.Changes().Count(), 0); // a kept change is in force, not stored
    }
    // Without changes there is no question.
    TAppearanceEdit edit;
    // With nothing marked there is no question. Switching without keeping simply loads the initial
    // condition record into the copy.
    EXPECT_TRUE(edit.ConditionSwitchQuestion(ccInitial).isEmpty());
    edit.SwitchConditionType(ccInitial, false);
    EXPECT_EQ(edit.Copy(TOptionsGroup::Condition), InitialCondOptions);
}

// Each test gets an empty project document with a BarrierProject root and a local store seeded
// with two lines. The seeded lines let tests see which entries Apply keeps, overwrites or leaves
// in place.
class AppearanceApply : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_project.CreateDocumentElement("BarrierProject");
        EnsureLocalOptions();
        // These lines exist only in memory. The untouched-dialog test finds no local file, so
        // seeding alone does not save.
        LocalOptions->SetLines({S("Terminology=Offshore"), S("BarrierOptions.Width=20")});
    }
    void openProject()
    {
        // Binds ProjectOptions to a ProjectSettings element under the project root. Tests that
        // check the project store call this first.
        ProjectOptions = std::make_unique<TXMLSettings>(S("ProjectSettings"), m_project.DocumentElement());
    }
    // Keeps the text before the first '=' of each line, giving the store's keys in their stored
    // order.
    QStringList names(const TGenericSettings &store) const
    {
        QStringList result;
        for (const QString &line : store.Lines())
            result << line.section(QLatin1Char('='), 0, 0);
        return result;
    }

    TXMLDocument m_project;
};

// With nothing marked, Apply leaves changesSaved as it was, creates no local file and adds no
// child to the project element.
TEST_F(AppearanceApply, AnUntouchedDialogWritesNothing)
{
    openProject();
    TAppearanceEdit edit;
    bool changesSaved = true;
    edit.Apply(changesSaved);
    EXPECT_TRUE(changesSaved);
    EXPECT_FALSE(QFileInfo::exists(LocalOptionsFile()));
    EXPECT_EQ(ChildCount(ProjectOptions->Node()), 0);
}

// The measure was edited before the others, yet the batch is still written in group order. Apply
// copies each marked group into its record, clears every mark and sets changesSaved to false.
TEST_F(AppearanceApply, MarkedGroupsGoToTheRecordsAndStoresInOrder)
{
    openProject();
    TAppearanceEdit edit;
    edit.SetField(TOptionsField::MeasureHeight, S("44"));
    edit.SetPenColor(TOptionsGroup::Barrier, clBlue);
    edit.SwitchConditionType(ccCritical, false);
    edit.SetField(TOptionsField::ConditionWidth, S("123"));
    edit.SetMarkDependency(true);
    bool changesSaved = true;
    edit.Apply(changesSaved);

    EXPECT_FALSE(changesSaved);
    EXPECT_EQ(BarrierOptions.Pen().Color, clBlue);
    EXPECT_EQ(CriticalCondOptions.Width(), 123);
    EXPECT_EQ(MeasureOptions.Height(), 44);
    for (TOptionsGroup group : {TOptionsGroup::Barrier, TOptionsGroup::Condition, TOptionsGroup::Measure,
                                TOptionsGroup::Other})
        EXPECT_FALSE(edit.Marked(group));

    // Barrier, then condition, then measure, then the Other keys; untouched groups are not written.
    const QStringList written = names(edit.Changes());
    // Untouched groups add no keys, and the mark text is never part of the Other batch even though
    // the mark switch is.
    EXPECT_TRUE(written.first().startsWith(S("BarrierOptions.")));
    EXPECT_LT(written.indexOf(S("BarrierOptions.Font.Style")), written.indexOf(S("CriticalCondOptions.Height")));
    EXPECT_LT(written.indexOf(S("CriticalCondOptions.Font.Style")), written.indexOf(S("MeasureOptions.Height")));
    EXPECT_EQ(written.mid(written.indexOf(S("SnapSize"))),
              (QStringList{S("SnapSize"), S("Margin"), S("MatrixColorsConseq"), S("ShowProbabilityInGraph"),
                           S("ShowMarkDependency"), S("ConnectorRadius"), S("ArrowAlign")}));
    EXPECT_EQ(written.filter(S("GateOptions")).size(), 0);
    EXPECT_EQ(written.filter(S("ShowMarkDependencyString")).size(), 0); // nor the mark text

    // The local file keeps its other entries and their order; the project element gets the batch.
    TMySettings saved(S("VantraOptions"));
    saved.Load();
    EXPECT_EQ(saved.Lines().at(0), S("Terminology=Offshore"));
    // The seeded terminology line keeps first place. The seeded barrier width is overwritten in
    // place with the record's 14, because the whole barrier group is written, not only the pen
    // colour.
    EXPECT_EQ(saved.Lines().at(1), S("BarrierOptions.Width=14"));
    QString value;
    EXPECT_TRUE(saved.GetSettings(S("CriticalCondOptions.Width"), value));
    EXPECT_EQ(value, S("123"));
    TXMLSettings project(S("ProjectSettings"), m_project.DocumentElement());
    project.LoadFromXMLNode();
    // The project element receives exactly the lines of the batch, in the same order.
    EXPECT_EQ(project.Lines(), edit.Changes().Lines());

    // What a reopening reads back.
    ResetAppearanceGlobals();
    // Reading only the project store restores the applied values after a reset.
    ReadOptions(project);
    EXPECT_EQ(CriticalCondOptions.Width(), 123);
    EXPECT_EQ(BarrierOptions.Pen().Color, clBlue);
    EXPECT_TRUE(ShowMarkDependency);
}

// Arrow alignment takes effect at once but does not mark the Other group. Apply therefore writes
// nothing, creates no file and leaves changesSaved true.
TEST_F(AppearanceApply, ArrowAlignmentAloneIsNotStored)
{
    TAppearanceEdit edit;
    edit.SetArrowAlign(0);
    bool changesSaved = true;
    edit.Apply(changesSaved);
    EXPECT_EQ(ArrowAlign, 0);
    EXPECT_TRUE(changesSaved);
    EXPECT_FALSE(QFileInfo::exists(LocalOptionsFile()));

    // With the Other mark set by an earlier change, it goes along.
    edit.SetField(TOptionsField::Margin, S("3"));
    // The margin change marks Other, so this Apply writes the whole Other batch, and ArrowAlign
    // goes with it carrying 0.
    edit.Apply(changesSaved);
    QString value;
    EXPECT_TRUE(LocalOptions->GetSettings(S("ArrowAlign"), value));
    EXPECT_EQ(value, S("0"));
}

// The matrix colour switch is put in force immediately but marks the condition group. Apply then
// writes the consequence record's keys while Other, unmarked, contributes nothing.
TEST_F(AppearanceApply, MatrixColoursMarkTheConditionGroupOnly)
{
    TAppearanceEdit edit;
    edit.SwitchConditionType(ccConsequence, false);
    edit.SetMatrixColorsConseq(true);
    EXPECT_TRUE(MatrixColorsConseq); // at once
    bool changesSaved = true;
    edit.Apply(changesSaved);
    const QStringList written = names(edit.Changes());
    EXPECT_TRUE(written.contains(S("ConsequenceOptions.Width")));
    EXPECT_FALSE(written.contains(S("MatrixColorsConseq")));
}

// KeepOptionsLocal and KeepOptionsProject choose the targets independently. Each row starts from
// no local file and an empty project element. The record is updated even when both switches are
// off.
TEST_F(AppearanceApply, TheSwitchesSayWhereChangesGo)
{
    const struct
    {
        bool local;
        bool project;
    } cases[] = {{true, false}, {false, true}, {false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.local << c.project);
        QFile::remove(LocalOptionsFile());
        ClearChildren(m_project.DocumentElement());
        openProject();
        KeepOptionsLocal = c.local;
        KeepOptionsProject = c.project;
        TAppearanceEdit edit;
        edit.SetField(TOptionsField::BarrierHeight, S("66"));
        bool changesSaved = true;
        edit.Apply(changesSaved);
        EXPECT_EQ(QFileInfo::exists(LocalOptionsFile()), c.local);
        EXPECT_EQ(ChildCount(ProjectOptions->Node()) > 0, c.project);
        EXPECT_EQ(BarrierOptions.Height(), 66);
    }
}

// The entries of an earlier Apply stay in the batch. So the second Apply writes the barrier height
// again, even though it was removed from the local store in between.
TEST_F(AppearanceApply, ASecondApplyMergesTheEarlierEntriesAgain)
{
    TAppearanceEdit edit;
    edit.SetField(TOptionsField::BarrierHeight, S("66"));
    bool changesSaved = true;
    edit.Apply(changesSaved);
    LocalOptions->Remove(S("BarrierOptions.Height"));
    edit.SetField(TOptionsField::EventTreeRadius, S("9"));
    edit.Apply(changesSaved);
    QString value;
    EXPECT_TRUE(LocalOptions->GetSettings(S("BarrierOptions.Height"), value));
    EXPECT_TRUE(LocalOptions->GetSettings(S("EventTreeOptions.Radius"), value));
}

// Saving into the blocked folder throws EFileError, yet the record already holds 33. The pending
// entries survive the failure, so a later Apply with nothing new edited still saves the width.
TEST_F(AppearanceApply, AFailedSaveKeepsTheChangesForTheNextApply)
{
    const QString blocked = MakeBlockedAppDataFolder(S("appearance_blocked"));
    ASSERT_FALSE(blocked.isEmpty());
    TAppearanceEdit edit;
    edit.SetField(TOptionsField::BarrierWidth, S("33"));
    bool changesSaved = true;
    {
        AppDataScope scope(blocked);
        // The local store is recreated inside the scope so that its file lies in the blocked
        // folder. After the scope ends, it is recreated for the normal folder.
        LocalOptions = std::make_unique<TMySettings>(S("VantraOptions"));
        EXPECT_THROW(edit.Apply(changesSaved), EFileError);
    }
    EXPECT_EQ(BarrierOptions.Width(), 33);
    LocalOptions = std::make_unique<TMySettings>(S("VantraOptions"));
    edit.Apply(changesSaved);
    TMySettings saved(S("VantraOptions"));
    saved.Load();
    QString value;
    EXPECT_TRUE(saved.GetSettings(S("BarrierOptions.Width"), value));
    EXPECT_EQ(value, S("33"));
}

// ItemMatchingName returns the index of the item matching a style name, ignoring letter case, or
// -1 when none matches. Fill items do not follow the brush enum order, so FillStyleOfItem maps an
// index back to a style. Pen mode and pen style items do follow their enums.
TEST(AppearanceItems, StyleBoxesSelectByNameWithoutPrefix)
{
    EXPECT_EQ(ItemMatchingName(FillStyleItems(), BrushStyleName(bsSolid)), 0);
    EXPECT_EQ(ItemMatchingName(FillStyleItems(), BrushStyleName(bsVertical)), 7);
    EXPECT_EQ(ItemMatchingName(FillStyleItems(), BrushStyleName(bsBDiagonal)), 2);
    // Items whose texts no name gives: no item is selected.
    EXPECT_EQ(ItemMatchingName(FillStyleItems(), BrushStyleName(bsDiagCross)), -1);
    EXPECT_EQ(ItemMatchingName(PenModeItems(), PenModeName(pmMaskPenNot)), -1);
    EXPECT_EQ(ItemMatchingName(PenModeItems(), PenModeName(pmNotXor)), int(pmNotXor));
    EXPECT_EQ(ItemMatchingName(PenStyleItems(), PenStyleName(psInsideFrame)), int(psInsideFrame));
    EXPECT_EQ(ItemMatchingName(PenStyleItems(), S("PSDASH")), int(psDash)); // letter case does not count
    // Choosing an item gives the style it names.
    for (int i = 0; i < FillStyleItems().size(); ++i)
        if (FillStyleItems().at(i) != S("Diagonal Cross"))
            EXPECT_EQ(ItemMatchingName(FillStyleItems(), BrushStyleName(FillStyleOfItem(i))), i);
    // The "Diagonal Cross" item maps to bsDiagCross even though no name lookup ever selects it.
    EXPECT_EQ(FillStyleOfItem(5), bsDiagCross);
    EXPECT_EQ(PenModeItems().size(), 16);
}

} // namespace

// FieldRowComplete is checked for each index below OptionsFieldCount. The index is streamed so
// that a failure names the incomplete row.
TEST(AppearanceEdit, EveryFieldHasEveryPartOfItsRow)
{
    for (std::size_t index = 0; index < OptionsFieldCount; ++index)
        EXPECT_TRUE(TAppearanceEdit::FieldRowComplete(TOptionsField(index))) << index;
}
