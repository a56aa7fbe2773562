/*
 * Keeps the set of custom terminologies as one XML document whose root has one child element per
 * terminology, and reads and writes that document at a fixed path under the application data
 * folder. Load swaps in a freshly parsed document only after checking its root tag, so a failed
 * read leaves the previous document in place. Stores handed out by Store are bound to the current
 * root. ApplyLocalTerminology reads the file, fills the named store and passes it to
 * ApplyTerminology. ResetNativeTerminology puts the native terms back and, if the user confirms,
 * rewrites the open project's terminology to the native name.
 */
#include "settings/terminology.h"

#include "settings/globaltexts.h"
#include "settings/settingsstore.h"
#include "settings/terms.h"
#include "support/environment.h"
#include "support/errors.h"
#include "support/messages.h"
#include "support/strlib.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The root tag is written into every new document and required of every loaded one.
const char kRootTag[] = "CustomTerms";

std::unique_ptr<TXMLDocument> NewTerminologyDocument()
{
    auto document = std::make_unique<TXMLDocument>();
    document->CreateDocumentElement(kRootTag);
    document->SetVersion(QStringLiteral("1.0"));
    document->SetEncoding(QStringLiteral("UTF-8"));
    return document;
}

TXMLNode ChildNamed(TXMLNode root, const QString &name)
{
    // A name that is not a valid XML name cannot be an element, so it is reported as absent
    // instead of being looked up; Contains and Remove then answer false for it.
    if (!IsXMLName(name))
        return {};
    return FindNode(root, name.toUtf8().constData());
}

} // namespace

QString TerminologyFileName()
{
    return AppDataFolder() + QStringLiteral("/CustomTerms.xml");
}

TerminologyFile::TerminologyFile() : m_document(NewTerminologyDocument()) {}

TerminologyFile::~TerminologyFile() = default;

bool TerminologyFile::Exists()
{
    return QFileInfo::exists(TerminologyFileName());
}

void TerminologyFile::Load()
{
    const QString fileName = TerminologyFileName();
    if (!QFileInfo::exists(fileName)) {
        // A missing file is not an error: the set in memory becomes empty and replaces whatever
        // was held before.
        m_document = NewTerminologyDocument();
        return;
    }
    // The file is parsed into a separate document, so m_document stays untouched if LoadFromFile
    // throws or the root check below fails.
    auto loaded = std::make_unique<TXMLDocument>();
    loaded->LoadFromFile(fileName, SettingsFileSizeLimit);
    const QString root = NodeName(loaded->DocumentElement());
    // The root must match the tag exactly; the message names the file, the root found and the root
    // expected.
    if (root != QLatin1String(kRootTag)) {
        throw EFileError(QStringLiteral("The terminology file \"%1\" has the root element \"%2\" instead of \"%3\".")
                             .arg(QDir::toNativeSeparators(fileName), root, QLatin1String(kRootTag)));
    }
    // This is reached only when the root matched, and it releases the old document here.
    m_document = std::move(loaded);
}

void TerminologyFile::Save() const
{
    m_document->SaveToFile(TerminologyFileName());
}

void TerminologyFile::Clear()
{
    // Only the root's children are removed, so a Save afterwards writes an empty but valid set.
    ClearChildren(m_document->DocumentElement());
}

QStringList TerminologyFile::Names() const
{
    QStringList names;
    for (const TXMLNode child : ChildElements(m_document->DocumentElement()))
        names.append(NodeName(child));
    return names;
}

bool TerminologyFile::Contains(const QString &name) const
{
    // The found node converts to false both for a missing child and for an invalid name.
    return bool(ChildNamed(m_document->DocumentElement(), name));
}

std::unique_ptr<TXMLSettings> TerminologyFile::Store(const QString &name)
{
    // The name is checked here because TXMLSettings uses it as an element name under the root.
    if (!IsXMLName(name))
        throw EConvertError(QStringLiteral("\"%1\" is no valid terminology name.").arg(name));
    return std::make_unique<TXMLSettings>(name, m_document->DocumentElement());
}

bool TerminologyFile::Remove(const QString &name)
{
    const TXMLNode root = m_document->DocumentElement();
    const TXMLNode child = ChildNamed(root, name);
    // RemoveChild is called only when the child exists, and its result becomes the answer.
    return child && RemoveChild(root, child);
}

void ApplyLocalTerminology(const QString &name)
{
    // An empty name leaves both CurrentTermsName and the terms untouched.
    if (name.isEmpty())
        return;
    // The name is recorded before any lookup, so it changes even when nothing is applied below or
    // when the load throws.
    CurrentTermsName = name;
    // The native name has no entry in the file, and without a file there is nothing to read; in
    // both cases the terms in force stay as they are.
    if (name == GlobalTexts::NativeTermsName || !TerminologyFile::Exists())
        return;
    TerminologyFile file;
    file.Load();
    // The file is read fresh on each call; the store is bound to the file's root and then filled
    // from its element by LoadFromXMLNode.
    const std::unique_ptr<TXMLSettings> stored = file.Store(name);
    stored->LoadFromXMLNode();
    TGenericSettings terms;
    // The store is copied into a generic store, the type that ApplyTerminology takes.
    terms.Assign(*stored);
    ApplyTerminology(terms);
}

QString ProjectTerminologyName()
{
    QString name;
    // The not-defined name is returned when there is no ProjectTerms or when it holds no TermsName
    // entry.
    if (ProjectTerms && ProjectTerms->GetSettings(QStringLiteral("TermsName"), name))
        return name;
    return GlobalTexts::NotDefinedTermsName.toString();
}

bool ResetNativeTerminology(bool keepOptionsLocal, bool keepOptionsProject, bool projectOpen, bool &changesSaved)
{
    RestoreNativeTerms();
    // With the native terms in force the name in force is "(Native)", whatever the project keeps;
    // a stale name would bring the old terminology back the next time the terminology dialog opens.
    CurrentTermsName = GlobalTexts::NativeTermsName.toString();
    // The local entry is removed and saved only when the flag is set and LocalOptions exists.
    if (keepOptionsLocal && LocalOptions) {
        LocalOptions->Remove(QStringLiteral("Terminology"));
        LocalOptions->Save();
    }
    // Without the flag, an open project or project terms, the project is left alone, and false
    // reports that.
    if (!(keepOptionsProject && projectOpen && ProjectTerms))
        return false;
    // Any answer other than Yes keeps the project's terminology.
    if (MessageDlg(GlobalTexts::ResetProjectTermsQuestion.toString(), MessageKind::Confirmation, mbYes | mbNo) != mbYes)
        return false;
    // Everything is cleared and only the name is written back, so the project keeps just a
    // TermsName of the native terminology.
    ProjectTerms->Clear();
    ProjectTerms->SetSettings(QStringLiteral("TermsName"), GlobalTexts::NativeTermsName.toString());
    // Into the document as well, as "Add to Project" does, so an autosave keeps the reset.
    ProjectTerms->SaveToXMLNode();
    // The project now differs from its saved file, so it is marked as unsaved.
    changesSaved = false;
    return true;
}
