#pragma once

#include "appearance/graphicsoptions.h"
#include "settings/settingsstore.h"

#include <QString>
#include <QStringList>
#include <array>

// The rules behind the Colours and Sizes dialog: working copies of the appearance records with
// their change marks, numbers typed into its fields, and applying the changes to the records in
// force and to the option stores. The dialog only shows this state and forwards what the user does.

/// The groups the dialog marks as changed, in the order in which they are applied.
enum class TOptionsGroup { Barrier, EventTree, Condition, Gate, Measure, Other };

/// The dialog's "Condition type" choices, in the order of its group.
enum TConditionChoice { ccInitial, ccIntermediate, ccCritical, ccConsequence };

/// The numeric fields of the dialog.
enum class TOptionsField {
    BarrierHeight, BarrierWidth, BarrierVerSeparation, BarrierHorSeparation, BarrierPenWidth,
    EventTreeRadius,
    GateHeight, GateWidth, GateSeparation, GatePenWidth,
    ConditionHeight, ConditionWidth, ConditionRadius, ConditionPenWidth,
    MeasureHeight, MeasureWidth, MeasureRadius, MeasureVerSeparation, MeasureHorSeparation,
    MeasureOffsetX, MeasureOffsetY, MeasurePenWidth,
    SnapSize, Margin, ConnectorRadius,
};
/// One past the last field: the number of rows of the fields table.
inline constexpr std::size_t OptionsFieldCount = std::size_t(TOptionsField::ConnectorRadius) + 1;

/// The appearance record in force for a condition type.
TGraphicsElementOptions &ConditionRecord(TConditionChoice type);

class TAppearanceEdit
{
public:
    TAppearanceEdit();

    /// Showing the dialog: copies of the records in force (the condition copy of the chosen
    /// condition type), an empty change store and clear appearance marks. The Other mark and the
    /// chosen condition type stay as they were.
    void Show();
    /// Closing: the change store goes.
    void Close();

    /// The working copy of a group; the Other group has none and gives the barrier copy.
    const TGraphicsElementOptions &Copy(TOptionsGroup group) const;
    bool Marked(TOptionsGroup group) const { return m_marks[size_t(group)]; }
    TConditionChoice ConditionType() const { return m_conditionType; }
    /// What applying has written while the dialog is open.
    const TGenericSettings &Changes() const { return m_changes; }

    /// The value a numeric field shows: of its working copy, or the global of the Other tab.
    int Field(TOptionsField field) const;
    /// Takes the text typed into a field and returns the value it shows now. Text that is no
    /// number takes the field's default (with TextToIntDef's message when it looks like one); a
    /// number outside what the stores accept takes the default with a warning. Marks the group;
    /// the Other tab's options change at once. The read-only gate height changes nothing.
    int SetField(TOptionsField field, const QString &text);
    /// The field's row of the fields table has every part (for the checks over the table).
    static bool FieldRowComplete(TOptionsField field);

    /// Gates keep their fill in this edition: for the gate group, shows "Sorry, this action is not
    /// implemented yet" and returns true.
    static bool FillLocked(TOptionsGroup group);
    /// A measure fill colour of 0 also checks "Use Fill color from Management Issue color".
    void SetBrushColor(TOptionsGroup group, TColor color);
    void SetBrushStyle(TOptionsGroup group, TBrushStyle style);
    void SetPenColor(TOptionsGroup group, TColor color);
    void SetPenStyle(TOptionsGroup group, TPenStyle style);
    void SetPenMode(TOptionsGroup group, TPenMode mode);
    /// A name longer than the stores accept or a size outside their range is refused with a warning.
    void SetFont(TOptionsGroup group, const TFont &font);

    /// Measures: fill colour 0 (each measure takes its management issue's colour) or cream.
    void SetUseIssueColor(bool on);
    bool UseIssueColor() const { return Copy(TOptionsGroup::Measure).Brush().Color == 0; }
    /// In force at once; marks the condition group.
    void SetMatrixColorsConseq(bool on);
    void SetColorDepth(int bits);
    /// In force at once; marks nothing.
    void SetArrowAlign(int index);
    void SetShowProbability(bool on);
    void SetMarkDependency(bool on);
    void SetMarkText(const QString &text);

    /// The question to ask before switching the condition copy to that type: whether to keep the
    /// unapplied condition changes (Yes, No or Cancel). Empty when there is nothing to ask.
    QString ConditionSwitchQuestion(TConditionChoice type) const;
    /// Switches the condition copy to another condition type. keepChanges (the answer Yes) puts the
    /// unapplied condition changes into the old type's record at once; otherwise they are dropped.
    void SwitchConditionType(TConditionChoice type, bool keepChanges);

    /// "Accept w/o close" and "Accept": every marked group into its record in force and into the
    /// change store, the marks cleared and changesSaved cleared for each; then the change store
    /// merged where options are kept. Throws EFileError when the local options cannot be saved.
    void Apply(bool &changesSaved);

private:
    TGraphicsElementOptions &copy(TOptionsGroup group);
    void mark(TOptionsGroup group) { m_marks[size_t(group)] = true; }

    std::array<TGraphicsElementOptions, 5> m_copies;
    std::array<bool, 6> m_marks{};
    TConditionChoice m_conditionType = ccIntermediate;
    TGenericSettings m_changes;
};

/// Item texts of the fill style boxes; they are not in the order of TBrushStyle.
const QStringList &FillStyleItems();
TBrushStyle FillStyleOfItem(int index);
/// Item texts of the pen style boxes, the item index being the TPenStyle.
const QStringList &PenStyleItems();
/// Item texts of the pen mode boxes, the item index being the TPenMode.
const QStringList &PenModeItems();
/// Item texts of the colour depth box.
const QStringList &ColorDepthItems();
/// The item whose text equals the name without its first two letters ("bsSolid" selects
/// "Solid"), ignoring letter case; -1 when none does.
int ItemMatchingName(const QStringList &items, const QString &name);
