/*
 * Keeps the working state behind the appearance dialog: one working copy of each appearance
 * record, a changed mark per group, and the batch of option entries written when applying. Show
 * copies the records in force into the copies and clears their marks; the setters and SetField
 * change a copy, or an Other-tab global at once, and mark its group. Apply puts each marked copy
 * back into its record in force and into the batch, then merges the batch where options are kept.
 * A static table of field rows routes each numeric field to its group, getter, setter, accepted
 * range and default, and the condition copy follows m_conditionType, which SwitchConditionType
 * changes.
 */
#include "options/appearanceedit.h"

#include "options/optionchanges.h"
#include "options/options.h"
#include "support/messages.h"
#include "support/strlib.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// Number of working copies, one per group from Barrier to Measure; Other has none, so an index at
// or beyond this count falls back to copy 0.
constexpr size_t kCopyCount = 5;

// Settings key prefix under which a group's record is written; for conditions it follows the
// chosen condition type. Other, or a condition value outside the four choices, gives an empty
// prefix.
const char *recordPrefix(TOptionsGroup group, TConditionChoice conditionType)
{
    switch (group) {
    case TOptionsGroup::Barrier: return "BarrierOptions";
    case TOptionsGroup::EventTree: return "EventTreeOptions";
    case TOptionsGroup::Gate: return "GateOptions";
    case TOptionsGroup::Measure: return "MeasureOptions";
    case TOptionsGroup::Condition:
        switch (conditionType) {
        case ccInitial: return "InitialCondOptions";
        case ccIntermediate: return "IntermediateCondOptions";
        case ccCritical: return "CriticalCondOptions";
        case ccConsequence: return "ConsequenceOptions";
        }
        break;
    case TOptionsGroup::Other: break;
    }
    return "";
}

// The global record that a group's copy is filled from and applied back to. Barrier and Other both
// give BarrierOptions, as Copy gives the barrier copy for Other.
TGraphicsElementOptions &recordInForce(TOptionsGroup group, TConditionChoice conditionType)
{
    switch (group) {
    case TOptionsGroup::EventTree: return EventTreeOptions;
    case TOptionsGroup::Gate: return GateOptions;
    case TOptionsGroup::Measure: return MeasureOptions;
    case TOptionsGroup::Condition: return ConditionRecord(conditionType);
    case TOptionsGroup::Barrier:
    case TOptionsGroup::Other: break;
    }
    return BarrierOptions;
}

// The question names the type being left, whose unapplied changes would be kept or dropped; a
// value outside the four choices gives an empty question.
QString saveQuestion(TConditionChoice type)
{
    switch (type) {
    case ccInitial: return QStringLiteral("Do you want to save the changes made to the Initial Conditions settings?");
    case ccIntermediate:
        return QStringLiteral("Do you want to save the changes made to the Intermediate Conditions settings?");
    case ccCritical: return QStringLiteral("Do you want to save the changes made to the Critical Conditions settings?");
    case ccConsequence: return QStringLiteral("Do you want to save the changes made to the Consequence settings?");
    }
    return {};
}

/// One numeric field of the dialog: its group, the caption naming it in the range warning, where its
/// value lives, the values the stores accept, what text that is no number gives, and the least
/// value typing can give.
struct FieldRow
{
    // The table is indexed by this value, and FieldRowComplete checks that each row's field
    // matches its index.
    TOptionsField field;
    TOptionsGroup group;
    // UTF-16 caption handed to OptionInRange for its range warning.
    const char16_t *caption;
    // Reads the field from the group's working copy; Other rows ignore the copy and read their
    // global.
    int (*value)(const TGraphicsElementOptions &copy);
    void (*store)(TGraphicsElementOptions &copy, int value);
    // A function of the edit rather than a fixed range, so gate width and separation can bound
    // each other.
    TOptionRange (*range)(const TAppearanceEdit &edit);
    // Default for text that is no number and for numbers out of range; SetField clamps it into the
    // range first.
    int (*fallback)(const TAppearanceEdit &edit);
    // Floor applied to the parsed number before the range check; the lowest int leaves every value
    // as it is.
    int least = std::numeric_limits<int>::min();
};

using Record = TGraphicsElementOptions;
using Edit = TAppearanceEdit;

