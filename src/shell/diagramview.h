#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QScrollArea>
#include <QString>

#include "support/progress.h"
#include "shell/moveundo.h"

#include <functional>
#include <utility>
#include <vector>

class TAbstractElement;
class TBarrierDiagram;
class TCanvas;
class TCommonElement;
class TGraphElement;
class DiagramPictureWidget;

/// The zoom (pixels per unit) steps steps away from zoom in the usual zoom steps (10 % to 800 %):
/// zooming in from 130 % gives 150 %, out gives 125 %. At either end the zoom stays.
double ZoomStep(double zoom, int steps);

/// The scroll box with the diagram's picture: selection outlines, moves with the mouse and the
/// arrow keys, dependency lines, wheel scrolling. Works on the global GraphElements/DiagramScale.
class TDiagramView : public QScrollArea
{
    Q_OBJECT
public:
    explicit TDiagramView(QWidget *parent = nullptr);
    ~TDiagramView() override;

    /// The diagram whose graph is GraphElements; null when none is shown (picture hidden).
    /// Another diagram empties the selection; the same one keeps it, with its outlines.
    void setDiagram(TBarrierDiagram *diagram);
    TBarrierDiagram *diagram() const { return m_diagram; }
    /// Draws the shown diagram at DiagramScale's zoom, only the part the window shows. A diagram
    /// shown anew starts at its top left; the one shown before keeps the point at the view's centre
    /// where it was. False, after a warning, when the picture would be larger than the window can
    /// hold: the previous picture and DiagramScale stay.
    bool drawPicture();
    /// Copies the clean picture onto the window picture (outlines and lines disappear).
    void CopyPictureToWindow();
    /// Hides the picture; the next diagram shown starts at its top left.
    void hidePicture();
    /// The part of the picture the window holds, with the outlines and lines drawn on it, and the
    /// same part without them; windowPictureRect() is where it lies in the whole picture.
    const QImage &windowPicture() const { return m_windowPicture; }
    const QImage &cleanPicture() const { return m_cleanPicture; }
    QRect windowPictureRect() const { return m_pictureRect; }
    /// The size of the whole picture at the zoom shown.
    QSize pictureSize() const { return m_extent; }
    /// Draws the whole picture, as exports need it; with marks, the outlines and lines the window
    /// shows are drawn on the result. A picture within the limits of a whole picture goes into
    /// DiagramBitmap; a larger one, up to maxPixels, is drawn in bands into an image of its own.
    /// Throws EBitmapTooLarge, or EWorkCancelled when progress asks to stop.
    QImage wholePicture(bool withMarks, qint64 maxPixels = 0, const ProgressCallback &progress = {});
    /// Runs a drawing of the graph (which makes its measure elements anew) keeping the selection.
    void drawKeepingSelection(const std::function<void()> &draw);

    /// Called before GraphElements is released; after() reattaches the selection to the new
    /// graph when the same diagram is shown at the same zoom, else empties it. Call after() once
    /// the new picture is drawn: it shows the picture with the selection's outlines.
    void beforeGraphRebuild();
    void afterGraphRebuild();

    TGraphElement *SelectedElement() const { return m_selected; }
    const std::vector<TGraphElement *> &GroupSelection() const { return m_group; }
    /// Erases every outline and line and empties the single and the group selection.
    void ClearSelection();
    void SelectAt(int X, int Y);
    /// Marks that element of the shown graph as a click on it would and scrolls it into the middle
    /// of the view (as far as the picture allows); the elementSelected signal follows. covering is
    /// the frame of the window that asked, in screen coordinates: the element goes into the middle
    /// of the largest part of the view that window leaves free. False when the element still lies
    /// under it (nothing of the view is left free, or the picture cannot scroll that far).
    bool selectElement(TGraphElement *element, const QRect &covering = QRect());
    /// The element's box on the screen.
    QRect screenRectOf(TGraphElement *element) const;
    // What identifies a graph element across rebuilds of the graph.
    struct ElementKey
    {
        const TAbstractElement *object = nullptr;
        const TAbstractElement *owner = nullptr; // measures: the element drawn beside
        QString identity;   // across projects: the IDs of object and owner
        int type = 0;
        QString name;
        int occurrence = 0; // among elements with the same key before it
        bool operator<(const ElementKey &other) const;
    };
    struct HeldSelection
    {
        bool single = false;
        std::vector<ElementKey> keys; // the single element, or the group in its order
    };
    /// The selection by the IDs and names of what it marks, to be found again in the graph of the
    /// same diagram read anew (a reload of the file); outlines and elementSelected follow.
    HeldSelection portableSelection() const;
    void restorePortableSelection(const HeldSelection &held);
    void AddToGroupAt(int X, int Y);
    /// Arrow key on the selected element; true when it moved.
    bool nudgeSelected(int key);
    /// A click on the dependencies list's row (0 "Show None", 1 "Show All", 2.. one common element).
    void dependencyRowClicked(int row);
    void DrawDependencyLines(TCommonElement *CommonElement, int Index);
    /// Ends a drag in progress while the window is deactivated: the dragged outline or rubber
    /// band goes, the selection's outlines return to the elements.
    void removeDragGhost();
    /// Scrolls as a wheel turned by angleDelta would (Shift: sideways); the zoom stays.
    void scrollByWheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers);

