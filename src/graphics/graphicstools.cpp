/*
 * Draws the diagram's pieces on a TCanvas: orthogonal connectors with rounded bends and arrow
 * heads, word-wrapped or centred text, the rounded measure box, and inverting outlines that follow
 * the mouse. A connector goes from DrawConnector to ConnectorRoute for its corner points, then to
 * DrawRoundedPolyline, which takes its bends from RoundedPolylineCorners and ends in
 * DrawArrowLine. Text drawing splits words with TextWords and lays out lines with functions that
 * take a width measure, and it draws only when the canvas shows the area. The outline functions
 * share file-level state, the corners now on screen, and erase by drawing the same rectangle again
 * with the inverting pen. So that state has to match the screen, and ForgetOutlines must run when
 * a new picture replaces it.
 */
#include "graphics/graphicstools.h"

#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

// Copies all ten brush, font and pen attributes; Apply writes the same ten back, so Get before
// drawing and Apply after leave the canvas as it was.
void TCanvasProperties::Get(const TCanvas &Canvas)
{
    BrushColor = Canvas.Brush.Color;
    BrushStyle = Canvas.Brush.Style;
    FontColor = Canvas.Font.Color;
    FontName = Canvas.Font.Name;
    FontSize = Canvas.Font.Size;
    FontStyle = Canvas.Font.Style;
    PenColor = Canvas.Pen.Color;
    PenMode = Canvas.Pen.Mode;
    PenStyle = Canvas.Pen.Style;
    PenWidth = Canvas.Pen.Width;
}

void TCanvasProperties::Apply(TCanvas &Canvas) const
{
    Canvas.Brush.Color = BrushColor;
    Canvas.Brush.Style = BrushStyle;
    Canvas.Font.Color = FontColor;
    Canvas.Font.Name = FontName;
    Canvas.Font.Size = FontSize;
    Canvas.Font.Style = FontStyle;
    Canvas.Pen.Color = PenColor;
    Canvas.Pen.Mode = PenMode;
    Canvas.Pen.Style = PenStyle;
    Canvas.Pen.Width = PenWidth;
}

QPoint AddPoints(QPoint A, QPoint B)
{
    return QPoint(A.x() + B.x(), A.y() + B.y());
}

QPoint SubtractPoints(QPoint A, QPoint B)
{
    return QPoint(A.x() - B.x(), A.y() - B.y());
}

// For example, (3, 5) times 0.5 gives (2, 2): 1.5 rounds up to 2 and 2.5 rounds down to 2.
QPoint ScalePoint(QPoint P, double Factor)
{
    // nearbyint rounds in the default mode: to nearest, halves to even.
    return QPoint(int(std::nearbyint(P.x() * Factor)), int(std::nearbyint(P.y() * Factor)));
}

// The pen width is not set here, so the line takes the width the canvas already has.
void DrawLine(QPoint From, QPoint To, TCanvas &Canvas, TPenStyle Style, TPenMode Mode, TColor Color)
{
    Canvas.Pen.Color = Color;
    Canvas.Pen.Mode = Mode;
    Canvas.Pen.Style = Style;
    Canvas.MoveTo(From.x(), From.y());
    Canvas.LineTo(To.x(), To.y());
}

namespace {

// Corners of the moving outline now on screen; both at (0, 0) stands for none shown.
QPoint gMovingCornerA;
QPoint gMovingCornerB;
// Group outlines now on screen, in the order added; each must be drawn once more, in the same
// style and colour, to vanish.
std::vector<TLastMovPointSet> gGroupOutlines;

// Four lines that meet without overlapping, so a second drawing restores every pixel.
void DrawOutline(QPoint A, QPoint B, TCanvas &Canvas, TPenStyle Style, TColor Color)
{
    // The two other corners of the rectangle, so the four sides run A, AB, B, BA and back to A.
    const QPoint AB(A.x(), B.y());
    const QPoint BA(B.x(), A.y());
    DrawLine(A, AB, Canvas, Style, pmNotXor, Color);
    DrawLine(AB, B, Canvas, Style, pmNotXor, Color);
    DrawLine(B, BA, Canvas, Style, pmNotXor, Color);
    DrawLine(BA, A, Canvas, Style, pmNotXor, Color);
}

} // namespace