// Turns a global range into a row's range function; the range is bound by reference, so it is read
// at each call.
template<TOptionRange const &Range>
TOptionRange fixed(const Edit &)
{
    return Range;
}

// Turns a fixed default into a row's fallback function.
template<int Value>
int constant(const Edit &)
{
    return Value;
}

// Adapters from record members to the table's getter and setter pointer types.
int height(const Record &c) { return c.Height(); }
void setHeight(Record &c, int value) { c.SetHeight(value); }
int width(const Record &c) { return c.Width(); }
void setWidth(Record &c, int value) { c.SetWidth(value); }
int verSeparation(const Record &c) { return c.VerSeparation(); }
void setVerSeparation(Record &c, int value) { c.SetVerSeparation(value); }
int horSeparation(const Record &c) { return c.HorSeparation(); }
void setHorSeparation(Record &c, int value) { c.SetHorSeparation(value); }
int radius(const Record &c) { return c.Radius(); }
void setRadius(Record &c, int value) { c.SetRadius(value); }
int penWidth(const Record &c) { return c.Pen().Width; }
void setPenWidth(Record &c, int value) { c.Pen().Width = value; }

// The gate's height is width plus separation and must stay a size the stores accept.
TOptionRange gateWidthRange(const Edit &edit)
{
    // Width plus separation must lie in SizeOptionRange, so both size bounds shift down by the
    // current separation and are then intersected with the size range. With a size range of 5 to
    // 500 and separation 40: max(5, -35) = 5 and min(500, 460) = 460, so width may be 5 to 460.
    const int separation = edit.Copy(TOptionsGroup::Gate).GateSeparation();
    return {std::max(SizeOptionRange.Min, SizeOptionRange.Min - separation),
            std::min(SizeOptionRange.Max, SizeOptionRange.Max - separation)};
}

TOptionRange gateSeparationRange(const Edit &edit)
{
    // The same rule seen from the separation: it stays in the spacing range and keeps width plus
    // separation in the size range. With width 35 and a size range of 5 to 500, the upper bound is
    // min(spacing max, 465).
    const int gateWidth = edit.Copy(TOptionsGroup::Gate).Width();
    return {std::max(SpacingOptionRange.Min, SizeOptionRange.Min - gateWidth),
            std::min(SpacingOptionRange.Max, SizeOptionRange.Max - gateWidth)};
}

