/*
 * Builds a modal dialog of five tabbed pages for element sizes, element appearance and drawing
 * options, and keeps its controls in step with the TAppearanceEdit working copy in m_edit. The
 * page builders share helpers that record each number field in m_numbers and each set of
 * appearance controls in m_appearance. Signal handlers write a change to m_edit and then refill
 * the affected controls from it, so the controls always show the value that was actually taken.
 * FormShow starts fresh working copies and refills everything; Apply and Accept go through
 * applyChanges, which commits typed numbers first; done closes the edit on every exit.
 */
#include "shell/optionsform.h"

#include "graphics/canvas.h"
#include "shell/application.h"
#include "shell/dialogbuttons.h"
#include "shell/helpviewer.h"
#include "shell/projectfiles.h"
#include "support/errors.h"
#include "support/messages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Help context numbers for showHelp: one for the pages, one for the rest of the dialog.
constexpr int kHelpDialog = 12010;
constexpr int kHelpPages = 12020;
// Index of the Other tab, which is the fifth tab added in the constructor; it must follow the
// addTab order.
constexpr int kOtherPage = 4;
// A number field needs room for about six digits, not the width of a line.
constexpr int kNumberWidthChars = 7;

// Paints a 40x16 swatch filled with the colour and outlined in the palette's text colour, the size
// addSwatch sets as its icon size.
QIcon swatchIcon(TColor color)
{
    QPixmap pixmap(40, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QApplication::palette().color(QPalette::WindowText));
    painter.setBrush(ToQColor(color));
    // The rectangle is shrunk by one pixel at the right and bottom so the whole outline falls
    // inside the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    // Painting is finished before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

// The group box takes the layout, and with it the layout's widgets.
QGroupBox *groupOf(const QString &title, QLayout *layout)
{
    auto *group = new QGroupBox(title);
    group->setLayout(layout);
    return group;
}

QFormLayout *newForm()
{
    auto *form = new QFormLayout;
    // Fields keep their size hint instead of stretching, so the maximum widths set on number
    // fields and swatches hold.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    return form;
}

} // namespace

// Takes the name and the four style flags of the option font; the size is taken by absolute value
// and then clamped to 8..14, so -20 gives 14 and 6 gives 8.
QFont DisplayFont(const TFont &font)
{
    QFont shown(font.Name);
    // A size that fits the dialog; the name is what the label is for.
    shown.setPointSize(std::clamp(std::abs(font.Size), 8, 14));
    shown.setBold(font.Style.testFlag(fsBold));
    shown.setItalic(font.Style.testFlag(fsItalic));
    shown.setUnderline(font.Style.testFlag(fsUnderline));
    shown.setStrikeOut(font.Style.testFlag(fsStrikeOut));
    return shown;
}

TOptionsForm::TOptionsForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Vantrel - Graphics Options"));
    setModal(true);

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(createBarrierPage(), QStringLiteral("&Barriers and Branches"));
    m_pages->addTab(createGatePage(), QStringLiteral("&Gates"));
    m_pages->addTab(createConditionPage(), QStringLiteral("Co&nditions"));
    m_pages->addTab(createMeasurePage(), QStringLiteral("&Measures"));
    m_pages->addTab(createOtherPage(), QStringLiteral("&Other"));
    // The dialog opens on the Other page; currentChanged fires only on a change, so this first
    // fill comes from FormShow below.
    m_pages->setCurrentIndex(kOtherPage);
    // The Other page controls read the global option values rather than the working copy, so they
    // are read again each time that page is chosen.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == kOtherPage)
            fillOther();
    });

    // applyChanges is the callback handed to the buttons; it returns false when applying failed.
    m_buttons = AddDialogButtons(*this, {"BtnApply", "BtnAccept", "BtnCancel", "BtnHelp"},
                                 [this] { return applyChanges(); }, kHelpDialog);
    // "Accept w/o close" leaves the records in force even when saving them failed.
    connect(m_buttons.apply, &QPushButton::clicked, this, &TOptionsForm::appliedWhileOpen);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(m_buttons.box);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // F1 opens help for the page area or for the dialog, depending on where the focus is.
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &TOptionsForm::showHelp);
    // Fills every control once at construction; exec fills them again before each show.
    FormShow();
}

