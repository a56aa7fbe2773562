#pragma once

#include "options/quantoptions.h"
#include "shell/dialogbuttons.h"

#include <QDialog>
#include <array>
#include <functional>

class QButtonGroup;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class TGenericSettings;

/// "Units and Quantification Options": the scales shown and chosen, the severity list, the time
/// relations, the management effect method and the frequency classes. Choices are in force at
/// once and collect in a change set the caller keeps; accepting stores the set where options are
/// kept (TQuantOptionsEdit).
class TQuantOptionsForm : public QDialog
{
    Q_OBJECT
public:
    /// The tabs, in page order.
    enum Tab { TabBarrier, TabSheetCondEvents, TabConsequences, TabSheetTime, TabSheetManagementQuant, TabSheetRiskMatrix };

    /// changes must outlive the dialog; it is never emptied.
    explicit TQuantOptionsForm(TGenericSettings &changes, QWidget *parent = nullptr);
    ~TQuantOptionsForm() override;

    /// Opens the risk matrix window modally without consequence names; set by the main window.
    std::function<void()> showRiskMatrix;

    TQuantOptionsEdit &edit() { return m_edit; }
    QTabWidget *pages() const { return m_pages; }
    QPushButton *applyButton() const { return m_buttons.apply; }
    QPushButton *acceptButton() const { return m_buttons.accept; }
    QPushButton *cancelButton() const { return m_buttons.cancel; }
    QPushButton *helpButton() const { return m_buttons.help; }

signals:
    /// The change set was stored ("Accept w/o close" or "Accept").
    void optionsApplied();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createBarrierPage();
    QWidget *createCondEventsPage();
    QWidget *createConsequencesPage();
    QWidget *createTimePage();
    QWidget *createManagementPage();
    QWidget *createRiskMatrixPage();
    QGroupBox *radioGroup(const QString &name, const QString &title, const QStringList &items, QButtonGroup *&buttons);

    /// Showing the dialog, then activating it: every tab's show action, nothing changed yet,
    /// and the controls this edition only shows disabled.
    void FormShow();
    void FormActivate();
    void showTab(int index);
    void showBarrierTab();
    void showCondEventsTab();
    void showConsequencesTab();
    void ShowSeverityList();
    void ShowTimeRelations();
    void showManagementTab();
    void showRiskMatrixTab();
    /// Leaving the severity memo after entering it; false when its lines were refused.
    bool memoExit();
    void BtnShowMatrixClick();
    /// SaveQuantificationOptions; false after an error box.
    bool applyChanges();
    void showHelp();

    TQuantOptionsEdit m_edit;
    QTabWidget *m_pages = nullptr;
    QButtonGroup *m_failureQuant = nullptr;
    QButtonGroup *m_condQuant = nullptr;
    QButtonGroup *m_eventQuant = nullptr;
    QButtonGroup *m_conseqQuant = nullptr;
    QButtonGroup *m_managementQuant = nullptr;
    QGroupBox *m_conseqGroup = nullptr;
    QGroupBox *m_managementGroup = nullptr;
    QLabel *m_severityLabel = nullptr;
    QPlainTextEdit *m_severityMemo = nullptr;
    bool m_memoEntered = false;
    std::array<QLineEdit *, TimeRelationCount> m_timeFields{};
    QLabel *m_freqUnit = nullptr;
    QTableWidget *m_frequencyClasses = nullptr;
    QPushButton *m_showMatrix = nullptr;
    TDialogButtons m_buttons;
};
