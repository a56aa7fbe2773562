/*
 * Holds the state of the terminology dialog: an entry list, a grid of term cells and a working
 * settings set m_working. The entry list holds the terminology file's names, then the project's
 * terminology when it is named, the native name and an add-new entry. Selecting an entry loads a
 * set into m_working and applies it to the terms in force at once. CollectTerms copies the name
 * field and the edited cells into m_working and into the terms. Accept stores the set in the file
 * and the local options, AddToProject stores it in the project's terms, and Cancel restores what
 * was in force at activation. Activate must run before entries are used: it loads the file,
 * rebuilds the list and records the name Cancel returns to.
 */
#include "options/terminologyedit.h"

#include "options/options.h"
#include "quantification/quantification.h"
#include "settings/globaltexts.h"
#include "settings/terms.h"
#include "support/errors.h"
#include "support/messages.h"
#include "support/strlib.h"

namespace {

// The key inside a terminology set that holds the set's own name.
const QString kTermsName = QStringLiteral("TermsName");
const QString kProjectEntryPrefix = QStringLiteral("Current project terminology: ");
const QString kAddNewEntry = QStringLiteral("(Add new terminology)");
// Grid placeholder for a term equal to its native text. CollectTerms skips it.
const QString kSingleSpace = QStringLiteral(" ");

QString nativeName()
{
    return GlobalTexts::NativeTermsName.toString();
}

} // namespace

QString TerminologyNameWarning()
{
    return QStringLiteral("The terminology name shall consist of letters, digits, or an underscore. "
                          "The first character may not be a digit");
}

// The grid starts from the terms in force; the entry list stays empty until Activate.
TTerminologyEdit::TTerminologyEdit() : m_nameField(nativeName()), m_editedName(nativeName())
{
    fillTermsGrid();
}

void TTerminologyEdit::Activate()
{
    // A file that cannot be read stays as it is, and so does the dialog: Load keeps the set it had.
    const bool existed = TerminologyFile::Exists();
    m_file.Load();
    // Only an absent file is written here, creating it from what Load left. An existing file is
    // not rewritten.
    if (!existed) {
        try {
            m_file.Save();
        } catch (const EVantrixError &error) {
            // The dialog still works in memory; "Accept" tries the file again.
            MessageDlg(error.message(), MessageKind::Error, mbOK);
        }
    }
    fillTerminologyList();
    // The grid is rebuilt from the terms in force, not from a set, and the name is remembered for
    // Cancel.
    m_working.Clear();
    fillTermsGrid();
    m_nameAtActivation = CurrentTermsName;

    // The project entry wins when the project's set carries the current name. Otherwise the file
    // or native entry of that name is chosen. When neither exists, nothing is selected and the
    // name field shows the current name.
    int entry = -1;
    if (ProjectTerms && m_projectTermsName == CurrentTermsName)
        entry = int(m_entries.indexOf(projectEntry()));
    if (entry < 0)
        entry = int(m_entries.indexOf(CurrentTermsName));
    if (entry >= 0) {
        SelectEntry(entry);
    } else {
        m_selected = -1;
        m_nameField = CurrentTermsName;
        m_editedName = CurrentTermsName;
    }
}

QString TTerminologyEdit::projectEntry() const
{
    return kProjectEntryPrefix + m_projectTermsName;
}

void TTerminologyEdit::fillTerminologyList()
{
    // File names come first, at indices 0 to m_fileEntryCount - 1. With two file names and a named
    // project set there are five entries, the project entry at index 2.
    m_entries = m_file.Names();
    m_fileEntryCount = int(m_entries.size());
    // Without a project set that has a name, this holds the not-defined name and no project entry
    // is added.
    m_projectTermsName = GlobalTexts::NotDefinedTermsName.toString();
    QString name;
    if (ProjectTerms && ProjectTerms->GetSettings(kTermsName, name)) {
        m_projectTermsName = name;
        m_entries.append(projectEntry());
    }
    m_entries.append(nativeName());
    m_entries.append(kAddNewEntry);
}

