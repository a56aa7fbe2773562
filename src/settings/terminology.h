#pragma once

#include "support/xmltools.h"

#include <QString>
#include <QStringList>
#include <memory>

class TXMLSettings;

// Where terminologies are kept: the terminology file "CustomTerms.xml" in the application data
// folder, whose root "CustomTerms" holds one child per terminology, named after it, with a
// terminology store in the XML settings form; and the open project's "ProjectTerminology".

/// Full path of the terminology file.
QString TerminologyFileName();

/// The terminology file held in memory.
class TerminologyFile
{
public:
    /// An empty set: root "CustomTerms" under a version 1.0, UTF-8 declaration.
    TerminologyFile();
    ~TerminologyFile();
    TerminologyFile(const TerminologyFile &) = delete;
    TerminologyFile &operator=(const TerminologyFile &) = delete;

    static bool Exists();
    /// Reads the terminology file; a missing file gives an empty set. Throws EFileError naming the
    /// file when it cannot be read or parsed or has another root, and keeps the set it had.
    /// Stores opened before a successful Load are bound to the old document and must not be used.
    void Load();
    /// Writes the set atomically; throws EFileError naming the file.
    void Save() const;
    /// Removes every terminology; the root and the declaration stay.
    void Clear();

    /// The terminology names in the order in which they were first saved.
    QStringList Names() const;
    bool Contains(const QString &name) const;
    /// A store bound to the terminology's element, appended when missing; not loaded. Throws
    /// EConvertError when name is no valid terminology name.
    std::unique_ptr<TXMLSettings> Store(const QString &name);
    /// Removes the terminology's element; false when there is none.
    bool Remove(const QString &name);

    TXMLDocument &Document() { return *m_document; }

private:
    std::unique_ptr<TXMLDocument> m_document;
};

/// Makes name the terminology in force and applies it from the terminology file, over the terms in
/// force, when the file exists; does nothing for an empty name, and "(Native)" looks up nothing.
/// Throws EFileError for an unreadable file, EConvertError for a name that is no valid name.
void ApplyLocalTerminology(const QString &name);

/// "TermsName" of ProjectTerms, or "(Not defined)" when there is no project terminology.
QString ProjectTerminologyName();

/// "Reset Native Terminology": native terms; with keepOptionsLocal, "Terminology" leaves
/// LocalOptions, which is saved; with keepOptionsProject and a project open, asks whether the
/// project's terminology goes too and, on Yes, empties ProjectTerms but for "TermsName" "(Native)",
/// in the project document too, and clears changesSaved. True when the project's terminology was reset. The caller refreshes
/// the windows and the quantification texts afterwards in every case.
bool ResetNativeTerminology(bool keepOptionsLocal, bool keepOptionsProject, bool projectOpen, bool &changesSaved);
