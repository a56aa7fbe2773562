/*
 * A scroll area whose inner widget has the size of the whole diagram picture, while only the part
 * in view plus a margin is rendered: m_cleanPicture holds that part as drawn, and m_windowPicture
 * is a copy that carries the selection ghosts, moving outlines and dependency lines. drawPicture
 * places the diagram at DiagramScale and fixes the extent, and scrolling or resizing calls
 * ensurePicture, which draws a new part when the held one does not cover the view. The selection
 * is kept as pointers into the global GraphElements, whose elements are made anew when the picture
 * is drawn. For that reason every drawing holds the selection as keys and finds it again
 * afterwards. Mouse gestures run press, move and release through the global Moving, AreaSelecting,
 * DownPoint and LastPoint, and endMove writes the new positions and reports each position that
 * changed through elementsMoved.
 */
#include "shell/diagramview.h"

#include "shell/jumpplacement.h"

#include "graphics/canvas.h"
#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "graphics/picturefile.h"
#include "appearance/graphicsoptions.h"
#include "graphics/graphicstools.h"
#include "graphics/selection.h"
#include "model/operations.h"
#include "model/project.h"
#include "model/supportelements.h"
#include "support/errors.h"
#include "support/messages.h"
#include "shell/startuptiming.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {

// Help context of the message that the picture would be too large.
constexpr int kHelpBitmapTooLarge = 50001;
// The largest widget the toolkit makes.
constexpr int kMaxShownSide = QWIDGETSIZE_MAX;
// Drawn around the part that shows, in pixels, so that scrolling a little draws nothing.
constexpr int kPartMargin = 256;
// One notch of a common mouse wheel.
constexpr int kWheelNotch = 120;

// Tooltip set whenever a picture shows; it is cleared when the picture is hidden.
QString pictureHint()
{
    return QStringLiteral("Click to mark, right click to unmark. \n"
                          "Hold Alt-key and Left mouse button to move. \n"
                          "Hold Cltr-key to select many, hold Shift-key to select area.\n"
                          "Drag a marked element with the left mouse button to move it.");
}

// The pixels an inverting outline between two corners touches, with a pixel to spare.
QRegion outlineStrips(QPoint a, QPoint b)
{
    // Equal corners draw no outline, so there is nothing to repaint.
    if (a == b)
        return {};
    // Example: corners (10,10) and (20,15) give the box (9,9)-(21,16), and four strips 3 pixels
    // thick run along its edges.
    const QRect box = QRect(a, b).normalized().adjusted(-1, -1, 1, 1);
    QRegion strips;
    strips += QRect(box.left(), box.top(), box.width(), 3);
    strips += QRect(box.left(), box.bottom() - 2, box.width(), 3);
    strips += QRect(box.left(), box.top(), 3, box.height());
    strips += QRect(box.right() - 2, box.top(), 3, box.height());
    return strips;
}

// The usual zoom steps, in percent.
constexpr int kZoomSteps[] = {10, 25, 33, 50, 67, 75, 100, 125, 150, 200, 300, 400, 500, 600, 800};

} // namespace

// Moves the given number of steps along kZoomSteps from zoom, up for positive and down for
// negative, and stops at either end. Example: 0.33 with +1 finds the first step above 33.5, which
// is 50, and gives 0.5; 0.9 with -1 gives 0.75. With 800 % and +1 no step lies above, and the zoom
// stays 8.0.
double ZoomStep(double zoom, int steps)
{
    double percent = zoom * 100;
    // Half a percent counts as the same step, so 33 % reached from the field is 33 %.
    constexpr double kSame = 0.5;
    for (; steps > 0; --steps) {
        const auto next = std::find_if(std::begin(kZoomSteps), std::end(kZoomSteps),
                                       [percent](int step) { return step > percent + kSame; });
        // At the top of the table the remaining steps are dropped.
        if (next == std::end(kZoomSteps))
            break;
        percent = *next;
    }
    for (; steps < 0; ++steps) {
        const auto before = std::find_if(std::rbegin(kZoomSteps), std::rend(kZoomSteps),
                                         [percent](int step) { return step < percent - kSame; });
        if (before == std::rend(kZoomSteps))
            break;
        percent = *before;
    }
    return percent / 100;
}

/// The picture inside the scroll box, as large as the whole picture; it paints the part the view
/// holds and hands the mouse to the view.
class DiagramPictureWidget : public QWidget
{
public:
    // Created without a parent; setWidget in the view makes the scroll area its parent.
    explicit DiagramPictureWidget(TDiagramView *view) : QWidget(nullptr), m_view(view)
    {
        // Every pixel of the paint region is painted below, with the picture or with white, so Qt
        // need not erase the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // What shows, never more: a grab of the whole widget must not draw a picture of any size.
        m_view->ensurePicture();
        QPainter painter(this);
        // held is in widget coordinates, and the source rectangle is shifted by its corner into
        // the image's own coordinates.
        const QRect held = m_view->m_pictureRect;
        for (const QRect &rect : event->region()) {
            const QRect shown = rect & held;
            if (!shown.isEmpty())
                painter.drawImage(shown, m_view->m_windowPicture, shown.translated(-held.topLeft()));
            // Only while a picture could not be drawn: the rest stays blank rather than stale.
            for (const QRect &blank : QRegion(rect) - QRegion(shown))
                painter.fillRect(blank, Qt::white);
        }
        // The painting is noted only when a part exists to draw from.
        if (!m_view->m_windowPicture.isNull())
            NoteDiagramPainted();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The positions are already in picture coordinates here, while the view's own mouse events
        // map them from the viewport first.
        m_view->pressAt(event->button(), event->modifiers(), event->position().toPoint());
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Moves without the left button held are ignored.
        if (event->buttons() & Qt::LeftButton)
            m_view->moveTo(event->modifiers(), event->position().toPoint());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_view->releaseAt(event->button(), event->position().toPoint());
        event->accept();
    }

private:
    TDiagramView *m_view;
};

TDiagramView::TDiagramView(QWidget *parent) : QScrollArea(parent)
{
    // The selection signal may cross a queued connection.
    qRegisterMetaType<TGraphElement *>();
    m_image = new DiagramPictureWidget(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    setWidget(m_image);
    // Not resizable, so the inner widget keeps the full extent and the scroll bars span the whole
    // diagram.
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Base);
    // Hidden until drawPicture has a picture to show.
    m_image->hide();
    // The part held is drawn before the scrolled picture is painted.
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { ensurePicture(); });
}