void ShowMovingOutline(QPoint Corner1, QPoint Corner2, TCanvas &Canvas, TPenStyle Style, TColor Color)
{
    // Erases the old rectangle first by drawing it again; that only cancels when Style and Color
    // are those of the call that drew it.
    DrawOutline(gMovingCornerA, gMovingCornerB, Canvas, Style, Color);
    gMovingCornerA = Corner1;
    gMovingCornerB = Corner2;
    DrawOutline(gMovingCornerA, gMovingCornerB, Canvas, Style, Color);
}

void EraseMovingOutline(TCanvas &Canvas, TColor Color, TPenStyle Style)
{
    DrawOutline(gMovingCornerA, gMovingCornerB, Canvas, Style, Color);
    // Back to the (0, 0) marker, which movingOutlineCorners reports as none shown.
    gMovingCornerA = QPoint();
    gMovingCornerB = QPoint();
}

void AddGroupOutline(QPoint Corner1, QPoint Corner2, TCanvas &Canvas, TPenStyle Style, TColor Color)
{
    // Stored before drawing so that MoveGroupOutlines and EraseGroupOutlines later redraw exactly
    // this rectangle.
    gGroupOutlines.push_back({Corner1, Corner2});
    DrawOutline(Corner1, Corner2, Canvas, Style, Color);
}

void MoveGroupOutlines(QPoint Offset, TCanvas &Canvas, TColor Color, TPenStyle Style)
{
    for (TLastMovPointSet &outline : gGroupOutlines) {
        // Each outline is erased at its old place, shifted and drawn again; Offset (5, -2) moves
        // (10, 10)-(30, 20) to (15, 8)-(35, 18).
        DrawOutline(outline.CornerA, outline.CornerB, Canvas, Style, Color);
        outline.CornerA = AddPoints(outline.CornerA, Offset);
        outline.CornerB = AddPoints(outline.CornerB, Offset);
        DrawOutline(outline.CornerA, outline.CornerB, Canvas, Style, Color);
    }
}

void EraseGroupOutlines(TCanvas &Canvas, TColor Color, TPenStyle Style)
{
    for (const TLastMovPointSet &outline : gGroupOutlines)
        DrawOutline(outline.CornerA, outline.CornerB, Canvas, Style, Color);
    // Cleared only after every outline is erased: a later erase would otherwise draw them once
    // more and so show them again.
    gGroupOutlines.clear();
}

std::pair<QPoint, QPoint> movingOutlineCorners()
{
    return {gMovingCornerA, gMovingCornerB};
}

const std::vector<TLastMovPointSet> &groupOutlines()
{
    return gGroupOutlines;
}

// Without this, the next ShowMovingOutline or MoveGroupOutlines would invert old rectangles onto a
// fresh picture that never had them, leaving them visible.
void ForgetOutlines()
{
    gMovingCornerA = QPoint();
    gMovingCornerB = QPoint();
    gGroupOutlines.clear();
}

ArrowHead ArrowHeadOfKind(int ArrowKind)
{
    switch (ArrowKind) {
    case 1: return ArrowHead::Solid;
    case 2: return ArrowHead::Notched;
    default: return ArrowHead::Open;
    }
}

