/*
 * Builds and lays out the drawn form of one barrier diagram. TGraphElements keeps one owned list
 * per element kind. LinkToDiagram fills these lists from the diagram's operations, then creates
 * the condition elements and wires each one to the connector points of the operations linked to
 * it. placeElements converts positions to canvas pixels through TDiagramScale, recomputes each
 * element's connector points and hit box, and rebuilds the measure elements beside barriers and
 * initial conditions. Operation and condition elements hold the model's own position records, so
 * writing a canvas position back through UpdateAbsPos moves the model element; measures keep
 * positions of their own.
 */
#include "graphics/graphelements.h"

#include "appearance/graphicsoptions.h"
#include "graphics/diagrampicture.h"
#include "graphics/graphicstools.h"
#include "model/conditions.h"
#include "model/operations.h"
#include "model/project.h"
#include "model/supportelements.h"

#include <QHash>
#include <algorithm>
#include <climits>
#include <cmath>

std::unique_ptr<TGraphElements> GraphElements;
TDiagramScale DiagramScale;

std::function<void(TCanvas &, const TGraphElements &)> DiagramOverlay;

// Returns the graph, scale, bitmap, outlines and overlay to their empty or default state together.
void ResetGraphicsGlobals()
{
    GraphElements.reset();
    DiagramScale = TDiagramScale();
    DiagramBitmap = QImage();
    ForgetOutlines();
    DiagramOverlay = nullptr;
}

// Converting a double to int is undefined outside int's range, so NaN becomes 0 and out-of-range
// values saturate before rounding; e.g. 2.5 gives 2 and 3.5 gives 4.
int roundToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return int(std::nearbyint(value));
}

namespace {

/// A canvas point from coordinates formed in 64 bits: a position near the end of the canvas
/// plus a size or an offset reaches beyond it.
void setPoint(TPosition &point, qint64 x, qint64 y)
{
    point.SetPos(QPoint(ClampToCanvas(x), ClampToCanvas(y)));
}

// Rounds a scaled coordinate, then clamps it with ClampToCanvas.
int roundToCanvas(double value)
{
    return ClampToCanvas(roundToInt(value));
}

} // namespace

// ---- TDiagramScale

void TDiagramScale::UseGraphSize(const TBarrierDiagram &Diagram)
{
    // The diagram's graph rectangle sets the frame: its upper-left corner becomes canvas (0, 0)
    // and its lower-right corner the far corner.
    FOrigin = Diagram.GraphSize().UpperLeft();
    FHeightWidth = Diagram.GraphSize().LowerRight();
}

QSize TDiagramScale::canvasExtent() const
{
    // With origin (100, 50), lower right (700, 450) and 0.5 pixels per unit the extent is 300 by
    // 200. A reversed rectangle gives 0 rather than a negative size, and the differences are taken
    // in double so they cannot overflow int.
    const int width = roundToInt((double(FHeightWidth.x()) - FOrigin.x()) * FPixelPerAbsUnit);
    const int height = roundToInt((double(FHeightWidth.y()) - FOrigin.y()) * FPixelPerAbsUnit);
    return QSize(std::max(width, 0), std::max(height, 0));
}

int TDiagramScale::scaled(double value) const
{
    // Scales a length, not a position: no origin is subtracted.
    return roundToCanvas(value * FPixelPerAbsUnit);
}

QPoint TDiagramScale::toCanvas(const QPoint &position) const
{
    // Maps model to canvas: position (300, 250) with origin (100, 50) at 2 pixels per unit gives
    // (400, 400).
    return QPoint(roundToCanvas((double(position.x()) - FOrigin.x()) * FPixelPerAbsUnit),
                  roundToCanvas((double(position.y()) - FOrigin.y()) * FPixelPerAbsUnit));
}

// ---- TGraphElement

TGraphElement::TGraphElement(TAbstractElement *ObjectElement) : FObjectElement(ObjectElement)
{
    // A graph element without a model element keeps an empty name and no model position.
    if (!ObjectElement)
        return;
    FName = ObjectElement->Name();
    FComment = ObjectElement->Description();
    // Shared, so moving the graph element moves the model element.
    if (auto *operation = dynamic_cast<TBasicOperation *>(ObjectElement))
        FAbsPos = &operation->AbsPosition();
}

TGraphElement::~TGraphElement() = default;

void TGraphElement::UpdateCanvasPos(const TDiagramScale &Scale)
{
    // Elements without a model position keep their last canvas position.
    if (FAbsPos)
        FCanvasPos = Scale.toCanvas(FAbsPos->Pos());
}

void TGraphElement::UpdateAbsPos(const TDiagramScale &Scale)
{
    const double factor = Scale.PixelPerAbsUnit();
    // Undoes toCanvas. A zero, negative or non-finite scale leaves the model position untouched
    // rather than dividing by it. Canvas (400, 400) at 2 pixels per unit with origin (100, 50)
    // gives back (300, 250).
    if (!FAbsPos || !(factor > 0) || !std::isfinite(factor))
        return;
    const double inverse = 1 / factor;
    FAbsPos->SetPos(QPoint(ClampToInt(qint64(roundToInt(FCanvasPos.x() * inverse)) + Scale.Origin().x()),
                           ClampToInt(qint64(roundToInt(FCanvasPos.y() * inverse)) + Scale.Origin().y())));
}

