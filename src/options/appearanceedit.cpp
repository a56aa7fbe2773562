#include "options/appearanceedit.h"

#include "options/optionchanges.h"
#include "support/messages.h"
#include "support/strlib.h"

#include <algorithm>

namespace {

constexpr size_t kCopyCount = 5;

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

struct FieldRule
{
    TOptionsGroup group;
    const char16_t *caption; // names the field in the range warning
};

FieldRule ruleOf(TOptionsField field)
{
    using F = TOptionsField;
    using G = TOptionsGroup;
    switch (field) {
    case F::BarrierHeight: return {G::Barrier, u"Barrier Height"};
    case F::BarrierWidth: return {G::Barrier, u"Barrier Width"};
    case F::BarrierVerSeparation: return {G::Barrier, u"Barrier Vertical separation"};
    case F::BarrierHorSeparation: return {G::Barrier, u"Barrier Horizontal Separation"};
    case F::BarrierPenWidth: return {G::Barrier, u"Barrier Pen Width"};
    case F::EventTreeRadius: return {G::EventTree, u"Node radius (pixels)"};
    case F::GateHeight: return {G::Gate, u"Gate Height"};
    case F::GateWidth: return {G::Gate, u"Gate Width"};
    case F::GateSeparation: return {G::Gate, u"Gate Separation"};
    case F::GatePenWidth: return {G::Gate, u"Gate Pen Width"};
    case F::ConditionHeight: return {G::Condition, u"Condition Height"};
    case F::ConditionWidth: return {G::Condition, u"Condition Width"};
    case F::ConditionRadius: return {G::Condition, u"Condition Corner's Diameter"};
    case F::ConditionPenWidth: return {G::Condition, u"Condition Pen Width"};
    case F::MeasureHeight: return {G::Measure, u"Measure Height"};
    case F::MeasureWidth: return {G::Measure, u"Measure Width"};
    case F::MeasureRadius: return {G::Measure, u"Measure Corner's Diameter"};
    case F::MeasureVerSeparation: return {G::Measure, u"Measure Vertical spacing"};
    case F::MeasureHorSeparation: return {G::Measure, u"Measure Horizontal spacing"};
    case F::MeasureOffsetX: return {G::Measure, u"Measure Offset X"};
    case F::MeasureOffsetY: return {G::Measure, u"Measure Offset Y"};
    case F::MeasurePenWidth: return {G::Measure, u"Measure Pen Width"};
    case F::SnapSize: return {G::Other, u"Size of Snap grid"};
    case F::Margin: return {G::Other, u"Margins around objects in graph"};
    case F::ConnectorRadius: return {G::Other, u"Radius of corners in connecting arrows"};
    }
    return {G::Other, u""};
}

void writeBool(TGenericSettings &store, const char *key, bool value)
{
    store.SetSettings(QString::fromLatin1(key), BoolToText(value));
}

void writeInt(TGenericSettings &store, const char *key, int value)
{
    store.SetSettingsInt(QString::fromLatin1(key), value);
}

} // namespace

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

TAppearanceEdit::TAppearanceEdit()
{
    Show();
}

void TAppearanceEdit::Show()
{
    m_changes.Clear();
    for (TOptionsGroup group : {TOptionsGroup::Barrier, TOptionsGroup::EventTree, TOptionsGroup::Condition,
                                TOptionsGroup::Gate, TOptionsGroup::Measure}) {
        copy(group).Assign(recordInForce(group, m_conditionType));
        m_marks[size_t(group)] = false;
    }
}

void TAppearanceEdit::Close()
{
    m_changes.Clear();
}

TGraphicsElementOptions &TAppearanceEdit::copy(TOptionsGroup group)
{
    const size_t index = size_t(group);
    return m_copies[index < kCopyCount ? index : 0];
}

const TGraphicsElementOptions &TAppearanceEdit::Copy(TOptionsGroup group) const
{
    const size_t index = size_t(group);
    return m_copies[index < kCopyCount ? index : 0];
}

int TAppearanceEdit::Field(TOptionsField field) const
{
    using F = TOptionsField;
    const TGraphicsElementOptions &c = Copy(ruleOf(field).group);
    switch (field) {
    case F::BarrierHeight:
    case F::GateHeight:
    case F::ConditionHeight:
    case F::MeasureHeight: return c.Height();
    case F::BarrierWidth:
    case F::GateWidth:
    case F::ConditionWidth:
    case F::MeasureWidth: return c.Width();
    case F::BarrierVerSeparation:
    case F::MeasureVerSeparation: return c.VerSeparation();
    case F::BarrierHorSeparation:
    case F::MeasureHorSeparation: return c.HorSeparation();
    case F::GateSeparation: return c.GateSeparation();
    case F::EventTreeRadius:
    case F::ConditionRadius:
    case F::MeasureRadius: return c.Radius();
    case F::BarrierPenWidth:
    case F::GatePenWidth:
    case F::ConditionPenWidth:
    case F::MeasurePenWidth: return c.Pen().Width;
    case F::MeasureOffsetX: return c.Offset.x();
    case F::MeasureOffsetY: return c.Offset.y();
    case F::SnapSize: return SnapSize;
    case F::Margin: return Margin;
    case F::ConnectorRadius: return ConnectorRadius;
    }
    return 0;
}