TOptionsForm::~TOptionsForm() = default;

// ---- building

QLineEdit *TOptionsForm::addNumber(QFormLayout *form, const QString &name, const QString &caption,
                                   TOptionsField field)
{
    // Adds one number row and records it in m_numbers, so fillNumbers and commitNumbers reach it.
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setAccessibleName(caption);
    // Room for seven digit widths plus 12 pixels of frame; with 8-pixel digits the field is at
    // most 68 pixels wide.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * kNumberWidthChars + 12);
    form->addRow(caption, edit);
    m_numbers.push_back({edit, field});
    // The lambda gets its own copy of the entry, not a reference into m_numbers, which later
    // push_backs may reallocate.
    const NumberField number = m_numbers.back();
    connect(edit, &QLineEdit::editingFinished, this, [this, number] { numberEdited(number); });
    return edit;
}

// One row per spec, in the order given.
QFormLayout *TOptionsForm::numberForm(std::initializer_list<NumberSpec> numbers)
{
    QFormLayout *form = newForm();
    for (const NumberSpec &number : numbers)
        addNumber(form, QString::fromUtf16(number.name), QString::fromUtf16(number.caption), number.field);
    return form;
}

QToolButton *TOptionsForm::addSwatch(QFormLayout *form, const QString &name, const QString &caption)
{
    auto *swatch = new QToolButton;
    swatch->setObjectName(name);
    swatch->setAccessibleName(caption);
    swatch->setToolTip(QStringLiteral("Click to choose the colour"));
    swatch->setIconSize(QSize(40, 16));
    // StrongFocus lets the swatch take focus by tab as well as by click.
    swatch->setFocusPolicy(Qt::StrongFocus);
    form->addRow(caption, swatch);
    return swatch;
}

QComboBox *TOptionsForm::addItems(QFormLayout *form, const QString &name, const QString &caption,
                                  const QStringList &items)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setAccessibleName(caption);
    box->addItems(items);
    form->addRow(caption, box);
    return box;
}

// names: fill colour, fill style, font, pen width, pen colour, pen style, pen mode.
QFormLayout *TOptionsForm::createAppearance(Appearance &c, const QStringList &names)
{
    // Builds the seven appearance rows for c.group, fills c with the controls, connects their
    // handlers and records a copy in m_appearance.
    QFormLayout *form = newForm();
    c.fillColor = addSwatch(form, names.at(0), QStringLiteral("Fill Color"));
    c.fillStyle = addItems(form, names.at(1), QStringLiteral("Fill Style"), FillStyleItems());
    c.font = new QPushButton;
    c.font->setObjectName(names.at(2));
    c.font->setAccessibleName(QStringLiteral("Font"));
    c.font->setToolTip(QStringLiteral("Click to choose the font"));
    c.font->setAutoDefault(false); // Enter is "Accept" wherever the focus is on the pages
    form->addRow(QStringLiteral("Font"), c.font);
    // Barrier is the default pen-width field, so Barrier and any group not listed below write the
    // barrier pen width.
    TOptionsField penWidthField = TOptionsField::BarrierPenWidth;
    switch (c.group) {
    case TOptionsGroup::Gate: penWidthField = TOptionsField::GatePenWidth; break;
    case TOptionsGroup::Condition: penWidthField = TOptionsField::ConditionPenWidth; break;
    case TOptionsGroup::Measure: penWidthField = TOptionsField::MeasurePenWidth; break;
    default: break;
    }
    c.penWidth = addNumber(form, names.at(3), QStringLiteral("Pen Width"), penWidthField);
    c.penColor = addSwatch(form, names.at(4), QStringLiteral("Pen Color"));
    c.penStyle = addItems(form, names.at(5), QStringLiteral("Pen Style"), PenStyleItems());
    c.penMode = addItems(form, names.at(6), QStringLiteral("Pen Mode"), PenModeItems());

    // The handlers capture copies, because c is a local of the page builder and m_appearance may
    // reallocate.
    const TOptionsGroup group = c.group;
    const Appearance controls = c;
    connect(c.fillColor, &QToolButton::clicked, this, [this, controls] { chooseFillColor(controls); });
    connect(c.penColor, &QToolButton::clicked, this, [this, controls] { choosePenColor(controls); });
    connect(c.font, &QPushButton::clicked, this, [this, controls] { chooseFont(controls); });
    // A fill style goes through FillStyleOfItem, and the whole set is refilled from the working
    // copy afterwards.
    connect(c.fillStyle, &QComboBox::activated, this, [this, controls](int index) {
        m_edit.SetBrushStyle(controls.group, FillStyleOfItem(index));
        fillAppearance(controls);
    });
    // Pen style and pen mode take the item index itself as the enum value, so those item lists
    // must stay in enum order.
    connect(c.penStyle, &QComboBox::activated, this, [this, group](int index) {
        m_edit.SetPenStyle(group, TPenStyle(index));
    });
    connect(c.penMode, &QComboBox::activated, this, [this, group](int index) {
        m_edit.SetPenMode(group, TPenMode(index));
    });
    // createMeasurePage relies on this copy being m_appearance.back() right after its call.
    m_appearance.push_back(c);
    return form;
}