QList<QPoint> ConnectorRoute(QPoint Start, QPoint End, int PenWidth, int Shape, int ArrowLength, int AlignOffset)
{
    // No route at all; DrawRoundedPolyline draws nothing for an empty list.
    if (Start == End)
        return {};
    const int w = PenWidth;
    // With ArrowLength 4 and pen width 2, f is 24 pixels.
    const int f = 3 * ArrowLength * w; // the shortest straight piece next to an end
    // Middle height, used by the detours that cross between the two ends.
    const int my = (Start.y() + End.y()) / 2;
    switch (Shape) {
    case 0:
        // End less than 2f to the right of Start, or to its left: a six-point detour out of Start
        // by f, to the middle height, across to f before End and in. Start (100, 50), End (90,
        // 150), f 12 gives (100, 50), (112, 50), (112, 100), (78, 100), (78, 150), (90, 150).
        if (End.x() - Start.x() < 6 * ArrowLength * w)
            return {Start, {Start.x() + f, Start.y()}, {Start.x() + f, my}, {End.x() - f, my}, {End.x() - f, End.y()}, End};
        else {
            // Otherwise one vertical run at bx, in the middle by default. Start (0, 0), End (100,
            // 40), pen width 1: AlignOffset -10 puts it at x 10, +10 at x 90, 0 at x 50; the
            // offset never pushes it past the middle towards the other end.
            const int mx = (Start.x() + End.x()) / 2;
            const int l = w * std::abs(AlignOffset);
            int bx = mx;
            if (AlignOffset < 0)
                bx = std::min(Start.x() + l, mx);
            else if (AlignOffset > 0)
                bx = std::max(End.x() - l, mx);
            return {Start, {bx, Start.y()}, {bx, End.y()}, End};
        }
    case 8:
        // End less than f to the right: out by f, to the middle height, across to End's x and
        // vertically into End; otherwise across to End's x and straight up or down into End.
        if (End.x() - Start.x() < f)
            return {Start, {Start.x() + f, Start.y()}, {Start.x() + f, my}, {End.x(), my}, End};
        return {Start, {End.x(), Start.y()}, End};
    // The route leaves Start upwards. When End is not at least f to the right and f above, it
    // climbs f first. Both short sends it out right by f and in from f before End. Only the height
    // short joins the two at the middle x. Only the width short keeps x1 at Start, so two route
    // points coincide and that bend gets no rounding. With room in both, it climbs to End's height
    // and turns into End.
    case 14:
        if (End.x() - Start.x() < f || Start.y() - End.y() < f) {
            int x1 = Start.x();
            int x2 = End.x() - f;
            if (Start.y() - End.y() < f && End.x() - Start.x() < f) {
                x1 = Start.x() + f;
            } else if (Start.y() - End.y() < f) {
                x1 = (Start.x() + End.x()) / 2;
                x2 = x1;
            }
            return {Start, {Start.x(), Start.y() - f}, {x1, Start.y() - f}, {x1, my}, {x2, my}, {x2, End.y()}, End};
        }
        return {Start, {Start.x(), End.y()}, End};
    default:
        // Any other shape is a single straight piece.
        return {Start, End};
    }
}

void DrawConnector(QPoint Start, QPoint End, TCanvas &Canvas, int Radius, int Shape, int ArrowKind,
                   int ArrowLength, int ArrowWidth, int AlignOffset)
{
    if (Start == End)
        return;
    const ArrowHead head = ArrowHeadOfKind(ArrowKind);
    // The route and bend radius use this saved width, but DrawArrowLine sizes the head from the
    // pen width at drawing time, so a connector drawn with a pen that is not solid gets a head
    // scaled for one pixel.
    const int w = Canvas.Pen.Width;
    if (Canvas.Pen.Style != psSolid)
        Canvas.Pen.Width = 1; // dashed and dotted lines are one pixel wide
    const QList<QPoint> route = ConnectorRoute(Start, End, w, Shape, ArrowLength, AlignOffset);
    // Radius is per pixel of pen width: Radius 3 with a 2-pixel pen bends with radius 6.
    DrawRoundedPolyline(route, Canvas, Radius * w, head, ArrowLength, ArrowWidth);
    // Puts back the width changed above for dashed or dotted pens.
    Canvas.Pen.Width = w;
}

