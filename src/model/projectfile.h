#pragma once

#include "model/project.h"
#include "support/xmltools.h"

#include <memory>

/// A project together with the document it stays bound to while open.
struct TOpenedProject
{
    /// Must outlive Project, which reads descriptions and IDs from it at first use (hence declared first).
    std::unique_ptr<TXMLDocument> Document;
    std::unique_ptr<TBarrierProject> Project;
    /// False when the file's root is not a project (the message has been shown).
    bool Loaded = false;
};

/// Loads a project file into a new document and project. An error that abandons the load is
/// rethrown with the file's name in its message; running out of memory too, as an EFileError.
TOpenedProject LoadProjectFile(const QString &fileName);
/// The message for a project file that needs more memory than there is.
QString NotEnoughMemoryText(const QString &shownFileName);