// Finds a field's row in a table built on the first call. Rows must follow TOptionsField's order;
// the static_assert checks only their count, and FieldRowComplete checks each row's field.
const FieldRow &fieldRow(TOptionsField field)
{
    using F = TOptionsField;
    using G = TOptionsGroup;
    // Range functions for the rows whose range depends on no other field.
    constexpr auto size = fixed<SizeOptionRange>;
    constexpr auto spacing = fixed<SpacingOptionRange>;
    constexpr auto pen = fixed<PenWidthOptionRange>;
    static const FieldRow rows[] = {
        {F::BarrierHeight, G::Barrier, u"Barrier Height", height, setHeight, size, constant<50>},
        {F::BarrierWidth, G::Barrier, u"Barrier Width", width, setWidth, size, constant<14>},
        {F::BarrierVerSeparation, G::Barrier, u"Barrier Vertical separation", verSeparation, setVerSeparation, spacing,
         constant<40>},
        {F::BarrierHorSeparation, G::Barrier, u"Barrier Horizontal Separation", horSeparation, setHorSeparation,
         spacing, constant<40>},
        {F::BarrierPenWidth, G::Barrier, u"Barrier Pen Width", penWidth, setPenWidth, pen, constant<1>},
        {F::EventTreeRadius, G::EventTree, u"Node radius (pixels)", radius, setRadius, size, constant<7>},
        // Shown only: computed from width and separation.
        {F::GateHeight, G::Gate, u"Gate Height", height, [](Record &, int) {}, size, constant<50>},
        {F::GateWidth, G::Gate, u"Gate Width", width,
         [](Record &c, int value) {
             // Storing the width also recomputes height as width plus separation, so the read-only
             // gate height stays in step.
             c.SetWidth(value);
             c.SetHeight(c.Width() + c.GateSeparation());
         },
         gateWidthRange, constant<35>},
        {F::GateSeparation, G::Gate, u"Gate Separation", [](const Record &c) { return c.GateSeparation(); },
         [](Record &c, int value) {
             // The same height recomputation, so height follows whichever of the two was changed
             // last.
             c.SetGateSeparation(value);
             c.SetHeight(c.Width() + c.GateSeparation());
         },
         gateSeparationRange, constant<40>},
        {F::GatePenWidth, G::Gate, u"Gate Pen Width", penWidth, setPenWidth, pen, constant<1>},
        {F::ConditionHeight, G::Condition, u"Condition Height", height, setHeight, size, constant<60>},
        {F::ConditionWidth, G::Condition, u"Condition Width", width, setWidth, size, constant<80>},
        {F::ConditionRadius, G::Condition, u"Condition Corner's Diameter", radius, setRadius, size, constant<0>},
        {F::ConditionPenWidth, G::Condition, u"Condition Pen Width", penWidth, setPenWidth, pen, constant<1>},
        {F::MeasureHeight, G::Measure, u"Measure Height", height, setHeight, size, constant<40>},
        {F::MeasureWidth, G::Measure, u"Measure Width", width, setWidth, size, constant<80>},
        {F::MeasureRadius, G::Measure, u"Measure Corner's Diameter", radius, setRadius, size,
         [](const Edit &edit) { return edit.Copy(TOptionsGroup::Measure).Height(); }},
        {F::MeasureVerSeparation, G::Measure, u"Measure Vertical spacing", verSeparation, setVerSeparation, spacing,
         constant<35>},
        {F::MeasureHorSeparation, G::Measure, u"Measure Horizontal spacing", horSeparation, setHorSeparation, spacing,
         constant<35>},
        {F::MeasureOffsetX, G::Measure, u"Measure Offset X", [](const Record &c) { return c.Offset.x(); },
         [](Record &c, int value) { c.Offset.setX(value); }, spacing,
         [](const Edit &edit) {
             // Default X offset from the current copies: half the measure width plus the barrier
             // width, e.g. 80 / 2 + 14 = 54.
             return edit.Copy(TOptionsGroup::Measure).Width() / 2 + edit.Copy(TOptionsGroup::Barrier).Width();
         }},
        {F::MeasureOffsetY, G::Measure, u"Measure Offset Y", [](const Record &c) { return c.Offset.y(); },
         [](Record &c, int value) { c.Offset.setY(value); }, spacing,
         [](const Edit &edit) {
             // Vertical counterpart: half the measure height plus the barrier height, e.g. 40 / 2
             // + 50 = 70.
             return edit.Copy(TOptionsGroup::Measure).Height() / 2 + edit.Copy(TOptionsGroup::Barrier).Height();
         }},
        {F::MeasurePenWidth, G::Measure, u"Measure Pen Width", penWidth, setPenWidth, pen, constant<1>},
        // The Other tab's options are globals, in force at once; typing gives at least the least value.
        {F::SnapSize, G::Other, u"Size of Snap grid", [](const Record &) { return SnapSize; },
         [](Record &, int value) { SnapSize = value; }, fixed<SnapSizeOptionRange>, constant<1>, 1},
        {F::Margin, G::Other, u"Margins around objects in graph", [](const Record &) { return Margin; },
         [](Record &, int value) { Margin = value; }, fixed<MarginOptionRange>, constant<1>, 1},
        {F::ConnectorRadius, G::Other, u"Radius of corners in connecting arrows",
         [](const Record &) { return ConnectorRadius; }, [](Record &, int value) { ConnectorRadius = value; },
         fixed<ConnectorRadiusOptionRange>, constant<0>, 0},
    };
    // Compilation fails when a field is added without a row, or a row without a field.
    static_assert(std::size(rows) == OptionsFieldCount);
    const auto index = std::size_t(field);
    // A field value beyond the table falls back to the first row instead of reading past the end.
    return rows[index < std::size(rows) ? index : 0];
}

} // namespace

// Intermediate, and any value outside the four choices, gives IntermediateCondOptions.
TGraphicsElementOptions &ConditionRecord(TConditionChoice type)
{
    switch (type) {
    case ccInitial: return InitialCondOptions;
    case ccCritical: return CriticalCondOptions;
    case ccConsequence: return ConsequenceOptions;
    case ccIntermediate: break;
    }
    return IntermediateCondOptions;
}

