// The diagram picture driven with the mouse and the keys, on the example plant's reactor diagram.
#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "appearance/graphicsoptions.h"
#include "model/operations.h"
#include "model/project.h"
#include "model/supportelements.h"
#include "options/options.h"
#include "shell/diagramview.h"
#include "support/messages.h"

#include "graphics/graphfixture.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Mouse and key gestures on a TDiagramView are checked against the example plant's reactor
// diagram. Each case reopens the project through showDiagram, so it starts from the stored
// positions. Input goes to the picture widget through QTest or to the viewport as wheel events.
// The checks read the selection, the model positions, the emitted signals and the pixels. The view
// holds two images of the part it shows: the window picture with outlines, and the clean picture
// without them. Comparing the two shows which pixels only the outlines changed.
const char *const kReactor = "Reactor R-101 loss of containment";

// Canvas pixels of the reactor diagram at 100 % (origin at diagram unit (30, -30)):
// High temperature trip (HTT) is centred at (250, 130), Pressure relief valve PSV-101 at (570, 130).
const char *const kHTT = "High temperature trip";
// A canvas point is the unit position minus the origin: HTT's (280, 100) minus (30, -30) gives
// (250, 130). PSV's (600, 100) gives (570, 130).
const char *const kPSV = "Pressure relief valve PSV-101";

// Click and ViewportClick press and release at once. Drag presses, moves and releases, while
// PressAndMove leaves the button down for a later Release. RemoveGhost calls the view directly, as
// when the window is deactivated.
enum class Act { Click, Drag, PressAndMove, Release, RemoveGhost, ViewportClick };

/// One user action. `on` names the element whose centre (plus `offset`) is pressed; without a
/// name `offset` is the point itself. A drag goes `by` from there, in three moves.
struct Step
{
    Act act;
    Qt::MouseButton button = Qt::LeftButton;
    Qt::KeyboardModifiers modifiers = {};
    const char *on = nullptr;
    QPoint offset;
    QPoint by;
};

