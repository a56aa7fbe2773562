#pragma once

#include "options/terminologyedit.h"
#include "shell/dialogbuttons.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

/// "Customized Terminology": choose, create, edit, delete and apply terminologies of the
/// terminology file and of the open project (TTerminologyEdit holds the rules).
class TCustomTermsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCustomTermsForm(QWidget *parent = nullptr);
    ~TCustomTermsForm() override;

    /// Activates the dialog and shows it modally. A terminology file that cannot be read is named in
    /// an error box and the dialog does not open (Rejected).
    int exec() override;
    /// The activation; false, after the error box, when the terminology file cannot be read.
    bool activate();

    TTerminologyEdit &edit() { return m_edit; }
    QComboBox *terminologyList() const { return m_list; }
    QLineEdit *nameField() const { return m_name; }
    QTableWidget *termsGrid() const { return m_grid; }
    QPushButton *acceptButton() const { return m_buttons.accept; }
    QPushButton *addToProjectButton() const { return m_addToProject; }
    QPushButton *cancelButton() const { return m_buttons.cancel; }
    QPushButton *helpButton() const { return m_buttons.help; }
    /// The list's context menu item "Delete Terminology from user's local data?".
    void deleteSelectedTerminology();

public slots:
    /// Cancel (also Esc): the terminology in force at activation comes back.
    void reject() override;

private:
    void showState();
    void commitEdits();
    void entryChosen(int index);
    /// "Accept": the edits stored; false, after an error box, when they could not be.
    bool acceptEdits();
    void addToProjectClicked();

    TTerminologyEdit m_edit;
    QComboBox *m_list = nullptr;
    QLineEdit *m_name = nullptr;
    QTableWidget *m_grid = nullptr;
    TDialogButtons m_buttons;
    QPushButton *m_addToProject = nullptr;
    bool m_filling = false;
};
