#pragma once

#include "model/projectfile.h"

#include "appearance/graphicsoptions.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class TGenericSettings;

/// Options are kept in LocalOptions and changes are merged into it ("Save Options Locally").
extern bool KeepOptionsLocal;
/// Changes are merged into the open project's ProjectOptions.
extern bool KeepOptionsProject;

/// The most entries the severity and frequency class lists may hold; a longer stored list is not
/// read. A real risk matrix has about ten of each, and the matrix holds one cell per pair, so this
/// many already make ten thousand cells.
inline constexpr qsizetype MaxClassListEntries = 100;

/// Both switches as at program start (on).
void ResetOptionsGlobals();

/// One key of the option set: a row of the key table from which reading, writing and the dialogs'
/// stores take the key, the global it sets and how. A record's key is the prefix of its entries.
struct TOptionKey
{
    QString Key;
    /// Sets the global from the store when the store holds the key (see ReadOptions).
    std::function<void(const TGenericSettings &store, const QString &key)> Read;
    /// Writes the global into the store; empty for a key that is only read ("Terminology").
    std::function<void(TGenericSettings &store, const QString &key)> Write;
    /// Integer keys: the values a store may give; outside them the key takes Default.
    std::optional<TOptionRange> Range;
    int Default = 0;
};

/// Every key, in the fixed order of reading and writing.
const std::vector<TOptionKey> &OptionKeys();
/// The row of the key; null for none.
const TOptionKey *OptionKeyOf(const QString &name);
/// Writes the named keys, in that order, as WriteOptions writes them.
void WriteOptionKeys(TGenericSettings &store, const QStringList &names);

/// Applies every option key the store holds with a non-empty value, in the fixed key order.
/// A malformed number or Boolean throws EConvertError naming the key; the keys before it stay read.
void ReadOptions(const TGenericSettings &store);
/// Writes the whole option set except "Terminology" into the store, in the fixed key order.
void WriteOptions(TGenericSettings &store);

/// Appearance defaults and quantification defaults together: what every open starts from.
void SetDefaultOptionSet();

/// Opens a project file as the viewer and the command-line tool do: loads the model, binds
/// ProjectOptions and ProjectTerms to the document, then defaults, local options, the project's
/// terminology and captions, and the project's options, in that order. A malformed option is
/// reported in an error box and the opening goes on; errors of the project file itself are thrown.
TOpenedProject OpenProjectWithOptions(const QString &fileName);
/// The options part of OpenProjectWithOptions, for a project loaded already (LoadProjectFile).
void ApplyProjectOptions(TOpenedProject &opened);

/// The folder and file of the local options; created (not read) when missing.
void EnsureLocalOptions();

/// The "Save Options Locally" switch: stored in AppSettings; switching on writes the whole option
/// set into LocalOptions, switching off empties it, so no option stays on the computer. Both saved.
void SetKeepOptionsLocal(bool on);
/// Keeps one option entry where options are kept: the project's store (written into the document)
/// when a project is open and KeepOptionsProject is on, LocalOptions (saved) when KeepOptionsLocal is on.
void StoreOptionEntry(const QString &key, const QString &value);
