/*
 * Holds the global appearance records of the eight drawable element kinds and the global drawing
 * options, fills them with defaults, and reads and writes each record as settings keys under a
 * prefix, such as "GateOptions.Brush.Color". setDefaultRecords holds the default values and serves
 * two callers: SetDefaultOptions, which fills the globals, and defaultRecord, which fills a
 * private copy that ReadSettings falls back to when a stored value is refused. Style enums travel
 * through the stores as the texts of the name tables, looked up by ordinal. ResetAppearanceGlobals
 * rebuilds the records before applying the defaults, because the defaults set only some fields.
 */
#include "appearance/graphicsoptions.h"

#include "settings/settingsstore.h"
#include "support/errors.h"
#include "support/messages.h"

#include <array>

namespace {
// The options SetDefaultOptions keeps: they start with these values.
constexpr int kStartColorDepth = 24;
constexpr bool kStartShowMeasuresInGraph = false;
} // namespace

// These initial values match what ResetAppearanceGlobals restores, so a reset gives the same state
// as program start.
int SnapSize = DefaultSnapSize;
int Margin = DefaultMargin;
int ConnectorRadius = DefaultConnectorRadius;
unsigned char ArrowAlign = DefaultArrowAlign;
int ColorDepth = kStartColorDepth;
bool ShowProbabilityInGraph = false;
bool ShowMarkDependency = false;
QString ShowMarkDependencyString = DefaultMarkDependencyString.toString();
bool ShowMeasuresInGraph = kStartShowMeasuresInGraph;
bool MatrixColorsConseq = false;

// Default-constructed, so their sizes and separations stay 0 until SetDefaultOptions or
// ResetAppearanceGlobals runs.
TGraphicsElementOptions BarrierOptions;
TGraphicsElementOptions GateOptions;
TGraphicsElementOptions EventTreeOptions;
TGraphicsElementOptions InitialCondOptions;
TGraphicsElementOptions IntermediateCondOptions;
TGraphicsElementOptions CriticalCondOptions;
TGraphicsElementOptions ConsequenceOptions;
TGraphicsElementOptions MeasureOptions;

namespace {

// The index of each text is the enum ordinal, so the order must match TBrushStyle. The texts are
// what the stores hold, so renaming one makes existing stored values read back as the fallback.
const std::array<const char *, 8> kBrushStyleNames = {
    "bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};

const std::array<const char *, 7> kPenStyleNames = {
    "psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"};

// The index of each text is the TPenMode ordinal, in the same order as the enum.
const std::array<const char *, 16> kPenModeNames = {
    "pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot", "pmMaskPenNot",
    "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask", "pmXor", "pmNotXor"};

// Pairs one font style flag with its stored text. FontStyleName and FontStyleFromName both walk
// the table in this order.
struct FontStylePart
{
    TFontStyle style;
    const char *name;
};
const std::array<FontStylePart, 4> kFontStyleParts = {{
    {fsBold, "fsBold"}, {fsItalic, "fsItalic"}, {fsUnderline, "fsUnderline"}, {fsStrikeOut, "fsStrikeOut"}}};

// An ordinal outside the table takes the fallback's text. For example, brush ordinal 9 gives
// "bsSolid". The fallback itself must lie inside the table.
template <size_t N>
QString NameOf(const std::array<const char *, N> &names, int ordinal, int fallback)
{
    if (ordinal < 0 || ordinal >= int(N))
        ordinal = fallback;
    return QString::fromLatin1(names[size_t(ordinal)]);
}

// Linear, exact and case-sensitive search. For example, "bssolid" or an empty text returns the
// fallback.
template <size_t N>
int OrdinalOf(const std::array<const char *, N> &names, const QString &name, int fallback)
{
    for (size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i]))
            return int(i);
    }
    return fallback;
}

