#pragma once

#include "appearance/colortools.h"
#include "settings/terms.h"
#include "support/fileformat.h"

#include <QFlags>
#include <QPoint>
#include <QString>

class TGenericSettings;

// Appearance of the drawable element kinds and the global drawing options of the whole run.

/// Fill styles; the ordinals are those of the settings texts.
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

/// Line styles; the ordinals are those of the settings texts.
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

/// How a pen combines with what is drawn already.
enum TPenMode {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

/// A font as the options keep it: size in points at scale 1.
struct TFont
{
    QString Name = QStringLiteral("Arial");
    int Size = 8;
    TColor Color = clBlack;
    TFontStyles Style;

    bool operator==(const TFont &other) const = default;
};

/// A pen: width in pixels at scale 1.
struct TPen
{
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;

    bool operator==(const TPen &other) const = default;
};

struct TBrush
{
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;

    bool operator==(const TBrush &other) const = default;
};

/// The appearance record of one kind of drawable element; sizes in diagram units.
class TGraphicsElementOptions
{
public:
    TGraphicsElementOptions();

    int Height() const { return FHeight; }
    void SetHeight(int value) { FHeight = value; }
    int Width() const { return FWidth; }
    void SetWidth(int value) { FWidth = value; }
    /// Distance between neighbouring gate inputs.
    int GateSeparation() const { return FGateSeparation; }
    void SetGateSeparation(int value) { FGateSeparation = value; }
    int HorSeparation() const { return FHorSeparation; }
    void SetHorSeparation(int value) { FHorSeparation = value; }
    int VerSeparation() const { return FVerSeparation; }
    void SetVerSeparation(int value) { FVerSeparation = value; }
    /// Corner radius of conditions, left corners of measures, node circles of event tree branches;
    /// in a barrier type's own record, non-zero means the type's brush and pen are used.
    int Radius() const { return FRadius; }
    void SetRadius(int value) { FRadius = value; }
    const TFont &Font() const { return FFont; }
    TFont &Font() { return FFont; }
    void SetFont(const TFont &value) { FFont = value; }
    const TPen &Pen() const { return FPen; }
    TPen &Pen() { return FPen; }
    void SetPen(const TPen &value) { FPen = value; }
    const TBrush &Brush() const { return FBrush; }
    TBrush &Brush() { return FBrush; }
    void SetBrush(const TBrush &value) { FBrush = value; }

    /// Measures only: offset of the first measure box from its owner's position.
    QPoint Offset;

    void Assign(const TGraphicsElementOptions &Source);
    /// Reads the keys under the prefix Name; an absent key leaves its value unchanged. An integer
    /// key holding no number throws EConvertError, keeping the keys read before it. A number outside
    /// its range or a font name longer than MaxAppearanceTextLength is refused with a warning, and
    /// the field takes its default (the record of that prefix after SetDefaultOptions).
    void ReadSettings(const TGenericSettings &Settings, const QString &Name);
    /// Writes every key under the prefix Name.
    void WriteSettings(TGenericSettings &Settings, const QString &Name) const;

