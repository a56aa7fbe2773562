#pragma once

#include "appearance/graphicsoptions.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

class QColor;
class QImage;
class QPainter;
class QPaintDevice;
class QPainterPath;

// The drawing surface of the diagram code: a pen, a brush and a font held as plain values, a pen
// position, and the classic shape operations in integer pixels over a QPainter.
//
// Pixel rules: a rectangle, ellipse or arc given by (X1, Y1)-(X2, Y2) covers the pixels X1 .. X2-1
// and Y1 .. Y2-1 with a one-pixel pen; LineTo leaves out the last pixel, so a closed outline of
// LineTo pieces touches each pixel once (which XOR outlines need). Everything is antialiased, with
// orthogonal lines and rectangles aligned to whole pixels so they stay crisp; in raster-op pen
// modes nothing is antialiased, since every pixel must be hit fully so a second drawing erases the
// first.
//
// Font sizes are points on a 96-DPI desktop: the QFont gets the pixel size round(Size * 96 / 72)
// on every device, whatever the device's own resolution says.
class TCanvas
{
public:
    /// Draws through a painter that the caller keeps active for the canvas's lifetime.
    explicit TCanvas(QPainter &painter);
    /// Opens and owns a painter on the device (a QImage, a QPdfWriter, ...).
    explicit TCanvas(QPaintDevice *device);
    ~TCanvas();
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    /// Read at each drawing operation; change freely between operations.
    TPen Pen;
    TBrush Brush;
    TFont Font;

    QPoint PenPos() const { return FPenPos; }
    void SetPenPos(QPoint Pos) { FPenPos = Pos; }

    void MoveTo(int X, int Y);
    /// Line from the pen position to (X, Y), the last pixel left out; the pen position moves there.
    void LineTo(int X, int Y);
    /// Connected lines through the points, pen only; does not move the pen position.
    void Polyline(const QList<QPoint> &Points);
    /// Closed shape through the points, filled with the brush and outlined with the pen.
    void Polygon(const QList<QPoint> &Points);
    /// Filled with the brush and outlined with the pen.
    void Rectangle(int X1, int Y1, int X2, int Y2);
    /// The same for the rectangle's width() by height() pixels.
    void Rectangle(const QRect &Rect);
    /// Rectangle whose corners are quarters of an ellipse X3 wide and Y3 high.
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    /// Part of the ellipse in (X1, Y1)-(X2, Y2), counter-clockwise from the ray towards (X3, Y3) to
    /// the ray towards (X4, Y4); equal rays give the whole ellipse.
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    /// The wedge of the same arc closed through the centre, filled and outlined.
    void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    /// Fills the pixels X1 .. X2-1, Y1 .. Y2-1 with the brush; no pen, no pen mode.
    void FillRect(int X1, int Y1, int X2, int Y2);
    /// The same for the rectangle's width() by height() pixels.
    void FillRect(const QRect &Rect);
    /// Text with its top-left corner at (X, Y) in the font's colour; the text's box is first filled
    /// with the brush unless the brush style is bsClear. The pen position moves to the text's end.
    void TextOut(int X, int Y, const QString &Text);
    int TextWidth(const QString &Text);
    int TextHeight(const QString &Text);
    QSize TextExtent(const QString &Text);
    /// Strokes a path with the pen (antialiased unless in a raster-op mode); points are pixel
    /// coordinates as for the shapes above.
    void StrokePath(const QPainterPath &Path);
    /// The same for a path given relative to Origin; a shape stroked again at another origin
    /// costs a copy of its pixels only.
    void StrokePathAt(QPoint Origin, const QPainterPath &Path);
    /// Copies the image with its top-left corner at (X, Y).
    void Draw(int X, int Y, const QImage &Image);

    /// True when the device applies pen modes as raster operations (raster images); elsewhere
    /// every mode but pmNop, pmBlack and pmWhite draws plainly in the pen's colour.
    bool SupportsRasterOps() const { return FRasterOps; }
    QPainter &Painter() { return *FPainter; }

    /// While on, drawing operations wholly outside the painter's clip and device (as they are
    /// when it is switched on) paint nothing; pen position and drawing state change as usual.
    /// Only on raster devices: a vector file keeps everything drawn.
    void SetCulling(bool On);
    /// False when nothing painted inside the rectangle (canvas pixels) can show.
    bool Shows(const QRect &Rect) const { return !FCulling || FVisible.intersects(Rect); }
    /// At least the width of the text in the current font, found without measuring it.
    int TextWidthLimit(const QString &Text);

    /// Until EndMagnify, everything is drawn in the coordinates of another zoom: the point P lands
    /// on Origin + P x Zoom of this canvas. A label laid out at 100 % and drawn so keeps its words
    /// and lines at any zoom, as its font then grows exactly as the boxes do. Pairs nest.
    void BeginMagnify(QPointF Origin, double Zoom);
    void EndMagnify();

    /// The QFont the canvas uses for a font value (cached per value).
    static QFont QtFont(const TFont &Font);

private:
    bool BeginShape(bool withPen, bool withBrush);
    void ApplyShape(QPainter &painter, bool withPen, bool withBrush) const;
    bool HasPen() const;
    bool HasBrush() const;
    int EffectivePenWidth() const;
    double CentreOffset() const;
    bool ShowsShape(int X1, int Y1, int X2, int Y2) const;
    bool ShowsShape(const QList<QPoint> &Points) const;
    bool RasterOpMode() const;
    bool OnWholePixels() const;
    QColor PenColor() const;
    QColor BrushColor() const;
    bool CrispRectangle(int X1, int Y1, int X2, int Y2);
    void FillCrisp(const QRect &Rect, const QColor &Color);
    bool FillWholeImage(const QRect &Rect);
    QRectF ShapeBox(int X1, int Y1, int X2, int Y2) const;
    void StrokeLines(QList<QPoint> Points);
    void FillPixelsAlong(QPointF a, QPointF b, const QColor &color);
    struct FontCacheEntry;
    static FontCacheEntry &CachedFontOf(const TFont &Font);
    template <typename Paint>
    bool DrawCached(QByteArray &Key, const QRect &Bounds, bool withBrush, Paint &&paint);
    struct SpriteCache;
    FontCacheEntry &PrepareFont();

    std::unique_ptr<QPainter> FOwnedPainter;
    QPainter *FPainter = nullptr;
    bool FRaster = false;
    bool FRasterOps = false;
    bool FCulling = false;
    QRect FVisible;
    QList<QRect> FMagnifiedVisible; // the visible rectangles outside each BeginMagnify
    QPoint FPenPos;

    // The last font value asked for, so an unchanged font costs a comparison only.
    TFont FAppliedFont;
    bool FFontValid = false;
    FontCacheEntry *FFont = nullptr;

    std::unique_ptr<SpriteCache> FSprites;
};

/// The Qt colour of a TColor ($00BBGGRR: red in the low byte); the top byte is ignored.
QColor ToQColor(TColor Color);
/// The TColor of a Qt colour.
TColor FromQColor(const QColor &Color);

/// Project files name the fonts of another platform (Arial, Tahoma, Times New Roman, Courier New).
/// Where those are missing, their metric-compatible stand-ins are used (Liberation Sans, Serif and
/// Mono; Wine's Tahoma, loaded from its file when fontconfig does not list it), so that texts fit
/// their boxes as they do where the fonts exist. Runs once; the canvas calls it before its first font.
void RegisterFontSubstitutes();
