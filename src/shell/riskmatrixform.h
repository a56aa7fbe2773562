#pragma once

#include "shell/analysisform.h"
#include "support/fileformat.h"

#include <QColor>

class QAction;
class QFrame;
class QMenu;
class QPushButton;

/// The risk matrix: frequency classes down, severities across, each cell in its colour and, when
/// opened from the main menu, with the names of the consequences placed in it. Copies its picture,
/// exports it and chooses the three matrix colours.
class TRiskMatrixForm : public TAnalysisForm
{
    Q_OBJECT
public:
    explicit TRiskMatrixForm(QWidget *parent = nullptr);

    /// The consequences' names in their cells; set by the caller before the window is shown.
    bool ShowConsequences = false;

    /// Opens the matrix modally: with the consequences' names ("Show Risk Matrix", which first
    /// fills the standard severity list) or colours only (the quantification dialog). Without
    /// severity classes, or with fewer than two frequency classes, says so and opens nothing
    /// (returns false).
    bool ShowMatrix(bool showConsequences);
    /// Fills the grid from the lists, the consequences and the colours in force.
    void FormShow();

    void Fillwholematrixyellow1Click();
    /// The grid's picture as far as it is on screen, onto the clipboard.
    void Copy1Click();
    void BtnExcelClick();
    void BtnRedColorClick();
    void BtnYellowColorClick();
    void BtnGreenColorClick();

    bool showsConsequences() const { return ShowConsequences; }
    QFrame *shapeRed() const { return m_shapeRed; }
    QFrame *shapeYellow() const { return m_shapeYellow; }
    QFrame *shapeGreen() const { return m_shapeGreen; }
    QMenu *popupMenu() const { return m_popup; }

protected:
    /// Colour dialog seam; tests answer it. False when cancelled.
    virtual bool askColor(QColor &color);

private:
    void chooseColor(TColor &matrixColor, const QString &optionKey);
    void paintShapes();

    QFrame *m_shapeRed = nullptr;
    QFrame *m_shapeYellow = nullptr;
    QFrame *m_shapeGreen = nullptr;
    QMenu *m_popup = nullptr;
};