QWidget *TOptionsForm::createBarrierPage()
{
    // Page layout: size at top left, event-tree branches below it, and appearance spanning both
    // rows on the right; the stretch in row 2 keeps everything at the top.
    QFormLayout *size = numberForm({{u"Edit1", u"Height", TOptionsField::BarrierHeight},
                                    {u"Edit2", u"Width", TOptionsField::BarrierWidth},
                                    {u"Edit3", u"Vertical separation", TOptionsField::BarrierVerSeparation},
                                    {u"Edit4", u"Horizontal Separation", TOptionsField::BarrierHorSeparation}});
    Appearance barrier{TOptionsGroup::Barrier};
    QFormLayout *look = createAppearance(barrier, {QStringLiteral("Shape1"), QStringLiteral("ComboBox1"),
                                                   QStringLiteral("Label8"), QStringLiteral("Edit5"),
                                                   QStringLiteral("Shape2"), QStringLiteral("ComboBox2"),
                                                   QStringLiteral("ComboBox3")});

    QFormLayout *tree = numberForm({{u"Edit6", u"Node radius (pixels)", TOptionsField::EventTreeRadius}});
    // The node swatch edits only the EventTree brush colour; it has no row in m_appearance, so
    // fillControls sets its icon separately.
    m_nodeColor = addSwatch(tree, QStringLiteral("Shape15"), QStringLiteral("Node Color"));
    connect(m_nodeColor, &QToolButton::clicked, this, [this] {
        QColor color = ToQColor(m_edit.Copy(TOptionsGroup::EventTree).Brush().Color);
        // A cancelled colour dialog leaves the working copy and the icon unchanged.
        if (!askColor(color))
            return;
        m_edit.SetBrushColor(TOptionsGroup::EventTree, FromQColor(color));
        // The icon is redrawn from the value the working copy holds after the set, not from the
        // colour just picked.
        m_nodeColor->setIcon(swatchIcon(m_edit.Copy(TOptionsGroup::EventTree).Brush().Color));
    });

    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->addWidget(groupOf(QStringLiteral("Barrier size"), size), 0, 0);
    grid->addWidget(groupOf(QStringLiteral("Event tree branches"), tree), 1, 0);
    grid->addWidget(groupOf(QStringLiteral("Barrier appearance"), look), 0, 1, 2, 1);
    grid->setRowStretch(2, 1);
    return page;
}

QWidget *TOptionsForm::createGatePage()
{
    QFormLayout *size = numberForm({{u"Edit14", u"Height", TOptionsField::GateHeight},
                                    {u"Edit13", u"Width", TOptionsField::GateWidth},
                                    {u"Edit12", u"Gate Separation", TOptionsField::GateSeparation}});
    // Row 0 must be the Height field, or this cast yields null; the gate height is only shown, and
    // fillNumbers refreshes it after each number is taken.
    auto *height = qobject_cast<QLineEdit *>(size->itemAt(0, QFormLayout::FieldRole)->widget());
    height->setReadOnly(true);
    height->setFocusPolicy(Qt::NoFocus);
    QPalette info = height->palette();
    // Tooltip colours mark the field as information rather than input.
    info.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    info.setColor(QPalette::Text, QApplication::palette().color(QPalette::ToolTipText));
    height->setPalette(info);
    Appearance gate{TOptionsGroup::Gate};
    QFormLayout *look = createAppearance(gate, {QStringLiteral("Shape9"), QStringLiteral("ComboBox7"),
                                                QStringLiteral("Label24"), QStringLiteral("Edit15"),
                                                QStringLiteral("Shape12"), QStringLiteral("ComboBox8"),
                                                QStringLiteral("ComboBox9")});

    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->addWidget(groupOf(QStringLiteral("Gate size"), size), 0, 0);
    grid->addWidget(groupOf(QStringLiteral("Gate appearance"), look), 0, 1, 2, 1);
    grid->setRowStretch(1, 1);
    return page;
}

