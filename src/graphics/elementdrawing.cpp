// Painting the graph elements. Each DrawElement first fixes its geometry (place), then paints;
// operations are drawn before conditions because the conditions' connectors run to the link
// points the operations set.
#include "graphics/canvas.h"
#include "graphics/graphelements.h"
#include "appearance/graphicsoptions.h"
#include "graphics/graphicstools.h"

#include "quantification/quantification.h"
#include "quantification/riskmatrix.h"
#include "model/conditions.h"
#include "model/operations.h"
#include "model/project.h"
#include "model/supportelements.h"
#include "settings/terms.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int ArrowSolid = 1;
constexpr int ArrowSize = 5;

void ResetBrush(TCanvas &canvas)
{
    canvas.Brush = TBrush{clWhite, bsSolid};
}

// The default pen follows the scale being drawn, so a picture drawn at another zoom than the
// window's keeps its proportions.
void ResetPen(TCanvas &canvas, const TDiagramScale &scale)
{
    canvas.Pen = TPen{clBlack, std::max(1, scale.scaled(1)), psSolid, pmCopy};
}

TFont scaledFont(const TFont &font, const TDiagramScale &scale)
{
    TFont result = font;
    result.Size = scale.scaled(font.Size);
    return result;
}

TPen scaledPen(const TPen &pen, const TDiagramScale &scale, int minimum)
{
    TPen result = pen;
    result.Width = std::max(minimum, scale.scaled(pen.Width));
    return result;
}

// round(0.2 x font size) and the like: offsets of texts beside shapes.
int fontShare(const TCanvas &canvas, double share)
{
    return roundToInt(share * canvas.Font.Size);
}

int tallestHeight()
{
    return std::max({IntermediateCondOptions.Height(), ConsequenceOptions.Height(), InitialCondOptions.Height(),
                     BarrierOptions.Height()});
}

// A label keeps the words and lines it has at 100 %: it is laid out with the options' own font in
// the box the options give at 100 %, and that layout is drawn magnified to the zoom about anchor,
// where the layout's origin lies on the canvas. Fonts come in whole sizes and boxes do not, so a
// label laid out at each zoom would break its lines elsewhere and lose words.
class LabelAt100
{
public:
    LabelAt100(TCanvas &canvas, const TDiagramScale &scale, QPoint anchor, const TFont &font)
        : m_canvas(canvas), m_font(canvas.Font)
    {
        canvas.Font = font;
        canvas.BeginMagnify(anchor, scale.PixelPerAbsUnit());
    }
    ~LabelAt100()
    {
        m_canvas.EndMagnify();
        m_canvas.Font = m_font;
    }
    LabelAt100(const LabelAt100 &) = delete;
    LabelAt100 &operator=(const LabelAt100 &) = delete;

private:
    TCanvas &m_canvas;
    TFont m_font;
};

// A name below an operation: it starts half the tallest element's height below Y.
void drawNameBelow(TCanvas &canvas, const TDiagramScale &scale, const QString &name, int x, int y)
{
    const int top = y + scale.scaled(tallestHeight()) / 2;
    const LabelAt100 label(canvas, scale, QPoint(x, top), BarrierOptions.Font());
    DrawCentredText(name, QPoint(0, 0), BarrierOptions.VerSeparation() / 2, canvas, 3 * BarrierOptions.HorSeparation());
}

void drawMeasures(TGraphElement &owner, TCanvas &canvas, const TDiagramScale &scale)
{
    if (!ShowMeasuresInGraph || !owner.graph())
        return;
    for (TMeasureElement *measure : owner.graph()->addMeasuresBeside(owner))
        measure->DrawElement(canvas, scale);
}

} // namespace

// ---- conditions