// Colours are written as decimal integers; reading also takes the "$" hexadecimal and
// identifier forms that hand-edited files may hold. Every 32-bit value is a colour (only its low
// three bytes are drawn), so colours have no range.
bool ReadColor(const TGenericSettings &settings, const QString &key, TColor &color)
{
    QString text;
    if (!settings.GetSettings(key, text))
        return false;
    bool ok = false;
    // Decimal text is tried first, because that is what WriteSettings writes. Negative numbers are
    // accepted as they stand.
    const int number = text.toInt(&ok, 10);
    if (ok) {
        color = number;
        return true;
    }
    try {
        color = StringToColor(text);
    } catch (const EConvertError &) {
        // The conversion error is replaced by one that names the key and its text.
        throw EConvertError(QStringLiteral("The setting \"%1\" holds \"%2\", which is not a valid colour.")
                                .arg(key, text));
    }
    return true;
}

/// The eight records, in the order SetDefaultOptions sets them.
struct RecordSet
{
    TGraphicsElementOptions &gate;
    TGraphicsElementOptions &barrier;
    TGraphicsElementOptions &eventTree;
    TGraphicsElementOptions &intermediate;
    TGraphicsElementOptions &initial;
    TGraphicsElementOptions &critical;
    TGraphicsElementOptions &consequence;
    TGraphicsElementOptions &measure;
};

// Sets only the listed fields, and every other field keeps what it held. Derived values: the gate
// height is 35 + 40 = 75, the event tree width is 2 * 7 = 14, the initial condition's radius is 60
// and its width 80 + 60 = 140, and the measure offset is (100 / 2 + 14, 40 / 2 + 50) = (64, 70).
void setDefaultRecords(const RecordSet &r)
{
    r.gate.SetWidth(35);
    r.gate.SetGateSeparation(40);
    r.gate.SetHeight(r.gate.Width() + r.gate.GateSeparation());
    r.gate.Brush().Color = clSilver;
    r.gate.Font().Size = 10;

    r.barrier.SetWidth(14);
    r.barrier.SetHeight(50);
    r.barrier.SetVerSeparation(70);
    r.barrier.SetHorSeparation(30);
    r.barrier.Brush().Color = clSilver;
    r.barrier.Brush().Style = bsSolid;
    r.barrier.Font().Size = 10;

    r.eventTree.SetHeight(50);
    r.eventTree.SetVerSeparation(70);
    r.eventTree.SetHorSeparation(30);
    r.eventTree.SetRadius(7);
    r.eventTree.SetWidth(2 * r.eventTree.Radius());
    r.eventTree.Brush().Color = clSilver;
    r.eventTree.Brush().Style = bsSolid;
    r.eventTree.Font().Size = 10;

    r.intermediate.SetWidth(80);
    r.intermediate.SetHeight(60);
    r.intermediate.SetVerSeparation(70);
    r.intermediate.SetHorSeparation(30);
    r.intermediate.Brush().Style = bsClear;
    r.intermediate.SetRadius(0);

    // Assign copies every field, including the clear brush. critical is copied before initial is
    // widened, so it stays 80 wide with radius 0, while consequence copies the widened initial.
    r.initial.Assign(r.intermediate);
    r.critical.Assign(r.intermediate);

    r.initial.SetRadius(r.initial.Height());
    r.initial.SetWidth(r.initial.Width() + r.initial.Height());

    r.consequence.Assign(r.initial);

    r.measure.SetWidth(100);
    r.measure.SetHeight(40);
    r.measure.SetVerSeparation(r.measure.Height());
    r.measure.SetHorSeparation(5);
    r.measure.Brush().Color = DefaultMeasureColor;
    r.measure.Brush().Style = bsSolid;
    r.measure.SetRadius(0);
    r.measure.Font().Size = 7;
    // Uses the barrier width and height just set above, so barrier must be filled before measure.
    r.measure.Offset.setX(r.measure.Width() / 2 + r.barrier.Width());
    r.measure.Offset.setY(r.measure.Height() / 2 + r.barrier.Height());
}