int TAppearanceEdit::fieldDefault(TOptionsField field) const
{
    using F = TOptionsField;
    const TGraphicsElementOptions &measure = Copy(TOptionsGroup::Measure);
    const TGraphicsElementOptions &barrier = Copy(TOptionsGroup::Barrier);
    switch (field) {
    case F::BarrierHeight:
    case F::GateHeight: return 50;
    case F::BarrierWidth: return 14;
    case F::BarrierVerSeparation:
    case F::BarrierHorSeparation:
    case F::GateSeparation:
    case F::MeasureHeight: return 40;
    case F::EventTreeRadius: return 7;
    case F::GateWidth: return 35;
    case F::ConditionHeight: return 60;
    case F::ConditionWidth:
    case F::MeasureWidth: return 80;
    case F::MeasureVerSeparation:
    case F::MeasureHorSeparation: return 35;
    case F::MeasureRadius: return measure.Height();
    case F::MeasureOffsetX: return measure.Width() / 2 + barrier.Width();
    case F::MeasureOffsetY: return measure.Height() / 2 + barrier.Height();
    case F::ConditionRadius:
    case F::ConnectorRadius: return 0;
    case F::BarrierPenWidth:
    case F::GatePenWidth:
    case F::ConditionPenWidth:
    case F::MeasurePenWidth:
    case F::SnapSize:
    case F::Margin: return 1;
    }
    return 0;
}

TOptionRange TAppearanceEdit::fieldRange(TOptionsField field) const
{
    using F = TOptionsField;
    const TGraphicsElementOptions &gate = Copy(TOptionsGroup::Gate);
    switch (field) {
    case F::BarrierHeight:
    case F::BarrierWidth:
    case F::GateHeight:
    case F::ConditionHeight:
    case F::ConditionWidth:
    case F::ConditionRadius:
    case F::EventTreeRadius:
    case F::MeasureHeight:
    case F::MeasureWidth:
    case F::MeasureRadius: return SizeOptionRange;
    // The gate's height is width plus separation and must stay a size the stores accept.
    case F::GateWidth:
        return {std::max(SizeOptionRange.Min, SizeOptionRange.Min - gate.GateSeparation()),
                std::min(SizeOptionRange.Max, SizeOptionRange.Max - gate.GateSeparation())};
    case F::GateSeparation:
        return {std::max(SpacingOptionRange.Min, SizeOptionRange.Min - gate.Width()),
                std::min(SpacingOptionRange.Max, SizeOptionRange.Max - gate.Width())};
    case F::BarrierVerSeparation:
    case F::BarrierHorSeparation:
    case F::MeasureVerSeparation:
    case F::MeasureHorSeparation:
    case F::MeasureOffsetX:
    case F::MeasureOffsetY: return SpacingOptionRange;
    case F::BarrierPenWidth:
    case F::GatePenWidth:
    case F::ConditionPenWidth:
    case F::MeasurePenWidth: return PenWidthOptionRange;
    case F::SnapSize: return SnapSizeOptionRange;
    case F::Margin: return MarginOptionRange;
    case F::ConnectorRadius: return ConnectorRadiusOptionRange;
    }
    return SizeOptionRange;
}

void TAppearanceEdit::storeField(TOptionsField field, int value)
{
    using F = TOptionsField;
    TGraphicsElementOptions &c = copy(ruleOf(field).group);
    switch (field) {
    case F::BarrierHeight:
    case F::ConditionHeight:
    case F::MeasureHeight: c.SetHeight(value); break;
    case F::BarrierWidth:
    case F::ConditionWidth:
    case F::MeasureWidth: c.SetWidth(value); break;
    case F::GateWidth:
        c.SetWidth(value);
        c.SetHeight(c.Width() + c.GateSeparation());
        break;
    case F::GateSeparation:
        c.SetGateSeparation(value);
        c.SetHeight(c.Width() + c.GateSeparation());
        break;
    case F::GateHeight: break;
    case F::BarrierVerSeparation:
    case F::MeasureVerSeparation: c.SetVerSeparation(value); break;
    case F::BarrierHorSeparation:
    case F::MeasureHorSeparation: c.SetHorSeparation(value); break;
    case F::EventTreeRadius:
    case F::ConditionRadius:
    case F::MeasureRadius: c.SetRadius(value); break;
    case F::BarrierPenWidth:
    case F::GatePenWidth:
    case F::ConditionPenWidth:
    case F::MeasurePenWidth: c.Pen().Width = value; break;
    case F::MeasureOffsetX: c.Offset.setX(value); break;
    case F::MeasureOffsetY: c.Offset.setY(value); break;
    case F::SnapSize: SnapSize = value; break;
    case F::Margin: Margin = value; break;
    case F::ConnectorRadius: ConnectorRadius = value; break;
    }
}