void TConditionElement::DrawElement(TCanvas &Canvas, const TDiagramScale &Scale)
{
    place(Scale);
    const TGraphicsElementOptions &options = kindOptions();
    const TCondition *model = condition();
    const bool visible = !model || model->Visible();
    const int w = options.Width();
    const int h = options.Height();
    const int r = options.Radius();
    const int x = CanvasPos().x();
    const int y = CanvasPos().y();
    const int halfWidth = Scale.scaled(w) / 2;
    const int halfHeight = Scale.scaled(h) / 2;
    // Where the vertical leg of each connector stands: left, centre or right.
    const int alignOffset = (ArrowAlign * 7 - 7) * BarrierOptions.HorSeparation() / 6;

    TBrush brush = options.Brush();
    TPen pen = options.Pen();
    bool coloured = false;
    TColor matrixColor = clWhite;
    if (ElementType() == ConsequenceType && MatrixColorsConseq && model) {
        matrixColor = GetMatrixColor(*model, true);
        coloured = true;
        brush.Color = matrixColor;
        // White (no cell, no matrix) would draw a clear consequence white on white.
        if (brush.Style == bsClear && matrixColor != clMatrixNone)
            pen.Color = matrixColor;
    }
    pen.Width = Scale.scaled(pen.Width);
    Canvas.Brush = brush;
    Canvas.Pen = pen;
    if (visible)
        Canvas.RoundRect(x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight, Scale.scaled(r), Scale.scaled(r));

    ResetPen(Canvas, Scale);
    const QPoint out = visible ? QPoint(x + halfWidth, y) : QPoint(x, y);
    for (const TPosition *point : FPosLinkTo)
        DrawConnector(out, point->Pos(), Canvas, ConnectorRadius, 0, ArrowSolid, ArrowSize, ArrowSize, alignOffset);
    // Connectors into a hidden condition end at its centre, without a head.
    const QPoint in = visible ? QPoint(x - halfWidth, y) : QPoint(x, y);
    const int head = visible ? ArrowSize : 0;
    for (const TPosition *point : FPosLinkFrom) {
        const int shape = point->Direction() == dirUp ? 14 : 0;
        DrawConnector(point->Pos(), in, Canvas, ConnectorRadius, shape, ArrowSolid, head, head, alignOffset);
    }

    if (visible) {
        TFont font = options.Font();
        if (coloured)
            font.Color = ContrastTextColor(matrixColor);
        Canvas.Font = scaledFont(font, Scale);
        Canvas.Brush.Style = bsClear;
        {
            const int v = std::max(1, r / 5);
            const int textHalfWidth = w / 2 - v;
            const int textHalfHeight = (h - v) / 2;
            const LabelAt100 label(Canvas, Scale, QPoint(x, y), font);
            DrawTextInBox(Name(), QPoint(-textHalfWidth, -textHalfHeight), QPoint(textHalfWidth, textHalfHeight), Canvas);
        }

        if (ShowProbabilityInGraph && model && model->EventOrCondition() != eocUndetermined) {
            ResetBrush(Canvas);
            Canvas.Font.Color = options.Font().Color;
            const QString unit = model->EventOrCondition() == eocCondition ? ConditionQuantUnit[ConditionQuantification]
                                                                           : EventQuantUnit[EventQuantification];
            const double below = 0.2 * Canvas.Font.Size + (h / 2) * Scale.PixelPerAbsUnit();
            Canvas.TextOut(x + Scale.scaled((r - w) / 2), y + roundToInt(below),
                           displayValueText(ConditionDisplayValue(*model)) + QLatin1Char(' ') + unit);
        }
    }

    if (ElementType() == InitialEventType)
        drawMeasures(*this, Canvas, Scale);
    ResetBrush(Canvas);
}

// ---- barriers