void TTerminologyEdit::fillTermsGrid()
{
    m_cells.clear();
    for (int r = 0; r < TermCount(); ++r)
        m_cells.append(TermText(r) != TermNativeText(r) ? TermText(r) : kSingleSpace);
}

void TTerminologyEdit::SetCell(int index, const QString &text)
{
    // No longer than a term read from a file may be, so that what is stored reads back.
    if (index >= 0 && index < m_cells.size())
        m_cells[index] = text.left(MaxTermLength);
}

void TTerminologyEdit::applyWorking()
{
    // Native terms first, so any term the working set lacks shows its native text rather than the
    // previous set's.
    RestoreNativeTerms();
    ApplyTerminology(m_working);
    fillTermsGrid();
}

void TTerminologyEdit::SelectEntry(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    const QString entry = m_entries.at(index);
    if (index < m_fileEntryCount) {
        // The name is taken from the file again, not from the entry text. File names lead the
        // list, so the index matches.
        const QString name = m_file.Names().value(index);
        // Store refuses a name that is no terminology name before anything changes here.
        const std::unique_ptr<TXMLSettings> stored = m_file.Store(name);
        stored->LoadFromXMLNode();
        m_selected = index;
        m_editedName = name;
        m_nameField = name;
        m_working.Assign(*stored);
        applyWorking();
    } else if (ProjectTerms && index == m_fileEntryCount && entry == projectEntry()) {
        m_selected = index;
        m_working.Assign(*ProjectTerms);
        QString name;
        m_working.GetSettings(kTermsName, name);
        m_editedName = name;
        m_nameField = name;
        applyWorking();
    } else if (entry == nativeName()) {
        m_selected = index;
        // m_working and the grid are left as they were; only the terms in force and the names
        // change.
        RestoreNativeTerms();
        m_nameField = nativeName();
        m_editedName = nativeName();
    } else if (entry == kAddNewEntry) {
        m_selected = index;
        // The new set holds only its name, taken from the name field. With native terms restored,
        // every grid cell becomes the placeholder.
        m_working.Clear();
        m_working.SetSettings(kTermsName, m_nameField);
        m_editedName = m_nameField;
        RestoreNativeTerms();
        fillTermsGrid();
    }
}

bool TTerminologyEdit::CollectTerms()
{
    // The native name is refused as well, so it can never be stored as a file set.
    if (m_nameField.isEmpty() || m_nameField == nativeName()) {
        MessageDlg(QStringLiteral("The object in this form still has an empty name"), MessageKind::Warning, mbOK);
        return false;
    }
    m_editedName = m_nameField;
    m_working.SetSettings(kTermsName, m_nameField);
    for (int r = 0; r < TermCount() && r < m_cells.size(); ++r) {
        const QString &cell = m_cells.at(r);
        // A single space marks a term left as it is; an empty cell removes the entry.
        if (cell == kSingleSpace)
            continue;
        // Each collected term is put in force at once, not only into the working set.
        SetTermText(r, cell);
        m_working.SetSettings(TermKey(r), cell);
    }
    return true;
}

bool TTerminologyEdit::Accept()
{
    CurrentTermsName = m_editedName;
    // The native choice stores nothing in the file, and the local options drop the key, so the
    // native name is the default.
    const bool native = m_editedName == nativeName();
    if (!native) {
        if (!IsXMLName(m_editedName)) {
            MessageDlg(TerminologyNameWarning(), MessageKind::Warning, mbOK);
            return false;
        }
        if (!CollectTerms())
            return false;
        // The set of that name is replaced by the working set in the file's document. The Save
        // below writes it to disk.
        const std::unique_ptr<TXMLSettings> stored = m_file.Store(m_editedName);
        stored->Assign(m_working);
        stored->SaveToXMLNode();
    }
    // The file first: the local options must not name a terminology the file lacks.
    m_file.Save();
    if (KeepOptionsLocal) {
        EnsureLocalOptions();
        if (native)
            LocalOptions->Remove(QStringLiteral("Terminology"));
        else
            LocalOptions->SetSettings(QStringLiteral("Terminology"), m_editedName);
        LocalOptions->Save();
    }
    QString names;
    // Only with an open project whose options lack FrequencyClassNames are the names reset to the
    // four terms of the new terminology. Otherwise the project's names stay.
    if (ProjectOptions && !ProjectOptions->GetSettings(QStringLiteral("FrequencyClassNames"), names)) {
        FrequencyClassNames = {Term(QStringLiteral("Frequent")), Term(QStringLiteral("Probable")),
                               Term(QStringLiteral("Improbable")), Term(QStringLiteral("Very Improbable"))};
    }
    RefreshQuantificationTexts();
    return true;
}