// Clicks the named element's centre.
Step click(const char *on, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
{
    return {Act::Click, button, modifiers, on, {}, {}};
}
// Clicks a picture point that is given directly, with no element to aim at.
Step clickAt(QPoint point, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
{
    return {Act::Click, button, modifiers, nullptr, point, {}};
}
// The drag starts at the element's centre plus `offset` and moves `by`; the keys in `modifiers`
// stay held throughout.
Step drag(const char *on, QPoint by, Qt::KeyboardModifiers modifiers = {}, QPoint offset = {})
{
    return {Act::Drag, Qt::LeftButton, modifiers, on, offset, by};
}
Step dragAt(QPoint from, QPoint by, Qt::KeyboardModifiers modifiers)
{
    return {Act::Drag, Qt::LeftButton, modifiers, nullptr, from, by};
}

// Leaves the button pressed, so a later Release or RemoveGhost step decides how the drag ends.
Step pressAndMove(const char *on, QPoint by, Qt::KeyboardModifiers modifiers)
{
    return {Act::PressAndMove, Qt::LeftButton, modifiers, on, {}, by};
}
Step only(Act act)
{
    return {act, Qt::LeftButton, {}, nullptr, {}, {}};
}
// The point is in viewport coordinates, not picture coordinates, so it can fall outside the
// picture widget.
Step viewportClick(QPoint point)
{
    return {Act::ViewportClick, Qt::LeftButton, {}, nullptr, point, {}};
}

struct Placed
{
    const char *name;
    QPoint position; // diagram units, measures not shown
};

// One gesture scenario: the steps are run on a freshly opened diagram, then everything listed is
// expected to hold. An empty `positions` checks no placement, and `selected` and `group` are
// compared as given, so empty means empty.
struct GestureCase
{
    const char *what;
    double zoom;
    // SnapSize for the case, in canvas pixels: the 200 % case rounds 23 px to 20 px, which is 10
    // units.
    int snap;
    std::vector<Step> steps;
    const char *selected;              // the single selection, or null
    std::vector<const char *> group;   // the group in its order
    std::vector<Placed> positions;
    int edits;                         // diagramEdited signals
};

// Shared helpers find elements by name, replay Steps and read outline colours from the view's
// pictures. m_dragEnd carries a pressed drag's end point from a PressAndMove step to its later
// Release.
class DiagramViewTest : public GraphTest
{
protected:
    // Resets the view and the graph before reopening, so no element pointers survive from an
    // earlier case. Each call therefore starts from the file's positions.
    void showDiagram(double zoom, const char *name = kReactor, QSize size = QSize(1300, 700))
    {
        m_view.reset();
        GraphElements.reset();
        m_opened = OpenProjectWithOptions(QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx"));
        ASSERT_TRUE(m_opened.Project);
        // Measures stay out of the graph unless a test turns them on, so the element set is the
        // same in each case.
        ShowMeasuresInGraph = false;
        m_diagram = m_opened.Project->GetFromName(S(name));
        ASSERT_TRUE(m_diagram);
        // A fresh scale drops any origin or zoom left by the previous case before the new zoom is
        // set.
        DiagramScale = TDiagramScale();
        DiagramScale.SetPixelPerAbsUnit(zoom);
        // The global graph must exist before the view is given the diagram, because drawPicture
        // builds from it.
        GraphElements = std::make_unique<TGraphElements>(m_diagram);
        m_view = std::make_unique<TDiagramView>();
        m_view->resize(size);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->setDiagram(m_diagram);
        ASSERT_TRUE(m_view->drawPicture());
    }

    QWidget *picture() const { return m_view->widget(); }

    // Returns the first element with this name in forEachElement order, and records a test failure
    // when there is none. Callers still check for null before using the result.
    static TGraphElement *element(const char *name)
    {
        TGraphElement *found = nullptr;
        if (GraphElements)
            GraphElements->forEachElement([&](TGraphElement *element) {
                if (!found && element->Name() == S(name))
                    found = element;
            });
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Canvas position of the element's centre, or (0, 0) when the name is not found.
    static QPoint centre(const char *name)
    {
        const TGraphElement *found = element(name);
        return found ? found->CanvasPos() : QPoint();
    }

    // Replays one step. A Drag moves in three equal parts, so by (30, 0) passes 10, 20, then 30 px
    // from the start, and the last move always lands on from + by. A movement threshold therefore
    // sees intermediate moves, not one jump.
    void run(const Step &step)
    {
        const QPoint from = step.on ? centre(step.on) + step.offset : step.offset;
        switch (step.act) {
        case Act::Click:
            QTest::mouseClick(picture(), step.button, step.modifiers, from);
            break;
        // Sent to the viewport at `offset` unchanged, for points that the picture widget does not
        // cover.
        case Act::ViewportClick:
            QTest::mouseClick(m_view->viewport(), step.button, step.modifiers, step.offset);
            break;
        case Act::Drag:
        case Act::PressAndMove:
            QTest::mousePress(picture(), Qt::LeftButton, step.modifiers, from);
            for (int part = 1; part <= 3; ++part)
                QTest::mouseEvent(QTest::MouseMove, picture(), Qt::NoButton, step.modifiers, from + step.by * part / 3);
            // Kept so that a later Release step lets go where the pressed drag left the mouse.
            m_dragEnd = from + step.by;
            if (step.act == Act::Drag)
                QTest::mouseRelease(picture(), Qt::LeftButton, step.modifiers, m_dragEnd);
            break;
        case Act::Release:
            QTest::mouseRelease(picture(), Qt::LeftButton, step.modifiers, m_dragEnd);
            break;
        case Act::RemoveGhost:
            m_view->removeDragGhost();
            break;
        }
    }

    /// The window picture's and the clean picture's pixel at a point of the whole picture.
    QRgb shown(int x, int y) const
    {
        // The window picture holds only the part given by windowPictureRect. Whole-picture points
        // are shifted by its top-left corner before the pixel is read.
        const QPoint at = QPoint(x, y) - m_view->windowPictureRect().topLeft();
        return m_view->windowPicture().pixel(at);
    }
    QRgb clean(int x, int y) const
    {
        const QPoint at = QPoint(x, y) - m_view->windowPictureRect().topLeft();
        return m_view->cleanPicture().pixel(at);
    }

    /// The colour the outline ring just outside the element's box shows: 'r', 'b', or '-' for none.
    char ring(const TGraphElement &element) const
    {
        // Only pixels where the window picture differs from the clean one count. Those are outline
        // pixels, not the drawing's own red or blue.
        int red = 0;
        int blue = 0;
        forRing(element, [&](int x, int y) {
            const QRgb pixel = shown(x, y);
            if (pixel == clean(x, y))
                return;
            red += pixel == qRgb(255, 0, 0);
            blue += pixel == qRgb(0, 0, 255);
        });
        // 'r' needs more than 10 red and no blue pixels, and 'b' the reverse. Any change with no
        // red or blue, or a mix of the two, gives '?'. No changed pixel at all gives '-'.
        return red > 10 && blue == 0 ? 'r' : blue > 10 && red == 0 ? 'b' : red + blue == 0 ? '-' : '?';
    }

    /// The points of the ring that lie in the part of the picture the window holds.
    template<class Visit> void forRing(const TGraphElement &element, Visit visit) const
    {
        // The rectangle runs from one pixel above and left of the element to its right and bottom
        // edge. Only its border points are visited.
        const QRect box(QPoint(element.left() - 1, element.top() - 1), QPoint(element.right(), element.bottom()));
        const QRect held = m_view->windowPictureRect();
        for (int x = box.left(); x <= box.right(); ++x)
            for (int y = box.top(); y <= box.bottom(); ++y) {
                const bool edge = x == box.left() || x == box.right() || y == box.top() || y == box.bottom();
                // Ring points outside the held part are skipped, because neither picture has
                // pixels there.
                if (edge && held.contains(x, y))
                    visit(x, y);
            }
    }

    /// Pixels of the window picture that differ from the clean picture off the rings of these elements.
    int changedElsewhere(const std::vector<const TGraphElement *> &outlined) const
    {
        // Collected in a set so that overlapping rings of neighbouring elements are excluded only
        // once.
        std::set<std::pair<int, int>> rings;
        for (const TGraphElement *element : outlined)
            forRing(*element, [&](int x, int y) { rings.emplace(x, y); });
        // The shown and clean pictures must cover the same part, or the pixel comparison below
        // would read different places.
        EXPECT_EQ(m_view->windowPicture().size(), m_view->cleanPicture().size());
        const QRect held = m_view->windowPictureRect();
        int changed = 0;
        for (int y = held.top(); y <= held.bottom(); ++y)
            for (int x = held.left(); x <= held.right(); ++x)
                changed += shown(x, y) != clean(x, y) && !rings.count({x, y});
        return changed;
    }

    std::unique_ptr<TDiagramView> m_view;
    TBarrierDiagram *m_diagram = nullptr;
    QPoint m_dragEnd;
};

const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kAlt = Qt::AltModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

// Runs each GestureCase on a newly opened diagram. It checks the single selection, the group in
// order, the listed unit positions and the diagramEdited count. Finally, exactly the selected
// elements' outline rings must differ from the clean picture.
TEST_F(DiagramViewTest, GesturesSelectAndMoveAsTheUserExpects)
{
    // A point near the top-left corner that the gesture cases use as a press on no element.
    const QPoint empty(5, 5);
    const std::vector<GestureCase> cases = {
        // Selecting.
        {"a click marks", 1, 10, {click(kHTT)}, kHTT, {}, {}, 0},
        {"a click on another element moves the mark", 1, 10, {click(kHTT), click("Pressure build-up")},
         "Pressure build-up", {}, {}, 0},
        {"a click on empty picture unmarks", 1, 10, {click(kHTT), clickAt(empty)}, nullptr, {}, {}, 0},
        {"a right click unmarks", 1, 10, {click(kHTT), click(kHTT, {}, Qt::RightButton)}, nullptr, {}, {}, 0},
        {"a middle click unmarks", 1, 10, {click(kHTT), clickAt(empty, Qt::MiddleButton)}, nullptr, {}, {}, 0},
        {"a press on the scroll box below the picture unmarks", 1, 10,
         {click(kHTT), viewportClick(QPoint(50, 620))}, nullptr, {}, {}, 0},
        {"ctrl-clicks make a group", 1, 10, {click(kHTT, kCtrl), click(kPSV, kCtrl)}, nullptr, {kHTT, kPSV}, {}, 0},
        {"ctrl-click turns the mark into a group member", 1, 10, {click(kHTT), click(kPSV, kCtrl)}, nullptr,
         {kHTT, kPSV}, {}, 0},
        {"ctrl-click on a member leaves the group", 1, 10, {click(kHTT, kCtrl), click(kPSV, kCtrl), click(kHTT, kCtrl)},
         nullptr, {kHTT, kPSV}, {}, 0},
        {"ctrl-click on empty picture", 1, 10, {clickAt(empty, Qt::LeftButton, kCtrl)}, nullptr, {}, {}, 0},
        {"a plain click in a group does nothing", 1, 10,
         {click(kHTT, kCtrl), click(kPSV, kCtrl), click("Runaway reaction")}, nullptr, {kHTT, kPSV}, {}, 0},
        {"a right click ends the group", 1, 10,
         {click(kHTT, kCtrl), click(kPSV, kCtrl), clickAt(empty, Qt::RightButton)}, nullptr, {}, {}, 0},
        {"shift-drag selects an area in scan order", 1, 10, {dragAt(QPoint(2, 90), QPoint(478, 80), kShift)}, nullptr,
         {"Runaway reaction", kHTT, "Pressure build-up"}, {}, 0},
        {"shift-drag from the marked element unmarks it first", 1, 10, {click(kPSV), drag(kPSV, {-330, 30}, kShift)},
         nullptr, {kHTT, "Pressure build-up", kPSV}, {}, 0},
        {"shift-drag over nothing", 1, 10, {dragAt(QPoint(2, 2), QPoint(20, 20), kShift)}, nullptr, {}, {}, 0},

        // Moving with Alt.
        {"alt-drag 23 px snaps to 10", 1, 10, {drag(kHTT, {23, 0}, kAlt)}, kHTT, {}, {{kHTT, {300, 100}}}, 1},
        {"alt-drag snaps both ways", 1, 10, {drag(kHTT, {23, 17}, kAlt)}, kHTT, {}, {{kHTT, {300, 120}}}, 1},
        {"alt-drag pressed off centre", 1, 10, {drag(kHTT, {23, 0}, kAlt, {3, 5})}, kHTT, {}, {{kHTT, {300, 100}}}, 1},
        {"snap 1 is pixel exact", 1, 1, {drag(kHTT, {23, 0}, kAlt)}, kHTT, {}, {{kHTT, {303, 100}}}, 1},
        {"snap 0 counts as 1", 1, 0, {drag(kHTT, {23, 0}, kAlt)}, kHTT, {}, {{kHTT, {303, 100}}}, 1},
        {"alt-drag at 200 % snaps in canvas pixels", 2, 10, {drag(kHTT, {23, 0}, kAlt)}, kHTT, {},
         {{kHTT, {290, 100}}}, 1},
        {"alt-drag moves the group", 1, 10, {click(kHTT, kCtrl), click(kPSV, kCtrl), drag(kHTT, {23, 0}, kAlt)},
         nullptr, {kHTT, kPSV}, {{kHTT, {300, 100}}, {kPSV, {620, 100}}}, 1},
        {"crossing a gate's inputs re-sorts them and unmarks", 1, 10,
         {drag("Weakened vessel wall", {0, -250}, kAlt)}, nullptr, {}, {{"Weakened vessel wall", {440, 30}}}, 1},
        {"alt-drag on empty picture moves nothing", 1, 10, {dragAt(empty, QPoint(40, 40), kAlt)}, nullptr, {}, {}, 0},

        // Moving by dragging a marked element.
        {"dragging the marked element moves it", 1, 10, {click(kHTT), drag(kHTT, {30, 0})}, kHTT, {},
         {{kHTT, {310, 100}}}, 1},
        {"dragging an unmarked element only marks it", 1, 10, {drag(kHTT, {30, 0})}, kHTT, {}, {{kHTT, {280, 100}}},
         0},
        {"a short drag stays a click", 1, 10, {click(kHTT), drag(kHTT, {3, 0})}, kHTT, {}, {{kHTT, {280, 100}}}, 0},
        {"dragging a group member moves the group", 1, 10,
         {click(kHTT, kCtrl), click(kPSV, kCtrl), drag(kPSV, {23, 0})}, nullptr, {kHTT, kPSV},
         {{kHTT, {300, 100}}, {kPSV, {620, 100}}}, 1},
        {"dragging outside the group moves nothing", 1, 10,
         {click(kHTT, kCtrl), click(kPSV, kCtrl), drag("Runaway reaction", {23, 0})}, nullptr, {kHTT, kPSV},
         {{kHTT, {280, 100}}, {kPSV, {600, 100}}}, 0},
        {"deactivating the window ends the drag", 1, 10,
         {pressAndMove(kHTT, {40, 0}, kAlt), only(Act::RemoveGhost), only(Act::Release)}, kHTT, {},
         {{kHTT, {280, 100}}}, 0},
    };
    for (const GestureCase &gesture : cases) {
        SCOPED_TRACE(gesture.what);
        showDiagram(gesture.zoom);
        // Set after showDiagram and before any step, so each move in the case is rounded with it.
        SnapSize = gesture.snap;
        // Created after showDiagram, so the edits counted are only those from this case's steps.
        QSignalSpy edits(m_view.get(), &TDiagramView::diagramEdited);
        for (const Step &step : gesture.steps)
            run(step);

        const TGraphElement *selected = m_view->SelectedElement();
        // An empty string on both sides stands for no single selection.
        EXPECT_EQ(selected ? selected->Name() : QString(), gesture.selected ? S(gesture.selected) : QString());
        QStringList group;
        for (const TGraphElement *member : m_view->GroupSelection())
            group << member->Name();
        QStringList expectedGroup;
        for (const char *name : gesture.group)
            expectedGroup << S(name);
        EXPECT_EQ(group, expectedGroup);
        for (const Placed &placed : gesture.positions) {
            const TGraphElement *moved = element(placed.name);
            ASSERT_TRUE(moved && moved->AbsPos());
            EXPECT_EQ(moved->AbsPos()->Pos(), placed.position) << placed.name;
        }
        EXPECT_EQ(edits.count(), gesture.edits);

        // The picture shows the drawing with exactly the selection's outlines.
        std::vector<const TGraphElement *> outlined;
        // A single selection must show a red ring and each group member a blue one.
        // changedElsewhere then needs zero other differing pixels, so no stale outline or leftover
        // drag image remains.
        if (selected) {
            EXPECT_EQ(ring(*selected), 'r');
            outlined.push_back(selected);
        }
        for (const TGraphElement *member : m_view->GroupSelection()) {
            EXPECT_EQ(ring(*member), 'b') << member->Name().toStdString();
            outlined.push_back(member);
        }
        EXPECT_EQ(changedElsewhere(outlined), 0);
        // Destroyed before the next case's showDiagram resets the graph the view was drawn from.
        m_view.reset();
    }
}

// The first click marks HTT, emitting elementSelected once and selectionInfoCleared once. A second
// click inside the same element emits neither. It also leaves both images untouched, which the
// unchanged QImage cacheKeys show.
TEST_F(DiagramViewTest, ClickingTheMarkedElementAgainRedrawsNothing)
{
    showDiagram(1);
    QSignalSpy selected(m_view.get(), &TDiagramView::elementSelected);
    QSignalSpy cleared(m_view.get(), &TDiagramView::selectionInfoCleared);
    QTest::mouseClick(picture(), Qt::LeftButton, {}, centre(kHTT));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<TGraphElement *>(), element(kHTT));
    EXPECT_EQ(cleared.count(), 1);

    // A QImage's cacheKey changes whenever the image is replaced or written to. Equal keys after
    // the click therefore mean no redraw took place.
    const qint64 marked = m_view->windowPicture().cacheKey();
    const qint64 drawn = m_view->cleanPicture().cacheKey();
    QTest::mouseClick(picture(), Qt::LeftButton, {}, centre(kHTT) + QPoint(2, 3));
    EXPECT_EQ(m_view->windowPicture().cacheKey(), marked);
    EXPECT_EQ(m_view->cleanPicture().cacheKey(), drawn);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(cleared.count(), 1);
}

// Each arrow press moves the marked element one canvas pixel; the unit position is compared after
// all presses. At 100 %, 4 Left presses give 276. At 200 %, 4 presses give 278, and one Up press
// leaves 100 while two give 99. At 50 %, 3 Down presses give 106. Key_A moves nothing and returns
// false.
TEST_F(DiagramViewTest, ArrowKeysNudgeByWholeUnits)
{
    struct Case
    {
        double zoom;
        int key;
        int presses;
        QPoint expected; // diagram units, HTT starts at (280, 100)
    };
    const Case cases[] = {
        {1, Qt::Key_Left, 4, {276, 100}}, {2, Qt::Key_Left, 4, {278, 100}}, {2, Qt::Key_Right, 4, {282, 100}},
        {2, Qt::Key_Up, 1, {280, 100}},   {2, Qt::Key_Up, 2, {280, 99}},    {1, Qt::Key_Down, 3, {280, 103}},
        {0.5, Qt::Key_Down, 3, {280, 106}}, {1, Qt::Key_A, 1, {280, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " key " << c.key << " x" << c.presses);
        showDiagram(c.zoom);
        // Without a mark, nudging must refuse before the click below marks HTT.
        EXPECT_FALSE(m_view->nudgeSelected(Qt::Key_Left)) << "nothing is marked";
        QTest::mouseClick(picture(), Qt::LeftButton, {}, centre(kHTT));
        QSignalSpy edits(m_view.get(), &TDiagramView::diagramEdited);
        for (int i = 0; i < c.presses; ++i)
            EXPECT_EQ(m_view->nudgeSelected(c.key), c.key != Qt::Key_A);
        EXPECT_EQ(element(kHTT)->AbsPos()->Pos(), c.expected);
        EXPECT_EQ(edits.count(), c.key == Qt::Key_A ? 0 : c.presses);
        EXPECT_EQ(m_view->SelectedElement(), element(kHTT));
        EXPECT_EQ(ring(*element(kHTT)), 'r');
        m_view.reset();
    }
}

// A plain wheel scrolls vertically and Shift scrolls horizontally, by
// QApplication::wheelScrollLines() single steps per 120 delta. Per the cases, -60 scrolls nothing
// and 0 scrolls nothing. The zoom stays at 2 in every case.
TEST_F(DiagramViewTest, TheWheelScrollsAndLeavesTheZoom)
{
    struct Case
    {
        QPoint delta;
        Qt::KeyboardModifiers modifiers;
        int horizontal; // scroll bar change in line steps
        int vertical;
    };
    // Read from the application, because the expected scroll depends on the platform's wheel
    // setting.
    const int lines = QApplication::wheelScrollLines();
    const Case cases[] = {
        {{0, -120}, {}, 0, lines},     {{0, 120}, {}, 0, -lines},       {{0, -120}, kShift, lines, 0},
        {{0, 120}, kShift, -lines, 0}, {{0, -240}, kShift, 2 * lines, 0}, {{0, -60}, {}, 0, 0},
        {{0, 0}, {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.delta.y() << (c.modifiers ? " shift" : ""));
        showDiagram(2, kReactor, QSize(600, 400));
        QScrollBar *across = m_view->horizontalScrollBar();
        QScrollBar *down = m_view->verticalScrollBar();
        // Starting mid-range leaves room to scroll either way, so a negative change is not clipped
        // at zero.
        across->setValue(across->maximum() / 2);
        down->setValue(down->maximum() / 2);
        const int x = across->value();
        const int y = down->value();
        // Where a wheel turned over the picture arrives: the picture itself takes no wheel.
        QWheelEvent wheel(QPointF(50, 50), m_view->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), c.delta,
                          Qt::NoButton, c.modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view->viewport(), &wheel);
        // Accepted by the view, so the wheel does not travel on to a parent widget.
        EXPECT_TRUE(wheel.isAccepted());
        EXPECT_EQ(across->value() - x, c.horizontal * across->singleStep());
        EXPECT_EQ(down->value() - y, c.vertical * down->singleStep());
        EXPECT_EQ(DiagramScale.PixelPerAbsUnit(), 2);
        m_view.reset();
    }
}

// Ctrl with the wheel emits zoomStepsAsked and leaves the scroll position alone. Deltas add up
// until a whole 120 is reached: 60 + 60 asks for one step. 60, -60, -120 first cancels to zero and
// then asks for -1. A single 0 asks for nothing.
TEST_F(DiagramViewTest, CtrlWithTheWheelAsksForZoomStepsAndScrollsNothing)
{
    struct Case
    {
        std::vector<int> deltas; // wheel turns, in eighths of a degree
        std::vector<int> asked;  // the zoom steps asked for
    };
    const Case cases[] = {
        {{120}, {1}}, {{-120}, {-1}}, {{240}, {2}}, {{60, 60}, {1}}, {{60, -60, -120}, {-1}}, {{0}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.deltas.size() << " turns, first " << c.deltas.front());
        showDiagram(2, kReactor, QSize(600, 400));
        QScrollBar *down = m_view->verticalScrollBar();
        down->setValue(down->maximum() / 2);
        const int y = down->value();
        QSignalSpy zooms(m_view.get(), &TDiagramView::zoomStepsAsked);
        // Turns are sent one by one to the same view, so a part turn's remainder can carry over to
        // the next event.
        for (int delta : c.deltas) {
            QWheelEvent wheel(QPointF(50, 50), m_view->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, kCtrl, Qt::NoScrollPhase, false);
            QApplication::sendEvent(m_view->viewport(), &wheel);
        }
        std::vector<int> asked;
        for (const QList<QVariant> &signal : zooms)
            asked.push_back(signal.at(0).toInt());
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(down->value(), y);
        m_view.reset();
    }
}

// ZoomStep moves a zoom to the neighbouring step in the given direction, and an off-step value
// goes to the nearest step that way. For example, 1.3 goes to 1.5 upward and to 1.25 downward. The
// range ends hold: 8 + 1 stays 8 and 0.1 - 1 stays 0.1. Values outside come back in: 12 - 1 gives
// 8 and 0.05 + 1 gives 0.1. Zero steps returns the zoom unchanged.
TEST(ZoomSteps, InAndOutGoToTheNextUsualStep)
{
    struct Case
    {
        double zoom;
        int steps;
        double expected;
    };
    const Case cases[] = {
        {1, 1, 1.25},  {1, -1, 0.75},  {1.3, 1, 1.5}, {1.3, -1, 1.25}, {2, 2, 4},     {8, 1, 8},
        {0.1, -1, 0.1}, {0.33, 1, 0.5}, {0.333, -1, 0.25}, {12, -1, 8}, {0.05, 1, 0.1}, {1, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ZoomStep(c.zoom, c.steps), c.expected) << c.zoom << " by " << c.steps;
}

// A nudge emits elementsMoved with a text and PositionChanges that point at the model's TPosition,
// with its before and after points. A TMoveCommand built from those changes then undoes and redoes
// the move.
TEST_F(DiagramViewTest, MovesAreAnnouncedWithTheirModelPositionsForUndo)
{
    showDiagram(1);
    QTest::mouseClick(picture(), Qt::LeftButton, {}, centre(kHTT));
    QSignalSpy moves(m_view.get(), &TDiagramView::elementsMoved);
    TPosition *position = element(kHTT)->AbsPos();
    ASSERT_TRUE(m_view->nudgeSelected(Qt::Key_Left));
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves.at(0).at(0).toString(), S("Moved \"%1\" to 279, 100").arg(S(kHTT)));
    // The before and after points are in diagram units, 280 to 279 for one Left press at 100 %.
    const auto changes = moves.at(0).at(1).value<std::vector<PositionChange>>();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].position, position);
    EXPECT_EQ(changes[0].beforeNo, QPoint(280, 100));
    EXPECT_EQ(changes[0].afterNo, QPoint(279, 100));

    // The command puts the points back and forth, and says which diagram to show.
    std::vector<TBarrierDiagram *> shown;
    // The callback receives the diagram to show and whether the step was an undo. Its check
    // requires the first call to be the undo, as the first redo below must not call it.
    TMoveCommand command(S("move"), m_diagram, changes, [&](TBarrierDiagram *diagram, bool undone) {
        shown.push_back(diagram);
        EXPECT_EQ(undone, shown.size() == 1);
    });
    // The position is already 279 here, so this first redo must leave both the position and the
    // callback alone.
    command.redo(); // as the stack does when the command is pushed: the move is made already
    EXPECT_TRUE(shown.empty());
    command.undo();
    EXPECT_EQ(position->Pos(), QPoint(280, 100));
    command.redo();
    EXPECT_EQ(position->Pos(), QPoint(279, 100));
    EXPECT_EQ(shown, (std::vector<TBarrierDiagram *>{m_diagram, m_diagram}));

    // A key that moves nothing announces nothing.
    EXPECT_FALSE(m_view->nudgeSelected(Qt::Key_A));
    EXPECT_EQ(moves.count(), 1);
}

// Clicking a dependency row draws lines from the marked HTT to barriers that share a common
// element. The check finds each pixel that differs from the marked picture. Each must lie ahead of
// HTT along the HTT to gas detection direction, within 2 px of that line shifted by (1, 2). Rows 1
// and 3 draw, while rows 0, 2, 4 and -1 draw nothing.
TEST_F(DiagramViewTest, DependencyRowsDrawLinesBetweenBarriersSharingCommonElements)
{
    showDiagram(1);
    QTest::mouseClick(picture(), Qt::LeftButton, {}, centre(kHTT));
    const QImage marked = m_view->windowPicture().copy();
    // HTT shares its second common element, the instrument air supply, with the gas detection;
    // its first one, the shared logic solver, with no other barrier here.
    const QPoint from = centre(kHTT);
    const QPoint to = centre("Gas detection and isolation");
    // Unit vector from HTT to the gas detection centre; `across` is the same vector turned a
    // quarter turn. Together they split a pixel's offset into `t` along the line and `d` to its
    // side.
    const QPointF along = QPointF(to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF across(-along.y(), along.x());

    struct Row
    {
        int row;
        bool lines;
    };
    for (const Row &r : {Row{1, true}, Row{0, false}, Row{3, true}, Row{2, false}, Row{4, false}, Row{-1, false}}) {
        SCOPED_TRACE(r.row);
        // Row 0 first clears any lines, so each row is compared with the plainly marked picture
        // and not with the previous row's lines.
        m_view->dependencyRowClicked(0);
        m_view->dependencyRowClicked(r.row);
        double offsetSum = 0;
        int changed = 0;
        double farthest = 0;
        const QImage &shown = m_view->windowPicture();
        const QPointF held = m_view->windowPictureRect().topLeft();
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) == marked.pixel(x, y))
                    continue;
                // The pixel centre is taken in whole-picture coordinates relative to HTT's centre,
                // because the window picture starts at windowPictureRect's corner.
                const QPointF p = QPointF(x + 0.5, y + 0.5) + held - QPointF(from);
                const double t = p.x() * along.x() + p.y() * along.y();
                const double d = p.x() * across.x() + p.y() * across.y();
                // Distance from the line shifted by (1, 2) for the second common element.
                const double shifted = d - (1 * across.x() + 2 * across.y());
                farthest = std::max(farthest, std::abs(shifted));
                // A small margin behind the start allows for line width. No changed pixel may lie
                // further back than that.
                EXPECT_GT(t, -3);
                offsetSum += d;
                ++changed;
            }
        if (!r.lines) {
            EXPECT_EQ(changed, 0);
            continue;
        }
        // More than 300 pixels rules out a stray pixel or two. The mean side offset, near the (1,
        // 2) shift projected across, shows the lines are drawn shifted and not centred.
        EXPECT_GT(changed, 300);
        EXPECT_LT(farthest, 2.0);
        EXPECT_NEAR(offsetSum / changed, 1 * across.x() + 2 * across.y(), 0.5);
    }
    // Row 0 must restore the plain marked picture exactly.
    m_view->dependencyRowClicked(0);
    EXPECT_EQ(m_view->windowPicture(), marked);
}