QWidget *TOptionsForm::createConditionPage()
{
    // Four radios in a 2x2 grid whose button ids 0..3 are the condition types that
    // conditionTypeClicked casts to TConditionChoice; i = 3 lands at row 1, column 1.
    auto *types = new QGridLayout;
    m_conditionType = new QButtonGroup(this);
    const QString captions[] = {QStringLiteral("Initial Event"), QStringLiteral("Intermediate Event"),
                                QStringLiteral("Critical Event"), QStringLiteral("Consequence")};
    for (int i = 0; i < 4; ++i) {
        auto *radio = new QRadioButton(captions[i]);
        radio->setObjectName(QStringLiteral("RadioGroup1_") + QString::number(i));
        m_conditionType->addButton(radio, i);
        types->addWidget(radio, i / 2, i % 2);
    }
    QGroupBox *typeBox = groupOf(QStringLiteral("Condition type"), types);
    typeBox->setObjectName(QStringLiteral("RadioGroup1"));
    // idClicked comes only from the user, not from setChecked in fillConditionChoice, so refilling
    // starts no switch.
    connect(m_conditionType, &QButtonGroup::idClicked, this, &TOptionsForm::conditionTypeClicked);

    m_matrixColorsConseq = new QCheckBox(QStringLiteral("Show Risk Matrix Colours for Consequences"));
    m_matrixColorsConseq->setObjectName(QStringLiteral("CheckBoxMatrixColorsConseq"));
    connect(m_matrixColorsConseq, &QCheckBox::clicked, this, [this](bool on) { m_edit.SetMatrixColorsConseq(on); });

    QFormLayout *size = numberForm({{u"Edit9", u"Height", TOptionsField::ConditionHeight},
                                    {u"Edit8", u"Width", TOptionsField::ConditionWidth},
                                    {u"EditRadius", u"Corner's Diameter", TOptionsField::ConditionRadius}});
    Appearance condition{TOptionsGroup::Condition};
    QFormLayout *look = createAppearance(condition, {QStringLiteral("Shape5"), QStringLiteral("ComboBox4"),
                                                     QStringLiteral("Label13"), QStringLiteral("Edit10"),
                                                     QStringLiteral("Shape8"), QStringLiteral("ComboBox5"),
                                                     QStringLiteral("ComboBox6")});

    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->addWidget(typeBox, 0, 0, 1, 2);
    grid->addWidget(m_matrixColorsConseq, 1, 0, 1, 2);
    grid->addWidget(groupOf(QStringLiteral("Condition size"), size), 2, 0);
    grid->addWidget(groupOf(QStringLiteral("Condition appearance"), look), 2, 1, 2, 1);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget *TOptionsForm::createMeasurePage()
{
    QFormLayout *size = numberForm({{u"EditMeaHei", u"Height", TOptionsField::MeasureHeight},
                                    {u"EditMeaWid", u"Width", TOptionsField::MeasureWidth},
                                    {u"EditMeaRad", u"Corner's Diameter", TOptionsField::MeasureRadius},
                                    {u"EditMeaVer", u"Vertical spacing", TOptionsField::MeasureVerSeparation},
                                    {u"EditMeasureHor", u"Horizontal spacing", TOptionsField::MeasureHorSeparation},
                                    {u"EditMeaOffX", u"Offset X", TOptionsField::MeasureOffsetX},
                                    {u"EditMeaOffY", u"Offset Y", TOptionsField::MeasureOffsetY}});
    Appearance measure{TOptionsGroup::Measure};
    QFormLayout *look = createAppearance(measure, {QStringLiteral("ShapeMeaBru"), QStringLiteral("ComboBoxMeaFillStyle"),
                                                   QStringLiteral("LabelMeaFont"), QStringLiteral("EditMeaPW"),
                                                   QStringLiteral("ShapeMeaPenColor"),
                                                   QStringLiteral("ComboBoxMeaPenStyle"),
                                                   QStringLiteral("ComboBoxMeaPenMode")});
    // Switching the issue colour refills the measure set, because it can change the fill colour
    // shown.
    m_useIssueColor = new QCheckBox(QStringLiteral("Use Fill color from Management Issue color"));
    m_useIssueColor->setObjectName(QStringLiteral("CheckBox1"));
    // The measure controls that createAppearance has just appended.
    const Appearance controls = m_appearance.back();
    connect(m_useIssueColor, &QCheckBox::clicked, this, [this, controls](bool on) {
        m_edit.SetUseIssueColor(on);
        fillAppearance(controls);
    });

    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->addWidget(groupOf(QStringLiteral("Measure size and place"), size), 0, 0);
    grid->addWidget(groupOf(QStringLiteral("Measure appearance"), look), 0, 1);
    grid->addWidget(m_useIssueColor, 1, 0, 1, 2);
    grid->setRowStretch(2, 1);
    return page;
}

QWidget *TOptionsForm::createOtherPage()
{
    QFormLayout *form =
        numberForm({{u"EditSnapSize", u"Size of Snap grid (pixels, if set to 1, no snapping is effective)",
                     TOptionsField::SnapSize},
                    {u"EditMargin", u"Margins around objects in graph", TOptionsField::Margin}});
    // The colour-depth items are numbers as text; the chosen item's text is converted to the depth
    // that is stored.
    m_colorDepth = addItems(form, QStringLiteral("ComboBoxColorDepth"), QStringLiteral("Color depth"), ColorDepthItems());
    connect(m_colorDepth, &QComboBox::activated, this,
            [this](int index) { m_edit.SetColorDepth(ColorDepthItems().value(index).toInt()); });
    addNumber(form, QStringLiteral("EditBendRadius"), QStringLiteral("Radius of corners in connecting arrows (pixels)"),
              TOptionsField::ConnectorRadius);

    auto *align = new QHBoxLayout;
    m_alignArrows = new QButtonGroup(this);
    const QString sides[] = {QStringLiteral("left"), QStringLiteral("centre"), QStringLiteral("right")};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(sides[i]);
        radio->setObjectName(QStringLiteral("RadioGroupAlignArrows_") + QString::number(i));
        m_alignArrows->addButton(radio, i);
        align->addWidget(radio);
    }
    align->addStretch(1);
    QGroupBox *alignBox = groupOf(QStringLiteral("Alignment of connecting arrows"), align);
    alignBox->setObjectName(QStringLiteral("RadioGroupAlignArrows"));
    // Button ids 0..2 (left, centre, right) are stored as the arrow alignment, and fillOther
    // checks the button with that id.
    connect(m_alignArrows, &QButtonGroup::idClicked, this, [this](int index) { m_edit.SetArrowAlign(index); });

    m_showProb = new QCheckBox(QStringLiteral("Show Probabilities and/or Frequencies in graph"));
    m_showProb->setObjectName(QStringLiteral("CheckBoxShowProb"));
    connect(m_showProb, &QCheckBox::clicked, this, [this](bool on) { m_edit.SetShowProbability(on); });
    m_markDependent = new QCheckBox(QStringLiteral("Mark Dependent Barriers"));
    m_markDependent->setObjectName(QStringLiteral("CheckBoxMarkDependent"));
    connect(m_markDependent, &QCheckBox::clicked, this, [this](bool on) { m_edit.SetMarkDependency(on); });
    m_mark = new QLineEdit(QStringLiteral("*"));
    m_mark->setObjectName(QStringLiteral("EditMark"));
    m_mark->setAccessibleName(QStringLiteral("Mark of dependent barriers"));
    m_mark->setMaxLength(MaxAppearanceTextLength);
    // Six 'M' widths are enough for a short mark.
    m_mark->setMaximumWidth(m_mark->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 6);
    // textEdited is not emitted by setText, so fillOther does not write the mark back.
    connect(m_mark, &QLineEdit::textEdited, this, [this](const QString &text) { m_edit.SetMarkText(text); });
    auto *markRow = new QHBoxLayout;
    markRow->addWidget(m_markDependent);
    markRow->addWidget(m_mark);
    markRow->addStretch(1);

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(alignBox);
    layout->addWidget(m_showProb);
    layout->addLayout(markRow);
    layout->addStretch(1);
    return page;
}