bool TGraphElement::Selected(int X, int Y, const TDiagramScale &, QPoint &CornerOffset,
                             QPoint &CanvasOffSet) const
{
    // The test is strict, so a click exactly on the box border misses.
    if (!(FLeft < X && X < FRight && FTop < Y && Y < FBottom))
        return false;
    // Both offsets are relative to the click point: the box's upper-left corner minus the click,
    // and the element's position minus the click.
    CornerOffset = QPoint(FLeft - X, FTop - Y);
    CanvasOffSet = QPoint(FCanvasPos.x() - X, FCanvasPos.y() - Y);
    return true;
}

bool TGraphElement::InsideRect(const QPoint &Corner1, const QPoint &Corner2) const
{
    // The corners may come in either order; the element counts only when its whole box lies
    // strictly inside the rectangle.
    return std::min(Corner1.x(), Corner2.x()) < FLeft && FRight < std::max(Corner1.x(), Corner2.x())
        && std::min(Corner1.y(), Corner2.y()) < FTop && FBottom < std::max(Corner1.y(), Corner2.y());
}

bool TGraphElement::RectSelected(int XLeft, int XRight, int YBottom, int YTop) const
{
    // Tests only the element's position, not its box. fromRight > 0 means the position lies left
    // of XRight, and fromRight < XRight - XLeft means it lies right of XLeft; the vertical bounds
    // work the same way. Differences are taken in 64 bits so that extreme coordinates cannot
    // overflow.
    const qint64 fromRight = qint64(XRight) - FCanvasPos.x();
    const qint64 fromBottom = qint64(YBottom) - FCanvasPos.y();
    return 0 < fromRight && fromRight < qint64(XRight) - XLeft && 0 < fromBottom
        && fromBottom < qint64(YBottom) - YTop;
}

void TGraphElement::setBox(qint64 Left, qint64 Top, qint64 Right, qint64 Bottom)
{
    FLeft = ClampToCanvas(Left);
    FTop = ClampToCanvas(Top);
    FRight = ClampToCanvas(Right);
    FBottom = ClampToCanvas(Bottom);
}

void TGraphElement::setBoxAround(int halfWidth, int halfHeight)
{
    // The corners are summed in 64 bits before setBox clamps them, so a position near the canvas
    // edge plus a half size does not overflow int.
    const qint64 x = FCanvasPos.x();
    const qint64 y = FCanvasPos.y();
    setBox(x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight);
}

// ---- conditions

TConditionElement::TConditionElement(TCondition *Condition) : TGraphElement(Condition) {}

TCondition *TConditionElement::condition() const
{
    return static_cast<TCondition *>(ObjectElement());
}

const TGraphicsElementOptions &TConditionElement::kindOptions() const
{
    // Intermediate conditions and any other type share the intermediate options.
    switch (ElementType()) {
    case InitialEventType:
        return InitialCondOptions;
    case ConsequenceType:
        return ConsequenceOptions;
    case CriticalEventType:
        return CriticalCondOptions;
    default:
        return IntermediateCondOptions;
    }
}