    bool operator==(const TGraphicsElementOptions &other) const = default;

private:
    int FHeight = 0;
    int FWidth = 0;
    TBrush FBrush;
    TFont FFont;
    TPen FPen;
    int FVerSeparation = 0;
    int FGateSeparation = 0;
    int FHorSeparation = 0;
    int FRadius = 0;
};

/// Barriers; its Width, Height and HorSeparation also size conditions, measures and connectors.
extern TGraphicsElementOptions BarrierOptions;
/// AND and OR gates.
extern TGraphicsElementOptions GateOptions;
extern TGraphicsElementOptions EventTreeOptions;
extern TGraphicsElementOptions InitialCondOptions;
extern TGraphicsElementOptions IntermediateCondOptions;
/// The critical event.
extern TGraphicsElementOptions CriticalCondOptions;
extern TGraphicsElementOptions ConsequenceOptions;
/// Measures; a brush colour of exactly 0 means each measure takes its management issue's colour.
extern TGraphicsElementOptions MeasureOptions;
/// The default measure fill, also of a measure that would take an issue's colour but has no issue.
constexpr TColor DefaultMeasureColor = clCream;

/// The values an integer option may take when it is read from a store.
struct TOptionRange
{
    int Min;
    int Max;
};

// Limits of the options read from a store: far beyond any real diagram, and small enough that no
// size, position or sum of the geometry built from them can overflow.
/// Height, Width and Radius of a record, in diagram units.
inline constexpr TOptionRange SizeOptionRange{0, 10000};
/// The separations and the measure offset of a record, in diagram units.
inline constexpr TOptionRange SpacingOptionRange{-10000, 10000};
/// Pen widths in pixels at 100 %.
inline constexpr TOptionRange PenWidthOptionRange{0, 100};
/// Font sizes in points (negative: a pixel height).
inline constexpr TOptionRange FontSizeOptionRange{-1000, 1000};
/// SnapSize: 0 and 1 do not snap.
inline constexpr TOptionRange SnapSizeOptionRange{0, 1000};
/// Margin, in diagram units.
inline constexpr TOptionRange MarginOptionRange{0, 10000};
/// ConnectorRadius, in pixels per pen width.
inline constexpr TOptionRange ConnectorRadiusOptionRange{0, 1000};
/// ArrowAlign: left, centre, right.
inline constexpr TOptionRange ArrowAlignOptionRange{0, 2};
/// Font names and the dependency mark: the limit of terms.
inline constexpr int MaxAppearanceTextLength = MaxTermLength;

inline constexpr int DefaultSnapSize = 10;
inline constexpr int DefaultMargin = 20;
inline constexpr int DefaultConnectorRadius = 8;
inline constexpr unsigned char DefaultArrowAlign = 1;
inline constexpr QStringView DefaultMarkDependencyString = u"*";

/// value when it lies in range; otherwise a warning naming key, the value and the range, and fallback.
int OptionInRange(const QString &key, int value, TOptionRange range, int fallback);
/// Reads the integer key into value through OptionInRange; false when the store has no value for
/// it. A text that is no number throws EConvertError.
bool ReadIntOption(const TGenericSettings &settings, const QString &key, TOptionRange range, int fallback, int &value);
/// Reads the text key into value; a text longer than maxLength is refused with a warning naming
/// key, and value becomes fallback. False when the store has no value for it.
bool ReadTextOption(const TGenericSettings &settings, const QString &key, int maxLength, const QString &fallback,
                    QString &value);

/// Snap grid of moved elements; 1 means no snapping.
extern int SnapSize;
/// Kept around the diagram's objects when its extent is computed.
extern int Margin;
/// Bend radius of connectors in pixels, times the connector pen's width.
extern int ConnectorRadius;
/// Where the vertical leg of a connector stands: 0 left, 1 centre, 2 right.
extern unsigned char ArrowAlign;
/// Bits per pixel of the diagram picture; kept in memory only.
extern int ColorDepth;
extern bool ShowProbabilityInGraph;
extern bool ShowMarkDependency;
extern QString ShowMarkDependencyString;
/// Measures are drawn; also selects which stored point of every position is used.
extern bool ShowMeasuresInGraph;
/// Consequences take their risk matrix colour.
extern bool MatrixColorsConseq;

/// Sets the eight records and the drawing options to their defaults.
void SetDefaultOptions();
/// Every record and drawing option as at program start: records rebuilt whole, then the defaults,
/// including the options SetDefaultOptions leaves alone.
void ResetAppearanceGlobals();

QString BrushStyleName(TBrushStyle Style);
/// Exact, case-sensitive; any other text gives bsSolid.
TBrushStyle BrushStyleFromName(const QString &Name);
QString PenStyleName(TPenStyle Style);
/// Exact, case-sensitive; any other text gives psSolid.
TPenStyle PenStyleFromName(const QString &Name);
QString PenModeName(TPenMode Mode);
/// Exact, case-sensitive; any other text gives pmBlack.
TPenMode PenModeFromName(const QString &Name);
/// "NormalFont " followed by "fsBold " ... "fsStrikeOut " for the styles in the set.
QString FontStyleName(TFontStyles Style);
/// The styles whose names occur anywhere in the text (case-sensitive).
TFontStyles FontStyleFromName(const QString &Name);
