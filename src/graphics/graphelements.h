#pragma once

#include "model/elements.h"
#include "support/mathtools.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class TAbstractElement;
class TBarrier;
class TBarrierDiagram;
class TCanvas;
class TCondition;
class TEventBranch;
class TGate;
class TGraphElements;
class TGraphicsElementOptions;
class TMeasure;

// The drawable graph of one diagram. Link points and boxes are canvas pixels; model positions
// are diagram units. The graph points into the model and never owns model objects.

/// Kind of a drawable element.
enum GraphElementType : unsigned char {
    unknownType,
    BarrierType,
    AndGateType,
    OrGateType,
    InitialEventType,
    ConsequenceType,
    CriticalEventType,
    IntermediateType,
    EventBranchType,
    LinkType, ///< never assigned
    MeasureType
};

/// Maps diagram units to canvas pixels; its factor is the zoom.
class TDiagramScale
{
public:
    /// The diagram-unit point drawn at canvas pixel (0, 0).
    QPoint Origin() const { return FOrigin; }
    void SetOrigin(const QPoint &value) { FOrigin = value; }
    /// Canvas pixels per diagram unit: 1 at 100 %.
    double PixelPerAbsUnit() const { return FPixelPerAbsUnit; }
    void SetPixelPerAbsUnit(double value) { FPixelPerAbsUnit = value; }
    /// The diagram-unit point drawn at the canvas's lower right corner (a corner, not a size).
    QPoint HeightWidth() const { return FHeightWidth; }
    void SetHeightWidth(const QPoint &value) { FHeightWidth = value; }

    /// Origin and lower right corner from the diagram's stored extent.
    void UseGraphSize(const TBarrierDiagram &Diagram);
    /// The canvas size the diagram needs at this scale; never negative.
    QSize canvasExtent() const;
    /// round(value x PixelPerAbsUnit), halves to even: an option value in pixels; within
    /// MaxCanvasCoordinate.
    int scaled(double value) const;
    /// A diagram-unit point in canvas pixels, within MaxCanvasCoordinate.
    QPoint toCanvas(const QPoint &position) const;

private:
    QPoint FOrigin;
    double FPixelPerAbsUnit = 1;
    QPoint FHeightWidth;
};

/// Nearest integer, halves to the even neighbour; clamped to the int range, 0 for NaN.
int roundToInt(double value);

/// Canvas coordinates end at this many pixels either side of the origin: no picture or view
/// comes near it, and what a drawing forms from coordinates (their sums and differences, sizes,
/// pen widths and offsets added) then stays inside the int range.
inline constexpr int MaxCanvasCoordinate = 1 << 29;
/// A canvas coordinate formed in 64 bits, ended at MaxCanvasCoordinate.
inline int ClampToCanvas(qint64 value)
{
    return int(std::clamp<qint64>(value, -MaxCanvasCoordinate, MaxCanvasCoordinate));
}

/// One drawable element over a model element.
class TGraphElement
{
public:
    explicit TGraphElement(TAbstractElement *ObjectElement);
    virtual ~TGraphElement();
    TGraphElement(const TGraphElement &) = delete;
    TGraphElement &operator=(const TGraphElement &) = delete;

    /// The model element's name when the graph element was created.
    QString Name() const { return FName; }
    void SetName(const QString &value) { FName = value; }
    /// The model element's description when the graph element was created.
    QString Comment() const { return FComment; }
    void SetComment(const QString &value) { FComment = value; }
    TAbstractElement *ObjectElement() const { return FObjectElement; }
    /// The element's centre in canvas pixels.
    QPoint CanvasPos() const { return FCanvasPos; }
    void SetCanvasPos(const QPoint &value) { FCanvasPos = value; }
    GraphElementType ElementType() const { return FElementType; }
    void SetElementType(GraphElementType value) { FElementType = value; }
    /// The model position drawn at; shared with the model except for measures. May be null.
    TPosition *AbsPos() const { return FAbsPos; }
    void SetAbsPos(TPosition *value) { FAbsPos = value; }