void TConditionElement::place(const TDiagramScale &Scale)
{
    const TGraphicsElementOptions &options = kindOptions();
    const TCondition *model = condition();
    // A condition without a model is treated as visible.
    const bool visible = !model || model->Visible();
    const int separation = BarrierOptions.HorSeparation();

    // A model position of exactly (0, 0) counts as not yet placed, so an element there is laid out
    // from its links instead.
    if (AbsPos() && AbsPos()->Pos() != QPoint(0, 0)) {
        UpdateCanvasPos(Scale);
    } else {
        // Beside the operations it joins; the offsets are pixels, not scaled.
        const int halfWidth = options.Width() / 2;
        // Averages the link points with dx added to x; each point is divided before summing, so
        // every term is rounded on its own. One link point at (200, 80), with separation 20 and
        // half width 15, gives (165, 80) as a link to and (235, 80) as a link from.
        const auto mean = [](const std::vector<TPosition *> &points, int dx) {
            const double count = double(points.size());
            qint64 x = 0;
            qint64 y = 0;
            for (const TPosition *point : points) {
                x += roundToInt((double(point->X()) + dx) / count);
                y += roundToInt(double(point->Y()) / count);
            }
            return QPoint(ClampToCanvas(x), ClampToCanvas(y));
        };
        // Links to are the operation inputs the condition feeds, so it goes left of them. Links
        // from are the operation outputs leading to it, so it goes right of them. With both, it
        // sits halfway between the two means.
        const bool hasTo = !FPosLinkTo.empty();
        const bool hasFrom = !FPosLinkFrom.empty();
        const QPoint a = hasTo ? mean(FPosLinkTo, -separation - halfWidth) : QPoint();
        const QPoint b = hasFrom ? mean(FPosLinkFrom, separation + halfWidth) : QPoint();
        if (hasTo && hasFrom)
            SetCanvasPos(QPoint(roundToInt((double(a.x()) + b.x()) * 0.5), roundToInt((double(a.y()) + b.y()) * 0.5)));
        else if (hasTo)
            SetCanvasPos(a);
        else if (hasFrom)
            SetCanvasPos(b);
        // When the element has a model position, the computed one is written into it, so later
        // placements take the stored position.
        UpdateAbsPos(Scale);
    }

    // Checked after both paths, so a hidden condition is moved even when it has a stored position.
    if (!visible) {
        // Pinned to its neighbour so that its connectors shrink to nothing.
        if (!FPosLinkTo.empty()) {
            // The condition sits one separation left of the first operation input it feeds, or
            // else one separation right of the first output leading to it, at that point's y.
            SetCanvasPos(QPoint(ClampToCanvas(qint64(FPosLinkTo.front()->X()) - separation), FPosLinkTo.front()->Y()));
            UpdateAbsPos(Scale);
        } else if (!FPosLinkFrom.empty()) {
            SetCanvasPos(QPoint(ClampToCanvas(qint64(FPosLinkFrom.front()->X()) + separation), FPosLinkFrom.front()->Y()));
            UpdateAbsPos(Scale);
        }
    }

    // The box is scaled, unlike the layout offsets above.
    setBoxAround(Scale.scaled(options.Width()) / 2, Scale.scaled(options.Height()) / 2);
}

TInitialElement::TInitialElement(TCondition *Condition) : TConditionElement(Condition)
{
    SetElementType(InitialEventType);
}

TIntermediateElement::TIntermediateElement(TCondition *Condition) : TConditionElement(Condition)
{
    // A null condition gets the intermediate type.
    SetElementType(Condition && Condition->TypeOf() == coCritical ? CriticalEventType : IntermediateType);
}

TConsequenceElement::TConsequenceElement(TCondition *Condition) : TConditionElement(Condition)
{
    SetElementType(ConsequenceType);
}

// ---- barriers

TBarrierElement::TBarrierElement(TBarrier *Barrier) : TGraphElement(Barrier)
{
    SetElementType(BarrierType);
    if (Barrier) {
        // Whether the barrier has failure and success conditions is recorded once, at
        // construction.
        FFailCondition = Barrier->ConditionOnFailure() != nullptr;
        FSuccessCondition = Barrier->ConditionOnSuccess() != nullptr;
    }
    FLinkOutSuccessPos.SetDirection(dirUp);
}

TBarrier *TBarrierElement::barrier() const
{
    return static_cast<TBarrier *>(ObjectElement());
}

void TBarrierElement::place(const TDiagramScale &Scale)
{
    // Connector points are set relative to the centre. With centre (200, 100), scaled width 40 and
    // height 30: input (180, 100) on the left edge, failure output (220, 100) on the right edge,
    // success output (200, 85) on the top edge.
    UpdateCanvasPos(Scale);
    const qint64 x = CanvasPos().x();
    const qint64 y = CanvasPos().y();
    const int halfWidth = Scale.scaled(BarrierOptions.Width()) / 2;
    const int halfHeight = Scale.scaled(BarrierOptions.Height()) / 2;
    setPoint(FLinkInPos, x - halfWidth, y);
    setPoint(FLinkOutFailPos, x + halfWidth, y);
    setPoint(FLinkOutSuccessPos, x, y - halfHeight);
    setBoxAround(halfWidth, halfHeight);
}

void TBarrierElement::forEachMeasure(const std::function<void(TMeasure *, int)> &visit) const
{
    const TBarrier *model = barrier();
    if (!model)
        return;
    const int count = model->Measures ? model->Measures->Count() : 0;
    // The barrier's own measures get slots 0 to count - 1, and the generic barrier's measures
    // follow from count on. Each group is visited from its last measure to its first; null
    // measures are skipped but keep their slot number.
    for (int n = count - 1; n >= 0; --n) {
        if (TMeasure *measure = model->Measures->FGetMeasure(n))
            visit(measure, n);
    }
    const TGenericBarrier *generic = model->GenericBarrier();
    if (!generic || !generic->Measures)
        return;
    for (int index = generic->Measures->Count() - 1; index >= 0; --index) {
        if (TMeasure *measure = generic->Measures->FGetMeasure(index))
            visit(measure, count + index);
    }
}

// ---- gates

TGateElement::TGateElement(TGate *Gate) : TGraphElement(Gate)
{
    if (!Gate)
        return;
    SetElementType(Gate->TypeOf() == gaOrGate ? OrGateType : AndGateType);
    // One input point is made per input condition at construction. NumGates takes the smaller
    // count, so inputs added to the model later get no point until LinkToDiagram builds the graph
    // again.
    for (int i = 0; i < Gate->InputConditions.Count(); ++i)
        FLinksInPos.push_back(std::make_unique<TPosition>());
}

