#pragma once

#include "graphics/canvas.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// Canvas routines of the diagram drawing: connectors with rounded bends and arrow heads, text fitted
// into boxes, the measure box, inverting outlines that follow the mouse, and point arithmetic.
// Everything is in canvas pixels.

/// The drawing state of a canvas, saved and put back around drawing that must not disturb it.
class TCanvasProperties
{
public:
    TColor BrushColor = TBrush().Color;
    TBrushStyle BrushStyle = TBrush().Style;
    TColor FontColor = TFont().Color;
    QString FontName = TFont().Name;
    int FontSize = TFont().Size;
    TFontStyles FontStyle;
    TColor PenColor = TPen().Color;
    TPenMode PenMode = TPen().Mode;
    TPenStyle PenStyle = TPen().Style;
    int PenWidth = TPen().Width;

    void Get(const TCanvas &Canvas);
    void Apply(TCanvas &Canvas) const;
};

/// One group outline.
struct TLastMovPointSet
{
    QPoint CornerA;
    QPoint CornerB;
};

QPoint AddPoints(QPoint A, QPoint B);
QPoint SubtractPoints(QPoint A, QPoint B);
/// Each coordinate times Factor, rounded to the nearest integer with halves to even.
QPoint ScalePoint(QPoint P, double Factor);

/// Sets the pen's colour, mode and style (kept afterwards) and draws From -> To.
void DrawLine(QPoint From, QPoint To, TCanvas &Canvas, TPenStyle Style, TPenMode Mode, TColor Color);

// Inverting outlines (pmNotXor): drawing one a second time in the same colour erases it.

/// Erases the moving outline shown (if any), then shows the rectangle Corner1-Corner2 instead.
void ShowMovingOutline(QPoint Corner1, QPoint Corner2, TCanvas &Canvas, TPenStyle Style, TColor Color);
void EraseMovingOutline(TCanvas &Canvas, TColor Color, TPenStyle Style);
/// Remembers one more group outline and shows it.
void AddGroupOutline(QPoint Corner1, QPoint Corner2, TCanvas &Canvas, TPenStyle Style, TColor Color);
/// Moves every group outline by Offset, erasing it at its old place.
void MoveGroupOutlines(QPoint Offset, TCanvas &Canvas, TColor Color, TPenStyle Style);
/// Erases every group outline and forgets them.
void EraseGroupOutlines(TCanvas &Canvas, TColor Color, TPenStyle Style);
/// The moving outline's corners; both (0, 0) when none is shown.
std::pair<QPoint, QPoint> movingOutlineCorners();
const std::vector<TLastMovPointSet> &groupOutlines();
/// Forgets the moving and group outlines without drawing: none is shown on a new picture.
void ForgetOutlines();

// Connectors.

enum class ArrowHead { Solid, Notched, Open };

/// ArrowKind 1 is the solid triangle, 2 the notched arrow, anything else the open arrow.
ArrowHead ArrowHeadOfKind(int ArrowKind);

/// The points of a connector's route (empty when Start equals End), for the pen width PenWidth.
/// Shape 0: horizontal, from a condition into an operation or from a side output into a condition;
/// 8: from a measure's right side to its owner; 14: from an upward output into a condition.
/// Other shapes run straight.
QList<QPoint> ConnectorRoute(QPoint Start, QPoint End, int PenWidth, int Shape, int ArrowLength, int AlignOffset);

/// Draws a connector from Start to End ending in an arrow head at End; a pen that is not solid
/// draws it one pixel wide. Radius is the bend radius per pixel of pen width.
void DrawConnector(QPoint Start, QPoint End, TCanvas &Canvas, int Radius, int Shape, int ArrowKind,
                   int ArrowLength, int ArrowWidth, int AlignOffset);

/// One rounded bend of an orthogonal polyline: the straight piece ends at In, a quarter circle of
/// radius Radius joins it to Out. Radius 0 means a sharp corner at Corner.
struct RoundedCorner
{
    QPoint Corner;
    QPoint In;
    QPoint Out;
    int Radius = 0;
};

/// The bends of the inner points; each is at most half the shorter distance between its
/// neighbours and at most BendRadius.
QList<RoundedCorner> RoundedPolylineCorners(const QList<QPoint> &Points, int BendRadius);

/// Draws an orthogonal polyline with rounded inner corners, the last piece with its arrow head.
void DrawRoundedPolyline(const QList<QPoint> &Points, TCanvas &Canvas, int Radius, ArrowHead ArrowType,
                         int ArrowLength, int ArrowWidth);

/// The two back corners of an arrow head at Tip coming from From; L and H are already multiplied
/// by the pen width.
std::pair<QPoint, QPoint> ArrowBackCorners(QPoint From, QPoint Tip, int L, int H);

/// Draws the line From -> Tip and the arrow head at Tip; sizes are per pixel of pen width. The
/// brush is left in the pen's colour.
void DrawArrowLine(QPoint From, QPoint Tip, TCanvas &Canvas, ArrowHead ArrowType, int ArrowLength, int ArrowWidth);

// Text.

using TextWidthFunction = std::function<int(const QString &)>;

/// The words of a name, each with one blank appended; the first empty piece (a leading blank or
/// two blanks in a row) ends the text.
QStringList TextWords(const QString &Text);

/// The lines DrawTextInBox writes, top line first, for text LineHeight high.
QStringList FitTextInBoxLines(const QString &Text, QPoint TopLeft, QPoint BottomRight, int LineHeight,
                              const TextWidthFunction &Width);

/// Left-aligned, word-wrapped text inside the box; an over-long word is cut and ends in "..".
/// Lines that do not fit below are left out.
void DrawTextInBox(const QString &Text, QPoint TopLeft, QPoint BottomRight, TCanvas &Canvas);

/// The lines DrawCentredText writes from Top down to Bottom, outer blanks trimmed.
QStringList CentredTextLines(const QString &Text, int Top, int Bottom, int MaxWidth, int LineHeight,
                             const TextWidthFunction &Width);

/// Lines centred on TopCentre.X, at most MaxWidth wide unless one word is wider; when the text
/// does not fit above Bottom the last line ends in " ...".
void DrawCentredText(const QString &Text, QPoint TopCentre, int Bottom, TCanvas &Canvas, int MaxWidth);

/// The measure shape: left corners rounded by LeftRadius, right ones by RightRadius, filled with
/// the brush and outlined with the pen, the text inside at Inset from the edges.
void DrawMeasureBox(const QString &Text, QPoint TopLeft, QPoint BottomRight, TCanvas &Canvas, int LeftRadius,
                    int RightRadius, int Inset);

/// The corners of the box DrawMeasureBox writes its text into.
std::pair<QPoint, QPoint> MeasureTextCorners(QPoint TopLeft, QPoint BottomRight, int LeftRadius, int RightRadius,
                                             int Inset);

/// Bits per pixel of a picture of the given colour depth: 1, 4, 8, 15, 16, 24 or 32.
int PixelFormatForDepth(int Bits);