/// What a refused entry under the prefix falls back to: the record of that name as the defaults
/// leave a fresh one; a fresh record for any other prefix (a barrier type's own record).
const TGraphicsElementOptions &defaultRecord(const QString &prefix)
{
    // Built once, on the first call, from fresh records rather than the globals, so the fallback
    // never depends on values already read or edited. fresh stays as the constructor leaves it.
    struct Defaults
    {
        TGraphicsElementOptions gate, barrier, eventTree, intermediate, initial, critical, consequence, measure;
        const TGraphicsElementOptions fresh;
    };
    static const Defaults defaults = [] {
        Defaults d;
        setDefaultRecords({d.gate, d.barrier, d.eventTree, d.intermediate, d.initial, d.critical, d.consequence,
                           d.measure});
        return d;
    }();
    // The prefix must equal one of these texts exactly. Any other prefix falls through to the
    // fresh record.
    const std::pair<const char *, const TGraphicsElementOptions *> byPrefix[] = {
        {"BarrierOptions", &defaults.barrier},          {"GateOptions", &defaults.gate},
        {"EventTreeOptions", &defaults.eventTree},      {"InitialCondOptions", &defaults.initial},
        {"IntermediateCondOptions", &defaults.intermediate}, {"CriticalCondOptions", &defaults.critical},
        {"ConsequenceOptions", &defaults.consequence},  {"MeasureOptions", &defaults.measure}};
    for (const auto &[name, record] : byPrefix)
        if (prefix == QLatin1String(name))
            return *record;
    return defaults.fresh;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// Both bounds are inclusive. For example, a width of 20000 against SizeOptionRange warns and
// returns the fallback. The fallback is returned without any check against the range.
int OptionInRange(const QString &key, int value, TOptionRange range, int fallback)
{
    if (value >= range.Min && value <= range.Max)
        return value;
    MessageDlg(QStringLiteral("The option %1 holds %2, which is outside %3 to %4; the default %5 is used instead.")
                   .arg(quoted(key))
                   .arg(value)
                   .arg(range.Min)
                   .arg(range.Max)
                   .arg(fallback),
               MessageKind::Warning, mbOK);
    return fallback;
}

// When the store has no value, value is not touched. A number outside the range is still reported
// as read, with value set to the fallback.
bool ReadIntOption(const TGenericSettings &settings, const QString &key, TOptionRange range, int fallback, int &value)
{
    int number = 0;
    if (!settings.GetSettingsInt(key, number))
        return false;
    value = OptionInRange(key, number, range, fallback);
    return true;
}

// Length is counted in UTF-16 code units, as QString::size counts them.
bool ReadTextOption(const TGenericSettings &settings, const QString &key, int maxLength, const QString &fallback,
                    QString &value)
{
    QString text;
    if (!settings.GetSettings(key, text))
        return false;
    if (text.size() <= maxLength) {
        value = text;
        return true;
    }
    MessageDlg(QStringLiteral("The option %1 holds a text of %2 characters, more than the %3 it may have; the "
                              "default %4 is used instead.")
                   .arg(quoted(key))
                   .arg(text.size())
                   .arg(maxLength)
                   .arg(quoted(fallback)),
               MessageKind::Warning, mbOK);
    value = fallback;
    return true;
}

// Starts with a silver fill instead of the white that TBrush defaults to. Every size and
// separation is 0.
TGraphicsElementOptions::TGraphicsElementOptions()
{
    FBrush.Color = clSilver;
    FBrush.Style = bsSolid;
    FPen.Color = clBlack;
}

// Copies every data member. A new field must be added here as well, or Assign will silently drop
// it while the defaulted operator== still compares it.
void TGraphicsElementOptions::Assign(const TGraphicsElementOptions &Source)
{
    FHeight = Source.FHeight;
    FWidth = Source.FWidth;
    FBrush = Source.FBrush;
    FFont = Source.FFont;
    FPen = Source.FPen;
    FVerSeparation = Source.FVerSeparation;
    FHorSeparation = Source.FHorSeparation;
    FGateSeparation = Source.FGateSeparation;
    FRadius = Source.FRadius;
    Offset = Source.Offset;
}

// Each key is read on its own, so one refused key does not affect the others. The style texts
// never fail: unknown text gives the first enum value, or no font styles.
void TGraphicsElementOptions::ReadSettings(const TGenericSettings &Settings, const QString &Name)
{
    const TGraphicsElementOptions &defaults = defaultRecord(Name);
    const QString brush = Name + QStringLiteral(".Brush");
    const QString pen = Name + QStringLiteral(".Pen");
    const QString font = Name + QStringLiteral(".Font");
    QString text;

    // The fallback comes from the default record of this prefix, not from the value the field
    // holds now.
    ReadIntOption(Settings, Name + QStringLiteral(".Height"), SizeOptionRange, defaults.FHeight, FHeight);
    ReadIntOption(Settings, Name + QStringLiteral(".Width"), SizeOptionRange, defaults.FWidth, FWidth);
    ReadIntOption(Settings, Name + QStringLiteral(".VerSeparation"), SpacingOptionRange, defaults.FVerSeparation,
                  FVerSeparation);
    ReadIntOption(Settings, Name + QStringLiteral(".GateSeparation"), SpacingOptionRange, defaults.FGateSeparation,
                  FGateSeparation);
    ReadIntOption(Settings, Name + QStringLiteral(".HorSeparation"), SpacingOptionRange, defaults.FHorSeparation,
                  FHorSeparation);
    ReadIntOption(Settings, Name + QStringLiteral(".Radius"), SizeOptionRange, defaults.FRadius, FRadius);
    const QString offset = Name + QStringLiteral(".Offset");
    // The point is read whole, then each coordinate is checked on its own, under the keys
    // "<prefix>.Offset.X" and "<prefix>.Offset.Y", with that coordinate's default.
    if (Settings.GetSettingsPoint(offset, Offset)) {
        Offset.setX(OptionInRange(offset + QStringLiteral(".X"), Offset.x(), SpacingOptionRange, defaults.Offset.x()));
        Offset.setY(OptionInRange(offset + QStringLiteral(".Y"), Offset.y(), SpacingOptionRange, defaults.Offset.y()));
    }

    // Colours take no range check and no fallback. An absent key keeps the current colour.
    ReadColor(Settings, brush + QStringLiteral(".Color"), FBrush.Color);
    if (Settings.GetSettings(brush + QStringLiteral(".Style"), text))
        FBrush.Style = BrushStyleFromName(text);

    ReadColor(Settings, pen + QStringLiteral(".Color"), FPen.Color);
    ReadIntOption(Settings, pen + QStringLiteral(".Width"), PenWidthOptionRange, defaults.FPen.Width, FPen.Width);
    if (Settings.GetSettings(pen + QStringLiteral(".Style"), text))
        FPen.Style = PenStyleFromName(text);
    if (Settings.GetSettings(pen + QStringLiteral(".Mode"), text))
        FPen.Mode = PenModeFromName(text);

    ReadColor(Settings, font + QStringLiteral(".Color"), FFont.Color);
    ReadIntOption(Settings, font + QStringLiteral(".Size"), FontSizeOptionRange, defaults.FFont.Size, FFont.Size);
    ReadTextOption(Settings, font + QStringLiteral(".Name"), MaxAppearanceTextLength, defaults.FFont.Name, FFont.Name);
    if (Settings.GetSettings(font + QStringLiteral(".Style"), text))
        FFont.Style = FontStyleFromName(text);
}

// Colours are written as decimal integers, which ReadColor reads back on its first branch. Styles
// are written through the name tables.
void TGraphicsElementOptions::WriteSettings(TGenericSettings &Settings, const QString &Name) const
{
    const QString brush = Name + QStringLiteral(".Brush");
    const QString pen = Name + QStringLiteral(".Pen");
    const QString font = Name + QStringLiteral(".Font");

    Settings.SetSettingsInt(Name + QStringLiteral(".Height"), FHeight);
    Settings.SetSettingsInt(Name + QStringLiteral(".Width"), FWidth);
    Settings.SetSettingsInt(Name + QStringLiteral(".VerSeparation"), FVerSeparation);
    Settings.SetSettingsInt(Name + QStringLiteral(".GateSeparation"), FGateSeparation);
    Settings.SetSettingsInt(Name + QStringLiteral(".HorSeparation"), FHorSeparation);
    Settings.SetSettingsInt(Name + QStringLiteral(".Radius"), FRadius);
    Settings.SetSettingsPoint(Name + QStringLiteral(".Offset"), Offset);

    Settings.SetSettingsInt(brush + QStringLiteral(".Color"), FBrush.Color);
    Settings.SetSettings(brush + QStringLiteral(".Style"), BrushStyleName(FBrush.Style));

    Settings.SetSettingsInt(pen + QStringLiteral(".Color"), FPen.Color);
    Settings.SetSettingsInt(pen + QStringLiteral(".Width"), FPen.Width);
    Settings.SetSettings(pen + QStringLiteral(".Style"), PenStyleName(FPen.Style));
    Settings.SetSettings(pen + QStringLiteral(".Mode"), PenModeName(FPen.Mode));

    Settings.SetSettingsInt(font + QStringLiteral(".Color"), FFont.Color);
    Settings.SetSettingsInt(font + QStringLiteral(".Size"), FFont.Size);
    Settings.SetSettings(font + QStringLiteral(".Name"), FFont.Name);
    Settings.SetSettings(font + QStringLiteral(".Style"), FontStyleName(FFont.Style));
}

// Writes into the globals. Fields that setDefaultRecords leaves alone, such as pen settings and
// font names, keep their current values.
void SetDefaultOptions()
{
    setDefaultRecords({GateOptions, BarrierOptions, EventTreeOptions, IntermediateCondOptions, InitialCondOptions,
                       CriticalCondOptions, ConsequenceOptions, MeasureOptions});

    // ArrowAlign, ShowMeasuresInGraph and ColorDepth keep their values.
    ShowProbabilityInGraph = false;
    ShowMarkDependency = false;
    ShowMarkDependencyString = DefaultMarkDependencyString.toString();
    SnapSize = DefaultSnapSize;
    Margin = DefaultMargin;
    ConnectorRadius = DefaultConnectorRadius;
    MatrixColorsConseq = false;
}

// The order matters: the fresh records come first, then the defaults on top of them, then the
// three options that SetDefaultOptions skips.
void ResetAppearanceGlobals()
{
    // SetDefaultOptions sets only some fields of each record; the others start from a fresh record.
    for (TGraphicsElementOptions *record : {&BarrierOptions, &GateOptions, &EventTreeOptions, &InitialCondOptions,
                                            &IntermediateCondOptions, &CriticalCondOptions, &ConsequenceOptions,
                                            &MeasureOptions})
        *record = TGraphicsElementOptions();
    SetDefaultOptions();
    ArrowAlign = DefaultArrowAlign;
    ColorDepth = kStartColorDepth;
    ShowMeasuresInGraph = kStartShowMeasuresInGraph;
}

// An out-of-range enum value is written as "bsSolid".
QString BrushStyleName(TBrushStyle Style)
{
    return NameOf(kBrushStyleNames, int(Style), bsSolid);
}

TBrushStyle BrushStyleFromName(const QString &Name)
{
    return TBrushStyle(OrdinalOf(kBrushStyleNames, Name, bsSolid));
}

QString PenStyleName(TPenStyle Style)
{
    return NameOf(kPenStyleNames, int(Style), psSolid);
}

TPenStyle PenStyleFromName(const QString &Name)
{
    return TPenStyle(OrdinalOf(kPenStyleNames, Name, psSolid));
}

QString PenModeName(TPenMode Mode)
{
    return NameOf(kPenModeNames, int(Mode), pmBlack);
}

TPenMode PenModeFromName(const QString &Name)
{
    return TPenMode(OrdinalOf(kPenModeNames, Name, pmBlack));
}

// Every part ends with a space. For example, bold and italic give "NormalFont fsBold fsItalic ",
// and an empty set gives "NormalFont ".
QString FontStyleName(TFontStyles Style)
{
    QString name = QStringLiteral("NormalFont ");
    for (const FontStylePart &part : kFontStyleParts) {
        if (Style.testFlag(part.style))
            name += QLatin1String(part.name) + QLatin1Char(' ');
    }
    return name;
}

// Substring search, so "NormalFont fsBold " gives bold, and text with none of the names gives an
// empty set.
TFontStyles FontStyleFromName(const QString &Name)
{
    TFontStyles styles;
    for (const FontStylePart &part : kFontStyleParts) {
        if (Name.contains(QLatin1String(part.name), Qt::CaseSensitive))
            styles |= part.style;
    }
    return styles;
}