// m_conditionType is already Intermediate from its initializer, so the first condition copy comes
// from the intermediate record.
TAppearanceEdit::TAppearanceEdit()
{
    Show();
}

void TAppearanceEdit::Show()
{
    // Pending entries from an earlier showing are dropped before the copies are refreshed.
    m_changes.Clear();
    // Other is left out: it has no copy, and its mark stays as it was.
    for (TOptionsGroup group : {TOptionsGroup::Barrier, TOptionsGroup::EventTree, TOptionsGroup::Condition,
                                TOptionsGroup::Gate, TOptionsGroup::Measure}) {
        // The condition copy comes from the record of the currently chosen condition type.
        copy(group).Assign(recordInForce(group, m_conditionType));
        m_marks[size_t(group)] = false;
    }
}

void TAppearanceEdit::Close()
{
    // Only the change store is cleared; copies and marks stay until the next Show.
    m_changes.Clear();
}

TGraphicsElementOptions &TAppearanceEdit::copy(TOptionsGroup group)
{
    const size_t index = size_t(group);
    // Other, or any group beyond the copies, reaches the barrier copy; SetField's Other rows are
    // handed this copy, but their setters write globals instead.
    return m_copies[index < kCopyCount ? index : 0];
}

const TGraphicsElementOptions &TAppearanceEdit::Copy(TOptionsGroup group) const
{
    const size_t index = size_t(group);
    return m_copies[index < kCopyCount ? index : 0];
}

// For Other rows the copy is passed, but the getter returns the global.
int TAppearanceEdit::Field(TOptionsField field) const
{
    const FieldRow &row = fieldRow(field);
    return row.value(Copy(row.group));
}

int TAppearanceEdit::SetField(TOptionsField field, const QString &text)
{
    const FieldRow &row = fieldRow(field);
    if (field == TOptionsField::GateHeight)
        return Field(field); // shown only, computed from width and separation
    // The range is computed first so that the fallback can be clamped into it; for gate width and
    // separation it depends on the other field's current value.
    const TOptionRange range = row.range(*this);
    // Clamping keeps the default itself inside the range: a measure radius default taken from a
    // height above the size maximum becomes that maximum.
    const int fallback = std::clamp(row.fallback(*this), range.Min, range.Max);
    // Text that is no number becomes the fallback; the floor then raises anything below it, so a
    // typed 0 or negative snap size becomes 1 before the range check.
    const int value = std::max(TextToIntDef(text, fallback), row.least);
    // A value in range is stored as given; otherwise OptionInRange gives the fallback and warns,
    // naming the caption.
    row.store(copy(row.group), OptionInRange(QString::fromUtf16(row.caption), value, range, fallback));
    // The group is marked even when the stored value equals the old one.
    mark(row.group);
    // Returns what was stored; for gate width and separation the height has moved as well.
    return Field(field);
}

bool TAppearanceEdit::FieldRowComplete(TOptionsField field)
{
    const FieldRow &row = fieldRow(field);
    // False when the lookup landed on another field's row, as an out-of-range field lands on row
    // 0, or when any part of the row is missing.
    return row.field == field && row.caption && row.value && row.store && row.range && row.fallback;
}

bool TAppearanceEdit::FillLocked(TOptionsGroup group)
{
    // Only the gate group is locked; every other group passes without a message.
    if (group != TOptionsGroup::Gate)
        return false;
    MessageDlg(QStringLiteral("Sorry, this action is not implemented yet"), MessageKind::Warning, mbOK);
    return true;
}

void TAppearanceEdit::SetBrushColor(TOptionsGroup group, TColor color)
{
    // Other has no brush; a gate fill is refused after FillLocked's message, and nothing is
    // marked.
    if (group == TOptionsGroup::Other || FillLocked(group))
        return;
    copy(group).Brush().Color = color;
    mark(group);
}

void TAppearanceEdit::SetBrushStyle(TOptionsGroup group, TBrushStyle style)
{
    if (group == TOptionsGroup::Other || FillLocked(group))
        return;
    copy(group).Brush().Style = style;
    mark(group);
}