namespace {

// -1, 0 or 1 by the sign of value.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

QList<RoundedCorner> RoundedPolylineCorners(const QList<QPoint> &Points, int BendRadius)
{
    QList<RoundedCorner> corners;
    // Two points or fewer have no inner corner.
    if (Points.size() < 3)
        return corners;
    corners.reserve(Points.size() - 2);
    // current follows where the last piece ended: the first point, then each bend's Out.
    QPoint current = Points[0];
    for (qsizetype k = 1; k + 1 < Points.size(); ++k) {
        const QPoint previous = Points[k - 1];
        const QPoint corner = Points[k];
        const QPoint next = Points[k + 1];
        // Half the smaller of the neighbours' horizontal and vertical distances, at most
        // BendRadius and never below zero. Previous (0, 0), corner (40, 0), next (40, 10),
        // BendRadius 8: r is min(40, 10) / 2 = 5, so In is (35, 0) and Out (40, 5).
        int r = std::min(std::abs(previous.x() - next.x()), std::abs(previous.y() - next.y())) / 2;
        r = std::max(0, std::min(r, BendRadius));
        RoundedCorner bend{corner, corner, corner, r};
        // Equal heights mean the incoming piece is horizontal; In steps back along it and Out
        // forward along the vertical outgoing piece, each by r.
        if (current.y() == corner.y()) { // in horizontally, out vertically
            bend.In.rx() -= Sign(corner.x() - current.x()) * r;
            bend.Out.ry() += Sign(next.y() - corner.y()) * r;
        } else {
            bend.In.ry() -= Sign(corner.y() - current.y()) * r;
            bend.Out.rx() += Sign(next.x() - corner.x()) * r;
        }
        // Catches r 0, a repeated point, and a point where the line runs straight on, as each
        // leaves In or Out on the corner.
        if (bend.In == bend.Corner || bend.Out == bend.Corner) { // no turn to round
            bend.In = bend.Out = corner;
            bend.Radius = 0;
        }
        corners.append(bend);
        current = bend.Out;
    }
    return corners;
}

void DrawRoundedPolyline(const QList<QPoint> &Points, TCanvas &Canvas, int Radius, ArrowHead ArrowType,
                         int ArrowLength, int ArrowWidth)
{
    if (Points.isEmpty())
        return;
    QPoint current = Points.first();
    const QList<RoundedCorner> corners = RoundedPolylineCorners(Points, Radius);
    // Pen width plus two pixels of margin for the visibility test below.
    const int w = Canvas.Pen.Width + 2;
    // Straight pieces as crisp lines, each bend as its own short arc: one long smoothed outline
    // would cost in proportion to the connector's length.
    for (const RoundedCorner &bend : corners) {
        // No zero-length line when the previous bend ended right where this one starts.
        if (bend.In != current) {
            Canvas.MoveTo(current.x(), current.y());
            Canvas.LineTo(bend.In.x(), bend.In.y());
        }
        // The quarter circle runs within the box of In and Out: build it only where it shows.
        if (bend.Radius > 0 && Canvas.Shows(QRect(bend.In, bend.Out).normalized().adjusted(-w, -w, w, w))) {
            // The square of the circle lies inside the turn with one corner at the bend point.
            // Built relative to In, so that every bend of one shape is the same path.
            const QPoint out = bend.Out - bend.In;
            // Relative to In the centre is Out minus Corner: In (35, 0), Corner (40, 0), Out (40,
            // 5) give out (5, 5) and centre (0, 5), 5 from both ends.
            const QPointF centre = out - (bend.Corner - bend.In);
            const double r = bend.Radius;
            const QRectF square(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
            // Angles in the counterclockwise, y-up sense of QPainterPath: centre to In for the
            // start, centre to Out for the end; in the example start is 90 degrees and end 0, a
            // sweep of -90.
            const double start = std::atan2(centre.y(), -centre.x());
            const double end = std::atan2(centre.y() - out.y(), out.x() - centre.x());
            double sweep = end - start;
            // Taken into -180..180 degrees so the arc is the quarter turn, not the long way round;
            // start 180 and end -90 give -270, made +90.
            if (sweep > std::numbers::pi)
                sweep -= 2 * std::numbers::pi;
            else if (sweep < -std::numbers::pi)
                sweep += 2 * std::numbers::pi;
            const double toDegrees = 180.0 / std::numbers::pi;
            // Starts at (0, 0), which is In and the arc's own start point; StrokePathAt gets In as
            // its place.
            QPainterPath arc(QPointF(0, 0));
            arc.arcTo(square, start * toDegrees, sweep * toDegrees);
            Canvas.StrokePathAt(bend.In, arc);
        }
        current = bend.Out;
    }
    // The last straight piece, from the final bend's Out or from the first point when there is no
    // bend, carries the arrow head.
    DrawArrowLine(current, Points.last(), Canvas, ArrowType, ArrowLength, ArrowWidth);
}

std::pair<QPoint, QPoint> ArrowBackCorners(QPoint From, QPoint Tip, int L, int H)
{
    // A change of x means a horizontal last piece, judged from x alone: From (0, 0), Tip (50, 0),
    // L 8, H 4 give (42, 4) and (42, -4). Equal x, From equal to Tip included, counts as vertical;
    // for equal points the back corners lie L below the tip.
    if (From.x() != Tip.x()) {
        const int sx = Tip.x() > From.x() ? 1 : -1;
        return {{Tip.x() - sx * L, Tip.y() + H}, {Tip.x() - sx * L, Tip.y() - H}};
    }
    const int sy = Tip.y() > From.y() ? 1 : -1;
    return {{Tip.x() + H, Tip.y() - sy * L}, {Tip.x() - H, Tip.y() - sy * L}};
}

void DrawArrowLine(QPoint From, QPoint Tip, TCanvas &Canvas, ArrowHead ArrowType, int ArrowLength, int ArrowWidth)
{
    Canvas.MoveTo(From.x(), From.y());
    Canvas.LineTo(Tip.x(), Tip.y());
    const int w = Canvas.Pen.Width;
    const int L = ArrowLength * w;
    const int H = ArrowWidth * w;
    // Solid and Notched heads fill with the pen colour; this brush colour stays set even when no
    // head is drawn.
    if (ArrowType != ArrowHead::Open)
        Canvas.Brush.Color = Canvas.Pen.Color;
    // Both sizes zero leave the plain line.
    if (L == 0 && H == 0)
        return; // no head
    const auto [back1, back2] = ArrowBackCorners(From, Tip, L, H);
    switch (ArrowType) {
    case ArrowHead::Solid:
        Canvas.Brush.Style = bsSolid;
        Canvas.Polygon({Tip, back1, back2});
        break;
    case ArrowHead::Notched: {
        // The notch sits 2L/3 back from the tip along the line, so L 9 puts it 6 pixels back,
        // between the tip and the back corners.
        QPoint notch = Tip;
        if (From.x() != Tip.x())
            notch.rx() -= (Tip.x() > From.x() ? 1 : -1) * 2 * L / 3;
        else
            notch.ry() -= (Tip.y() > From.y() ? 1 : -1) * 2 * L / 3;
        Canvas.Polygon({Tip, back1, notch, back2});
        break;
    }
    case ArrowHead::Open:
        // The open head is two strokes from the tip, nothing filled.
        Canvas.MoveTo(Tip.x(), Tip.y());
        Canvas.LineTo(back1.x(), back1.y());
        Canvas.MoveTo(Tip.x(), Tip.y());
        Canvas.LineTo(back2.x(), back2.y());
        break;
    }
}

QStringList TextWords(const QString &Text)
{
    QStringList words;
    qsizetype from = 0;
    // Cuts at each blank: "ab cd" gives "ab " and "cd "; "ab  cd" stops at the empty piece after
    // "ab "; empty text or a leading blank gives no words.
    while (from <= Text.size()) {
        qsizetype blank = Text.indexOf(QLatin1Char(' '), from);
        // No blank left: the rest, up to the end, is the last word.
        if (blank < 0)
            blank = Text.size();
        if (blank == from)
            break; // an empty piece ends the text
        words.append(Text.mid(from, blank - from) + QLatin1Char(' '));
        from = blank + 1;
    }
    return words;
}

QStringList FitTextInBoxLines(const QString &Text, QPoint TopLeft, QPoint BottomRight, int LineHeight,
                              const TextWidthFunction &Width)
{
    const QStringList words = TextWords(Text);
    const QString dots = QStringLiteral("..");
    // Width minus one pixel of margin on each side.
    const int usable = BottomRight.x() - TopLeft.x() - 2;
    QStringList lines;
    qsizetype i = 0;
    int y = TopLeft.y() + 1;
    // A line is added while one more fits above the bottom margin: Top 0, Bottom 50, LineHeight 14
    // admits lines at 1, 15 and 29 but not at 43. Words left over are dropped without a mark.
    while (i < words.size() && y < BottomRight.y() - LineHeight - 1) {
        QString word = words[i];
        const int wordWidth = Width(word);
        if (wordWidth > usable) {
            // Keeps the share of characters that fits beside the dots: 20 characters 200 wide,
            // usable 100, dots 10 give 20 * 90 / 200 = 9 characters plus the dots. The product is
            // 64-bit; a negative count becomes 0. Each retry below drops the dots and one more
            // character, then adds the dots back.
            const qsizetype keep = word.size() * qint64(usable - Width(dots)) / wordWidth;
            word = word.left(std::max<qsizetype>(0, keep)) + dots;
            // Down to the dots alone; a box too narrow even for them shows them cut off.
            while (Width(word) > usable && word.size() > dots.size())
                word = word.left(std::max<qsizetype>(0, word.size() - 3)) + dots;
        }
        QString line = word;
        // x is where the next word would begin; the first word of a line is always placed, cut or
        // not.
        int x = TopLeft.x() + 1 + Width(word);
        for (;;) {
            ++i;
            if (i >= words.size())
                break;
            const int nextWidth = Width(words[i]);
            // A word that does not fit before the right margin starts the next line.
            if (nextWidth > BottomRight.x() - x - 1)
                break;
            line += words[i];
            x += nextWidth;
        }
        lines.append(line);
        y += LineHeight;
    }
    return lines;
}

void DrawTextInBox(const QString &Text, QPoint TopLeft, QPoint BottomRight, TCanvas &Canvas)
{
    // Height of the whole text, used as the line height.
    const int h = Canvas.TextHeight(Text);
    // Lines stay inside the box, but for cut words' dots in a box too narrow for them.
    const int reach = 2 * h + Canvas.TextWidthLimit(QStringLiteral(".."));
    // The box widened by reach on every side; a canvas that shows none of it gets nothing drawn.
    if (!Canvas.Shows(QRect(TopLeft, BottomRight).normalized().adjusted(-reach, -reach, reach, reach)))
        return; // measuring the words is the costly part
    const QStringList lines = FitTextInBoxLines(Text, TopLeft, BottomRight, h,
                                                [&Canvas](const QString &s) { return Canvas.TextWidth(s); });
    int y = TopLeft.y() + 1;
    for (const QString &line : lines) {
        Canvas.TextOut(TopLeft.x() + 1, y, line);
        y += h;
    }
}

namespace {

// Drops blanks at both ends only; inner blanks stay.
QString TrimBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

} // namespace

QStringList CentredTextLines(const QString &Text, int Top, int Bottom, int MaxWidth, int LineHeight,
                             const TextWidthFunction &Width)
{
    const QStringList words = TextWords(Text);
    QStringList lines;
    qsizetype i = 0;
    int y = Top;
    // Room test for one line; the " ..." test below is its complement for the following line.
    while (i < words.size() && y < Bottom - LineHeight) {
        QString line = words[i++];
        // Adds words while the next fits in what MaxWidth leaves; a line always gets at least one
        // word, however wide.
        while (i < words.size() && MaxWidth - Width(line) >= Width(words[i]))
            line += words[i++];
        // When words remain and the next line would fail the loop's test, this is the last line.
        // Top 0, Bottom 30, LineHeight 12: lines go at 0 and 12, and the one at 12 gets " ..."
        // when words are left.
        if (i < words.size() && y + 2 * LineHeight >= Bottom)
            line += QStringLiteral(" ...");
        // Trimming removes the blank every word carries, so centring measures only visible text.
        lines.append(TrimBlanks(line));
        y += LineHeight;
    }
    return lines;
}

void DrawCentredText(const QString &Text, QPoint TopCentre, int Bottom, TCanvas &Canvas, int MaxWidth)
{
    const int h = Canvas.TextHeight(Text);
    // A line is at most MaxWidth wide unless a single word with " ..." is wider.
    const int halfWidth = std::max(MaxWidth, Canvas.TextWidthLimit(Text + QStringLiteral(" ..."))) / 2 + 2 * h;
    // The area the lines can reach, widened by two line heights; nothing is measured or drawn when
    // the canvas shows none of it.
    if (!Canvas.Shows(QRect(QPoint(TopCentre.x() - halfWidth, TopCentre.y() - 2 * h),
                            QPoint(TopCentre.x() + halfWidth, std::max(Bottom, TopCentre.y()) + 2 * h))))
        return; // measuring the words is the costly part
    const QStringList lines = CentredTextLines(Text, TopCentre.y(), Bottom, MaxWidth, h,
                                               [&Canvas](const QString &s) { return Canvas.TextWidth(s); });
    int y = TopCentre.y();
    for (const QString &line : lines) {
        // Each line is centred on its own measured width.
        Canvas.TextOut(TopCentre.x() - Canvas.TextWidth(line) / 2, y, line);
        y += h;
    }
}

void DrawMeasureBox(const QString &Text, QPoint TopLeft, QPoint BottomRight, TCanvas &Canvas, int LeftRadius,
                    int RightRadius, int Inset)
{
    const int L = TopLeft.x();
    const int T = TopLeft.y();
    const int R = BottomRight.x();
    const int B = BottomRight.y();
    const int lr = LeftRadius;
    const int rr = RightRadius;
    // A radius r rounds a corner with a quarter of a circle of diameter 2r in that corner's
    // square.
    const int ld = 2 * lr;
    const int rd = 2 * rr;

    // Fill first without pen, so the outline below is not covered by neighbouring fills.
    const TPenStyle penStyle = Canvas.Pen.Style;
    Canvas.Pen.Style = psClear;
    // Zero radii skip the pies and arcs; the rectangles then reach L and R with square corners.
    if (lr > 0) {
        Canvas.Pie(L, T, L + ld, T + ld, L + lr, T, L, T + lr);
        Canvas.Pie(L, B - ld, L + ld, B, L, B - lr, L + lr, B);
    }
    if (rr > 0) {
        Canvas.Pie(R - rd, B - rd, R, B, R - rr, B, R, B - rr);
        Canvas.Pie(R - rd, T, R, T + rd, R, T + rr, R - rr, T);
    }
    // Three rectangles fill the rest: the full-height middle between the rounded corners, and the
    // left and right strips between their corners.
    Canvas.Rectangle(L + lr, T, R - rr, B);
    Canvas.Rectangle(L, T + lr, L + lr, B - lr);
    Canvas.Rectangle(R - rr, T + rr, R, B - rr);
    // Back to the caller's pen for the outline.
    Canvas.Pen.Style = penStyle;

    if (lr > 0) {
        Canvas.Arc(L, T, L + ld, T + ld, L + lr, T, L, T + lr);
        Canvas.Arc(L, B - ld, L + ld, B, L, B - lr, L + lr, B);
    }
    if (rr > 0) {
        Canvas.Arc(R - rd, B - rd, R, B, R - rr, B, R, B - rr);
        Canvas.Arc(R - rd, T, R, T + rd, R, T + rr, R - rr, T);
    }
    // The outline of a box X1..X2 runs through the pixels X1 and X2 - 1.
    Canvas.MoveTo(L + lr, T);
    Canvas.LineTo(R - rr, T);
    Canvas.MoveTo(L + lr, B - 1);
    Canvas.LineTo(R - rr, B - 1);
    Canvas.MoveTo(L, T + lr);
    Canvas.LineTo(L, B - lr);
    Canvas.MoveTo(R - 1, T + rr);
    Canvas.LineTo(R - 1, B - rr);

    // The text is written with a clear brush, and the caller's brush style is put back after.
    const TBrushStyle brushStyle = Canvas.Brush.Style;
    Canvas.Brush.Style = bsClear;
    const auto [textTopLeft, textBottomRight] = MeasureTextCorners(TopLeft, BottomRight, lr, rr, Inset);
    DrawTextInBox(Text, textTopLeft, textBottomRight, Canvas);
    Canvas.Brush.Style = brushStyle;
}

std::pair<QPoint, QPoint> MeasureTextCorners(QPoint TopLeft, QPoint BottomRight, int LeftRadius, int RightRadius,
                                             int Inset)
{
    // Only the right edge depends on the radii, moved in by RightRadius and out by LeftRadius: (0,
    // 0), (100, 40), LeftRadius 5, RightRadius 20, Inset 3 give (3, 3) and (82, 37).
    return {QPoint(TopLeft.x() + Inset, TopLeft.y() + Inset),
            QPoint(BottomRight.x() - RightRadius + LeftRadius - Inset, BottomRight.y() - Inset)};
}

// Maps ranges of depth: 0 to 3 give 1, 12 gives 8, exactly 15 stays 15, 20 gives 16, and anything
// above 31 or below 0 gives 32.
int PixelFormatForDepth(int Bits)
{
    if (Bits < 0)
        return 32;
    if (Bits <= 3)
        return 1;
    if (Bits <= 7)
        return 4;
    if (Bits <= 14)
        return 8;
    if (Bits == 15)
        return 15;
    if (Bits <= 23)
        return 16;
    if (Bits <= 31)
        return 24;
    return 32;
}