TGate *TGateElement::gate() const
{
    return static_cast<TGate *>(ObjectElement());
}

int TGateElement::NumGates() const
{
    const TGate *model = gate();
    return model ? std::min(model->InputConditions.Count(), int(FLinksInPos.size())) : 0;
}

TPosition *TGateElement::LinksInPos(int index) const
{
    return index >= 0 && index < int(FLinksInPos.size()) ? FLinksInPos[size_t(index)].get() : nullptr;
}

void TGateElement::place(const TDiagramScale &Scale)
{
    TGate *model = gate();
    const bool visible = !model || model->Visible();
    // The model position is changed before UpdateCanvasPos below, so the canvas position already
    // reflects the move.
    if (model && !visible && model->OutputCondition() && FBarrierDiagram && AbsPos()) {
        // A hidden gate sits on its output condition's left edge or further left.
        if (const TConditionAux *aux = FBarrierDiagram->GetAuxFrom(model->OutputCondition())) {
            const TPosition &output = aux->AbsPosition();
            AbsPos()->SetY(output.Y());
            // ElementWidth is in model units, like AbsPos, so the bound is the output's X minus
            // half its width; a gate already further left stays where it is.
            AbsPos()->SetX(std::min(AbsPos()->X(),
                                    ClampToInt(qint64(output.X()) - ElementWidth(model->OutputCondition()) / 2)));
        }
    }

    UpdateCanvasPos(Scale);
    const qint64 x = CanvasPos().x();
    const qint64 y = CanvasPos().y();
    const int n = NumGates();
    const int width = GateOptions.Width();
    const int separation = GateOptions.GateSeparation();
    const int halfWidth = Scale.scaled(width) / 2;
    const qint64 scaledSeparation = Scale.scaled(separation);
    // Inputs are spread evenly around the centre: with 3 inputs and a scaled separation of 10,
    // first is 10 and the inputs sit at y - 10, y and y + 10 on the left edge. A hidden gate puts
    // every input and its output at its centre.
    const qint64 first = ((n - 1) * scaledSeparation) / 2;
    for (int i = 0; i < n; ++i) {
        if (visible)
            setPoint(*FLinksInPos[size_t(i)], x - halfWidth, y - first + i * scaledSeparation);
        else
            setPoint(*FLinksInPos[size_t(i)], x, y);
    }
    // For 3 inputs, separation 10 and width 20 at one pixel per unit, the half height is (2 * 10 +
    // 20) / 2 = 20. With 0 or 1 inputs, one separation is used.
    const int halfHeight = Scale.scaled(double(std::max(1, n - 1)) * separation + width) / 2;
    setBoxAround(halfWidth, halfHeight);
    if (visible)
        setPoint(FLinkOutPos, x + halfWidth, y);
    else
        setPoint(FLinkOutPos, x, y);
}

// ---- event tree branches

TEventBranchElement::TEventBranchElement(TEventBranch *Branch) : TGraphElement(Branch)
{
    SetElementType(EventBranchType);
    if (!Branch)
        return;
    // Makes one output point per output set; NumOutputs caps its count at this number.
    for (size_t i = 0; i < Branch->OutputSets.size(); ++i)
        FLinksOutPos.push_back(std::make_unique<TPosition>());
}

TEventBranch *TEventBranchElement::eventBranch() const
{
    return static_cast<TEventBranch *>(ObjectElement());
}

int TEventBranchElement::NumOutputs() const
{
    const TEventBranch *model = eventBranch();
    return model ? std::min(int(model->OutputSets.size()), int(FLinksOutPos.size())) : 0;
}

TPosition *TEventBranchElement::LinksOutPos(int index) const
{
    return index >= 0 && index < int(FLinksOutPos.size()) ? FLinksOutPos[size_t(index)].get() : nullptr;
}