void TBarrierElement::DrawElement(TCanvas &Canvas, const TDiagramScale &Scale)
{
    place(Scale);
    const TBarrier *model = barrier();
    const int x = CanvasPos().x();
    const int y = CanvasPos().y();
    const int w = BarrierOptions.Width();
    const int h = BarrierOptions.Height();

    // A barrier type with a radius of its own brings its own brush and pen.
    const TBarrierType *type = model ? model->BarrierType() : nullptr;
    const TGraphicsElementOptions &look = type && type->TypeOptions.Radius() != 0 ? type->TypeOptions : BarrierOptions;
    Canvas.Brush = look.Brush();
    Canvas.Pen = scaledPen(look.Pen(), Scale, 1);
    Canvas.Rectangle(FLeft, FTop, FRight, FBottom);
    ResetBrush(Canvas);

    Canvas.Font = scaledFont(BarrierOptions.Font(), Scale);
    drawNameBelow(Canvas, Scale, Name(), x, y);

    if (ShowProbabilityInGraph && model) {
        const TBarrierDiagram *diagram = graph() ? graph()->BarrierDiagram() : model->ParentDiagram();
        const TBarrierProject *project = diagram ? diagram->ParentProject() : nullptr;
        const QString text = displayValueText(FailureDisplayValue(model->OperationalPFD(project))) + QLatin1Char(' ')
            + FailureQuantUnit[FailureQuantification];
        Canvas.TextOut(x + fontShare(Canvas, 0.3) + roundToInt((w / 2) * Scale.PixelPerAbsUnit()),
                       y + fontShare(Canvas, 0.2), text);
    }

    if (ShowMarkDependency && model && model->CommonElements) {
        // One mark per common element, side by side, each in its element's colour.
        int markX = x + fontShare(Canvas, 0.2) + roundToInt(Scale.PixelPerAbsUnit() * (w / 2));
        const int markY = y - roundToInt((h / 2) * Scale.PixelPerAbsUnit()) - fontShare(Canvas, 0.2);
        for (int i = 0; i < model->CommonElements->Count(); ++i) {
            const TCommonElement *common = model->CommonElements->FGetCommonElement(i);
            if (!common)
                continue;
            Canvas.Font.Color = common->Color();
            Canvas.TextOut(markX, markY, ShowMarkDependencyString);
            markX += Canvas.TextWidth(ShowMarkDependencyString);
        }
    }

    drawMeasures(*this, Canvas, Scale);
    ResetPen(Canvas, Scale);
}

// ---- gates

void TGateElement::DrawElement(TCanvas &Canvas, const TDiagramScale &Scale)
{
    place(Scale);
    const TGate *model = gate();
    const bool visible = !model || model->Visible();
    const int x = CanvasPos().x();
    const int y = CanvasPos().y();
    const int n = NumGates();
    const int w = GateOptions.Width();
    const int halfWidth = Scale.scaled(w) / 2;
    const int halfHeight = Scale.scaled(double(std::max(1, n - 1)) * GateOptions.GateSeparation() + w) / 2;

    Canvas.Pen = scaledPen(GateOptions.Pen(), Scale, 1);
    if (visible) {
        // A flat back and a rounded front, not filled: two edges and two quarter circles.
        const int ws = Scale.scaled(w);
        const int left = x - 3 * ws / 2;
        const int right = x + halfWidth + 1;
        const int top = y - halfHeight;
        const int bottom = y + halfHeight;
        Canvas.MoveTo(x - halfWidth, top);
        Canvas.LineTo(x - halfWidth, bottom);
        Canvas.Arc(left, top, right, top + 2 * ws + 1, x + halfWidth, top + ws, x - halfWidth, top);
        Canvas.MoveTo(x + halfWidth, bottom - ws);
        Canvas.LineTo(x + halfWidth, top + ws);
        Canvas.Arc(left, bottom - 2 * ws, right, bottom + 1, x - halfWidth, bottom, x + halfWidth, bottom - ws);

        QString label;
        if (model && model->TypeOf() == gaOrGate) {
            label = Term(QStringLiteral("OR")) + QLatin1Char('+');
            const int shortLine = roundToInt(std::sqrt(0.75) * ws);
            for (int i = 0; i < n; ++i) {
                const QPoint start = LinksInPos(i)->Pos();
                const int length = i == 0 || i == n - 1 ? shortLine : ws;
                Canvas.MoveTo(LinksInPos(0)->X(), start.y());
                Canvas.LineTo(LinksInPos(0)->X() + length, start.y());
            }
        } else {
            label = Term(QStringLiteral("AND")) + QLatin1Char('*');
        }
        Canvas.Font = scaledFont(GateOptions.Font(), Scale);
        Canvas.Brush.Color = clWhite;
        Canvas.TextOut(x - halfWidth + Scale.scaled(5), y - Canvas.TextHeight(label) / 2, label);
    }
    ResetBrush(Canvas);
    ResetPen(Canvas, Scale);
}