TDiagramView::~TDiagramView()
{
    // The outline bookkeeping is global; leave nothing that points at this picture.
    forgetOutlines();
}

// A strict order over every field, so keys can index std::map; occurrence tells apart elements
// that agree on all the rest.
bool TDiagramView::ElementKey::operator<(const ElementKey &other) const
{
    return std::tie(object, owner, identity, type, name, occurrence)
        < std::tie(other.object, other.owner, other.identity, other.type, other.name, other.occurrence);
}

// ---- the picture

bool TDiagramView::ready() const
{
    // Ready means a diagram is set, the global graph belongs to it, it was the one drawn last, and
    // a part of it has been drawn.
    return m_diagram && GraphElements && GraphElements->BarrierDiagram() == m_diagram && m_drawnDiagram == m_diagram
        && !m_windowPicture.isNull();
}

void TDiagramView::setDiagram(TBarrierDiagram *diagram)
{
    // A different diagram makes the old selection pointers meaningless.
    if (diagram != m_diagram) {
        // The pointers may belong to a graph already gone; the next copy wipes their outlines.
        cancelGesture();
        m_selected = nullptr;
        m_group.clear();
    }
    m_diagram = diagram;
    if (!diagram) {
        // The same diagram may come back with a new graph: the view stays where it was.
        cancelGesture();
        m_image->hide();
        setToolTip(QString());
        return;
    }
    // For the diagram drawn last, the clean part comes back and the selection outlines are drawn
    // again; another diagram shows nothing until drawPicture runs.
    if (m_drawnDiagram == diagram) {
        CopyPictureToWindow();
        showSelectionOutlines();
    }
}

void TDiagramView::hidePicture()
{
    cancelGesture();
    m_image->hide();
    setToolTip(QString());
    // The next picture is another one, even if its diagram were to get this one's address.
    m_drawnDiagram = nullptr;
}

QRect TDiagramView::visibleRect() const
{
    // The scroll position plus the viewport size, clipped to the picture, all in picture pixels.
    const QRect whole(QPoint(0, 0), m_extent);
    return QRect(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewport()->size()) & whole;
}

QPointF TDiagramView::centreInUnits() const
{
    // Picture pixels divided by the zoom, plus the origin, give diagram units. Example: zoom 2,
    // origin (100,50) and a visible centre of (400,300) give (300,200).
    return QRectF(visibleRect()).center() / m_drawnZoom + QPointF(m_drawnOrigin);
}