void TEventBranchElement::place(const TDiagramScale &Scale)
{
    UpdateCanvasPos(Scale);
    const TEventBranch *model = eventBranch();
    const qint64 x = CanvasPos().x();
    const qint64 y = CanvasPos().y();
    const int k = NumOutputs();
    const double s = Scale.PixelPerAbsUnit();
    const int radius = roundToInt(EventTreeOptions.Radius() * s);
    // The first output set's node offset, in snap units, shifts both the input point and the first
    // node vertically. k > 0 also guarantees that model is not null.
    const double offset = k > 0 ? double(model->OutputSets.front()->NodeOffSet()) * SnapSize : 0;
    const int scaledOffset = Scale.scaled(offset);

    setPoint(FLinkInPos, x - radius, y + scaledOffset);
    int nodeY = ClampToCanvas(y + scaledOffset);
    // highest tracks the smallest y of any node, which sets the top of the box.
    qint64 highest = k > 0 ? nodeY : y;
    if (k > 0)
        setPoint(*FLinksOutPos[0], x, nodeY);

    // Each node rises towards its output condition, by one to eight separations.
    const double branchY = AbsPos() ? AbsPos()->Y() : 0;
    // level and target are model Y times the scale without subtracting the origin; both leave it
    // out, so their difference is still in pixels.
    qint64 level = roundToInt((offset + branchY) * s);
    const qint64 separation = Scale.scaled(IntermediateCondOptions.VerSeparation());
    for (int j = 1; j < k; ++j) {
        const TEventBranchOutputSet &set = *model->OutputSets[size_t(j)];
        const TConditionAux *aux =
            FBarrierDiagram && set.Condition() ? FBarrierDiagram->GetAuxFrom(set.Condition()) : nullptr;
        // A node without an output condition in this diagram rises by one separation. Otherwise
        // the step is the distance up to that condition, clamped between one and eight
        // separations. With separation 10 and level 300: target 240 gives 60, target 320 (below)
        // gives 10, target 100 gives 80.
        qint64 step = separation;
        if (aux) {
            const qint64 target =
                roundToInt((double(set.NodeOffSet()) * SnapSize + aux->AbsPosition().Y()) * s);
            step = std::min(8 * separation, std::max(level - target, separation));
        }
        nodeY = ClampToCanvas(qint64(nodeY) - step);
        // level follows the clamped steps, not the target, so each later node is measured from
        // where the previous one actually went.
        level -= step;
        setPoint(*FLinksOutPos[size_t(j)], x, nodeY);
        highest = std::min<qint64>(highest, nodeY);
    }

    const int halfHeight = Scale.scaled(BarrierOptions.Height()) / 2;
    const int halfWidth = Scale.scaled(EventTreeOptions.Width()) / 2;
    // The box reaches from the highest node to the input point, each end widened by half a barrier
    // height.
    setBox(x - halfWidth, highest - halfHeight, x + halfWidth, qint64(FLinkInPos.Y()) + halfHeight);
}

// ---- measures

TMeasureElement::TMeasureElement(TMeasure *Measure, TAbstractElement *Owner1)
    : TGraphElement(Measure), FOwner(Owner1)
{
    SetElementType(MeasureType);
    // The element owns m_position rather than sharing a model record; addMeasuresBeside sets it
    // from the owner's position.
    SetAbsPos(&m_position);
}

TMeasure *TMeasureElement::measure() const
{
    return static_cast<TMeasure *>(ObjectElement());
}

const TPosition *TMeasureElement::ownerPosition() const
{
    // Gives the owner's model position: an operation's own, or, for a condition, its record among
    // this diagram's initial conditions. It is null with no diagram, no matching record or any
    // other owner type.
    if (auto *operation = dynamic_cast<const TBasicOperation *>(FOwner))
        return &operation->AbsPosition();
    if (auto *condition = dynamic_cast<const TCondition *>(FOwner)) {
        if (!FBarrierDiagram)
            return nullptr;
        const TConditionAux *aux = FBarrierDiagram->InitialConditions.GetAuxFrom(condition);
        return aux ? &aux->AbsPosition() : nullptr;
    }
    return nullptr;
}

void TMeasureElement::place(const TDiagramScale &Scale)
{
    UpdateCanvasPos(Scale);
    setBoxAround(Scale.scaled(MeasureOptions.Width()) / 2, Scale.scaled(MeasureOptions.Height()) / 2);
}

// ---- TGraphElements

TGraphElements::TGraphElements(TBarrierDiagram *Diagram)
{
    LinkToDiagram(Diagram);
}

TGraphElements::~TGraphElements() = default;

template<class T>
T *TGraphElements::adopt(std::vector<std::unique_ptr<T>> &list, std::unique_ptr<T> element,
                         GraphElementType defaultType)
{
    // Elements whose constructor set no type get the list's default, and each element is told the
    // graph that owns it. The returned pointer stays valid while the element remains in the list.
    if (element->ElementType() == unknownType)
        element->SetElementType(defaultType);
    element->m_graph = this;
    list.push_back(std::move(element));
    return list.back().get();
}

TBarrierElement *TGraphElements::addBarrier(TBarrier *barrier)
{
    return adopt(PBarrierElements, std::make_unique<TBarrierElement>(barrier), BarrierType);
}

TGateElement *TGraphElements::addGate(TGate *gate)
{
    TGateElement *element = adopt(PGateElements, std::make_unique<TGateElement>(gate), AndGateType);
    // Gate, event branch and measure elements look up condition positions in the diagram while
    // placing, so they are given it here.
    element->SetBarrierDiagram(FBarrierDiagram);
    return element;
}

TEventBranchElement *TGraphElements::addEventBranch(TEventBranch *branch)
{
    TEventBranchElement *element =
        adopt(PEventBranchElements, std::make_unique<TEventBranchElement>(branch), EventBranchType);
    element->SetBarrierDiagram(FBarrierDiagram);
    return element;
}