// ---- event tree branches

void TEventBranchElement::DrawElement(TCanvas &Canvas, const TDiagramScale &Scale)
{
    place(Scale);
    const TEventBranch *model = eventBranch();
    const int x = CanvasPos().x();
    const int y = CanvasPos().y();
    const int k = NumOutputs();
    const int r = roundToInt(EventTreeOptions.Radius() * Scale.PixelPerAbsUnit());

    Canvas.Brush = EventTreeOptions.Brush();
    Canvas.Pen = scaledPen(BarrierOptions.Pen(), Scale, 1);
    if (k == 0) {
        Canvas.Ellipse(x - r, y - r, x + r, y + r);
    } else {
        for (int j = 0; j < k; ++j) {
            const QPoint node = LinksOutPos(j)->Pos();
            Canvas.Ellipse(node.x() - r, node.y() - r, node.x() + r, node.y() + r);
        }
        for (int j = 0; j + 1 < k; ++j) {
            Canvas.MoveTo(LinksOutPos(j)->X(), LinksOutPos(j)->Y());
            Canvas.LineTo(LinksOutPos(j + 1)->X(), LinksOutPos(j + 1)->Y());
        }
    }

    ResetBrush(Canvas);
    const TFont font = scaledFont(BarrierOptions.Font(), Scale);
    Canvas.Font = font;
    if (model && model->VisibleName())
        drawNameBelow(Canvas, Scale, Name(), x, FLinkInPos.Y());

    const int textX = Scale.scaled(EventTreeOptions.Radius() + 4);
    for (int j = 0; j < k; ++j) {
        const TEventBranchOutputSet &set = *model->OutputSets[size_t(j)];
        const QPoint node = LinksOutPos(j)->Pos();
        Canvas.Font.Style |= fsItalic;
        Canvas.TextOut(node.x() + textX, node.y() + fontShare(Canvas, -2), set.Text());
        Canvas.Font = font;
        if (!model->HideVisibility()) {
            const QString probability = model->FormatProcent()
                ? displayValueText(set.Probability() * 100) + QLatin1Char('%')
                : displayValueText(set.Probability());
            Canvas.TextOut(node.x() + textX, node.y() + fontShare(Canvas, 0.2), probability);
        }
    }
    ResetPen(Canvas, Scale);
}

// ---- measures