// ---- filling

int TOptionsForm::exec()
{
    // Each show starts again from the options in force, whatever was left from the last session.
    FormShow();
    return QDialog::exec();
}

void TOptionsForm::FormShow()
{
    // Fresh working copies must come first, since every fill reads m_edit.
    m_edit.Show();
    fillControls();
}

void TOptionsForm::fillControls()
{
    // Numbers are filled after the appearance sets; the condition choice and the Other page
    // follow.
    for (const Appearance &controls : m_appearance)
        fillAppearance(controls);
    m_nodeColor->setIcon(swatchIcon(m_edit.Copy(TOptionsGroup::EventTree).Brush().Color));
    fillNumbers();
    fillConditionChoice();
    fillOther();
}

void TOptionsForm::fillAppearance(const Appearance &c)
{
    // Every control of the set is read from the group's working copy; the issue-colour check
    // applies to the measure set only.
    const TGraphicsElementOptions &options = m_edit.Copy(c.group);
    c.fillColor->setIcon(swatchIcon(options.Brush().Color));
    // -1 leaves a box showing no item, as for a style no item stands for.
    c.fillStyle->setCurrentIndex(ItemMatchingName(FillStyleItems(), BrushStyleName(options.Brush().Style)));
    c.font->setText(options.Font().Name);
    c.font->setFont(DisplayFont(options.Font()));
    c.penColor->setIcon(swatchIcon(options.Pen().Color));
    c.penStyle->setCurrentIndex(ItemMatchingName(PenStyleItems(), PenStyleName(options.Pen().Style)));
    c.penMode->setCurrentIndex(ItemMatchingName(PenModeItems(), PenModeName(options.Pen().Mode)));
    if (c.group == TOptionsGroup::Measure)
        m_useIssueColor->setChecked(m_edit.UseIssueColor());
}