void TTerminologyEdit::AddToProject(bool &changesSaved)
{
    if (m_editedName == nativeName()) {
        // Without an open project, choosing the native name changes nothing here.
        if (ProjectTerms) {
            ProjectTerms->Clear();
            ProjectTerms->SaveToXMLNode();
            changesSaved = false;
        }
        return;
    }
    if (!IsXMLName(m_editedName)) {
        MessageDlg(TerminologyNameWarning(), MessageKind::Warning, mbOK);
        return;
    }
    if (!CollectTerms())
        return;
    // Without a project, the terms were still collected and put in force, but are stored nowhere.
    if (ProjectTerms) {
        // Into the document as well, so an autosave keeps it and Cancel does not take it back.
        ProjectTerms->Assign(m_working);
        ProjectTerms->SaveToXMLNode();
        changesSaved = false;
    }
}

void TTerminologyEdit::Cancel()
{
    RestoreNativeTerms();
    // Choosing entries applied their names too; the name in force goes back with the terms.
    CurrentTermsName = m_nameAtActivation;
    // A native name at activation needs only the restore above.
    if (m_nameAtActivation == nativeName())
        return;
    if (ProjectTerms && m_nameAtActivation == m_projectTermsName) {
        // ProjectTerms is rebuilt from its node in the document, so it returns to what was last
        // written there, including an earlier AddToProject.
        const TXMLNode root = ProjectTerms->Node().parent();
        ProjectTerms = std::make_unique<TXMLSettings>(QStringLiteral("ProjectTerminology"), root);
        ProjectTerms->LoadFromXMLNode();
        ApplyTerminology(*ProjectTerms);
        return;
    }
    // As the file holds it: what this visit deleted or added there was never saved.
    m_file.Load();
    // A name the file no longer holds falls back to the native name and native terms.
    if (!m_file.Contains(m_nameAtActivation)) {
        CurrentTermsName = nativeName();
        return;
    }
    const std::unique_ptr<TXMLSettings> stored = m_file.Store(m_nameAtActivation);
    stored->LoadFromXMLNode();
    m_working.Assign(*stored);
    ApplyTerminology(m_working);
}

void TTerminologyEdit::DeleteEntry(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    // The entry text becomes the edited name even for the project, native or add-new entry, which
    // the file lacks, so they only get the message.
    m_editedName = m_entries.at(index);
    if (!m_file.Contains(m_editedName)) {
        MessageDlg(QStringLiteral("Terminology ") + m_editedName + QStringLiteral(" not found in repository - no action"),
                   MessageKind::Plain, mbOK);
        return;
    }
    if (MessageDlg(QStringLiteral("Do you really want to delete the terminology ") + m_editedName,
                   MessageKind::Confirmation, mbYes | mbNo) != mbYes)
        return;
    // The removal is not saved here: Accept's Save writes it, and Cancel's reload can bring it
    // back.
    m_file.Remove(m_editedName);
    RestoreNativeTerms();
    m_nameField = nativeName();
    m_editedName = nativeName();
    fillTerminologyList();
    fillTermsGrid();
    // Indices have shifted after the rebuild, so no entry stays selected.
    m_selected = -1;
}
