#pragma once

#include "options/appearanceedit.h"
#include "shell/dialogbuttons.h"

#include <QColor>
#include <QDialog>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

/// "&Colors and Sizes": the appearance records and drawing options edited on working copies
/// (TAppearanceEdit) and applied to the records in force and the option stores.
class TOptionsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TOptionsForm(QWidget *parent = nullptr);
    ~TOptionsForm() override;

    /// Fills the dialog from the options in force, then shows it modally.
    int exec() override;
    /// Showing the dialog: fresh working copies and every control filled from them.
    void FormShow();

    TAppearanceEdit &edit() { return m_edit; }
    QTabWidget *pages() const { return m_pages; }
    QPushButton *applyButton() const { return m_buttons.apply; }
    QPushButton *acceptButton() const { return m_buttons.accept; }
    QPushButton *cancelButton() const { return m_buttons.cancel; }
    QPushButton *helpButton() const { return m_buttons.help; }

signals:
    /// "Accept w/o close" put the changes in force; the dialog stays open.
    void appliedWhileOpen();

protected:
    /// Dialog seams; tests answer them. False when the user cancelled.
    virtual bool askColor(QColor &color);
    virtual bool askFont(TFont &font);

    void done(int result) override;

private:
    struct Appearance
    {
        TOptionsGroup group;
        QToolButton *fillColor = nullptr;
        QComboBox *fillStyle = nullptr;
        QPushButton *font = nullptr;
        QLineEdit *penWidth = nullptr;
        QToolButton *penColor = nullptr;
        QComboBox *penStyle = nullptr;
        QComboBox *penMode = nullptr;
    };
    struct NumberField
    {
        QLineEdit *edit;
        TOptionsField field;
    };

    QWidget *createBarrierPage();
    QWidget *createGatePage();
    QWidget *createConditionPage();
    QWidget *createMeasurePage();
    QWidget *createOtherPage();
    struct NumberSpec
    {
        const char16_t *name;
        const char16_t *caption;
        TOptionsField field;
    };
    QLineEdit *addNumber(QFormLayout *form, const QString &name, const QString &caption, TOptionsField field);
    /// A form of number fields, one row each.
    QFormLayout *numberForm(std::initializer_list<NumberSpec> numbers);
    QToolButton *addSwatch(QFormLayout *form, const QString &name, const QString &caption);
    QComboBox *addItems(QFormLayout *form, const QString &name, const QString &caption, const QStringList &items);
    QFormLayout *createAppearance(Appearance &controls, const QStringList &names);

    void fillControls();
    void fillAppearance(const Appearance &controls);
    void fillNumbers();
    void fillConditionChoice();
    void fillOther();
    void numberEdited(const NumberField &number);
    void commitNumbers();
    void chooseFillColor(const Appearance &controls);
    void choosePenColor(const Appearance &controls);
    void chooseFont(const Appearance &controls);
    void conditionTypeClicked(int type);
    bool applyChanges();
    void showHelp();

    TAppearanceEdit m_edit;
    QTabWidget *m_pages = nullptr;
    std::vector<Appearance> m_appearance;
    std::vector<NumberField> m_numbers;
    QButtonGroup *m_conditionType = nullptr;
    QCheckBox *m_matrixColorsConseq = nullptr;
    QCheckBox *m_useIssueColor = nullptr;
    QToolButton *m_nodeColor = nullptr;
    QComboBox *m_colorDepth = nullptr;
    QButtonGroup *m_alignArrows = nullptr;
    QCheckBox *m_showProb = nullptr;
    QCheckBox *m_markDependent = nullptr;
    QLineEdit *m_mark = nullptr;
    TDialogButtons m_buttons;
    // The pen colour dialog opens as it was last left; the fill dialogs start at the fill colour.
    QColor m_lastPenColor = Qt::black;
};

/// The QFont a dialog shows for an option font, at a size that fits a label.
QFont DisplayFont(const TFont &font);
