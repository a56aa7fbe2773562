#include "graphics/canvas.h"

#include <QColor>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QPolygonF>
#include <QTextLayout>

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <numbers>
#include <cmath>
#include <unordered_map>

QColor ToQColor(TColor Color)
{
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

TColor FromQColor(const QColor &Color)
{
    return TColor(Color.red() | (Color.green() << 8) | (Color.blue() << 16));
}

namespace {

QPainter::CompositionMode RasterOpOf(TPenMode mode)
{
    switch (mode) {
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// pmBlack and pmWhite paint in their colour; pmCopy and pmNop are no raster operations.
bool IsRasterOp(TPenMode mode)
{
    return mode != pmCopy && mode != pmNop && mode != pmBlack && mode != pmWhite;
}

Qt::PenStyle QtPenStyle(TPenStyle style)
{
    switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

Qt::BrushStyle QtBrushStyle(TBrushStyle style)
{
    switch (style) {
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// Qt's own dash patterns in pen widths, so pixel-exact raster-op lines match the plain ones.
QList<int> DashPattern(TPenStyle style)
{
    switch (style) {
    case psDash: return {4, 2};
    case psDot: return {1, 2};
    case psDashDot: return {4, 2, 1, 2};
    case psDashDotDot: return {4, 2, 1, 2, 1, 2};
    default: return {};
    }
}

// Points on a 96-DPI desktop, rounded as the desktop does (halves away from zero).
int PixelSizeOf(int points)
{
    const int size = std::abs(points);
    return std::max(1, (size * 96 + 36) / 72);
}

bool SameFace(const TFont &a, const TFont &b)
{
    return a.Size == b.Size && a.Style == b.Style && a.Name == b.Name;
}

QPointF Direction(QPointF from, QPointF to)
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    return length == 0 ? QPointF() : d / length;
}

// The parametric angle of the ellipse point on the ray from the centre towards (dx, dy), y up.
double EllipseAngle(const QRectF &box, double dx, double dy)
{
    return std::atan2(dy * box.width(), dx * box.height()) * 180.0 / std::numbers::pi;
}

} // namespace

struct TCanvas::FontCacheEntry
{
    QFont font;
    QFontMetrics metrics;
    // Measuring shapes the text each time; a drawing measures the same names and words again
    // and again, and a redraw at the same zoom measures them all once more.
    QHash<QString, int> widths;
    // Shaping a text again at each drawText costs more than drawing its glyphs; the glyphs and
    // their places are kept per text, the baseline at 0.
    QHash<QString, QList<QGlyphRun>> glyphs;

    const QList<QGlyphRun> *glyphsOf(const QString &text)
    {
        if (const auto it = glyphs.constFind(text); it != glyphs.constEnd())
            return &*it;
        // Plain left-to-right text only; anything else takes the painter's own way.
        if (font.underline() || font.strikeOut())
            return nullptr;
        for (const QChar c : text)
            if (c.unicode() < 0x20 || c.unicode() >= 0x0590)
                return nullptr;
        if (glyphs.size() >= 20000)
            glyphs.clear();
        QTextLayout layout(text, font);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            layout.endLayout();
            return nullptr;
        }
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        QList<QGlyphRun> runs = line.glyphRuns();
        const double baseline = line.ascent();
        for (QGlyphRun &run : runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF &p : positions)
                p.ry() -= baseline;
            run.setPositions(positions);
        }
        return &*glyphs.insert(text, std::move(runs));
    }

    int width(const QString &text)
    {
        if (const auto it = widths.constFind(text); it != widths.constEnd())
            return *it;
        if (widths.size() >= 50000)
            widths.clear(); // a bound for long sessions; refilled by the next drawing
        const int measured = metrics.horizontalAdvance(text);
        widths.insert(text, measured);
        return measured;
    }
};

// Shapes that a drawing repeats (boxes of one size, bends of one radius, arrow heads) are
// smoothed once into an image with coverage as alpha and copied wherever they recur.
struct TCanvas::SpriteCache
{
    struct Entry
    {
        bool seen = false;
        QImage image;
    };
    QHash<QByteArray, Entry> entries;
    qint64 pixels = 0;
};

namespace {

// A shape seen once is drawn directly: most shapes of a drawing repeat, unique ones would only pay
// for the image.
constexpr qint64 kMaxSpritePixels = 1 << 20;
constexpr qint64 kMaxCachedPixels = 32 << 20;

template <typename T>
void appendRaw(QByteArray &key, const T &value)
{
    key.append(reinterpret_cast<const char *>(&value), sizeof(value));
}

} // namespace

void RegisterFontSubstitutes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    const QString tahoma = QStringLiteral("Tahoma");
    if (!QFontDatabase::hasFamily(tahoma)) {
        // Where Debian's fonts-wine keeps it, outside the folders fontconfig searches.
        for (const char *file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
            const QString path = QString::fromLatin1(file);
            if (QFile::exists(path))
                QFontDatabase::addApplicationFont(path);
        }
    }
    // A substitute counts only when the family itself is missing; Arimo, Tinos and Cousine are
    // the same designs under other names.
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine")});
    // Without Wine's Tahoma: a sans serif installed with the program, nearer its width than
    // fontconfig's usual fallback (DejaVu Sans, which is wider).
    QFont::insertSubstitution(tahoma, QStringLiteral("Liberation Sans"));
}

// Font database look-ups happen once per distinct face, size and style of the run.
TCanvas::FontCacheEntry &TCanvas::CachedFontOf(const TFont &value)
{
    static std::unordered_map<QString, FontCacheEntry> cache;
    RegisterFontSubstitutes();
    const int pixels = PixelSizeOf(value.Size);
    QString key = value.Name;
    key += QChar(u'\x1f');
    key += QString::number(pixels);
    key += QChar(u'\x1f');
    key += QString::number(int(value.Style));
    auto it = cache.find(key);
    if (it == cache.end()) {
        QFont font(value.Name);
        font.setPixelSize(pixels);
        font.setBold(value.Style.testFlag(fsBold));
        font.setItalic(value.Style.testFlag(fsItalic));
        font.setUnderline(value.Style.testFlag(fsUnderline));
        font.setStrikeOut(value.Style.testFlag(fsStrikeOut));
        it = cache.emplace(key, FontCacheEntry{font, QFontMetrics(font), {}, {}}).first;
    }
    return it->second;
}

TCanvas::TCanvas(QPainter &painter)
    : FPainter(&painter)
{
    const QPaintEngine *engine = painter.paintEngine();
    FRaster = engine && engine->type() == QPaintEngine::Raster;
    FRasterOps = FRaster && engine->hasFeature(QPaintEngine::RasterOpModes);
}

TCanvas::TCanvas(QPaintDevice *device)
    : FOwnedPainter(std::make_unique<QPainter>(device))
{
    FPainter = FOwnedPainter.get();
    const QPaintEngine *engine = FPainter->paintEngine();
    FRaster = engine && engine->type() == QPaintEngine::Raster;
    FRasterOps = FRaster && engine->hasFeature(QPaintEngine::RasterOpModes);
}

TCanvas::~TCanvas() = default;

// Draws the shape through paint(painter, shift), where shift moves canvas coordinates into the
// painter's; true when it came from the cache. Only where an image copy hits the same pixels:
// a raster device shifted by whole pixels, no raster operation, no brush pattern (patterns are
// aligned to the device, not the shape).
template <typename Paint>
bool TCanvas::DrawCached(QByteArray &Key, const QRect &Bounds, bool withBrush, Paint &&paint)
{
    withBrush = withBrush && HasBrush();
    if (!FRaster || RasterOpMode() || (withBrush && Brush.Style != bsSolid) || Bounds.isEmpty()
        || qint64(Bounds.width()) * Bounds.height() > kMaxSpritePixels || !OnWholePixels())
        return false;
    // A shape mostly outside a window's view would be smoothed whole for a few pixels shown.
    if (FCulling && !FVisible.contains(Bounds))
        return false;
    const bool withPen = HasPen();
    appendRaw(Key, withPen);
    appendRaw(Key, withBrush);
    if (withPen) {
        appendRaw(Key, Pen.Color);
        appendRaw(Key, EffectivePenWidth());
        appendRaw(Key, Pen.Style);
        appendRaw(Key, Pen.Mode);
    }
    if (withBrush)
        appendRaw(Key, BrushColor().rgb());
    appendRaw(Key, Bounds.size());
    if (!FSprites)
        FSprites = std::make_unique<SpriteCache>();
    SpriteCache::Entry &entry = FSprites->entries[Key];
    if (entry.image.isNull()) {
        if (!entry.seen || FSprites->pixels > kMaxCachedPixels) {
            entry.seen = true;
            return false;
        }
        QImage image(Bounds.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ApplyShape(painter, withPen, withBrush);
        paint(painter, -Bounds.topLeft());
        painter.end();
        FSprites->pixels += qint64(Bounds.width()) * Bounds.height();
        entry.image = std::move(image);
    }
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter->drawImage(Bounds.topLeft(), entry.image);
    return true;
}

QFont TCanvas::QtFont(const TFont &Font)
{
    return CachedFontOf(Font).font;
}

int TCanvas::EffectivePenWidth() const
{
    return std::max(1, Pen.Width);
}

// Odd widths are centred on the middle of a pixel, even ones on a pixel edge: both stay crisp.
double TCanvas::CentreOffset() const
{
    return EffectivePenWidth() % 2 ? 0.5 : 0.0;
}

bool TCanvas::RasterOpMode() const
{
    return FRasterOps && IsRasterOp(Pen.Mode);
}

// A raster device under no transformation but a shift by whole pixels: there a shape's pixels
// are known exactly, whatever operation fills them.
bool TCanvas::OnWholePixels() const
{
    if (!FRaster)
        return false;
    const QTransform transform = FPainter->deviceTransform();
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::trunc(transform.dx())
        && transform.dy() == std::trunc(transform.dy());
}

void TCanvas::SetCulling(bool On)
{
    FCulling = false;
    if (!On || !FRaster)
        return;
    const QTransform transform = FPainter->deviceTransform();
    const QPaintDevice *device = FPainter->device();
    if (!transform.isInvertible() || !device)
        return;
    QRectF visible = transform.inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    if (FPainter->hasClipping())
        visible &= FPainter->clipBoundingRect();
    // Antialiasing reaches a pixel beyond a shape's outline.
    FVisible = visible.toAlignedRect().adjusted(-2, -2, 2, 2);
    FCulling = true;
}

void TCanvas::BeginMagnify(QPointF Origin, double Zoom)
{
    FMagnifiedVisible.append(FVisible);
    FPainter->save();
    FPainter->translate(Origin);
    FPainter->scale(Zoom, Zoom);
    if (FCulling) {
        // The same part of the device, in the magnified coordinates.
        const QTransform into = QTransform::fromScale(Zoom, Zoom) * QTransform::fromTranslate(Origin.x(), Origin.y());
        FVisible = into.inverted().mapRect(QRectF(FVisible)).toAlignedRect().adjusted(-1, -1, 1, 1);
    }
}

void TCanvas::EndMagnify()
{
    if (FMagnifiedVisible.isEmpty())
        return;
    FPainter->restore();
    FVisible = FMagnifiedVisible.takeLast();
}

// The box (X1, Y1)-(X2, Y2) with the pen's reach around it.
bool TCanvas::ShowsShape(int X1, int Y1, int X2, int Y2) const
{
    if (!FCulling)
        return true;
    const int reach = EffectivePenWidth() + 1;
    return Shows(QRect(QPoint(std::min(X1, X2) - reach, std::min(Y1, Y2) - reach),
                       QPoint(std::max(X1, X2) + reach, std::max(Y1, Y2) + reach)));
}

// The bounding box of the points with the pen's reach around it.
bool TCanvas::ShowsShape(const QList<QPoint> &Points) const
{
    if (!FCulling)
        return true;
    const QRect bounds = QPolygon(Points).boundingRect();
    return ShowsShape(bounds.left(), bounds.top(), bounds.right(), bounds.bottom());
}

bool TCanvas::HasPen() const
{
    return Pen.Style != psClear && Pen.Mode != pmNop;
}

bool TCanvas::HasBrush() const
{
    return Brush.Style != bsClear && Pen.Mode != pmNop;
}

// pmBlack and pmWhite paint pen and brush in their colour.
QColor TCanvas::PenColor() const
{
    if (Pen.Mode == pmBlack || Pen.Mode == pmWhite)
        return Pen.Mode == pmBlack ? QColor(Qt::black) : QColor(Qt::white);
    return ToQColor(Pen.Color);
}

QColor TCanvas::BrushColor() const
{
    if (Pen.Mode == pmBlack || Pen.Mode == pmWhite)
        return Pen.Mode == pmBlack ? QColor(Qt::black) : QColor(Qt::white);
    return ToQColor(Brush.Color);
}

// Sets the painter for one shape; false when nothing of it would show.
bool TCanvas::BeginShape(bool withPen, bool withBrush)
{
    withPen = withPen && HasPen();
    withBrush = withBrush && HasBrush();
    if (!withPen && !withBrush)
        return false;
    ApplyShape(*FPainter, withPen, withBrush);
    return true;
}

void TCanvas::ApplyShape(QPainter &painter, bool withPen, bool withBrush) const
{
    const bool rasterOp = RasterOpMode();
    painter.setCompositionMode(rasterOp ? RasterOpOf(Pen.Mode) : QPainter::CompositionMode_SourceOver);
    // A raster operation must hit each pixel fully and exactly once; partial coverage has no meaning.
    painter.setRenderHint(QPainter::Antialiasing, !rasterOp);
    if (withPen)
        painter.setPen(QPen(PenColor(), EffectivePenWidth(), QtPenStyle(Pen.Style), Qt::FlatCap, Qt::MiterJoin));
    else
        painter.setPen(Qt::NoPen);
    if (withBrush)
        painter.setBrush(QBrush(BrushColor(), QtBrushStyle(Brush.Style)));
    else
        painter.setBrush(Qt::NoBrush);
}

// The box a shape's outline runs through, so that a one-pixel outline covers X1 .. X2-1; without a
// pen the fill covers exactly those pixels.
QRectF TCanvas::ShapeBox(int X1, int Y1, int X2, int Y2) const
{
    if (X2 < X1)
        std::swap(X1, X2);
    if (Y2 < Y1)
        std::swap(Y1, Y2);
    if (!HasPen())
        return QRectF(X1, Y1, X2 - X1, Y2 - Y1);
    const double o = CentreOffset();
    return QRectF(X1 + o, Y1 + o, std::max(0, X2 - X1 - 1), std::max(0, Y2 - Y1 - 1));
}

void TCanvas::MoveTo(int X, int Y)
{
    FPenPos = QPoint(X, Y);
}

void TCanvas::LineTo(int X, int Y)
{
    const QPoint from = FPenPos;
    FPenPos = QPoint(X, Y);
    if (from != FPenPos && (from.x() == X || from.y() == Y) && Pen.Style == psSolid && HasPen() && !RasterOpMode()
        && OnWholePixels()) {
        // A connector is mostly such pieces: the same pixels as the stroke, filled as one
        // rectangle, since stroking a long line costs a span per pixel row.
        if (!ShowsShape(from.x(), from.y(), X, Y))
            return;
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Smoothing would send even a whole-pixel rectangle through the span rasterizer.
        FPainter->setRenderHint(QPainter::Antialiasing, false);
        const double o = CentreOffset();
        const QPointF a(from.x() + o, from.y() + o);
        const QPointF b(X + o, Y + o);
        const QPointF shift = Direction(a, b) * o;
        FillPixelsAlong(a - shift, b - shift, PenColor());
        return;
    }
    StrokeLines({from, FPenPos});
}

void TCanvas::Polyline(const QList<QPoint> &Points)
{
    StrokeLines(Points);
}

// Lines through the points, the first pixel in and the last one out. The ends are moved back by
// half a pixel along their piece, so that with flat caps a piece covers whole pixels.
void TCanvas::StrokeLines(QList<QPoint> Points)
{
    Points.erase(std::unique(Points.begin(), Points.end()), Points.end());
    if (Points.size() < 2)
        return;
    if (!ShowsShape(Points))
        return;
    if (!BeginShape(true, false))
        return;
    const double o = CentreOffset();
    QPolygonF line;
    line.reserve(Points.size());
    for (const QPoint &p : Points)
        line.append(QPointF(p.x() + o, p.y() + o));
    const qsizetype last = line.size() - 1;
    const QPointF firstShift = Direction(line[0], line[1]) * o;
    const QPointF lastShift = Direction(line[last - 1], line[last]) * o;
    line[0] -= firstShift;
    line[last] -= lastShift;

    if (!RasterOpMode()) {
        // Orthogonal pieces already cover whole pixels; smoothing them only costs time.
        bool orthogonal = true;
        for (qsizetype i = 0; i < last && orthogonal; ++i)
            orthogonal = line[i].x() == line[i + 1].x() || line[i].y() == line[i + 1].y();
        if (orthogonal)
            FPainter->setRenderHint(QPainter::Antialiasing, false);
        FPainter->drawPolyline(line);
        return;
    }
    // Piece by piece, so that each vertex is hit once and a second drawing erases the first.
    const QColor color = FPainter->pen().color();
    for (qsizetype i = 0; i < last; ++i) {
        QPointF a = line[i];
        QPointF b = line[i + 1];
        if (i > 0)
            a -= Direction(a, b) * o;
        if (i + 1 < last)
            b -= Direction(a, b) * o;
        if (a.x() == b.x() || a.y() == b.y())
            FillPixelsAlong(a, b, color);
        else
            FPainter->drawLine(a, b);
    }
}

// Fills the pixels of an orthogonal piece from a to b (b excluded), dashed as the pen says.
void TCanvas::FillPixelsAlong(QPointF a, QPointF b, const QColor &color)
{
    const int w = EffectivePenWidth();
    const bool horizontal = a.y() == b.y();
    const int start = int(std::lround(horizontal ? a.x() : a.y()));
    const int end = int(std::lround(horizontal ? b.x() : b.y()));
    const int across = int(std::lround((horizontal ? a.y() : a.x()) - w / 2.0));
    const int length = std::abs(end - start);
    const int sign = end >= start ? 1 : -1;
    auto fill = [&](int from, int to) { // distances along the piece, to excluded
        to = std::min(to, length);
        if (from >= to)
            return;
        const int p1 = sign > 0 ? start + from : start - to;
        const int p2 = sign > 0 ? start + to : start - from;
        if (horizontal)
            FPainter->fillRect(QRect(p1, across, p2 - p1, w), color);
        else
            FPainter->fillRect(QRect(across, p1, w, p2 - p1), color);
    };
    const QList<int> pattern = DashPattern(Pen.Style);
    if (pattern.isEmpty()) {
        fill(0, length);
        return;
    }
    int t = 0;
    for (qsizetype i = 0; t < length; i = (i + 1) % pattern.size()) {
        const int step = pattern[i] * w;
        if (i % 2 == 0)
            fill(t, t + step);
        t += step;
    }
}

void TCanvas::Polygon(const QList<QPoint> &Points)
{
    if (Points.size() < 2)
        return;
    if (!ShowsShape(Points))
        return;
    if (!HasPen() && !HasBrush())
        return;
    const double o = HasPen() ? CentreOffset() : 0.0;
    auto paint = [&](QPainter &painter, QPoint shift) {
        QPolygonF shape;
        shape.reserve(Points.size());
        for (const QPoint &p : Points)
            shape.append(QPointF(p.x() + shift.x() + o, p.y() + shift.y() + o));
        painter.drawPolygon(shape);
    };
    if (Points.size() <= 8) {
        const int reach = EffectivePenWidth() + 2;
        const QRect bounds = QPolygon(Points).boundingRect().adjusted(-reach, -reach, reach, reach);
        QByteArray key;
        key.reserve(128);
        key.append('P');
        for (const QPoint &p : Points)
            appendRaw(key, p - bounds.topLeft());
        if (DrawCached(key, bounds, true, paint))
            return;
    }
    if (BeginShape(true, true))
        paint(*FPainter, QPoint());
}

// A rectangle whose outline and fill lie on whole pixels, painted as filled rectangles: the same
// pixels as the smoothed shape (every edge covers its pixels fully) at a fraction of the cost.
// False when it does not apply: a one-pixel smoothed outline leaves its corners partly covered.
bool TCanvas::CrispRectangle(int X1, int Y1, int X2, int Y2)
{
    const bool withPen = HasPen();
    const bool withBrush = HasBrush();
    if ((withPen && (Pen.Style != psSolid || EffectivePenWidth() < 2)) || (withBrush && Brush.Style != bsSolid)
        || RasterOpMode() || !OnWholePixels())
        return false;
    if (X2 < X1)
        std::swap(X1, X2);
    if (Y2 < Y1)
        std::swap(Y1, Y2);
    if (!withPen) {
        if (withBrush && X2 > X1 && Y2 > Y1)
            FillCrisp(QRect(QPoint(X1, Y1), QPoint(X2 - 1, Y2 - 1)), BrushColor());
        return true;
    }
    // The outline runs through the pixels X1 and X2 - 1 (odd widths centred on them, even ones
    // on their left and upper edges); the fill shows inside it.
    const int w = EffectivePenWidth();
    const int half = w / 2;
    const int far = w % 2 ? half : half - 1;
    const QRect outer(QPoint(X1 - half, Y1 - half), QPoint(X2 - 1 + far, Y2 - 1 + far));
    const QRect inner(QPoint(X1 + far + 1, Y1 + far + 1), QPoint(X2 - 2 - half, Y2 - 2 - half));
    if (X2 - X1 < 2 || Y2 - Y1 < 2 || inner.isEmpty())
        return false; // an outline over itself
    if (withBrush)
        FillCrisp(inner, BrushColor());
    const QColor pen = PenColor();
    FillCrisp(QRect(outer.topLeft(), QPoint(outer.right(), inner.top() - 1)), pen);
    FillCrisp(QRect(QPoint(outer.left(), inner.bottom() + 1), outer.bottomRight()), pen);
    FillCrisp(QRect(QPoint(outer.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())), pen);
    FillCrisp(QRect(QPoint(inner.right() + 1, inner.top()), QPoint(outer.right(), inner.bottom())), pen);
    return true;
}

void TCanvas::FillCrisp(const QRect &Rect, const QColor &Color)
{
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter->setRenderHint(QPainter::Antialiasing, false);
    FPainter->fillRect(Rect, Color);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    if (!ShowsShape(X1, Y1, X2, Y2))
        return;
    if (!RasterOpMode()) {
        if (!CrispRectangle(X1, Y1, X2, Y2) && BeginShape(true, true))
            FPainter->drawRect(ShapeBox(X1, Y1, X2, Y2));
        return;
    }
    if (X2 < X1)
        std::swap(X1, X2);
    if (Y2 < Y1)
        std::swap(Y1, Y2);
    if (BeginShape(false, true))
        FPainter->fillRect(QRect(X1, Y1, X2 - X1, Y2 - Y1), FPainter->brush());
    StrokeLines({{X1, Y1}, {X2 - 1, Y1}, {X2 - 1, Y2 - 1}, {X1, Y2 - 1}, {X1, Y1}});
}

void TCanvas::Rectangle(const QRect &Rect)
{
    Rectangle(Rect.x(), Rect.y(), Rect.x() + Rect.width(), Rect.y() + Rect.height());
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3)
{
    if (!ShowsShape(X1, Y1, X2, Y2))
        return;
    const double shrink = HasPen() ? 1.0 : 0.0;
    const double rx = std::max(0.0, (std::abs(X3) - shrink) / 2.0);
    const double ry = std::max(0.0, (std::abs(Y3) - shrink) / 2.0);
    // Without a radius the painter draws the plain rectangle.
    if ((rx <= 0 || ry <= 0) && CrispRectangle(X1, Y1, X2, Y2))
        return;
    if (!HasPen() && !HasBrush())
        return;
    const QRectF box = ShapeBox(X1, Y1, X2, Y2);
    auto paint = [&](QPainter &painter, QPoint shift) { painter.drawRoundedRect(box.translated(shift), rx, ry); };
    const int reach = EffectivePenWidth() + 2;
    const QRect bounds = QRect(QPoint(std::min(X1, X2), std::min(Y1, Y2)), QPoint(std::max(X1, X2), std::max(Y1, Y2)))
                             .adjusted(-reach, -reach, reach, reach);
    QByteArray key;
    key.reserve(128);
    key.append('R');
    appendRaw(key, box.translated(-bounds.topLeft()));
    appendRaw(key, rx);
    appendRaw(key, ry);
    if (DrawCached(key, bounds, true, paint))
        return;
    if (BeginShape(true, true))
        paint(*FPainter, QPoint());
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
    if (ShowsShape(X1, Y1, X2, Y2) && BeginShape(true, true))
        FPainter->drawEllipse(ShapeBox(X1, Y1, X2, Y2));
}

namespace {

// Start and sweep in degrees of the arc of box from the ray towards p3 counter-clockwise to the
// ray towards p4, the rays starting at the middle of (X1, Y1)-(X2, Y2).
std::pair<double, double> ArcAngles(const QRectF &box, QPointF middle, QPoint p3, QPoint p4)
{
    const double start = EllipseAngle(box, p3.x() - middle.x(), middle.y() - p3.y());
    const double end = EllipseAngle(box, p4.x() - middle.x(), middle.y() - p4.y());
    double sweep = std::fmod(end - start, 360.0);
    if (sweep <= 1e-9)
        sweep += 360.0;
    return {start, sweep};
}

} // namespace

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    if (X1 == X2 || Y1 == Y2 || !ShowsShape(X1, Y1, X2, Y2) || !BeginShape(true, false))
        return;
    const QRectF box = ShapeBox(X1, Y1, X2, Y2);
    const auto [start, sweep] = ArcAngles(box, QPointF((X1 + X2) / 2.0, (Y1 + Y2) / 2.0), {X3, Y3}, {X4, Y4});
    QPainterPath path;
    path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
    FPainter->drawPath(path);
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    if (X1 == X2 || Y1 == Y2 || !ShowsShape(X1, Y1, X2, Y2) || !BeginShape(true, true))
        return;
    const QRectF box = ShapeBox(X1, Y1, X2, Y2);
    const auto [start, sweep] = ArcAngles(box, QPointF((X1 + X2) / 2.0, (Y1 + Y2) / 2.0), {X3, Y3}, {X4, Y4});
    QPainterPath path;
    path.moveTo(box.center());
    path.arcTo(box, start, sweep);
    path.closeSubpath();
    FPainter->drawPath(path);
}

void TCanvas::FillRect(int X1, int Y1, int X2, int Y2)
{
    if (Brush.Style == bsClear)
        return;
    if (X2 < X1)
        std::swap(X1, X2);
    if (Y2 < Y1)
        std::swap(Y1, Y2);
    if (!Shows(QRect(X1, Y1, X2 - X1, Y2 - Y1)))
        return;
    if (FillWholeImage(QRect(X1, Y1, X2 - X1, Y2 - Y1)))
        return;
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter->fillRect(QRect(X1, Y1, X2 - X1, Y2 - Y1), QBrush(ToQColor(Brush.Color), QtBrushStyle(Brush.Style)));
}

// A background fill over a whole picture of many megapixels: written past the caches, since
// the picture is far larger than they are and reading it in first would only double the traffic.
bool TCanvas::FillWholeImage(const QRect &Rect)
{
    if (!FRaster || Brush.Style != bsSolid || FPainter->hasClipping() || !OnWholePixels()
        || FPainter->device()->devType() != QInternal::Image)
        return false;
    QImage *image = static_cast<QImage *>(FPainter->device());
    const QImage::Format format = image->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
         && format != QImage::Format_ARGB32_Premultiplied)
        || image->sizeInBytes() < (qsizetype(1) << 24) || !image->isDetached()
        || !Rect.translated(int(FPainter->deviceTransform().dx()), int(FPainter->deviceTransform().dy()))
                .contains(image->rect()))
        return false;
    const quint32 value = ToQColor(Brush.Color).rgba();
    uchar *bits = image->bits();
    uchar *const end = bits + image->sizeInBytes();
#ifdef __SSE2__
    while (bits < end && (reinterpret_cast<quintptr>(bits) & 15) != 0) {
        *reinterpret_cast<quint32 *>(bits) = value;
        bits += 4;
    }
    const __m128i four = _mm_set1_epi32(int(value));
    for (; end - bits >= 16; bits += 16)
        _mm_stream_si128(reinterpret_cast<__m128i *>(bits), four);
    _mm_sfence();
#endif
    for (; bits < end; bits += 4)
        *reinterpret_cast<quint32 *>(bits) = value;
    return true;
}