int TAppearanceEdit::SetField(TOptionsField field, const QString &text)
{
    if (field == TOptionsField::GateHeight)
        return Field(field); // shown only, computed from width and separation
    const TOptionRange range = fieldRange(field);
    const int fallback = std::clamp(fieldDefault(field), range.Min, range.Max);
    int value = TextToIntDef(text, fallback);
    // The snap grid and the margin are at least 1, the corner radius at least 0, whatever is typed.
    if (field == TOptionsField::SnapSize || field == TOptionsField::Margin)
        value = std::max(value, 1);
    else if (field == TOptionsField::ConnectorRadius)
        value = std::max(value, 0);
    const FieldRule rule = ruleOf(field);
    value = OptionInRange(QString::fromUtf16(rule.caption), value, range, fallback);
    storeField(field, value);
    mark(rule.group);
    return Field(field);
}

bool TAppearanceEdit::FillLocked(TOptionsGroup group)
{
    if (group != TOptionsGroup::Gate)
        return false;
    MessageDlg(QStringLiteral("Sorry, this action is not implemented yet"), MessageKind::Warning, mbOK);
    return true;
}

void TAppearanceEdit::SetBrushColor(TOptionsGroup group, TColor color)
{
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
    if (font.Name.isEmpty() || font.Name.size() > MaxAppearanceTextLength) {
        MessageDlg(QStringLiteral("A font name must have 1 to %1 characters; the font stays as it was.")
                       .arg(MaxAppearanceTextLength),
                   MessageKind::Warning, mbOK);
        return;
    }
    TFont chosen = font;
    chosen.Size = OptionInRange(QStringLiteral("Font size"), font.Size, FontSizeOptionRange, copy(group).Font().Size);
    copy(group).SetFont(chosen);
    mark(group);
}

void TAppearanceEdit::SetUseIssueColor(bool on)
{
    copy(TOptionsGroup::Measure).Brush().Color = on ? 0 : DefaultMeasureColor;
    mark(TOptionsGroup::Measure);
}

void TAppearanceEdit::SetMatrixColorsConseq(bool on)
{
    MatrixColorsConseq = on;
    mark(TOptionsGroup::Condition);
}

void TAppearanceEdit::SetColorDepth(int bits)
{
    ColorDepth = bits;
    mark(TOptionsGroup::Other);
}

void TAppearanceEdit::SetArrowAlign(int index)
{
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
    ShowMarkDependencyString = text.left(MaxAppearanceTextLength);
    mark(TOptionsGroup::Other);
}

bool TAppearanceEdit::SwitchConditionType(TConditionChoice type)
{
    if (type == m_conditionType)
        return true;
    if (Marked(TOptionsGroup::Condition)) {
        const MessageButton answer = MessageDlg(saveQuestion(m_conditionType), MessageKind::Confirmation,
                                                mbYes | mbNo | mbCancel, 0, mbYes);
        if (answer == mbCancel)
            return false;
        if (answer == mbYes)
            ConditionRecord(m_conditionType).Assign(Copy(TOptionsGroup::Condition));
    }
    m_conditionType = type;
    copy(TOptionsGroup::Condition).Assign(ConditionRecord(type));
    m_marks[size_t(TOptionsGroup::Condition)] = false;
    return true;
}

void TAppearanceEdit::Apply(bool &changesSaved)
{
    for (TOptionsGroup group : {TOptionsGroup::Barrier, TOptionsGroup::EventTree, TOptionsGroup::Condition,
                                TOptionsGroup::Gate, TOptionsGroup::Measure}) {
        if (!Marked(group))
            continue;
        recordInForce(group, m_conditionType).Assign(Copy(group));
        Copy(group).WriteSettings(m_changes, QString::fromLatin1(recordPrefix(group, m_conditionType)));
        m_marks[size_t(group)] = false;
        changesSaved = false;
    }
    if (Marked(TOptionsGroup::Other)) {
        // The mark text and the colour depth are kept for this run only.
        writeInt(m_changes, "SnapSize", SnapSize);
        writeInt(m_changes, "Margin", Margin);
        writeBool(m_changes, "MatrixColorsConseq", MatrixColorsConseq);
        writeBool(m_changes, "ShowProbabilityInGraph", ShowProbabilityInGraph);
        writeBool(m_changes, "ShowMarkDependency", ShowMarkDependency);
        writeInt(m_changes, "ConnectorRadius", ConnectorRadius);
        writeInt(m_changes, "ArrowAlign", ArrowAlign);
        m_marks[size_t(TOptionsGroup::Other)] = false;
        changesSaved = false;
    }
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
    const QString wanted = name.mid(2);
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