signals:
    /// An element was selected with a click: show its information and dependencies.
    void elementSelected(TGraphElement *element);
    /// The selection information must be emptied (ClearSelectionInfo).
    void selectionInfoCleared();
    /// Elements were moved: the project changed.
    void diagramEdited();
    /// Just before diagramEdited: what moved, in words, and the model positions it changed.
    void elementsMoved(const QString &what, const std::vector<PositionChange> &changes);
    /// Ctrl with the wheel: zoom in (positive) or out by that many steps.
    void zoomStepsAsked(int steps);

protected:
    // Presses on the scroll box around the picture, and the drags that start there.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class DiagramPictureWidget;

    bool ready() const;
    QPoint toPicture(const QWidget *from, QPoint position) const;
    void pressAt(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);
    void moveTo(Qt::KeyboardModifiers modifiers, QPoint at);
    void releaseAt(Qt::MouseButton button, QPoint at);
    void endMove(QPoint at);
    void cancelGesture();
    void addToGroup(TGraphElement *element);
    bool ReorderAfterMove();
    /// The model positions of the elements about to move; after() completes them once moved and
    /// announces the move.
    std::vector<PositionChange> positionsBefore(const std::vector<TGraphElement *> &elements) const;
    void announceMove(std::vector<PositionChange> changes, const QString &what);
    bool RelinkAndRedraw();
    bool redrawPicture();
    void showSelectionOutlines();
    QRect visibleRect() const;
    QPointF centreInUnits() const;
    void scrollToCentre(QPointF centre);
    /// The element's box in the picture at the zoom shown.
    static QRect boxOf(TGraphElement *element);
    /// Scrolls the element's centre to that point of the viewport, as far as the picture allows;
    /// the element is the single selection afterwards (found anew when drawing made it anew).
    void scrollElementTo(TGraphElement *element, QPointF inViewport);
    void ensurePicture(const QRect &needed = QRect());
    void drawPart(const QRect &rect);
    void drawMarks(QImage &image, QPoint origin);
    void drawDependencyLinesOn(TCanvas &canvas, const TCommonElement *CommonElement, int Index, QRegion *drawn) const;

    HeldSelection holdSelection(bool portable = false) const;
    void restoreSelection(const HeldSelection &held, bool portable = false);
    /// The element's key: its objects, or (portable) their IDs.
    static ElementKey keyOf(const TGraphElement *element, bool portable);
    void dropStaleSelection();

    template<class Draw> void drawOutlines(Draw &&draw);
    QRegion outlineRegion() const;
    void forgetOutlines();
    void copyCleanPicture(const QRegion &region);

    DiagramPictureWidget *m_image = nullptr;
    QImage m_windowPicture;
    QImage m_cleanPicture;        // the same part without outlines and lines
    QRect m_pictureRect;          // where both lie in the whole picture
    QSize m_extent;               // the whole picture
    QRegion m_dirty;              // drawn over in copy mode since the last clean copy
    std::vector<std::pair<const TCommonElement *, int>> m_lines; // dependency lines shown
    TBarrierDiagram *m_diagram = nullptr;
    const TBarrierDiagram *m_drawnDiagram = nullptr; // the diagram the extent and picture are of
    double m_drawnZoom = 0;
    QPoint m_drawnOrigin;
    bool m_placing = false;       // no drawing while the scroll bars are being set
    TGraphElement *m_selected = nullptr;
    std::vector<TGraphElement *> m_group;

    QPoint CornerOffset;
    QPoint CanvasOffSet;
    QPoint DownPoint;
    QPoint LastPoint;
    bool Moving = false;
    bool AreaSelecting = false;
    bool m_leftPressed = false;   // a left press of ours began the gesture
    bool m_dragArmed = false;     // pressed on a marked element without modifiers
    bool m_plainDrag = false;     // ... and dragged it beyond the start distance

    HeldSelection m_held;
    bool m_holding = false;
    const TBarrierDiagram *m_heldDiagram = nullptr;
    double m_heldZoom = 0;

    // Arrow steps smaller than a diagram unit add up instead of rounding away.
    struct NudgeTrack
    {
        const TAbstractElement *object = nullptr;
        QPoint written;
        QPointF intended;
        double zoom = 0;
        bool measures = false;
    } m_nudge;
    int m_wheelRest = 0;
    int m_zoomRest = 0;
};