TMeasureElement *TGraphElements::addMeasure(TMeasure *measure, TAbstractElement *owner)
{
    TMeasureElement *element =
        adopt(PMeasureElements, std::make_unique<TMeasureElement>(measure, owner), MeasureType);
    element->SetBarrierDiagram(FBarrierDiagram);
    return element;
}

void TGraphElements::clearMeasures()
{
    // Destroys the measure elements; pointers to them from earlier calls must not be used
    // afterwards.
    PMeasureElements.clear();
}

void TGraphElements::LinkToDiagram(TBarrierDiagram *Diagram)
{
    FBarrierDiagram = Diagram;
    PBarrierElements.clear();
    PGateElements.clear();
    PEventBranchElements.clear();
    PInitialElements.clear();
    PIntermediateElements.clear();
    PConsequenceElements.clear();
    // Measures point at the previous diagram's owners; the next pass makes them again.
    PMeasureElements.clear();
    // A null diagram leaves an empty graph.
    if (!Diagram)
        return;

    const TBarriers &operations = Diagram->DiagramBarriers;
    // Operations that are not barriers, gates or event branches get no element.
    for (int i = 0; i < operations.Count(); ++i) {
        TBasicOperation *operation = operations.GetObject(i);
        if (auto *barrier = dynamic_cast<TBarrier *>(operation))
            addBarrier(barrier);
        else if (auto *gate = dynamic_cast<TGate *>(operation))
            addGate(gate);
        else if (auto *branch = dynamic_cast<TEventBranch *>(operation))
            addEventBranch(branch);
    }
    // Conditions come after all operations because wiring them reads the operations' connector
    // points.
    linkConditions(Diagram);
}

namespace {

// Who links to each condition, collected once over the operations so that wiring a condition
// costs a lookup instead of a pass over every operation. Within each list the operations keep
// their diagram order, which is the order the connectors are wired in.
struct LinkIndex
{
    struct NamedLink
    {
        // Index into the gate or event branch element list.
        int element;
        // Position of the condition within that operation's input or output list.
        int index;
    };

    // Barrier links, gate outputs and branch inputs are keyed by condition pointer; gate inputs
    // and branch outputs are keyed by condition name.
    QHash<const TCondition *, std::vector<TPosition *>> barrierTo;
    QHash<const TCondition *, std::vector<TPosition *>> barrierFrom;
    QHash<QString, std::vector<NamedLink>> gateInputs;
    QHash<const TCondition *, std::vector<TPosition *>> gateOutputs;
    QHash<const TCondition *, std::vector<TPosition *>> branchInputs;
    QHash<QString, std::vector<NamedLink>> branchOutputs;
};

// The first position of each distinct name, in list order.
template<class Visit> void forEachFirstName(const TConditionList &list, Visit visit)
{
    for (int i = 0; i < list.Count(); ++i) {
        const TAbstractElement *item = list.Items(i);
        // FGetIndex(name) equals i only at the first item with that name: for [A, B, A], A is
        // visited at 0 and B at 1, and the second A not at all.
        if (item && list.FGetIndex(item->Name()) == i)
            visit(item->Name(), i);
    }
}

} // namespace