void TMeasureElement::DrawElement(TCanvas &Canvas, const TDiagramScale &Scale)
{
    place(Scale);
    const TMeasure *model = measure();
    const int h = MeasureOptions.Height();
    const int r = MeasureOptions.Radius();

    TPen pen = MeasureOptions.Pen();
    pen.Width = Scale.scaled(pen.Width);
    Canvas.Pen = pen;
    Canvas.Brush = MeasureOptions.Brush();
    // A fill colour of 0 asks for the management issue's colour, lightened; without an issue that
    // would be black behind black text.
    if (Canvas.Brush.Color == 0)
        Canvas.Brush.Color = model && model->ManagementIssue ? LightenColor(model->ManagementIssue->Color(), 215)
                                                             : DefaultMeasureColor;
    Canvas.Font = scaledFont(MeasureOptions.Font(), Scale);
    const double share = r / 5.0;
    const int inset = roundToInt(Scale.PixelPerAbsUnit() * (share < 2 ? 1 : share));
    // The shape at the zoom; the name as laid out in the box at 100 %.
    DrawMeasureBox(QString(), QPoint(FLeft, FTop), QPoint(FRight, FBottom), Canvas, Scale.scaled(r), Scale.scaled(h) / 2,
                   inset);
    {
        const int halfWidth = MeasureOptions.Width() / 2;
        const auto [topLeft, bottomRight] = MeasureTextCorners(QPoint(-halfWidth, -h / 2), QPoint(halfWidth, h / 2), r,
                                                               h / 2, roundToInt(share < 2 ? 1 : share));
        const TBrushStyle brushStyle = Canvas.Brush.Style;
        Canvas.Brush.Style = bsClear;
        const LabelAt100 label(Canvas, Scale, CanvasPos(), MeasureOptions.Font());
        DrawTextInBox(Name(), topLeft, bottomRight, Canvas);
        Canvas.Brush.Style = brushStyle;
    }

    ResetBrush(Canvas);
    ResetPen(Canvas, Scale);
    Canvas.Pen.Style = psDot;
    if (const TPosition *owner = ownerPosition()) {
        // To the barrier's upper left corner, or to the top middle of the initial condition.
        // In 64 bits: the owner may stand at the end of the int range.
        const QPoint target = dynamic_cast<const TBasicOperation *>(Owner())
            ? QPoint(ClampToInt(qint64(owner->X()) - BarrierOptions.Width() / 2),
                     ClampToInt(qint64(owner->Y()) - BarrierOptions.Height() / 2))
            : QPoint(owner->X(), ClampToInt(qint64(owner->Y()) - InitialCondOptions.Height() / 2));
        DrawConnector(QPoint(FRight, CanvasPos().y()), Scale.toCanvas(target), Canvas, ConnectorRadius, 8, ArrowSolid,
                      ArrowSize, 0, BarrierOptions.HorSeparation() * 7 / 6);
    }
    ResetBrush(Canvas);
    ResetPen(Canvas, Scale);
}

// ---- outlines that follow the mouse

void TGraphElement::GhostDraw(TCanvas &Canvas, const TDiagramScale &)
{
    ShowMovingOutline(QPoint(FLeft - 1, FTop - 1), QPoint(FRight, FBottom), Canvas, psDash, clRed);
}

void TGraphElement::AddGhost(TCanvas &Canvas, const TDiagramScale &)
{
    AddGroupOutline(QPoint(FLeft - 1, FTop - 1), QPoint(FRight, FBottom), Canvas, psDash, clBlue);
}

void TGraphElement::RemoveGhost(TCanvas &Canvas)
{
    EraseMovingOutline(Canvas, clRed, psDash);
}

// ---- the whole diagram

void TGraphElements::DrawElements(TCanvas &Canvas, const TDiagramScale &Scale)
{
    // Every element is placed, as its drawing writes positions and makes measures; only what
    // shows is painted, which keeps a window on a large diagram at a high zoom quick.
    Canvas.SetCulling(true);
    clearMeasures();
    ResetBrush(Canvas);
    const QSize extent = Scale.canvasExtent();
    Canvas.FillRect(QRect(0, 0, extent.width(), extent.height()));
    for (const auto &element : PBarrierElements)
        element->DrawElement(Canvas, Scale);
    for (const auto &element : PGateElements)
        element->DrawElement(Canvas, Scale);
    for (const auto &element : PEventBranchElements)
        element->DrawElement(Canvas, Scale);
    for (const auto &element : PInitialElements)
        element->DrawElement(Canvas, Scale);
    for (const auto &element : PIntermediateElements)
        element->DrawElement(Canvas, Scale);
    for (const auto &element : PConsequenceElements)
        element->DrawElement(Canvas, Scale);
    Canvas.SetCulling(false);
    if (DiagramOverlay)
        DiagramOverlay(Canvas, *this);
}