// Unlike fills, pen changes are allowed for gates; only Other, which has no record, is ignored.
void TAppearanceEdit::SetPenColor(TOptionsGroup group, TColor color)
{
    if (group == TOptionsGroup::Other)
        return;
    copy(group).Pen().Color = color;
    mark(group);
}

void TAppearanceEdit::SetPenStyle(TOptionsGroup group, TPenStyle style)
{
    if (group == TOptionsGroup::Other)
        return;
    copy(group).Pen().Style = style;
    mark(group);
}

void TAppearanceEdit::SetPenMode(TOptionsGroup group, TPenMode mode)
{
    if (group == TOptionsGroup::Other)
        return;
    copy(group).Pen().Mode = mode;
    mark(group);
}

void TAppearanceEdit::SetFont(TOptionsGroup group, const TFont &font)
{
    if (group == TOptionsGroup::Other)
        return;
    // An empty name, or one longer than the stores accept, leaves the font as it was and marks
    // nothing.
    if (font.Name.isEmpty() || font.Name.size() > MaxAppearanceTextLength) {
        MessageDlg(QStringLiteral("A font name must have 1 to %1 characters; the font stays as it was.")
                       .arg(MaxAppearanceTextLength),
                   MessageKind::Warning, mbOK);
        return;
    }
    TFont chosen = font;
    // An out-of-range size falls back to the copy's current size with OptionInRange's warning, so
    // the rest of the font is still taken.
    chosen.Size = OptionInRange(QStringLiteral("Font size"), font.Size, FontSizeOptionRange, copy(group).Font().Size);
    copy(group).SetFont(chosen);
    mark(group);
}

void TAppearanceEdit::SetUseIssueColor(bool on)
{
    // Colour 0 is what UseIssueColor tests for; turning it off sets DefaultMeasureColor, not a
    // colour chosen earlier.
    copy(TOptionsGroup::Measure).Brush().Color = on ? 0 : DefaultMeasureColor;
    mark(TOptionsGroup::Measure);
}

void TAppearanceEdit::SetMatrixColorsConseq(bool on)
{
    // The global changes at once, yet the condition group is marked rather than Other.
    MatrixColorsConseq = on;
    mark(TOptionsGroup::Condition);
}

void TAppearanceEdit::SetColorDepth(int bits)
{
    // The global changes at once; the Other mark makes the next Apply write the Other keys.
    ColorDepth = bits;
    mark(TOptionsGroup::Other);
}

void TAppearanceEdit::SetArrowAlign(int index)
{
    // The index is clamped into ArrowAlignOptionRange before narrowing to a byte, so -1 becomes
    // the range minimum; no group is marked.
    ArrowAlign = static_cast<unsigned char>(std::clamp(index, ArrowAlignOptionRange.Min, ArrowAlignOptionRange.Max));
}

void TAppearanceEdit::SetShowProbability(bool on)
{
    ShowProbabilityInGraph = on;
    mark(TOptionsGroup::Other);
}

void TAppearanceEdit::SetMarkDependency(bool on)
{
    ShowMarkDependency = on;
    mark(TOptionsGroup::Other);
}

void TAppearanceEdit::SetMarkText(const QString &text)
{
    // Text longer than the stores accept is cut to that length, not refused.
    ShowMarkDependencyString = text.left(MaxAppearanceTextLength);
    mark(TOptionsGroup::Other);
}

QString TAppearanceEdit::ConditionSwitchQuestion(TConditionChoice type) const
{
    // Nothing to ask when the type is unchanged or the condition copy has no unapplied changes.
    if (type == m_conditionType || !Marked(TOptionsGroup::Condition))
        return {};
    return saveQuestion(m_conditionType);
}

void TAppearanceEdit::SwitchConditionType(TConditionChoice type, bool keepChanges)
{
    if (type == m_conditionType)
        return;
    // Keeping writes the old copy into its record in force only; the change store is not touched
    // here.
    if (keepChanges && Marked(TOptionsGroup::Condition))
        ConditionRecord(m_conditionType).Assign(Copy(TOptionsGroup::Condition));
    m_conditionType = type;
    // The copy is refilled from the new type's record and unmarked, which drops any changes that
    // were not kept.
    copy(TOptionsGroup::Condition).Assign(ConditionRecord(type));
    m_marks[size_t(TOptionsGroup::Condition)] = false;
}