void TGraphElements::linkConditions(TBarrierDiagram *diagram)
{
    LinkIndex links;
    for (const auto &element : PBarrierElements) {
        const TBarrier *barrier = element->barrier();
        const TCondition *demand = barrier->DemandCondition();
        const TCondition *failure = barrier->ConditionOnFailure();
        const TCondition *success = barrier->ConditionOnSuccess();
        // A condition takes one role per barrier: demand before failure before success.
        if (demand)
            links.barrierTo[demand].push_back(&element->LinkInPos());
        // A barrier whose demand and failure are the same condition links it only at its input.
        if (failure && failure != demand)
            links.barrierFrom[failure].push_back(&element->LinkOutFailPos());
        if (success && success != demand && success != failure)
            links.barrierFrom[success].push_back(&element->LinkOutSuccessPos());
    }
    for (int g = 0; g < GateCount(); ++g) {
        TGateElement *element = PGateElements[size_t(g)].get();
        const TGate *gate = element->gate();
        forEachFirstName(gate->InputConditions,
                         [&](const QString &name, int i) { links.gateInputs[name].push_back({g, i}); });
        const TCondition *output = gate->OutputCondition();
        if (output && gate->InputConditions.FGetIndex(output->Name()) < 0)
            links.gateOutputs[output].push_back(&element->LinkOutPos());
    }
    for (int e = 0; e < EventBranchCount(); ++e) {
        TEventBranchElement *element = PEventBranchElements[size_t(e)].get();
        const TEventBranch *branch = element->eventBranch();
        if (branch->InputCondition())
            links.branchInputs[branch->InputCondition()].push_back(&element->LinkInPos());
        forEachFirstName(branch->OutputConditions,
                         [&](const QString &name, int i) { links.branchOutputs[name].push_back({e, i}); });
    }

    const auto wire = [&](TConditionElement &element) {
        const TCondition *condition = element.condition();
        for (TPosition *point : links.barrierTo.value(condition))
            element.addLinkTo(point);
        for (TPosition *point : links.barrierFrom.value(condition))
            element.addLinkFrom(point);

        // Gate inputs match by name; the output counts only where the name is no input.
        const auto inputs = links.gateInputs.constFind(condition->Name());
        if (inputs != links.gateInputs.constEnd()) {
            for (const LinkIndex::NamedLink &link : *inputs) {
                if (TPosition *point = PGateElements[size_t(link.element)]->LinksInPos(link.index))
                    element.addLinkTo(point);
                // The input index is recorded even when the gate has no point for it.
                element.SetGateLinkTo(link.index);
            }
        }
        for (TPosition *point : links.gateOutputs.value(condition))
            element.addLinkFrom(point);

        for (TPosition *point : links.branchInputs.value(condition))
            element.addLinkTo(point);
        const auto outputs = links.branchOutputs.constFind(condition->Name());
        if (outputs != links.branchOutputs.constEnd()) {
            for (const LinkIndex::NamedLink &link : *outputs) {
                const TEventBranchElement &branch = *PEventBranchElements[size_t(link.element)];
                // A branch output that is the branch's own input condition is not linked back;
                // outputs beyond the branch's output points are skipped.
                if (branch.eventBranch()->InputCondition() == condition)
                    continue;
                if (link.index < branch.NumOutputs())
                    element.addLinkFrom(branch.LinksOutPos(link.index));
            }
        }
    };

    const auto addConditions = [&](const TConditionPosList &list, auto &target, auto make,
                                   GraphElementType defaultType) {
        for (int i = 0; i < list.Count(); ++i) {
            TCondition *condition = list.FGetCondition(i);
            if (!condition)
                continue;
            auto *element = adopt(target, make(condition), defaultType);
            wire(*element);
            // The element shares the position record stored for the condition in this list.
            // Without a record it has no model position, so place lays it out from its links each
            // time and stores nothing.
            if (TConditionAux *aux = list.GetAuxFrom(condition))
                element->SetAbsPos(&aux->AbsPosition());
        }
    };
    addConditions(diagram->InitialConditions, PInitialElements,
                  [](TCondition *c) { return std::make_unique<TInitialElement>(c); }, InitialEventType);
    addConditions(diagram->IntermediateConditions, PIntermediateElements,
                  [](TCondition *c) { return std::make_unique<TIntermediateElement>(c); }, IntermediateType);
    addConditions(diagram->Consequences, PConsequenceElements,
                  [](TCondition *c) { return std::make_unique<TConsequenceElement>(c); }, ConsequenceType);
}

namespace {

template<class List> TGraphElement *hitIn(const List &list, int x, int y, const TDiagramScale &scale,
                                          QPoint &cornerOffset, QPoint &canvasOffSet)
{
    // Searched from the end, so where boxes overlap, the later element in the list wins.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->Selected(x, y, scale, cornerOffset, canvasOffSet))
            return it->get();
    }
    return nullptr;
}

template<class T> T *itemAt(const std::vector<std::unique_ptr<T>> &list, int index)
{
    // An out-of-range index gives null.
    return index >= 0 && index < int(list.size()) ? list[size_t(index)].get() : nullptr;
}

} // namespace

TGraphElement *TGraphElements::SelectElement(int X, int Y, const TDiagramScale &Scale,
                                             QPoint &CornerOffset, QPoint &CanvasOffSet) const
{
    // Kinds are tried in a fixed order, so a barrier overlapping a condition or a measure is
    // picked first; measures come last.
    TGraphElement *hit = hitIn(PBarrierElements, X, Y, Scale, CornerOffset, CanvasOffSet);
    if (!hit)
        hit = hitIn(PGateElements, X, Y, Scale, CornerOffset, CanvasOffSet);
    if (!hit)
        hit = hitIn(PEventBranchElements, X, Y, Scale, CornerOffset, CanvasOffSet);
    if (!hit)
        hit = hitIn(PInitialElements, X, Y, Scale, CornerOffset, CanvasOffSet);
    if (!hit)
        hit = hitIn(PIntermediateElements, X, Y, Scale, CornerOffset, CanvasOffSet);
    if (!hit)
        hit = hitIn(PConsequenceElements, X, Y, Scale, CornerOffset, CanvasOffSet);
    if (!hit)
        hit = hitIn(PMeasureElements, X, Y, Scale, CornerOffset, CanvasOffSet);
    return hit;
}

TBarrierElement *TGraphElements::GetBarrier(int Index) const
{
    return itemAt(PBarrierElements, Index);
}

TGateElement *TGraphElements::GetGate(int Index) const
{
    return itemAt(PGateElements, Index);
}

TEventBranchElement *TGraphElements::GetEventBranch(int Index) const
{
    return itemAt(PEventBranchElements, Index);
}

TInitialElement *TGraphElements::initialElement(int Index) const
{
    return itemAt(PInitialElements, Index);
}