void TDiagramView::scrollToCentre(QPointF centre)
{
    // The inverse of centreInUnits, less half the viewport, so the point ends up in the middle;
    // the scroll bars clamp values outside their range.
    const QPointF pixels = (centre - QPointF(m_drawnOrigin)) * m_drawnZoom;
    horizontalScrollBar()->setValue(roundToInt(pixels.x() - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(roundToInt(pixels.y() - viewport()->height() / 2.0));
}

bool TDiagramView::drawPicture()
{
    // Only the diagram whose graph is the global one can be drawn.
    if (!m_diagram || !GraphElements || GraphElements->BarrierDiagram() != m_diagram)
        return false;
    // A redraw of the same diagram keeps the point in the middle of the view, in diagram units,
    // across a change of zoom.
    const bool same = m_drawnDiagram == m_diagram && m_drawnZoom > 0;
    const QPointF centre = same ? centreInUnits() : QPointF();
    // The scale is saved so a failure leaves the one the shown picture was drawn at.
    const TDiagramScale before = DiagramScale;
    QSize extent;
    try {
        extent = PlaceDiagramPicture(*m_diagram, DiagramScale);
    } catch (const EVantrixError &) {
        DiagramScale = before;
        throw;
    }
    // A picture larger than the toolkit's largest widget is refused: the scale is restored and
    // false is returned, and the picture shown before stays for the same diagram.
    if (extent.width() > kMaxShownSide || extent.height() > kMaxShownSide) {
        DiagramScale = before;
        if (!same)
            m_image->hide(); // never another diagram's picture
        MessageDlg(QStringLiteral("The picture of this diagram at %1 % would be %2 x %3 pixels, more than the window "
                                  "can show. Choose a lower zoom.")
                       .arg(QString::number(roundToInt(DiagramScale.PixelPerAbsUnit() * 100)),
                            QString::number(extent.width()), QString::number(extent.height())),
                   MessageKind::Warning, mbOK, kHelpBitmapTooLarge);
        return false;
    }
    // A new picture invalidates the outline bookkeeping, the dirty region and the dependency lines
    // of the old one.
    forgetOutlines();
    m_dirty = QRegion();
    m_lines.clear();
    // Let go of the old part so that its memory can serve the new one.
    m_windowPicture = QImage();
    m_pictureRect = QRect();
    m_extent = extent;
    // These three record which diagram, zoom and origin the new extent belongs to; centreInUnits
    // and scrollToCentre use them.
    m_drawnDiagram = m_diagram;
    m_drawnZoom = DiagramScale.PixelPerAbsUnit();
    m_drawnOrigin = DiagramScale.Origin();
    {
        // m_placing stops ensurePicture, which the scroll bars' valueChanged and the resize
        // trigger, from drawing parts while the extent and the scroll position change.
        const QScopedValueRollback placing(m_placing, true);
        // Shown first, so that the scroll bars take the new size at once.
        m_image->show();
        m_image->resize(extent);
        if (same) {
            scrollToCentre(centre);
        } else {
            horizontalScrollBar()->setValue(0);
            verticalScrollBar()->setValue(0);
        }
    }
    setToolTip(pictureHint());
    // An empty rectangle makes drawPart take the visible rectangle.
    drawPart(QRect());
    m_image->update();
    return true;
}

void TDiagramView::ensurePicture(const QRect &needed)
{
    // Parts are drawn only for the diagram drawn last, while its graph is the global one and no
    // placement is under way.
    if (m_placing || !m_diagram || m_drawnDiagram != m_diagram || !GraphElements
        || GraphElements->BarrierDiagram() != m_diagram)
        return;
    const QRect want = (visibleRect() | needed) & QRect(QPoint(0, 0), m_extent);
    // Nothing is drawn when the part held already covers the view and the needed rectangle.
    if (want.isEmpty() || (!m_windowPicture.isNull() && m_pictureRect.contains(want)))
        return;
    drawPart(want);
}

void TDiagramView::drawPart(const QRect &needed)
{
    const QRect whole(QPoint(0, 0), m_extent);
    // Example: a 600x400 view at (1000,800) in a 3000x2000 picture gives the part (744,544) of
    // size 1112x912 after the 256-pixel margin.
    QRect part = (needed.isEmpty() ? visibleRect() : needed);
    // A margin around what shows, so that scrolling a little draws nothing.
    part = part.adjusted(-kPartMargin, -kPartMargin, kPartMargin, kPartMargin) & whole;
    if (part.isEmpty())
        part = QRect(0, 0, 1, 1);
    m_windowPicture = QImage(); // the clean part's memory is reused when nothing else holds it
    // Drawing makes the graph elements anew, so the selection is held by key around it.
    drawKeepingSelection([&] { DrawDiagramRect(*GraphElements, DiagramScale, part, m_cleanPicture); });
    m_pictureRect = part;
    // The assignment shares the clean image; the first painting on the window picture detaches it,
    // which leaves m_cleanPicture untouched for copyCleanPicture.
    m_windowPicture = m_cleanPicture;
    // Dependency lines and outlines are drawn again onto the new part, offset by its corner.
    drawMarks(m_windowPicture, part.topLeft());
    m_image->update(part);
}

void TDiagramView::drawKeepingSelection(const std::function<void()> &draw)
{
    // The selection is held before the pointers are cleared and is restored even when drawing
    // throws.
    const HeldSelection held = holdSelection();
    m_selected = nullptr;
    m_group.clear();
    try {
        draw();
    } catch (...) {
        restoreSelection(held);
        throw;
    }
    restoreSelection(held);
}

void TDiagramView::drawMarks(QImage &image, QPoint origin)
{
    // The outlines are remembered globally and invert what is under them: they are forgotten and
    // drawn once more onto the new image, which leaves the same ones remembered.
    const auto [cornerA, cornerB] = movingOutlineCorners();
    const std::vector<TLastMovPointSet> group = groupOutlines();
    const bool lines = !m_lines.empty();
    // With no outline, no group and no lines there is nothing to draw.
    if (cornerA == cornerB && group.empty() && !lines)
        return;
    forgetOutlines();
    QPainter painter(&image);
    // The translation lets picture coordinates land on an image whose corner is origin.
    painter.translate(-origin);
    TCanvas canvas(painter);
    for (const auto &[common, index] : m_lines)
        drawDependencyLinesOn(canvas, common, index, nullptr);
    // The outline is blue while an area is being selected and red while an element is moved.
    if (cornerA != cornerB)
        ShowMovingOutline(cornerA, cornerB, canvas, psDash, AreaSelecting ? clBlue : clRed);
    for (const TLastMovPointSet &outline : group)
        AddGroupOutline(outline.CornerA, outline.CornerB, canvas, psDash, clBlue);
}

QImage TDiagramView::wholePicture(bool withMarks, qint64 maxPixels, const ProgressCallback &progress)
{
    // Returns an empty image when the global graph is not this diagram's.
    if (!m_diagram || !GraphElements || GraphElements->BarrierDiagram() != m_diagram)
        return {};
    QImage picture;
    drawKeepingSelection([&] {
        // A picture within the limits is drawn as a single DiagramBitmap; a larger one goes to
        // DrawWholeDiagramPicture with maxPixels and the progress callback.
        if (PictureWithinLimits(PlaceDiagramPicture(*m_diagram, DiagramScale))) {
            DrawDiagramPicture(*m_diagram, *GraphElements, DiagramScale);
            picture = DiagramBitmap;
        } else {
            picture = DrawWholeDiagramPicture(*m_diagram, *GraphElements, DiagramScale, maxPixels, progress);
        }
    });
    if (!withMarks)
        return picture;
    // A picture of its own is marked in place; a copy of many megapixels would double the memory.
    QImage marked = picture.format() == QImage::Format_RGB32 ? std::move(picture)
                                                             : picture.convertToFormat(QImage::Format_RGB32);
    drawMarks(marked, QPoint(0, 0));
    return marked;
}

void TDiagramView::CopyPictureToWindow()
{
    if (m_windowPicture.isNull())
        return;
    // Only what was drawn over the clean part needs copying back.
    copyCleanPicture(m_dirty | outlineRegion());
    // The picture is shown and its tooltip set only while a diagram is set.
    if (m_diagram) {
        m_image->show();
        setToolTip(pictureHint());
    }
}

void TDiagramView::copyCleanPicture(const QRegion &region)
{
    // The pixels under the outlines are about to be replaced, so their bookkeeping goes first,
    // together with the dirty region and the lines.
    forgetOutlines();
    m_dirty = QRegion();
    m_lines.clear();
    // Only the part held has clean pixels to copy.
    const QRegion inside = region & m_pictureRect;
    if (inside.isEmpty())
        return;
    {
        QPainter painter(&m_windowPicture);
        // Source mode replaces the pixels outright instead of blending them over the marks.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QPoint origin = m_pictureRect.topLeft();
        for (const QRect &rect : inside)
            painter.drawImage(rect.translated(-origin), m_cleanPicture, rect.translated(-origin));
    }
    m_image->update(inside);
}

QRegion TDiagramView::outlineRegion() const
{
    const auto [a, b] = movingOutlineCorners();
    QRegion region = outlineStrips(a, b);
    // A group may be large: its bounding box is cheaper than thousands of strips.
    QRect groupBox;
    // Each group outline's box is widened by a pixel, like the strips of the moving outline.
    for (const TLastMovPointSet &outline : groupOutlines())
        groupBox |= QRect(outline.CornerA, outline.CornerB).normalized().adjusted(-1, -1, 1, 1);
    return region | groupBox;
}

void TDiagramView::forgetOutlines()
{
    // Erasing draws; done on a scratch image when the picture is about to be replaced anyway.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    EraseMovingOutline(canvas, clRed, psDash);
    EraseGroupOutlines(canvas, clBlue, psDash);
}

template<class Draw> void TDiagramView::drawOutlines(Draw &&draw)
{
    // Without a part there is nothing to draw on.
    if (m_windowPicture.isNull())
        return;
    // The repaint covers the outline areas both before and after drawing, so an outline that moved
    // is cleared from its old place on screen too.
    const QRegion before = outlineRegion();
    {
        QPainter painter(&m_windowPicture);
        painter.translate(-m_pictureRect.topLeft());
        TCanvas canvas(painter);
        draw(canvas);
    }
    m_image->update(before | outlineRegion());
}

void TDiagramView::showSelectionOutlines()
{
    // Stale pointers are dropped first, so no ghost is drawn for an element that is gone.
    dropStaleSelection();
    drawOutlines([this](TCanvas &canvas) {
        if (m_selected)
            m_selected->GhostDraw(canvas, DiagramScale);
        for (TGraphElement *element : m_group)
            element->AddGhost(canvas, DiagramScale);
    });
}

// ---- the selection across rebuilds of the graph

TDiagramView::ElementKey TDiagramView::keyOf(const TGraphElement *element, bool portable)
{
    // A measure element carries its owner, which tells apart measures of different owners.
    const auto *measure = dynamic_cast<const TMeasureElement *>(element);
    const TAbstractElement *owner = measure ? measure->Owner() : nullptr;
    // The plain key uses the model object's pointer; the portable key uses the IDs of object and
    // owner, joined by a newline, with both pointers null.
    if (!portable)
        return {element->ObjectElement(), owner, QString(), int(element->ElementType()), element->Name(), 0};
    const TAbstractElement *object = element->ObjectElement();
    const QString identity = (object ? object->ID() : QString()) + QLatin1Char('\n') + (owner ? owner->ID() : QString());
    return {nullptr, nullptr, identity, int(element->ElementType()), element->Name(), 0};
}

TDiagramView::HeldSelection TDiagramView::holdSelection(bool portable) const
{
    HeldSelection held;
    // Without a graph or a selection, the held selection is empty.
    if (!GraphElements || (!m_selected && m_group.empty()))
        return held;
    // Keys of the current graph's elements; a pointer not found there is stale and dropped.
    std::unordered_map<const TGraphElement *, ElementKey> keys;
    std::map<ElementKey, int> seen;
    const std::unordered_set<const TGraphElement *> wanted(m_group.begin(), m_group.end());
    GraphElements->forEachElement([&](TGraphElement *element) {
        ElementKey key = keyOf(element, portable);
        // Equal keys are numbered in forEachElement order, so restoreSelection finds the same nth
        // element again when the graph lists them in the same order.
        key.occurrence = seen[key]++;
        // Only the keys of selected elements are kept.
        if (element == m_selected || wanted.count(element))
            keys.emplace(element, key);
    });
    // single is set even when the element was not found; with no keys, restoreSelection then
    // leaves nothing selected.
    held.single = m_selected != nullptr;
    if (m_selected) {
        if (const auto found = keys.find(m_selected); found != keys.end())
            held.keys.push_back(found->second);
    }
    for (const TGraphElement *element : m_group)
        if (const auto found = keys.find(element); found != keys.end())
            held.keys.push_back(found->second);
    return held;
}

void TDiagramView::restoreSelection(const HeldSelection &held, bool portable)
{
    // The selection is cleared first, and keys that are not found are skipped, so the restored
    // selection may be smaller.
    m_selected = nullptr;
    m_group.clear();
    if (!GraphElements || held.keys.empty())
        return;
    std::map<ElementKey, TGraphElement *> elements;
    std::map<ElementKey, int> seen;
    GraphElements->forEachElement([&](TGraphElement *element) {
        ElementKey key = keyOf(element, portable);
        key.occurrence = seen[key]++;
        // The occurrence number makes each key unique, so emplace never meets a duplicate.
        elements.emplace(key, element);
    });
    for (const ElementKey &key : held.keys) {
        const auto found = elements.find(key);
        if (found == elements.end())
            continue;
        if (held.single)
            m_selected = found->second;
        else if (std::find(m_group.begin(), m_group.end(), found->second) == m_group.end())
            m_group.push_back(found->second);
    }
}

TDiagramView::HeldSelection TDiagramView::portableSelection() const
{
    return holdSelection(true);
}

void TDiagramView::restorePortableSelection(const HeldSelection &held)
{
    // Only a drawn picture can show the restored selection.
    if (!ready())
        return;
    // ClearSelection erases the current ghosts before the pointers are replaced.
    ClearSelection();
    restoreSelection(held, true);
    showSelectionOutlines();
    // Emitted so the listeners show the element restored, as for a click.
    if (m_selected)
        emit elementSelected(m_selected);
}

void TDiagramView::dropStaleSelection()
{
    // A round trip through keys keeps only the elements that are still in the current graph.
    if (m_selected || !m_group.empty())
        restoreSelection(holdSelection());
}

void TDiagramView::beforeGraphRebuild()
{
    cancelGesture();
    // The selection is held by key and tied to the diagram; m_holding marks it as valid for
    // afterGraphRebuild.
    m_held = holdSelection();
    m_holding = true;
    m_heldDiagram = m_diagram;
    // The zoom the picture shown was drawn at: a zoom sets DiagramScale before the graph is rebuilt.
    m_heldZoom = m_drawnZoom;
    // The outlines go with the old picture.
    drawOutlines([this](TCanvas &canvas) {
        if (m_selected)
            m_selected->RemoveGhost(canvas);
        EraseGroupOutlines(canvas, clBlue, psDash);
    });
    // The bookkeeping is forgotten after the erasing drawing, not before it.
    forgetOutlines();
    m_selected = nullptr;
    m_group.clear();
}

void TDiagramView::afterGraphRebuild()
{
    // The selection stays with the same diagram at any zoom; a zoom keeps it in view.
    const bool kept = m_holding && m_diagram && m_diagram == m_heldDiagram && GraphElements
        && GraphElements->BarrierDiagram() == m_diagram;
    if (kept)
        restoreSelection(m_held);
    else
        dropStaleSelection();
    // The zoom counts as changed only when the selection was kept and the scale differs from the
    // one the old picture was drawn at.
    const bool zoomed = kept && DiagramScale.PixelPerAbsUnit() != m_heldZoom;
    m_holding = false;
    m_held = HeldSelection();
    if (!m_diagram)
        return;
    // Nothing more is done without a diagram; with one, the clean part is copied back and the
    // outlines are drawn below.
    CopyPictureToWindow();
    if (zoomed && m_selected) {
        const QRect box = boxOf(m_selected);
        if (!visibleRect().contains(box))
            scrollElementTo(m_selected, QRectF(viewport()->rect()).center());
    }
    showSelectionOutlines();
}

// ---- selecting

void TDiagramView::ClearSelection()
{
    // Stale pointers go first, so RemoveGhost is never called on an element that is gone.
    dropStaleSelection();
    drawOutlines([this](TCanvas &canvas) {
        if (m_selected)
            m_selected->RemoveGhost(canvas);
        if (!m_group.empty())
            EraseGroupOutlines(canvas, clBlue, psDash);
    });
    m_selected = nullptr;
    m_group.clear();
    // Copying the clean part back also removes any dependency lines.
    CopyPictureToWindow();
}

void TDiagramView::SelectAt(int X, int Y)
{
    if (!ready())
        return;
    dropStaleSelection();
    // CornerOffset and CanvasOffSet passed here are the offsets that moveTo and endMove later add
    // to the mouse point.
    TGraphElement *hit = GraphElements->SelectElement(X, Y, DiagramScale, CornerOffset, CanvasOffSet);
    if (!hit) {
        ClearSelection();
        emit selectionInfoCleared();
        return;
    }
    // Clicking the element already selected changes nothing and emits nothing.
    if (hit == m_selected)
        return;
    ClearSelection();
    m_selected = hit;
    drawOutlines([hit](TCanvas &canvas) { hit->GhostDraw(canvas, DiagramScale); });
    emit selectionInfoCleared();
    emit elementSelected(hit);
}

void TDiagramView::scrollElementTo(TGraphElement *element, QPointF inViewport)
{
    // Scrolling draws the part that comes into view, which makes the measure elements anew: the
    // element is held as the selection meanwhile, so that it is found again by key.
    m_selected = element;
    // The element's canvas point is brought to inViewport. Example: an element at (1500,900) with
    // inViewport (300,200) scrolls to (1200,700).
    const QPoint centre = element->CanvasPos();
    horizontalScrollBar()->setValue(roundToInt(centre.x() - inViewport.x()));
    verticalScrollBar()->setValue(roundToInt(centre.y() - inViewport.y()));
    // Finds the element again by key after the scroll has drawn a new part; m_selected is null
    // when it is gone.
    dropStaleSelection();
}

QRect TDiagramView::boxOf(TGraphElement *element)
{
    // Only the part of the picture in view is drawn: an element elsewhere may not have its box yet.
    element->place(DiagramScale);
    // The box is given by the placed element's edges in picture pixels.
    return QRect(QPoint(element->left(), element->top()), QPoint(element->right(), element->bottom()));
}

QRect TDiagramView::screenRectOf(TGraphElement *element) const
{
    // Picture coordinates shifted to global screen coordinates.
    return boxOf(element).translated(m_image->mapToGlobal(QPoint(0, 0)));
}

bool TDiagramView::selectElement(TGraphElement *element, const QRect &covering)
{
    if (!ready() || !element)
        return false;
    ClearSelection();
    const QRect shown(viewport()->mapToGlobal(QPoint(0, 0)), viewport()->size());
    // Looks for a place in the viewport, in screen coordinates, that the covering rectangle leaves
    // free and that is large enough for the element; without one the whole viewport is used.
    const std::optional<QRect> free = UncoveredPartOf(shown, covering, boxOf(element).size());
    const QRect target = free ? *free : shown;
    // The target's centre, relative to the viewport's corner, is where the element is scrolled to.
    scrollElementTo(element, QRectF(target).center() - QPointF(shown.topLeft()));
    TGraphElement *marked = m_selected;
    // The element was not found again after the scroll, so nothing is selected.
    if (!marked)
        return false;
    drawOutlines([marked](TCanvas &canvas) { marked->GhostDraw(canvas, DiagramScale); });
    emit selectionInfoCleared();
    emit elementSelected(marked);
    // True when nothing covers the view, or the element ended up clear of the covering rectangle.
    return covering.isEmpty() || !screenRectOf(marked).intersects(covering);
}

void TDiagramView::addToGroup(TGraphElement *element)
{
    // No duplicate check here; each caller checks membership first.
    m_group.push_back(element);
    drawOutlines([element](TCanvas &canvas) { element->AddGhost(canvas, DiagramScale); });
}

void TDiagramView::AddToGroupAt(int X, int Y)
{
    if (!ready())
        return;
    dropStaleSelection();
    // A Ctrl click with a single selection turns that element into the first member of a group.
    if (m_group.empty() && m_selected) {
        TGraphElement *single = m_selected;
        m_selected = nullptr;
        drawOutlines([single](TCanvas &canvas) { single->RemoveGhost(canvas); });
        addToGroup(single);
    }
    TGraphElement *hit = GraphElements->SelectElement(X, Y, DiagramScale, CornerOffset, CanvasOffSet);
    // A miss, or an element already in the group, changes nothing.
    if (!hit || std::find(m_group.begin(), m_group.end(), hit) != m_group.end())
        return;
    addToGroup(hit);
}

// ---- the mouse

QPoint TDiagramView::toPicture(const QWidget *from, QPoint position) const
{
    // Maps from the given widget into picture coordinates.
    return m_image->mapFrom(from, position);
}

void TDiagramView::mousePressEvent(QMouseEvent *event)
{
    // Presses on the viewport beside a picture smaller than it are mapped into picture coordinates
    // as well.
    pressAt(event->button(), event->modifiers(), toPicture(viewport(), event->position().toPoint()));
    event->accept();
}

void TDiagramView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        moveTo(event->modifiers(), toPicture(viewport(), event->position().toPoint()));
    event->accept();
}

void TDiagramView::mouseReleaseEvent(QMouseEvent *event)
{
    releaseAt(event->button(), toPicture(viewport(), event->position().toPoint()));
    event->accept();
}

void TDiagramView::pressAt(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at)
{
    if (!ready())
        return;
    dropStaleSelection();
    // A new press ends any gesture still under way, with its outlines.
    if (Moving || AreaSelecting)
        cancelGesture();
    // DownPoint and LastPoint are shared globals that moveTo and releaseAt use.
    DownPoint = LastPoint = at;
    m_leftPressed = false;
    m_dragArmed = false;
    m_plainDrag = false;

    // Right and middle clicks unselect: the single element if there is one, otherwise the whole
    // group.
    if (button == Qt::RightButton || button == Qt::MiddleButton) {
        emit selectionInfoCleared();
        if (m_selected) {
            drawOutlines([this](TCanvas &canvas) { m_selected->RemoveGhost(canvas); });
            m_selected = nullptr;
            CopyPictureToWindow();
        } else if (!m_group.empty()) {
            drawOutlines([](TCanvas &canvas) { EraseGroupOutlines(canvas, clBlue, psDash); });
            m_group.clear();
            // Dependency lines drawn before the group began go too.
            CopyPictureToWindow();
        }
        return;
    }
    if (button != Qt::LeftButton)
        return;
    m_leftPressed = true;
    // Plain means none of Ctrl, Alt or Shift is held.
    const bool plain = !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    if (modifiers & Qt::ControlModifier) {
        // The information is cleared only when a new group begins.
        if (m_group.empty())
            emit selectionInfoCleared();
        AddToGroupAt(at.x(), at.y());
    } else if (m_group.empty()) {
        TGraphElement *before = m_selected;
        SelectAt(at.x(), at.y());
        // Only an element marked before the press follows a plain drag, so selecting never moves.
        m_dragArmed = plain && before && m_selected == before;
    } else if (plain) {
        // A plain click in a group changes nothing, but it may start dragging the group.
        QPoint corner;
        QPoint offset;
        // Local offsets, so the globals set for the current selection are not overwritten.
        TGraphElement *hit = GraphElements->SelectElement(at.x(), at.y(), DiagramScale, corner, offset);
        m_dragArmed = hit && std::find(m_group.begin(), m_group.end(), hit) != m_group.end();
    }
}

void TDiagramView::moveTo(Qt::KeyboardModifiers modifiers, QPoint at)
{
    if (!m_leftPressed || !ready())
        return;
    // A plain drag starts only once the mouse has gone the toolkit's drag distance, measured as
    // Manhattan length.
    if (m_dragArmed && !m_plainDrag && (at - DownPoint).manhattanLength() >= QApplication::startDragDistance())
        m_plainDrag = true;

    // The gesture that started keeps the drag, whatever keys change on the way.
    const bool area = AreaSelecting || (!Moving && !m_plainDrag && !(modifiers & Qt::AltModifier)
                                        && (modifiers & Qt::ShiftModifier));
    // Alt moves, and so does a plain drag or a move already under way, unless an area is being
    // selected.
    const bool move = !area && (Moving || m_plainDrag || (modifiers & Qt::AltModifier));
    if (move) {
        if (m_selected) {
            // The single element's outline follows the mouse plus CornerOffset, with the element's
            // size.
            const QPoint topLeft = at + CornerOffset;
            const QPoint bottomRight = topLeft + QPoint(m_selected->ElWidth(), m_selected->ElHeight());
            drawOutlines([&](TCanvas &canvas) { ShowMovingOutline(topLeft, bottomRight, canvas, psDash, clRed); });
            Moving = true;
        }
        if (!m_group.empty()) {
            // Group outlines move by the distance since the last point, so LastPoint must be
            // updated after every move.
            const QPoint offset = at - LastPoint;
            drawOutlines([&](TCanvas &canvas) { MoveGroupOutlines(offset, canvas, clBlue, psDash); });
            Moving = true;
        }
        LastPoint = at;
    } else if (area) {
        // Selecting an area drops the single selection first.
        if (m_selected) {
            drawOutlines([this](TCanvas &canvas) { m_selected->RemoveGhost(canvas); });
            m_selected = nullptr;
            emit selectionInfoCleared();
        }
        drawOutlines([&](TCanvas &canvas) { ShowMovingOutline(DownPoint, at, canvas, psDash, clBlue); });
        AreaSelecting = true;
        LastPoint = at;
    }
}

void TDiagramView::releaseAt(Qt::MouseButton button, QPoint at)
{
    if (button != Qt::LeftButton || !m_leftPressed)
        return;
    m_leftPressed = false;
    m_dragArmed = false;
    m_plainDrag = false;
    // Without a drawn picture the gesture ends with no effect.
    if (!ready()) {
        Moving = AreaSelecting = false;
        return;
    }
    if (Moving) {
        Moving = false;
        endMove(at);
    } else if (AreaSelecting) {
        AreaSelecting = false;
        // The area between DownPoint and LastPoint adds its elements to the group, skipping those
        // already in it.
        if (!m_selected)
            for (TGraphElement *element : ElementsInArea(*GraphElements, DownPoint, LastPoint))
                if (std::find(m_group.begin(), m_group.end(), element) == m_group.end())
                    addToGroup(element);
        // The area rectangle is erased once the group outlines are drawn.
        drawOutlines([](TCanvas &canvas) { EraseMovingOutline(canvas, clBlue, psDash); });
    }
}

void TDiagramView::endMove(QPoint at)
{
    dropStaleSelection();
    QString what;
    std::vector<PositionChange> changes;
    if (m_selected) {
        TGraphElement *element = m_selected;
        // Positions are recorded before the move so announceMove can compare them.
        changes = positionsBefore({element});
        what = QStringLiteral("Moved \"%1\"").arg(element->Name());
        drawOutlines([element](TCanvas &canvas) { element->RemoveGhost(canvas); });
        // The new position is snapped to the SnapSize grid.
        element->SetCanvasPos(SnapPoint(at + CanvasOffSet, SnapSize));
        element->UpdateAbsPos(DiagramScale);
        // When ReorderAfterMove reports true, the graph is linked to the diagram again and redrawn
        // without a selection; otherwise the selection is redrawn in place.
        if (ReorderAfterMove()) {
            m_selected = nullptr;
            RelinkAndRedraw();
        } else {
            redrawPicture();
            showSelectionOutlines();
        }
    } else if (!m_group.empty()) {
        // The group moves by the whole drag since DownPoint, while its outlines moved in steps.
        const QPoint offset = at - DownPoint;
        changes = positionsBefore(m_group);
        what = m_group.size() == 1 ? QStringLiteral("Moved \"%1\"").arg(m_group.front()->Name())
                                   : QStringLiteral("Moved %1 elements").arg(m_group.size());
        drawOutlines([](TCanvas &canvas) { EraseGroupOutlines(canvas, clBlue, psDash); });
        for (auto it = m_group.rbegin(); it != m_group.rend(); ++it) {
            (*it)->SetCanvasPos(SnapPoint((*it)->CanvasPos() + offset, SnapSize));
            (*it)->UpdateAbsPos(DiagramScale);
        }
        if (ReorderAfterMove()) {
            m_group.clear();
            RelinkAndRedraw();
        } else {
            redrawPicture();
            drawOutlines([this](TCanvas &canvas) {
                for (auto it = m_group.rbegin(); it != m_group.rend(); ++it)
                    (*it)->AddGhost(canvas, DiagramScale);
            });
        }
    } else {
        return;
    }
    // Reported after the redraw, and only when some position really changed.
    announceMove(std::move(changes), what);
    emit diagramEdited();
}

std::vector<PositionChange> TDiagramView::positionsBefore(const std::vector<TGraphElement *> &elements) const
{
    std::vector<PositionChange> changes;
    for (const TGraphElement *element : elements) {
        // A measure's position is made anew with its drawing; only the model's own positions count.
        TPosition *position = element->AbsPos();
        // Elements without a position and measure elements are left out.
        if (!position || dynamic_cast<const TMeasureElement *>(element))
            continue;
        // The after values are filled in by announceMove.
        changes.push_back({position, position->FPosNo, position->FPosMe, {}, {}});
    }
    return changes;
}

void TDiagramView::announceMove(std::vector<PositionChange> changes, const QString &what)
{
    for (PositionChange &change : changes) {
        change.afterNo = change.position->FPosNo;
        change.afterMe = change.position->FPosMe;
    }
    // A move that snapped back to the same place leaves no change and emits nothing.
    std::erase_if(changes, [](const PositionChange &change) {
        return change.afterNo == change.beforeNo && change.afterMe == change.beforeMe;
    });
    if (!changes.empty())
        emit elementsMoved(what, changes);
}

void TDiagramView::cancelGesture()
{
    // An area gesture only erases its rectangle; a move puts the ghosts back at the elements' own
    // places.
    if (AreaSelecting) {
        drawOutlines([](TCanvas &canvas) { EraseMovingOutline(canvas, clBlue, psDash); });
    } else if (Moving) {
        dropStaleSelection();
        drawOutlines([this](TCanvas &canvas) {
            if (m_selected)
                m_selected->GhostDraw(canvas, DiagramScale);
            if (!m_group.empty()) {
                EraseGroupOutlines(canvas, clBlue, psDash);
                for (TGraphElement *element : m_group)
                    element->AddGhost(canvas, DiagramScale);
            }
        });
    }
    // Every gesture flag is reset, whichever gesture was running.
    Moving = false;
    AreaSelecting = false;
    m_leftPressed = false;
    m_dragArmed = false;
    m_plainDrag = false;
}

void TDiagramView::removeDragGhost()
{
    cancelGesture();
}

// ---- changing the model

bool TDiagramView::ReorderAfterMove()
{
    // False when no diagram is set.
    return m_diagram && ::ReorderAfterMove(*m_diagram);
}

bool TDiagramView::RelinkAndRedraw()
{
    if (!m_diagram || !GraphElements)
        return false;
    // The graph is linked to the diagram before drawing, so the picture reflects the new order.
    GraphElements->LinkToDiagram(m_diagram);
    return redrawPicture();
}

bool TDiagramView::redrawPicture()
{
    if (!m_diagram || !GraphElements)
        return false;
    // Drawing makes the measure elements anew: the selection is held by key, not by pointer.
    const HeldSelection held = holdSelection();
    m_selected = nullptr;
    m_group.clear();
    // On failure the previous picture stays, so does the scale it was drawn at; the boxes still
    // match it.
    const bool drawn = drawPicture();
    // Restored even when drawing failed, since the previous picture and its scale stay.
    restoreSelection(held);
    return drawn;
}

bool TDiagramView::nudgeSelected(int key)
{
    // Arrow keys do nothing during a mouse gesture.
    if (!ready() || Moving || AreaSelecting)
        return false;
    dropStaleSelection();
    if (!m_selected)
        return false;
    QPoint step;
    switch (key) {
    case Qt::Key_Left: step = QPoint(-1, 0); break;
    case Qt::Key_Up: step = QPoint(0, -1); break;
    case Qt::Key_Right: step = QPoint(1, 0); break;
    case Qt::Key_Down: step = QPoint(0, 1); break;
    // Any other key is not handled and returns false.
    default: return false;
    }
    TGraphElement *element = m_selected;
    std::vector<PositionChange> changes = positionsBefore({element});
    const QString name = element->Name();
    drawOutlines([element](TCanvas &canvas) { element->RemoveGhost(canvas); });

    const double zoom = DiagramScale.PixelPerAbsUnit();
    TPosition *position = element->AbsPos();
    if (position && zoom > 0) {
        // Above 100 % one pixel is less than a unit; rounding each step back would let the element
        // stick in one direction, so the steps add up until they make whole units.
        const bool continued = m_nudge.object == element->ObjectElement() && m_nudge.written == position->Pos()
            && m_nudge.zoom == zoom && m_nudge.measures == ShowMeasuresInGraph;
        // Example at zoom 2: each pixel step adds half a unit, so from position (10,10) two right
        // nudges give 10.5 and then 11.0, and the second one moves the stored position a whole
        // unit.
        if (!continued)
            m_nudge.intended = QPointF(position->Pos());
        m_nudge.intended += QPointF(step) / zoom;
        const QPointF origin(DiagramScale.Origin());
        // The intended point in units is turned back into canvas pixels through the origin and the
        // zoom.
        element->SetCanvasPos(QPoint(roundToInt((m_nudge.intended.x() - origin.x()) * zoom),
                                     roundToInt((m_nudge.intended.y() - origin.y()) * zoom)));
        element->UpdateAbsPos(DiagramScale);
        m_nudge.object = element->ObjectElement();
        // These are remembered so the next nudge can tell whether it continues this one.
        m_nudge.written = position->Pos();
        m_nudge.zoom = zoom;
        m_nudge.measures = ShowMeasuresInGraph;
    } else {
        // Without a position or a zoom, the canvas point moves one pixel.
        element->SetCanvasPos(element->CanvasPos() + step);
        element->UpdateAbsPos(DiagramScale);
    }
    redrawPicture();
    showSelectionOutlines();
    // Only an element with a position reports the move and the edit.
    if (position) {
        const QPoint now = position->Pos();
        announceMove(std::move(changes), QStringLiteral("Moved \"%1\" to %2, %3").arg(name).arg(now.x()).arg(now.y()));
        emit diagramEdited();
    }
    return true;
}

// ---- dependencies

void TDiagramView::dependencyRowClicked(int row)
{
    if (!ready())
        return;
    dropStaleSelection();
    const auto *barrierElement = dynamic_cast<TBarrierElement *>(m_selected);
    // Dependency lines exist only for a selected barrier element.
    if (!barrierElement || !barrierElement->barrier())
        return;
    const TCommonElementList *commons = barrierElement->barrier()->CommonElements.get();
    const int count = commons ? commons->Count() : 0;
    // Removes the ghost, copies the clean part back, which clears every line, and draws the ghost
    // again.
    const auto cleanPicture = [this] {
        drawOutlines([this](TCanvas &canvas) { m_selected->RemoveGhost(canvas); });
        CopyPictureToWindow();
        drawOutlines([this](TCanvas &canvas) { m_selected->GhostDraw(canvas, DiagramScale); });
    };
    // Row 0 clears the lines; row 1 draws those of every common element; row 2 + k clears and
    // draws only those of common element k. Other rows do nothing.
    if (row == 0) {
        cleanPicture();
    } else if (row == 1) {
        for (int k = 0; k < count; ++k)
            DrawDependencyLines(commons->FGetCommonElement(k), k);
    } else if (row >= 2 && row < 2 + count) {
        cleanPicture();
        DrawDependencyLines(commons->FGetCommonElement(row - 2), row - 2);
    }
}

void TDiagramView::DrawDependencyLines(TCommonElement *CommonElement, int Index)
{
    if (!ready() || !m_selected || !CommonElement)
        return;
    QRegion drawn;
    {
        QPainter painter(&m_windowPicture);
        painter.translate(-m_pictureRect.topLeft());
        TCanvas canvas(painter);
        drawDependencyLinesOn(canvas, CommonElement, Index, &drawn);
    }
    // Copy-mode lines cannot be inverted away: remember where to copy the clean picture back, and
    // what to draw again on another part of the picture.
    m_lines.emplace_back(CommonElement, Index);
    // The lines' region is added to the dirty region, so the next copy of the clean part removes
    // them.
    m_dirty += drawn;
    m_image->update(drawn);
}

void TDiagramView::drawDependencyLinesOn(TCanvas &canvas, const TCommonElement *CommonElement, int Index,
                                         QRegion *drawn) const
{
    if (!m_selected || !GraphElements)
        return;
    const double zoom = DiagramScale.PixelPerAbsUnit();
    // Each index shifts its lines, so the lines of different common elements do not overlap.
    // Example: index 2 at zoom 1.5 gives f = 3 and a shift of (3,6).
    const int f = roundToInt(Index * zoom);
    const QPoint shift(f, 2 * f);
    // The pen is at least one pixel wide at any zoom.
    const int width = std::max(1, roundToInt(zoom));
    const QPoint from = m_selected->CanvasPos() + shift;
    // A line runs from the selected element to every barrier whose common elements include this
    // one.
    for (int i = 0; i < GraphElements->BarrierCount(); ++i) {
        const TBarrierElement *element = GraphElements->GetBarrier(i);
        const TBarrier *barrier = element ? element->barrier() : nullptr;
        if (!barrier || !barrier->CommonElements
            || barrier->CommonElements->IndexOf(CommonElement) < 0)
            continue;
        canvas.Pen.Color = CommonElement->Color();
        canvas.Pen.Mode = pmCopy;
        canvas.Pen.Style = psDash;
        canvas.Pen.Width = width;
        const QPoint to = element->CanvasPos() + shift;
        canvas.MoveTo(from.x(), from.y());
        canvas.LineTo(to.x(), to.y());
        // Each line's box is widened by the pen width plus a pixel, so copying it back removes it
        // completely.
        if (drawn)
            *drawn += QRect(from, to).normalized().adjusted(-width - 1, -width - 1, width + 1, width + 1);
    }
}

// ---- the wheel

void TDiagramView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // A larger view may show parts of the picture not yet drawn.
    ensurePicture();
}