void TCanvas::FillRect(const QRect &Rect)
{
    FillRect(Rect.x(), Rect.y(), Rect.x() + Rect.width(), Rect.y() + Rect.height());
}

TCanvas::FontCacheEntry &TCanvas::PrepareFont()
{
    if (!FFontValid || !SameFace(Font, FAppliedFont)) {
        FFont = &CachedFontOf(Font);
        FAppliedFont = Font;
        FFontValid = true;
    }
    return *FFont;
}

void TCanvas::TextOut(int X, int Y, const QString &Text)
{
    FontCacheEntry &font = PrepareFont();
    const QFontMetrics &metrics = font.metrics;
    const int width = font.width(Text);
    FPenPos = QPoint(X + width, Y);
    // Glyphs may reach beyond their advance and line box; a line's height covers that.
    const int h = metrics.height();
    if (!Shows(QRect(X - h, Y - h, width + 2 * h, 3 * h)))
        return;
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (Brush.Style != bsClear)
        FPainter->fillRect(QRect(X, Y, width, metrics.height()), ToQColor(Brush.Color));
    FPainter->setRenderHint(QPainter::Antialiasing, true);
    FPainter->setPen(ToQColor(Font.Color));
    const QPoint baseline(X, Y + metrics.ascent());
    if (FRaster && !Text.isEmpty()) {
        if (const QList<QGlyphRun> *runs = font.glyphsOf(Text)) {
            for (const QGlyphRun &run : *runs)
                FPainter->drawGlyphRun(baseline, run);
            return;
        }
    }
    FPainter->setFont(font.font);
    FPainter->drawText(baseline, Text);
}