// beforeGraphRebuild empties the selection, and afterGraphRebuild restores it onto the rebuilt
// graph's elements when the same diagram is shown. Neither the same zoom nor another zoom loses
// it. Showing another diagram leaves nothing selected.
TEST_F(DiagramViewTest, TheSelectionSurvivesARebuildOfTheSameDiagramAtAnyZoom)
{
    enum Change { SameAgain, OtherZoom, OtherDiagram };
    struct Case
    {
        const char *what;
        Change change;
        bool group;
        bool kept;
    };
    const Case cases[] = {
        {"same diagram, same zoom", SameAgain, false, true},
        {"same diagram, same zoom, group", SameAgain, true, true},
        {"another zoom", OtherZoom, false, true},
        {"another diagram", OtherDiagram, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        showDiagram(1);
        QTest::mouseClick(picture(), Qt::LeftButton, c.group ? kCtrl : Qt::KeyboardModifiers(), centre(kHTT));
        if (c.group)
            QTest::mouseClick(picture(), Qt::LeftButton, kCtrl, centre(kPSV));
        const TGraphElement *before = element(kHTT);

        // As the main window shows a diagram.
        m_view->beforeGraphRebuild();
        // Cleared here so no pointer to an element of the old graph is kept while the graph is
        // replaced.
        EXPECT_EQ(m_view->SelectedElement(), nullptr);
        EXPECT_TRUE(m_view->GroupSelection().empty());
        TBarrierDiagram *shown = c.change == OtherDiagram ? m_opened.Project->GetDiagram(2) : m_diagram;
        if (c.change == OtherZoom)
            DiagramScale.SetPixelPerAbsUnit(2);
        // The same order a main window follows: detach, rebuild the global graph, attach, draw,
        // then restore the selection.
        m_view->setDiagram(nullptr);
        GraphElements = std::make_unique<TGraphElements>(shown);
        m_view->setDiagram(shown);
        ASSERT_TRUE(m_view->drawPicture());
        m_view->afterGraphRebuild();

        std::vector<const TGraphElement *> outlined;
        // A restored mark must be an element of the new graph with a red ring. Two Right presses
        // move it two canvas pixels: 282 at 100 %, but 281 at 200 %, where two pixels make one
        // unit.
        if (!c.kept) {
            EXPECT_EQ(m_view->SelectedElement(), nullptr);
            EXPECT_TRUE(m_view->GroupSelection().empty());
        } else if (c.group) {
            ASSERT_EQ(m_view->GroupSelection().size(), 2u);
            EXPECT_EQ(m_view->GroupSelection()[0], element(kHTT));
            EXPECT_EQ(m_view->GroupSelection()[1], element(kPSV));
            for (const TGraphElement *member : m_view->GroupSelection()) {
                EXPECT_EQ(ring(*member), 'b');
                outlined.push_back(member);
            }
        } else {
            EXPECT_EQ(m_view->SelectedElement(), element(kHTT));
            EXPECT_NE(element(kHTT), before) << "an element of the new graph";
            EXPECT_EQ(ring(*element(kHTT)), 'r');
            outlined.push_back(element(kHTT));
            for (int press = 0; press < 2; ++press)
                EXPECT_TRUE(m_view->nudgeSelected(Qt::Key_Right));
            // Two pixels are two units at 100 %, one at 200 %.
            EXPECT_EQ(element(kHTT)->AbsPos()->Pos(), QPoint(c.change == OtherZoom ? 281 : 282, 100));
        }
        EXPECT_EQ(changedElsewhere(outlined), 0);
        m_view.reset();
    }
}

// With measures shown, each drawing creates the measure elements again. A marked measure, turned
// into a group member by a Ctrl-click on HTT, must be found again after an Alt-drag redraws. It
// must still be the same-named measure at the same canvas place, not a pointer to a released
// element.
TEST_F(DiagramViewTest, AMarkedMeasureStaysValidWhenTheDrawingMakesMeasuresAnew)
{
    showDiagram(1);
    // Turned on after showDiagram, so one more rebuild is needed to put the measures into the
    // graph.
    ShowMeasuresInGraph = true;
    m_view->beforeGraphRebuild();
    GraphElements = std::make_unique<TGraphElements>(m_diagram);
    ASSERT_TRUE(m_view->drawPicture());
    m_view->afterGraphRebuild();
    QTest::mouseClick(picture(), Qt::LeftButton, {}, centre("Lifting plan review"));
    ASSERT_TRUE(m_view->SelectedElement());
    ASSERT_EQ(m_view->SelectedElement()->ElementType(), MeasureType);
    const QPoint measureAt = m_view->SelectedElement()->CanvasPos();

    // Moving another element redraws, and every drawing replaces the measure elements.
    QTest::mouseClick(picture(), Qt::LeftButton, kCtrl, centre(kHTT));
    // HTT is a group member now, so this Alt-drag moves the group and makes the view draw again.
    QTest::mousePress(picture(), Qt::LeftButton, kAlt, centre(kHTT));
    QTest::mouseEvent(QTest::MouseMove, picture(), Qt::NoButton, kAlt, centre(kHTT) + QPoint(0, 40));
    QTest::mouseRelease(picture(), Qt::LeftButton, kAlt, centre(kHTT) + QPoint(0, 40));
    // The elements now in the graph. Each group pointer must be among them.
    std::vector<const TGraphElement *> current;
    GraphElements->forEachElement([&](TGraphElement *element) { current.push_back(element); });
    ASSERT_EQ(m_view->GroupSelection().size(), 2u);
    for (const TGraphElement *member : m_view->GroupSelection())
        EXPECT_NE(std::find(current.begin(), current.end(), member), current.end()) << "a released element";
    // The marked measure turned into the first group member, ahead of HTT, which the Ctrl-click
    // added.
    EXPECT_EQ(m_view->GroupSelection()[0]->ElementType(), MeasureType);
    EXPECT_EQ(m_view->GroupSelection()[0]->Name(), S("Lifting plan review"));
    EXPECT_EQ(m_view->GroupSelection()[0]->CanvasPos(), measureAt) << "the same measure beside the same owner";
}

// Moving HTT 40000 px down at 100 % puts it at (280, 40100) and makes the whole picture over 40000
// px tall, with the same width. No message is shown. The scroll value stays 60 until the test
// scrolls to the element, where it must show its red ring and nothing else changed.
TEST_F(DiagramViewTest, AMoveFarAwayGrowsThePictureWithoutMovingTheView)
{
    showDiagram(1, kReactor, QSize(600, 400));
    SnapSize = 10;
    QScrollBar *down = m_view->verticalScrollBar();
    down->setValue(60);
    const QSize size = m_view->pictureSize();
    QSignalSpy edits(m_view.get(), &TDiagramView::diagramEdited);
    // Records the messages raised during the move. None is expected here, unlike the next test.
    MessageRecorder messages;

    // Far below: a picture taller than any whole picture may be, which the window still shows.
    const QPoint from = centre(kHTT);
    QTest::mousePress(picture(), Qt::LeftButton, kAlt, from);
    QTest::mouseEvent(QTest::MouseMove, picture(), Qt::NoButton, kAlt, from + QPoint(0, 40000));
    QTest::mouseRelease(picture(), Qt::LeftButton, kAlt, from + QPoint(0, 40000));

    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(edits.count(), 1);
    // At 100 % one pixel is one unit: 100 + 40000 gives 40100, since 40000 is already a multiple
    // of the snap of 10.
    EXPECT_EQ(element(kHTT)->AbsPos()->Pos(), QPoint(280, 40100));
    EXPECT_EQ(m_view->pictureSize().width(), size.width());
    EXPECT_GT(m_view->pictureSize().height(), 40000);
    EXPECT_EQ(picture()->size(), m_view->pictureSize());
    EXPECT_EQ(down->value(), 60) << "the view stays where it was";
    EXPECT_EQ(m_view->SelectedElement(), element(kHTT));
    // Scrolled down to it, the element shows with its outline.
    down->setValue(element(kHTT)->top() - 100);
    EXPECT_TRUE(m_view->windowPictureRect().contains(element(kHTT)->CanvasPos()));
    EXPECT_EQ(ring(*element(kHTT)), 'r');
    std::vector<const TGraphElement *> outlined{element(kHTT)};
    EXPECT_EQ(changedElsewhere(outlined), 0);
}

// A move of QWIDGETSIZE_MAX pixels still changes the model, emitting one edit. The view raises one
// warning that asks for a lower zoom, with help context 50001. It also keeps the shown picture's
// size and scale origin, and HTT stays marked with its red ring.
TEST_F(DiagramViewTest, AMoveBeyondWhatTheWindowCanShowWarnsAndKeepsThePicture)
{
    showDiagram(1);
    SnapSize = 10;
    const QSize size = m_view->pictureSize();
    const QPoint origin = DiagramScale.Origin();
    QSignalSpy edits(m_view.get(), &TDiagramView::diagramEdited);
    MessageRecorder messages;

    const QPoint from = centre(kHTT);
    // QWIDGETSIZE_MAX is the largest size a Qt widget may have, so a picture reaching past it
    // cannot be shown at this zoom.
    const QPoint to = from + QPoint(0, QWIDGETSIZE_MAX);
    QTest::mousePress(picture(), Qt::LeftButton, kAlt, from);
    QTest::mouseEvent(QTest::MouseMove, picture(), Qt::NoButton, kAlt, to);
    QTest::mouseRelease(picture(), Qt::LeftButton, kAlt, to);

    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.requests()[0].text.contains(S("Choose a lower zoom"))) << messages.requests()[0].text.toStdString();
    EXPECT_EQ(messages.requests()[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages.requests()[0].helpContext, 50001);
    EXPECT_EQ(edits.count(), 1) << "the model has the new position";
    EXPECT_EQ(m_view->pictureSize(), size);
    // Still the origin the shown picture was drawn with, so canvas positions keep matching its
    // pixels.
    EXPECT_EQ(DiagramScale.Origin(), origin) << "the scale the shown picture was drawn at";
    EXPECT_EQ(m_view->SelectedElement(), element(kHTT));
    EXPECT_EQ(ring(*element(kHTT)), 'r');
}

// For several zooms, colour depths and scroll places, the held part must contain the visible part
// clipped to the picture. The picture widget must sit at minus the scroll offset. Its clean pixels
// must equal the same part cut from a whole picture that DrawDiagramPicture draws separately.
TEST_F(DiagramViewTest, ThePartShownIsThatPartOfTheWholePicture)
{
    struct Case
    {
        double zoom;
        int depth;
        double across; // where the view is scrolled, as a share of each scroll bar's range
        double down;
    };
    const Case cases[] = {{4, 32, 0.5, 0.5}, {4, 32, 1, 1}, {2, 8, 0.3, 0.7}, {0.5, 32, 0, 0}, {1.5, 32, 0.9, 0.1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.depth << " bits");
        showDiagram(c.zoom, kReactor, QSize(600, 400));
        // Drawn again after the change, so the view's pictures use the new depth.
        ColorDepth = c.depth;
        ASSERT_TRUE(m_view->drawPicture());
        QScrollBar *across = m_view->horizontalScrollBar();
        QScrollBar *down = m_view->verticalScrollBar();
        across->setValue(int(across->maximum() * c.across));
        down->setValue(int(down->maximum() * c.down));
        // The visible part in whole-picture coordinates: the scroll values give its corner and the
        // viewport gives its size.
        const QRect shownRect(QPoint(across->value(), down->value()), m_view->viewport()->size());
        const QRect held = m_view->windowPictureRect();
        EXPECT_TRUE(held.contains(shownRect & QRect(QPoint(0, 0), m_view->pictureSize())));
        EXPECT_EQ(picture()->pos(), -shownRect.topLeft());

        TDiagramScale scale;
        scale.SetPixelPerAbsUnit(c.zoom);
        // A separate scale and graph, so drawing the reference picture leaves the view's own
        // globals untouched.
        TGraphElements graph(m_diagram);
        DrawDiagramPicture(*m_diagram, graph, scale);
        EXPECT_EQ(DiagramBitmap.size(), m_view->pictureSize());
        // Converted to the same 32-bit format before comparing, since DiagramBitmap's format may
        // follow the colour depth. Cut to the held part, it lines up pixel for pixel with the
        // clean picture.
        const QImage whole = DiagramBitmap.convertToFormat(QImage::Format_RGB32).copy(held);
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                differing += whole.pixel(x, y) != m_view->cleanPicture().pixel(x, y);
        EXPECT_EQ(differing, 0);
        m_view.reset();
    }
}

// With a diagram the picture shows and the view's tooltip has four lines of hints. After
// setDiagram(nullptr) the picture hides and the tooltip is empty. A click, a nudge and a
// dependency row click then leave nothing selected.
TEST_F(DiagramViewTest, TheHintIsShownWithADiagramOnly)
{
    showDiagram(1);
    EXPECT_TRUE(picture()->isVisible());
    const QStringList lines = m_view->toolTip().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], S("Click to mark, right click to unmark. "));
    EXPECT_EQ(lines[1], S("Hold Alt-key and Left mouse button to move. "));
    EXPECT_EQ(lines[2], S("Hold Cltr-key to select many, hold Shift-key to select area."));
    EXPECT_TRUE(lines[3].contains(S("marked element")));

    // Detaching the diagram while HTT's graph still exists checks that the view stops reacting
    // rather than using it.
    m_view->setDiagram(nullptr);
    EXPECT_FALSE(picture()->isVisible());
    EXPECT_TRUE(m_view->toolTip().isEmpty());
    // Without a diagram the mouse and the keys do nothing.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(m_view->nudgeSelected(Qt::Key_Left));
    m_view->dependencyRowClicked(1);
    EXPECT_EQ(m_view->SelectedElement(), nullptr);
}

} // namespace