    /// CanvasPos from AbsPos.
    virtual void UpdateCanvasPos(const TDiagramScale &Scale);
    /// AbsPos from CanvasPos; nothing at a zero or unusable factor.
    virtual void UpdateAbsPos(const TDiagramScale &Scale);
    /// Fixes the geometry (canvas position, box, link points), then paints.
    virtual void DrawElement(TCanvas &Canvas, const TDiagramScale &Scale) = 0;
    /// The point lies strictly inside the box; then the two offsets are set.
    virtual bool Selected(int X, int Y, const TDiagramScale &Scale, QPoint &CornerOffset,
                          QPoint &CanvasOffSet) const;
    /// The box lies strictly inside the rectangle spanned by the two corners.
    virtual bool InsideRect(const QPoint &Corner1, const QPoint &Corner2) const;
    /// The centre lies strictly inside the rectangle.
    virtual bool RectSelected(int XLeft, int XRight, int YBottom, int YTop) const;
    /// Shows the box as the single moving outline.
    virtual void GhostDraw(TCanvas &Canvas, const TDiagramScale &Scale);
    /// Adds the box to the group outlines.
    virtual void AddGhost(TCanvas &Canvas, const TDiagramScale &Scale);
    /// Erases the single moving outline.
    void RemoveGhost(TCanvas &Canvas);

    int ElHeight() const { return ClampToInt(qint64(FBottom) - FTop); }
    int ElWidth() const { return ClampToInt(qint64(FRight) - FLeft); }
    int top() const { return FTop; }
    int bottom() const { return FBottom; }
    int left() const { return FLeft; }
    int right() const { return FRight; }
    /// Sets the box, as a drawing pass does; each side ends at MaxCanvasCoordinate.
    void setBox(qint64 Left, qint64 Top, qint64 Right, qint64 Bottom);

    /// Fixes the geometry the way a drawing pass does, without painting.
    virtual void place(const TDiagramScale &Scale) = 0;
    /// The graph that holds the element; null while it stands alone.
    TGraphElements *graph() const { return m_graph; }

protected:
    /// The box centred on CanvasPos, halfWidth and halfHeight in pixels.
    void setBoxAround(int halfWidth, int halfHeight);

    int FTop = 0;
    int FBottom = 0;
    int FLeft = 0;
    int FRight = 0;

private:
    friend class TGraphElements;

    QString FName;
    QString FComment;
    TAbstractElement *FObjectElement = nullptr;
    QPoint FCanvasPos;
    GraphElementType FElementType = unknownType;
    TPosition *FAbsPos = nullptr;
    TGraphElements *m_graph = nullptr;
};

/// A condition of any kind, with the link points its connectors reach.
class TConditionElement : public TGraphElement
{
public:
    explicit TConditionElement(TCondition *Condition);

    TCondition *condition() const;
    /// Input points of the operations that take this condition (its outgoing connectors end there).
    const std::vector<TPosition *> &PosLinkTo() const { return FPosLinkTo; }
    /// Output points of the operations that produce this condition.
    const std::vector<TPosition *> &PosLinkFrom() const { return FPosLinkFrom; }
    void addLinkTo(TPosition *point) { FPosLinkTo.push_back(point); }
    void addLinkFrom(TPosition *point) { FPosLinkFrom.push_back(point); }
    /// Index of this condition among the inputs of the last gate that takes it, else 0.
    int GateLinkTo() const { return FGateLinkTo; }
    void SetGateLinkTo(int value) { FGateLinkTo = value; }
    /// The appearance record of the condition's kind.
    const TGraphicsElementOptions &kindOptions() const;

    void DrawElement(TCanvas &Canvas, const TDiagramScale &Scale) override;
    /// Stored position, automatic placement or pinning beside its neighbour, then the box.
    void place(const TDiagramScale &Scale) override;

protected:
    std::vector<TPosition *> FPosLinkTo;
    std::vector<TPosition *> FPosLinkFrom;
    int FGateLinkTo = 0;
};

class TInitialElement : public TConditionElement
{
public:
    explicit TInitialElement(TCondition *Condition);
};

/// An intermediate condition or the critical event.
class TIntermediateElement : public TConditionElement
{
public:
    explicit TIntermediateElement(TCondition *Condition);
    int OnSuccess() const { return FOnSuccess; }
    void SetOnSuccess(int value) { FOnSuccess = value; }

private:
    int FOnSuccess = 0;
};

class TConsequenceElement : public TConditionElement
{
public:
    explicit TConsequenceElement(TCondition *Condition);
    int OnSuccess() const { return FOnSuccess; }
    void SetOnSuccess(int value) { FOnSuccess = value; }

private:
    int FOnSuccess = 0;
};

