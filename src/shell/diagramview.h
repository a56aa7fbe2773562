#pragma once

#include <QImage>
#include <QPoint>
#include <QScrollArea>

#include <vector>

class TAbstractElement;
class TBarrierDiagram;
class TCommonElement;
class TGraphElement;
class DiagramPictureWidget;

/// The scroll box with the diagram's picture: selection outlines, moves with the mouse and the
/// arrow keys, dependency lines, wheel scrolling. Works on the global GraphElements/DiagramScale.
class TDiagramView : public QScrollArea
{
    Q_OBJECT
public:
    explicit TDiagramView(QWidget *parent = nullptr);
    ~TDiagramView() override;

    /// The diagram whose graph is GraphElements; null when none is shown (picture hidden).
    void setDiagram(TBarrierDiagram *diagram);
    TBarrierDiagram *diagram() const { return m_diagram; }
    /// Copies DiagramBitmap onto the window picture (outlines and lines disappear) and shows it.
    void CopyPictureToWindow();
    /// Hides the picture.
    void hidePicture();
    /// The window picture: DiagramBitmap plus outlines and lines currently drawn on it.
    const QImage &windowPicture() const { return m_windowPicture; }

    /// Called before GraphElements is released; after() reattaches the selection to the new
    /// graph when the same diagram is shown at the same zoom, else empties it.
    void beforeGraphRebuild();
    void afterGraphRebuild();

    TGraphElement *SelectedElement() const { return m_selected; }
    const std::vector<TGraphElement *> &GroupSelection() const { return m_group; }
    void ClearSelection();
    void SelectAt(int X, int Y);
    void AddToGroupAt(int X, int Y);
    /// Arrow key on the selected element; true when it moved.
    bool nudgeSelected(int key);
    /// A click on the dependencies list's row (0 "Show None", 1 "Show All", 2.. one common element).
    void dependencyRowClicked(int row);
    void DrawDependencyLines(TCommonElement *CommonElement, int Index);
    /// Removes the single moving outline while the window is deactivated.
    void removeDragGhost();

signals:
    /// An element was selected with a click: show its information and dependencies.
    void elementSelected(TGraphElement *element);
    /// The selection information must be emptied (ClearSelectionInfo).
    void selectionInfoCleared();
    /// Elements were moved: the project changed.
    void diagramEdited();

private:
    friend class DiagramPictureWidget;
    // ... mouse handling and the picture widget, see the .cpp
    DiagramPictureWidget *m_image = nullptr;
    QImage m_windowPicture;
    TBarrierDiagram *m_diagram = nullptr;
    TGraphElement *m_selected = nullptr;
    std::vector<TGraphElement *> m_group;
};