int TCanvas::TextWidth(const QString &Text)
{
    return PrepareFont().width(Text);
}

int TCanvas::TextHeight(const QString &Text)
{
    return PrepareFont().metrics.height();
}

int TCanvas::TextWidthLimit(const QString &Text)
{
    // No character is wider than the font's widest one; a character from a fallback font is
    // allowed twice the line height.
    const QFontMetrics &metrics = PrepareFont().metrics;
    return int(Text.size()) * std::max(metrics.maxWidth(), 2 * metrics.height());
}

QSize TCanvas::TextExtent(const QString &Text)
{
    FontCacheEntry &font = PrepareFont();
    return QSize(font.width(Text), font.metrics.height());
}

// Square caps reach half the width beyond each end, which lands on a pixel edge for every width.
void TCanvas::StrokePath(const QPainterPath &Path)
{
    if (FCulling) {
        const QRect bounds = Path.controlPointRect().toAlignedRect();
        if (!ShowsShape(bounds.left(), bounds.top(), bounds.right(), bounds.bottom()))
            return;
    }
    if (!BeginShape(true, false))
        return;
    QPen pen = FPainter->pen();
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    FPainter->setPen(pen);
    const double o = CentreOffset();
    FPainter->drawPath(Path.translated(o, o));
}

void TCanvas::StrokePathAt(QPoint Origin, const QPainterPath &Path)
{
    const int reach = EffectivePenWidth() + 2;
    const QRect near = Path.controlPointRect().toAlignedRect().adjusted(-reach, -reach, reach, reach);
    if (!Shows(near.translated(Origin)) || !HasPen())
        return;
    const double o = CentreOffset();
    auto paint = [&](QPainter &painter, QPoint shift) {
        QPen pen = painter.pen();
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        const QPoint at = Origin + shift;
        painter.drawPath(Path.translated(at.x() + o, at.y() + o));
    };
    if (Path.elementCount() <= 16) {
        QByteArray key;
        key.reserve(256);
        key.append('S');
        for (int i = 0; i < Path.elementCount(); ++i) {
            const QPainterPath::Element e = Path.elementAt(i);
            appendRaw(key, e.type);
            appendRaw(key, e.x);
            appendRaw(key, e.y);
        }
        appendRaw(key, near.topLeft());
        if (DrawCached(key, near.translated(Origin), false, paint))
            return;
    }
    if (BeginShape(true, false))
        paint(*FPainter, QPoint());
}

void TCanvas::Draw(int X, int Y, const QImage &Image)
{
    if (!Shows(QRect(QPoint(X, Y), Image.size())))
        return;
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter->drawImage(QPoint(X, Y), Image);
}
