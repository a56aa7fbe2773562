/*
 * Shows the risk matrix as a window-modal dialog and lets the user choose the three matrix
 * colours. ShowMatrix checks that a matrix can be drawn, sets ShowConsequences and calls FormShow,
 * which paints the colour samples and builds the grid; exec then runs the dialog. The colour
 * buttons replace the shared colours clMatrixRed, clMatrixYellow and clMatrixGreen through
 * chooseColor, which stores the option and recolours the grid's cells. The context menu fills the
 * matrix yellow or copies its picture, and each change to the cells marks the project unsaved.
 */
#include "shell/riskmatrixform.h"

#include "analysis/riskmatrixtable.h"
#include "graphics/canvas.h"
#include "options/options.h"
#include "quantification/quantification.h"
#include "shell/analysistablemodel.h"
#include "shell/application.h"
#include "shell/helpviewer.h"
#include "shell/projectfiles.h"
#include "support/errors.h"
#include "support/messages.h"

#include <QAction>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kHelpRiskMatrix = 16010;
constexpr int kBottomPanelHeight = 136;
// Upper bound on a severity column's width when FormShow fits the columns to their names.
constexpr int kWidestSeverityColumn = 160;

QFrame *sampleShape(const QString &name)
{
    auto *shape = new QFrame;
    shape->setObjectName(name);
    shape->setFixedSize(34, 25);
    shape->setFrameShape(QFrame::Box);
    // autoFillBackground makes Qt paint the palette's Window colour, which paintShape sets.
    shape->setAutoFillBackground(true);
    return shape;
}

void paintShape(QFrame *shape, TColor color)
{
    // The palette is changed on a copy and set back, since palette() can't be edited in place.
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    shape->setPalette(palette);
}

} // namespace

TRiskMatrixForm::TRiskMatrixForm(QWidget *parent) : TAnalysisForm(parent)
{
    setObjectName(QStringLiteral("RiskMatrixForm"));
    setWindowTitle(QStringLiteral("RiskMatrixForm"));
    // Modal to the main window only, so that its help stays usable.
    setWindowModality(Qt::WindowModal);
    resize(660, 424);

    grid()->setObjectName(QStringLiteral("StringGridRiskMatrix"));
    // The matrix keeps its design widths; only its severity columns fit their names (below).
    grid()->setFitsColumns(false);
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenuMatrix"));
    QAction *item = m_popup->addAction(QStringLiteral("Fill whole matrix yellow"));
    item->setObjectName(QStringLiteral("Fillwholematrixyellow1"));
    connect(item, &QAction::triggered, this, &TRiskMatrixForm::Fillwholematrixyellow1Click);
    m_popup->addSeparator();
    // Cells are defined in the full edition only.
    for (const auto &[name, caption] : {std::pair{u"Red1", u"Red"}, std::pair{u"Yellow1", u"Yellow"},
                                        std::pair{u"Green1", u"Green"}}) {
        item = m_popup->addAction(QString::fromUtf16(caption));
        item->setObjectName(QString::fromUtf16(name));
        item->setEnabled(false);
    }
    m_popup->addSeparator();
    item = m_popup->addAction(QStringLiteral("Copy"));
    item->setObjectName(QStringLiteral("Copy1"));
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    item->setShortcutContext(Qt::WindowShortcut);
    addAction(item); // the short cut works without the menu
    connect(item, &QAction::triggered, this, &TRiskMatrixForm::Copy1Click);
    connect(grid(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(grid()->viewport()->mapToGlobal(at)); });

    const auto button = [this](const QString &name, const QString &caption) {
        auto *pushButton = new QPushButton(caption);
        pushButton->setObjectName(name);
        // None of these buttons turns into the default button when it takes the focus.
        pushButton->setAutoDefault(false);
        return pushButton;
    };
    QPushButton *red = button(QStringLiteral("BtnRedColor"), QStringLiteral("Choose \"Red\" Color"));
    QPushButton *yellow = button(QStringLiteral("BtnYellowColor"), QStringLiteral("Choose \"Yellow\" Color"));
    QPushButton *green = button(QStringLiteral("BtnGreenColor"), QStringLiteral("Choose \"Green\" Color"));
    connect(red, &QPushButton::clicked, this, &TRiskMatrixForm::BtnRedColorClick);
    connect(yellow, &QPushButton::clicked, this, &TRiskMatrixForm::BtnYellowColorClick);
    connect(green, &QPushButton::clicked, this, &TRiskMatrixForm::BtnGreenColorClick);
    m_shapeRed = sampleShape(QStringLiteral("ShapeRed"));
    m_shapeYellow = sampleShape(QStringLiteral("ShapeYellow"));
    m_shapeGreen = sampleShape(QStringLiteral("ShapeGreen"));

    QPushButton *excel = button(QStringLiteral("BtnExcel"), QStringLiteral("Export to Excel"));
    QPushButton *copy = button(QStringLiteral("BtnCopy"), QStringLiteral("Copy (Ctrl C)"));
    QPushButton *help = button(QStringLiteral("BtnHelp"), QStringLiteral("&Help"));
    QPushButton *close = button(QStringLiteral("BtnClose"), QStringLiteral("&Close"));
    connect(excel, &QPushButton::clicked, this, &TRiskMatrixForm::BtnExcelClick);
    connect(copy, &QPushButton::clicked, this, &TRiskMatrixForm::Copy1Click);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpRiskMatrix); });
    // Closing accepts, which ends the exec loop started in ShowMatrix.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *colours = new QGridLayout;
    int row = 0;
    for (const auto &[colourButton, shape] : {std::pair{red, m_shapeRed}, std::pair{yellow, m_shapeYellow},
                                              std::pair{green, m_shapeGreen}}) {
        colours->addWidget(colourButton, row, 0);
        colours->addWidget(shape, row, 1);
        ++row;
    }
    auto *actions = new QVBoxLayout;
    for (QPushButton *actionButton : {excel, copy, help, close})
        actions->addWidget(actionButton);
    actions->addStretch(1);

    auto *bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("PanelBottom"));
    bottom->setFixedHeight(kBottomPanelHeight);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->addLayout(colours);
    bottomLayout->addStretch(1);
    bottomLayout->addLayout(actions);

    auto *layout = new QVBoxLayout(this);
    // No margins or spacing, so the grid fills the window to its edges above the fixed-height
    // panel.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grid(), 1);
    layout->addWidget(bottom);
}