void TOptionsForm::fillNumbers()
{
    // A field edited since it was last filled keeps the text the user typed.
    for (const NumberField &number : m_numbers) {
        if (number.edit->isModified())
            continue; // typed and not yet taken: the user's text stays
        number.edit->setText(QString::number(m_edit.Field(number.field)));
    }
}

void TOptionsForm::fillConditionChoice()
{
    const int type = m_edit.ConditionType();
    // A type with no radio leaves the radios as they are.
    if (QAbstractButton *radio = m_conditionType->button(type))
        radio->setChecked(true);
    // The matrix-colour check can be changed only while Consequence is chosen; its state is read
    // from the global setting.
    m_matrixColorsConseq->setEnabled(type == ccConsequence);
    m_matrixColorsConseq->setChecked(MatrixColorsConseq);
}

void TOptionsForm::fillOther()
{
    // A depth missing from the items gives -1, leaving the box empty.
    m_colorDepth->setCurrentIndex(int(ColorDepthItems().indexOf(QString::number(ColorDepth))));
    if (QAbstractButton *radio = m_alignArrows->button(ArrowAlign))
        radio->setChecked(true);
    m_showProb->setChecked(ShowProbabilityInGraph);
    m_markDependent->setChecked(ShowMarkDependency);
    m_mark->setFont(DisplayFont(BarrierOptions.Font()));
    m_mark->setText(ShowMarkDependencyString);
}

// ---- what the user does

void TOptionsForm::numberEdited(const NumberField &number)
{
    // setText clears the modified flag, so this returns at once unless the user typed, which lets
    // commitNumbers call it for every field.
    if (!number.edit->isModified())
        return;
    // The flag is cleared before refilling; otherwise fillNumbers would skip this field and leave
    // the typed text instead of the value taken.
    number.edit->setModified(false);
    m_edit.SetField(number.field, number.edit->text());
    fillNumbers(); // the field shows the value taken, a gate its new height
}

void TOptionsForm::commitNumbers()
{
    // Takes any typed text still pending before an apply or a condition-type switch.
    for (const NumberField &number : m_numbers)
        numberEdited(number);
}

bool TOptionsForm::askColor(QColor &color)
{
    return AskColor(this, color);
}