void TAppearanceEdit::Apply(bool &changesSaved)
{
    // Groups are applied in enum order, Barrier to Measure; each marked copy goes first into its
    // record in force, then into the batch under its prefix.
    for (TOptionsGroup group : {TOptionsGroup::Barrier, TOptionsGroup::EventTree, TOptionsGroup::Condition,
                                TOptionsGroup::Gate, TOptionsGroup::Measure}) {
        if (!Marked(group))
            continue;
        // The condition copy goes to the record of the type chosen at this moment.
        recordInForce(group, m_conditionType).Assign(Copy(group));
        Copy(group).WriteSettings(m_changes, QString::fromLatin1(recordPrefix(group, m_conditionType)));
        m_marks[size_t(group)] = false;
        // changesSaved is only cleared here, never set; when nothing is marked it stays as it was.
        changesSaved = false;
    }
    // Other's options are globals already in force, so only their keys are passed to
    // WriteOptionKeys.
    if (Marked(TOptionsGroup::Other)) {
        // The mark text and the colour depth are kept for this run only.
        WriteOptionKeys(m_changes, {QStringLiteral("SnapSize"), QStringLiteral("Margin"),
                                    QStringLiteral("MatrixColorsConseq"), QStringLiteral("ShowProbabilityInGraph"),
                                    QStringLiteral("ShowMarkDependency"), QStringLiteral("ConnectorRadius"),
                                    QStringLiteral("ArrowAlign")});
        m_marks[size_t(TOptionsGroup::Other)] = false;
        changesSaved = false;
    }
    // Called even when nothing was marked, since MergeOptionChanges returns at once on an empty
    // batch. The batch is not cleared, so entries from an earlier Apply in the same showing are
    // merged again.
    MergeOptionChanges(m_changes);
}

const QStringList &FillStyleItems()
{
    static const QStringList items = {QStringLiteral("Solid"),      QStringLiteral("Clear"),
                                      QStringLiteral("BDiagonal"),  QStringLiteral("FDiagonal"),
                                      QStringLiteral("Cross"),      QStringLiteral("Diagonal Cross"),
                                      QStringLiteral("Horizontal"), QStringLiteral("Vertical")};
    return items;
}

TBrushStyle FillStyleOfItem(int index)
{
    static constexpr TBrushStyle styles[] = {bsSolid, bsClear,      bsBDiagonal, bsFDiagonal,
                                             bsCross, bsDiagCross, bsHorizontal, bsVertical};
    // The array follows FillStyleItems item by item; an index outside it gives bsSolid.
    return index >= 0 && index < int(std::size(styles)) ? styles[index] : bsSolid;
}

const QStringList &PenStyleItems()
{
    static const QStringList items = {QStringLiteral("Solid"),      QStringLiteral("Dash"),
                                      QStringLiteral("Dot"),        QStringLiteral("DashDot"),
                                      QStringLiteral("DashDotDot"), QStringLiteral("Clear"),
                                      QStringLiteral("InsideFrame")};
    return items;
}

const QStringList &PenModeItems()
{
    static const QStringList items = {
        QStringLiteral("Black"),       QStringLiteral("White"),      QStringLiteral("Nop"),
        QStringLiteral("Not"),         QStringLiteral("Copy"),       QStringLiteral("NotCopy"),
        QStringLiteral("MergePenNot"), QStringLiteral("MaskPenNot."), QStringLiteral("MergeNotPen"),
        QStringLiteral("MaskNotPen"),  QStringLiteral("Merge"),      QStringLiteral("NotMerge"),
        QStringLiteral("Mask"),        QStringLiteral("NotMask"),    QStringLiteral("Xor"),
        QStringLiteral("NotXor")};
    return items;
}

const QStringList &ColorDepthItems()
{
    static const QStringList items = {QStringLiteral("1"),  QStringLiteral("4"),  QStringLiteral("8"),
                                      QStringLiteral("15"), QStringLiteral("16"), QStringLiteral("24"),
                                      QStringLiteral("32")};
    return items;
}

int ItemMatchingName(const QStringList &items, const QString &name)
{
    // The first two characters of the name, the enum prefix such as "bs", are dropped; a shorter
    // name leaves an empty string, which matches only an empty item.
    const QString wanted = name.mid(2);
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