void TDiagramView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int delta = event->angleDelta().y();
        // A turn in the other direction drops what had gathered the other way.
        if ((delta < 0) != (m_zoomRest < 0))
            m_zoomRest = 0;
        m_zoomRest += delta;
        // Division truncates towards zero, so the remainder keeps its sign. Example: deltas of 60
        // and 60 give one step on the second; -240 gives -2 steps.
        const int steps = m_zoomRest / kWheelNotch;
        m_zoomRest -= steps * kWheelNotch;
        if (steps != 0)
            emit zoomStepsAsked(steps);
        event->accept();
        return;
    }
    scrollByWheel(event->angleDelta(), event->modifiers());
    event->accept();
}

void TDiagramView::scrollByWheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers)
{
    // Some systems turn a wheel with Shift held into a sideways one.
    const int delta = angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x();
    // A turn of zero scrolls nothing.
    if (delta == 0)
        return; // the start and end of a touchpad scroll carry no turn
    if ((delta < 0) != (m_wheelRest < 0))
        m_wheelRest = 0;
    // Fine-grained wheels send parts of a notch; they scroll once a whole notch has gathered.
    m_wheelRest += delta;
    // Shift scrolls sideways, and otherwise the view scrolls up and down.
    QScrollBar *bar = (modifiers & Qt::ShiftModifier) ? horizontalScrollBar() : verticalScrollBar();
    while (std::abs(m_wheelRest) >= kWheelNotch) {
        // A negative turn, towards the user, scrolls forward, down or right.
        const bool forward = m_wheelRest < 0;
        // Each whole notch scrolls by the system's number of wheel lines. Example: -120 with 3
        // lines gives three single steps forward.
        for (int line = 0; line < QApplication::wheelScrollLines(); ++line)
            bar->triggerAction(forward ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
        m_wheelRest += forward ? kWheelNotch : -kWheelNotch;
    }
}
