#include "appearance/graphicsoptions.h"

#include "settings/settingsstore.h"
#include "support/errors.h"

#include <array>

int SnapSize = 10;
int Margin = 20;
int ConnectorRadius = 8;
unsigned char ArrowAlign = 1;
int ColorDepth = 24;
bool ShowProbabilityInGraph = false;
bool ShowMarkDependency = false;
QString ShowMarkDependencyString = QStringLiteral("*");
bool ShowMeasuresInGraph = false;
bool MatrixColorsConseq = false;

TGraphicsElementOptions BarrierOptions;
TGraphicsElementOptions GateOptions;
TGraphicsElementOptions EventTreeOptions;
TGraphicsElementOptions InitialCondOptions;
TGraphicsElementOptions IntermediateCondOptions;
TGraphicsElementOptions CriticalCondOptions;
TGraphicsElementOptions ConsequenceOptions;
TGraphicsElementOptions MeasureOptions;

namespace {

const std::array<const char *, 8> kBrushStyleNames = {
    "bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};

const std::array<const char *, 7> kPenStyleNames = {
    "psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"};

const std::array<const char *, 16> kPenModeNames = {
    "pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot", "pmMaskPenNot",
    "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask", "pmXor", "pmNotXor"};

struct FontStylePart
{
    TFontStyle style;
    const char *name;
};
const std::array<FontStylePart, 4> kFontStyleParts = {{
    {fsBold, "fsBold"}, {fsItalic, "fsItalic"}, {fsUnderline, "fsUnderline"}, {fsStrikeOut, "fsStrikeOut"}}};

template <size_t N>
QString NameOf(const std::array<const char *, N> &names, int ordinal, int fallback)
{
    if (ordinal < 0 || ordinal >= int(N))
        ordinal = fallback;
    return QString::fromLatin1(names[size_t(ordinal)]);
}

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
// identifier forms that hand-edited files may hold.
bool ReadColor(const TGenericSettings &settings, const QString &key, TColor &color)
{
    QString text;
    if (!settings.GetSettings(key, text))
        return false;
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (ok) {
        color = number;
        return true;
    }
    try {
        color = StringToColor(text);
    } catch (const EConvertError &) {
        throw EConvertError(QStringLiteral("The setting \"%1\" holds \"%2\", which is not a valid colour.")
                                .arg(key, text));
    }
    return true;
}

} // namespace

TGraphicsElementOptions::TGraphicsElementOptions()
{
    FBrush.Color = clSilver;
    FBrush.Style = bsSolid;
    FPen.Color = clBlack;
}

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

void TGraphicsElementOptions::ReadSettings(const TGenericSettings &Settings, const QString &Name)
{
    const QString brush = Name + QStringLiteral(".Brush");
    const QString pen = Name + QStringLiteral(".Pen");
    const QString font = Name + QStringLiteral(".Font");
    QString text;

    Settings.GetSettingsInt(Name + QStringLiteral(".Height"), FHeight);
    Settings.GetSettingsInt(Name + QStringLiteral(".Width"), FWidth);
    Settings.GetSettingsInt(Name + QStringLiteral(".VerSeparation"), FVerSeparation);
    Settings.GetSettingsInt(Name + QStringLiteral(".GateSeparation"), FGateSeparation);
    Settings.GetSettingsInt(Name + QStringLiteral(".HorSeparation"), FHorSeparation);
    Settings.GetSettingsInt(Name + QStringLiteral(".Radius"), FRadius);
    Settings.GetSettingsPoint(Name + QStringLiteral(".Offset"), Offset);

    ReadColor(Settings, brush + QStringLiteral(".Color"), FBrush.Color);
    if (Settings.GetSettings(brush + QStringLiteral(".Style"), text))
        FBrush.Style = BrushStyleFromName(text);

    ReadColor(Settings, pen + QStringLiteral(".Color"), FPen.Color);
    Settings.GetSettingsInt(pen + QStringLiteral(".Width"), FPen.Width);
    if (Settings.GetSettings(pen + QStringLiteral(".Style"), text))
        FPen.Style = PenStyleFromName(text);
    if (Settings.GetSettings(pen + QStringLiteral(".Mode"), text))
        FPen.Mode = PenModeFromName(text);

    ReadColor(Settings, font + QStringLiteral(".Color"), FFont.Color);
    Settings.GetSettingsInt(font + QStringLiteral(".Size"), FFont.Size);
    Settings.GetSettings(font + QStringLiteral(".Name"), FFont.Name);
    if (Settings.GetSettings(font + QStringLiteral(".Style"), text))
        FFont.Style = FontStyleFromName(text);
}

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

void SetDefaultOptions()
{
    GateOptions.SetWidth(35);
    GateOptions.SetGateSeparation(40);
    GateOptions.SetHeight(GateOptions.Width() + GateOptions.GateSeparation());
    GateOptions.Brush().Color = clSilver;
    GateOptions.Font().Size = 10;

    BarrierOptions.SetWidth(14);
    BarrierOptions.SetHeight(50);
    BarrierOptions.SetVerSeparation(70);
    BarrierOptions.SetHorSeparation(30);
    BarrierOptions.Brush().Color = clSilver;
    BarrierOptions.Brush().Style = bsSolid;
    BarrierOptions.Font().Size = 10;

    EventTreeOptions.SetHeight(50);
    EventTreeOptions.SetVerSeparation(70);
    EventTreeOptions.SetHorSeparation(30);
    EventTreeOptions.SetRadius(7);
    EventTreeOptions.SetWidth(2 * EventTreeOptions.Radius());
    EventTreeOptions.Brush().Color = clSilver;
    EventTreeOptions.Brush().Style = bsSolid;
    EventTreeOptions.Font().Size = 10;

    IntermediateCondOptions.SetWidth(80);
    IntermediateCondOptions.SetHeight(60);
    IntermediateCondOptions.SetVerSeparation(70);
    IntermediateCondOptions.SetHorSeparation(30);
    IntermediateCondOptions.Brush().Style = bsClear;
    IntermediateCondOptions.SetRadius(0);

    InitialCondOptions.Assign(IntermediateCondOptions);
    CriticalCondOptions.Assign(IntermediateCondOptions);

    InitialCondOptions.SetRadius(InitialCondOptions.Height());
    InitialCondOptions.SetWidth(InitialCondOptions.Width() + InitialCondOptions.Height());

    ConsequenceOptions.Assign(InitialCondOptions);

    MeasureOptions.SetWidth(100);
    MeasureOptions.SetHeight(40);
    MeasureOptions.SetVerSeparation(MeasureOptions.Height());
    MeasureOptions.SetHorSeparation(5);
    MeasureOptions.Brush().Color = DefaultMeasureColor;
    MeasureOptions.Brush().Style = bsSolid;
    MeasureOptions.SetRadius(0);
    MeasureOptions.Font().Size = 7;
    MeasureOptions.Offset.setX(MeasureOptions.Width() / 2 + BarrierOptions.Width());
    MeasureOptions.Offset.setY(MeasureOptions.Height() / 2 + BarrierOptions.Height());

    // ArrowAlign, ShowMeasuresInGraph and ColorDepth keep their values.
    ShowProbabilityInGraph = false;
    ShowMarkDependency = false;
    ShowMarkDependencyString = QStringLiteral("*");
    SnapSize = 10;
    Margin = 20;
    ConnectorRadius = 8;
    MatrixColorsConseq = false;
}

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

QString FontStyleName(TFontStyles Style)
{
    QString name = QStringLiteral("NormalFont ");
    for (const FontStylePart &part : kFontStyleParts) {
        if (Style.testFlag(part.style))
            name += QLatin1String(part.name) + QLatin1Char(' ');
    }
    return name;
}

TFontStyles FontStyleFromName(const QString &Name)
{
    TFontStyles styles;
    for (const FontStylePart &part : kFontStyleParts) {
        if (Name.contains(QLatin1String(part.name), Qt::CaseSensitive))
            styles |= part.style;
    }
    return styles;
}