class TBarrierElement : public TGraphElement
{
public:
    explicit TBarrierElement(TBarrier *Barrier);

    TBarrier *barrier() const;
    /// Right middle.
    TPosition &LinkOutFailPos() { return FLinkOutFailPos; }
    /// Left middle.
    TPosition &LinkInPos() { return FLinkInPos; }
    /// Top middle; its direction is dirUp.
    TPosition &LinkOutSuccessPos() { return FLinkOutSuccessPos; }
    bool SuccessCondition() const { return FSuccessCondition; }
    void SetSuccessCondition(bool value) { FSuccessCondition = value; }
    bool FailCondition() const { return FFailCondition; }
    void SetFailCondition(bool value) { FFailCondition = value; }

    void DrawElement(TCanvas &Canvas, const TDiagramScale &Scale) override;
    void place(const TDiagramScale &Scale) override;
    /// The measures drawn beside the barrier, each with its slot number: its own from the last,
    /// then its generic barrier's from the last.
    void forEachMeasure(const std::function<void(TMeasure *, int)> &visit) const;

private:
    TPosition FLinkOutFailPos;
    TPosition FLinkInPos;
    TPosition FLinkOutSuccessPos;
    bool FSuccessCondition = false;
    bool FFailCondition = false;
};

/// A visible or hidden AND or OR gate.
class TGateElement : public TGraphElement
{
public:
    explicit TGateElement(TGate *Gate);

    TGate *gate() const;
    /// The number of the gate's inputs (never more than its input points).
    int NumGates() const;
    /// Input point i; null out of range.
    TPosition *LinksInPos(int index) const;
    TPosition &LinkOutPos() { return FLinkOutPos; }
    TBarrierDiagram *BarrierDiagram() const { return FBarrierDiagram; }
    void SetBarrierDiagram(TBarrierDiagram *value) { FBarrierDiagram = value; }

    void DrawElement(TCanvas &Canvas, const TDiagramScale &Scale) override;
    /// A hidden gate is first pinned to its output condition in the model.
    void place(const TDiagramScale &Scale) override;

private:
    std::vector<std::unique_ptr<TPosition>> FLinksInPos;
    TPosition FLinkOutPos;
    TBarrierDiagram *FBarrierDiagram = nullptr;
};

class TEventBranchElement : public TGraphElement
{
public:
    explicit TEventBranchElement(TEventBranch *Branch);

    TEventBranch *eventBranch() const;
    /// The number of the branch's output sets (never more than its output points).
    int NumOutputs() const;
    /// Output node j; null out of range.
    TPosition *LinksOutPos(int index) const;
    TPosition &LinkInPos() { return FLinkInPos; }
    TBarrierDiagram *BarrierDiagram() const { return FBarrierDiagram; }
    void SetBarrierDiagram(TBarrierDiagram *value) { FBarrierDiagram = value; }

    void DrawElement(TCanvas &Canvas, const TDiagramScale &Scale) override;
    /// Nodes rise towards their output conditions, one to eight separations per step.
    void place(const TDiagramScale &Scale) override;

private:
    std::vector<std::unique_ptr<TPosition>> FLinksOutPos;
    TPosition FLinkInPos;
    TBarrierDiagram *FBarrierDiagram = nullptr;
};

/// A measure drawn beside its barrier or initial condition; placed by its owner at each pass.
class TMeasureElement : public TGraphElement
{
public:
    TMeasureElement(TMeasure *Measure, TAbstractElement *Owner1);

    TMeasure *measure() const;
    /// The barrier or initial condition the measure is drawn beside.
    TAbstractElement *Owner() const { return FOwner; }
    TBarrierDiagram *BarrierDiagram() const { return FBarrierDiagram; }
    void SetBarrierDiagram(TBarrierDiagram *value) { FBarrierDiagram = value; }
    /// The owner's model position (diagram units), or null when the owner is not placed.
    const TPosition *ownerPosition() const;

    void DrawElement(TCanvas &Canvas, const TDiagramScale &Scale) override;
    void place(const TDiagramScale &Scale) override;

private:
    TAbstractElement *FOwner = nullptr;
    TBarrierDiagram *FBarrierDiagram = nullptr;
    TPosition m_position; // a measure has no stored position
};

