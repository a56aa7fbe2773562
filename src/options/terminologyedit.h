#pragma once

#include "settings/settingsstore.h"
#include "settings/terminology.h"

#include <QString>
#include <QStringList>

// The rules behind the "Customized Terminology" dialog: the list of terminologies, the grid of the
// 82 terms, the working store, and choosing, collecting, accepting, adding to the project,
// cancelling and deleting. The dialog shows this state and forwards what the user does.

/// The warning for a name that is no valid terminology name.
QString TerminologyNameWarning();

class TTerminologyEdit
{
public:
    TTerminologyEdit();

    /// Activation: reads the terminology file (a missing one is started empty and saved), fills the
    /// list and the grid, remembers the terminology in force and chooses its entry. Throws EFileError
    /// naming the file when it cannot be read or parsed; the file is left alone and nothing changes.
    void Activate();

    /// The list entries (FillTerminologyList): the file's terminologies, the project's, "(Native)"
    /// and "(Add new terminology)".
    const QStringList &Entries() const { return m_entries; }
    /// The entry shown in the list; -1 when the list shows none.
    int SelectedEntry() const { return m_selected; }

    /// The text of the name field.
    QString NameField() const { return m_nameField; }
    /// The user typed into the name field.
    void SetNameField(const QString &text) { m_nameField = text; }
    /// The name field lost the focus: the edited name becomes its text.
    void NameFieldLeft() { m_editedName = m_nameField; }
    QString EditedName() const { return m_editedName; }
    /// CurrentTermsName when the dialog was activated.
    QString NameAtActivation() const { return m_nameAtActivation; }

    /// The customised column of the grid, one cell per term: the text in force where it differs
    /// from the native text, a single space where it does not.
    const QStringList &Cells() const { return m_cells; }
    /// The user edited the customised cell of term index.
    void SetCell(int index, const QString &text);

    /// The user chose a list entry.
    void SelectEntry(int index);
    /// Takes the customised cells into the terms in force and the working store; false, after the
    /// warning "The object in this form still has an empty name", when the name field is empty or
    /// "(Native)".
    bool CollectTerms();
    /// "Accept": false while the dialog must stay open (a name that is no valid terminology name
    /// is refused with TerminologyNameWarning()). Writes the terminology file atomically; throws
    /// EFileError naming a file that cannot be written, which keeps its old content.
    bool Accept();
    /// "Add to Project": the working store becomes the project's terminology, also in the project
    /// document. Clears changesSaved when it changes it.
    void AddToProject(bool &changesSaved);
    /// Cancel: the terminology in force at activation comes back, from the project or the file.
    void Cancel();
    /// The list's context menu: removes the entry's terminology from the dialog's document after
    /// the question; the file changes only with a later "Accept".
    void DeleteEntry(int index);

    const TGenericSettings &WorkingStore() const { return m_working; }
    /// The dialog's copy of the terminology file.
    TerminologyFile &File() { return m_file; }

private:
    void fillTerminologyList();
    void fillTermsGrid();
    void applyWorking();
    QString projectEntry() const;

    TerminologyFile m_file;
    TGenericSettings m_working;
    QStringList m_entries;
    QStringList m_cells;
    int m_selected = -1;
    int m_fileEntryCount = 0;
    QString m_nameField;
    QString m_editedName;
    QString m_nameAtActivation;
    QString m_projectTermsName;
};