TIntermediateElement *TGraphElements::intermediateElement(int Index) const
{
    return itemAt(PIntermediateElements, Index);
}

TConsequenceElement *TGraphElements::consequenceElement(int Index) const
{
    return itemAt(PConsequenceElements, Index);
}

TMeasureElement *TGraphElements::measureElement(int Index) const
{
    return itemAt(PMeasureElements, Index);
}

int TGraphElements::IndexOfBarrierFromAbstract(const TAbstractElement *AbstractElement) const
{
    // Searching from the end returns the last barrier element for that model element, or -1 when
    // there is none.
    for (int i = BarrierCount() - 1; i >= 0; --i) {
        if (PBarrierElements[size_t(i)]->ObjectElement() == AbstractElement)
            return i;
    }
    return -1;
}

void TGraphElements::forEachElement(const std::function<void(TGraphElement *)> &visit) const
{
    // Visits the kinds in the same order that SelectElement tries them.
    const auto each = [&](const auto &list) {
        for (const auto &element : list)
            visit(element.get());
    };
    each(PBarrierElements);
    each(PGateElements);
    each(PEventBranchElements);
    each(PInitialElements);
    each(PIntermediateElements);
    each(PConsequenceElements);
    each(PMeasureElements);
}

std::vector<TMeasureElement *> TGraphElements::addMeasuresBeside(TGraphElement &owner)
{
    std::vector<TMeasureElement *> added;
    const TPosition *position = owner.AbsPos();
    if (!position)
        return added;
    // Measures are laid out from the owner's model position, not its canvas position; an owner
    // without one gets no measures.
    const int x = position->X();
    const int y = position->Y();
    const auto add = [&](TMeasure *measure, int n) {
        TMeasureElement *element = addMeasure(measure, owner.ObjectElement());
        // Slot n moves the measure n separations beyond the fixed offset, towards smaller
        // coordinates on both axes. Owner (500, 300), offset (40, 30), separations (10, 12) and n
        // = 2 give (440, 246).
        const qint64 slot = n;
        element->AbsPos()->SetPos(
            QPoint(ClampToInt(x - qint64(MeasureOptions.Offset.x()) - slot * MeasureOptions.HorSeparation()),
                   ClampToInt(y - qint64(MeasureOptions.Offset.y()) - slot * MeasureOptions.VerSeparation())));
        added.push_back(element);
    };
    if (auto *barrier = dynamic_cast<TBarrierElement *>(&owner)) {
        barrier->forEachMeasure(add);
    } else if (owner.ElementType() == InitialEventType) {
        // Among conditions, only initial ones carry measures in the graph; they are visited from
        // last to first, like a barrier's own measures.
        const TCondition *condition = static_cast<TConditionElement &>(owner).condition();
        if (condition && condition->Measures) {
            for (int n = condition->Measures->Count() - 1; n >= 0; --n) {
                if (TMeasure *measure = condition->Measures->FGetMeasure(n))
                    add(measure, n);
            }
        }
    }
    // The new elements are not placed yet; the caller places them.
    return added;
}

void TGraphElements::placeElements(const TDiagramScale &Scale)
{
    // Measure elements are rebuilt on every placement, so they follow the current owners, their
    // positions and ShowMeasuresInGraph.
    clearMeasures();
    // Each measure is placed right after its owner, once the owner's model position has been
    // updated.
    const auto placeWithMeasures = [&](TGraphElement &element) {
        element.place(Scale);
        if (!ShowMeasuresInGraph)
            return;
        for (TMeasureElement *measure : addMeasuresBeside(element))
            measure->place(Scale);
    };
    // Operations are placed before conditions because a condition without a stored position is
    // laid out from the operations' connector points set here.
    for (const auto &element : PBarrierElements)
        placeWithMeasures(*element);
    for (const auto &element : PGateElements)
        element->place(Scale);
    for (const auto &element : PEventBranchElements)
        element->place(Scale);
    for (const auto &element : PInitialElements)
        placeWithMeasures(*element);
    for (const auto &element : PIntermediateElements)
        element->place(Scale);
    for (const auto &element : PConsequenceElements)
        element->place(Scale);
}

int ElementWidth(const TAbstractElement *Element)
{
    // Widths are in model units from the options; an element of no known type, or a condition of
    // any other type, gives 0.
    if (dynamic_cast<const TBarrier *>(Element))
        return BarrierOptions.Width();
    if (dynamic_cast<const TEventBranch *>(Element))
        return EventTreeOptions.Width();
    if (dynamic_cast<const TGate *>(Element))
        return GateOptions.Width();
    if (const auto *condition = dynamic_cast<const TCondition *>(Element)) {
        switch (condition->TypeOf()) {
        case coInitial:
            return InitialCondOptions.Width();
        case coCritical:
            return CriticalCondOptions.Width();
        case coConsequence:
        case coBoundary:
            return ConsequenceOptions.Width();
        case coIntermediate:
            return IntermediateCondOptions.Width();
        default:
            return 0;
        }
    }
    return 0;
}