bool TRiskMatrixForm::ShowMatrix(bool showConsequences)
{
    const QString reason = RiskMatrixUnavailableReason();
    // A non-empty reason means the matrix can't be drawn; the user sees the reason and nothing is
    // opened or changed.
    if (!reason.isEmpty()) {
        ShowMessage(reason);
        return false;
    }
    // Only the path with consequences refills the standard severity list.
    if (showConsequences)
        FillStandardSeverityList();
    // Set before FormShow, which passes it to BuildRiskMatrixTable.
    ShowConsequences = showConsequences;
    FormShow();
    // Blocks until the dialog is closed; true is returned afterwards, however it was closed.
    exec();
    return true;
}

void TRiskMatrixForm::FormShow()
{
    // The samples take the shared colours in force each time the matrix is shown.
    paintShapes();
    // The severity columns take the width of the names placed in them, as far as it is sensible.
    if (grid()->showTable(BuildRiskMatrixTable(CurrentProject.Project.get(), ShowConsequences)))
        grid()->fitColumnsToContents(RiskMatrixFirstColumn, kWidestSeverityColumn);
}

void TRiskMatrixForm::paintShapes()
{
    paintShape(m_shapeRed, clMatrixRed);
    paintShape(m_shapeYellow, clMatrixYellow);
    paintShape(m_shapeGreen, clMatrixGreen);
}

void TRiskMatrixForm::Fillwholematrixyellow1Click()
{
    // Changes the grid's table in place, then marks the project as changed and unsaved.
    grid()->changeCells([](AnalysisTable &table) { FillRiskMatrixYellow(table); });
    ChangesSaved = false;
    NoteProjectChange();
}

void TRiskMatrixForm::Copy1Click()
{
    const QImage picture = grid()->gridPicture();
    // A null picture leaves the clipboard as it was.
    if (!picture.isNull())
        QGuiApplication::clipboard()->setImage(picture);
}

void TRiskMatrixForm::BtnExcelClick()
{
    exportTable(grid()->table());
}

bool TRiskMatrixForm::askColor(QColor &color)
{
    return AskColor(this, color);
}

void TRiskMatrixForm::chooseColor(TColor &matrixColor, const QString &optionKey)
{
    QColor color = ToQColor(matrixColor);
    if (askColor(color)) {
        // matrixColor refers to one of the shared matrix colours, so the choice is in force at
        // once, before it is stored.
        matrixColor = FromQColor(color);
        // Kept with the other options, as a changed option of the viewer is.
        try {
            // Stored as the colour's number under optionKey; if storing fails, the error is shown
            // and the colour stays in force for the session.
            StoreOptionEntry(optionKey, QString::number(matrixColor));
        } catch (const EVantrixError &error) {
            ShowErrorBox(error.message());
        }
    }
    // The samples are repainted, and the grid's cells are recoloured through ColorRiskMatrixCells.
    paintShapes();
    grid()->changeCells([](AnalysisTable &table) { ColorRiskMatrixCells(table); });
    ChangesSaved = false;
    NoteProjectChange();
}

void TRiskMatrixForm::BtnRedColorClick()
{
    // The option key is the name of the colour variable, as for yellow and green.
    chooseColor(clMatrixRed, QStringLiteral("clMatrixRed"));
}

void TRiskMatrixForm::BtnYellowColorClick()
{
    chooseColor(clMatrixYellow, QStringLiteral("clMatrixYellow"));
}

void TRiskMatrixForm::BtnGreenColorClick()
{
    chooseColor(clMatrixGreen, QStringLiteral("clMatrixGreen"));
}