bool TOptionsForm::askFont(TFont &font)
{
    QFont initial(font.Name);
    // QFont needs a positive point size, so a size of 0 becomes 1 and a negative size counts as
    // positive.
    initial.setPointSize(std::max(1, std::abs(font.Size)));
    initial.setBold(font.Style.testFlag(fsBold));
    initial.setItalic(font.Style.testFlag(fsItalic));
    initial.setUnderline(font.Style.testFlag(fsUnderline));
    initial.setStrikeOut(font.Style.testFlag(fsStrikeOut));
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, this);
    if (!ok)
        return false;
    font.Name = chosen.family();
    // A font given in pixels has no point size (pointSize is -1), so pixels are converted at 96
    // dpi: 16 px gives 12 pt.
    font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : int(std::lround(chosen.pixelSize() * 72.0 / 96.0));
    TFontStyles style;
    style.setFlag(fsBold, chosen.bold());
    style.setFlag(fsItalic, chosen.italic());
    style.setFlag(fsUnderline, chosen.underline());
    style.setFlag(fsStrikeOut, chosen.strikeOut());
    font.Style = style;
    return true;
}

void TOptionsForm::chooseFillColor(const Appearance &controls)
{
    // A group whose fill is locked ignores clicks on its fill swatch.
    if (TAppearanceEdit::FillLocked(controls.group))
        return;
    QColor color = ToQColor(m_edit.Copy(controls.group).Brush().Color);
    if (!askColor(color))
        return;
    m_edit.SetBrushColor(controls.group, FromQColor(color));
    fillAppearance(controls);
}

void TOptionsForm::choosePenColor(const Appearance &controls)
{
    // Starts from the last pen colour chosen in this dialog, not from the group's current pen.
    QColor color = m_lastPenColor;
    if (!askColor(color))
        return;
    m_lastPenColor = color;
    m_edit.SetPenColor(controls.group, FromQColor(color));
    fillAppearance(controls);
}

void TOptionsForm::chooseFont(const Appearance &controls)
{
    TFont font = m_edit.Copy(controls.group).Font();
    if (!askFont(font))
        return;
    m_edit.SetFont(controls.group, font);
    fillAppearance(controls);
}

void TOptionsForm::conditionTypeClicked(int type)
{
    commitNumbers(); // a size typed for the old type belongs to it
    const TConditionChoice choice = TConditionChoice(type);
    bool keepChanges = false;
    const QString question = m_edit.ConditionSwitchQuestion(choice);
    // An empty question switches at once without keeping changes; Yes keeps them, No drops them,
    // and Cancel undoes the radio click.
    if (!question.isEmpty()) {
        const MessageButton answer =
            MessageDlg(question, MessageKind::Confirmation, mbYes | mbNo | mbCancel, 0, mbYes);
        if (answer == mbCancel) {
            // The clicked radio is already checked, so the remembered type is checked again.
            fillConditionChoice(); // back to the remembered type
            return;
        }
        keepChanges = answer == mbYes;
    }
    m_edit.SwitchConditionType(choice, keepChanges);
    // Only the condition appearance, the numbers and the choice can change with the type, so only
    // they are refilled.
    for (const Appearance &controls : m_appearance)
        if (controls.group == TOptionsGroup::Condition)
            fillAppearance(controls);
    fillNumbers();
    fillConditionChoice();
}

bool TOptionsForm::applyChanges()
{
    // Typed numbers are taken first, so Apply never misses a field whose editing has not finished.
    commitNumbers();
    try {
        m_edit.Apply(ChangesSaved);
    } catch (const EVantrixError &error) {
        // The records are in force; the stores get the changes again with the next apply.
        ShowErrorBox(error.message());
        // False reports the failure to the button callback.
        return false;
    }
    return true;
}

void TOptionsForm::done(int result)
{
    // done is the exit for accept, reject and Escape alike, so the working copies are closed on
    // every path.
    m_edit.Close();
    QDialog::done(result);
}

void TOptionsForm::showHelp()
{
    const QWidget *focus = QApplication::focusWidget();
    // Focus inside the tab pages picks the page help; any other focus, or none, picks the dialog
    // help.
    ShowHelpContext(focus && m_pages->isAncestorOf(focus) ? kHelpPages : kHelpDialog);
}