/// The drawable graph of one diagram.
class TGraphElements
{
public:
    /// Builds the graph of the diagram; a null diagram gives an empty graph.
    explicit TGraphElements(TBarrierDiagram *Diagram);
    ~TGraphElements();
    TGraphElements(const TGraphElements &) = delete;
    TGraphElements &operator=(const TGraphElements &) = delete;

    TBarrierDiagram *BarrierDiagram() const { return FBarrierDiagram; }
    int BarrierCount() const { return int(PBarrierElements.size()); }
    int GateCount() const { return int(PGateElements.size()); }
    int EventBranchCount() const { return int(PEventBranchElements.size()); }
    int InitialCount() const { return int(PInitialElements.size()); }
    int IntermediateCount() const { return int(PIntermediateElements.size()); }
    int ConsequenceCount() const { return int(PConsequenceElements.size()); }
    int measureCount() const { return int(PMeasureElements.size()); }

    /// Rebuilds the graph of the diagram in one pass (measures are made by drawing).
    void LinkToDiagram(TBarrierDiagram *Diagram);
    /// Paints the diagram: background, operations, conditions, measures.
    void DrawElements(TCanvas &Canvas, const TDiagramScale &Scale);
    /// The geometry of a drawing pass, measures included, without painting.
    void placeElements(const TDiagramScale &Scale);
    /// The element under a canvas point (operations first, later before earlier); null when none.
    TGraphElement *SelectElement(int X, int Y, const TDiagramScale &Scale, QPoint &CornerOffset,
                                 QPoint &CanvasOffSet) const;
    /// Null out of range.
    TBarrierElement *GetBarrier(int Index) const;
    TGateElement *GetGate(int Index) const;
    TEventBranchElement *GetEventBranch(int Index) const;
    TInitialElement *initialElement(int Index) const;
    /// The intermediate conditions and the critical event.
    TIntermediateElement *intermediateElement(int Index) const;
    TConsequenceElement *consequenceElement(int Index) const;
    TMeasureElement *measureElement(int Index) const;
    /// Index of the barrier element drawing that model element, searching from the last; -1 when none.
    int IndexOfBarrierFromAbstract(const TAbstractElement *AbstractElement) const;
    /// Every element, in the hit-test lists' order.
    void forEachElement(const std::function<void(TGraphElement *)> &visit) const;

    /// Appends a measure element drawn beside owner; used by drawing passes.
    TMeasureElement *addMeasure(TMeasure *measure, TAbstractElement *owner);
    /// Empties the measure list (each pass makes its own).
    void clearMeasures();
    /// Appends and positions (diagram units) the measures drawn beside a barrier or an initial
    /// condition; nothing for other owners.
    std::vector<TMeasureElement *> addMeasuresBeside(TGraphElement &owner);

private:
    TBarrierElement *addBarrier(TBarrier *barrier);
    TGateElement *addGate(TGate *gate);
    TEventBranchElement *addEventBranch(TEventBranch *branch);
    template<class T>
    T *adopt(std::vector<std::unique_ptr<T>> &list, std::unique_ptr<T> element, GraphElementType defaultType);
    void linkConditions(TBarrierDiagram *diagram);

    std::vector<std::unique_ptr<TBarrierElement>> PBarrierElements;
    std::vector<std::unique_ptr<TGateElement>> PGateElements;
    std::vector<std::unique_ptr<TEventBranchElement>> PEventBranchElements;
    std::vector<std::unique_ptr<TInitialElement>> PInitialElements;
    std::vector<std::unique_ptr<TIntermediateElement>> PIntermediateElements;
    std::vector<std::unique_ptr<TConsequenceElement>> PConsequenceElements;
    std::vector<std::unique_ptr<TMeasureElement>> PMeasureElements;
    TBarrierDiagram *FBarrierDiagram = nullptr;
};

/// The Width option for a model element's kind; 0 for other kinds.
int ElementWidth(const TAbstractElement *Element);

/// The graph of the diagram shown in the main window; null before a project is open.
extern std::unique_ptr<TGraphElements> GraphElements;
/// The main window's scale.
extern TDiagramScale DiagramScale;

/// Painted over every diagram after its elements, whatever the picture is for (window, file,
/// printer): the marks of a comparison. Empty unless set.
extern std::function<void(TCanvas &, const TGraphElements &)> DiagramOverlay;

/// The drawing layer as at program start: no graph, a fresh scale, an empty work picture and no
/// outlines remembered.
void ResetGraphicsGlobals();
