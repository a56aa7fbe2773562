#pragma once

#include "support/mathtools.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class TAbstractElement;
class TBarrierProject;

// Two revisions of a project compared as a reviewer reads them: elements added, removed, renamed
// or changed, the derived values (operational PFDs, consequence and critical event values, their
// classes, cells and matrix colours) that moved, and the options and terms. Each revision is first
// turned into a snapshot while its own options are in force, so its values are those its user saw.

enum class ChangeType : unsigned char { Added, Removed, Renamed, Changed, Derived };

/// "added", "removed", "renamed", "changed", "derived".
QString ChangeTypeText(ChangeType type);

/// An old or new value: a text (names of referred elements included) or a number with its unit.
struct ChangeValue
{
    QString text;
    std::optional<Extended> number;
    QString unit;

    static ChangeValue ofText(const QString &text) { return {text, std::nullopt, {}}; }
    static ChangeValue ofNumber(Extended value, const QString &unit = {}) { return {{}, value, unit}; }
    bool isEmpty() const { return !number && text.isEmpty(); }
    /// The number in the project file's format (15 significant digits) with its unit, or the text.
    QString displayText() const;
};

/// One line of the comparison.
struct RevisionChange
{
    QString kind;    ///< the element's kind; for conditions the role they play ("Consequence")
    QString diagram; ///< where it shows (the old diagram for a removed element); empty when none
    QString element; ///< the name (the new one of a renamed element)
    ChangeType change = ChangeType::Changed;
    QString property; ///< empty for added and removed elements
    ChangeValue oldValue;
    ChangeValue newValue;
    QString cause; ///< for derived changes, what changed them where that can be told
    /// A derived value of the risk (consequence or critical event value, class, cell, colour).
    bool risk = false;
    /// The element in the revision that has it (the old one for a removed element; for a
    /// management factor, its owner): valid only while that revision's project is open. Null for
    /// options and terms.
    const TAbstractElement *object = nullptr;
    /// Index of the diagram in that revision; -1 when none.
    int diagramIndex = -1;
    /// The old revision's element and diagram, for removed, renamed and changed elements.
    const TAbstractElement *oldObject = nullptr;
    int oldDiagramIndex = -1;
};

struct RevisionSnapshot;
struct TOpenedProject;

/// Takes the snapshot of a project opened with its options: they must be the ones in force
/// (OpenProjectWithOptions, or the viewer's open project). Brings the condition roles up to date.
/// Positions are taken only when asked for.
std::shared_ptr<RevisionSnapshot> TakeRevisionSnapshot(TBarrierProject &project, bool positions = false);

/// Opens the file as the viewer does, takes its snapshot under its own options and puts the
/// options, terms and project stores in force before back as they were. The opened project is
/// kept in opened (when given) so that the snapshot's elements can be shown; otherwise released.
/// Throws EVantrixError when the file cannot be opened or is no project.
std::shared_ptr<RevisionSnapshot> SnapshotOfProjectFile(const QString &fileName, bool positions = false,
                                                        TOpenedProject *opened = nullptr);

struct CompareSettings
{
    /// Positions of elements and diagram extents; without it a moved element is no change.
    bool positions = false;
};

struct RevisionComparison
{
    QString oldName; ///< file names as given
    QString newName;
    std::vector<RevisionChange> changes;
};

/// The changes from old to new, in the order of the diagrams and then of the elements in the new
/// revision, removed elements where they stood in the old; options and terms first. Elements are
/// matched by ID (kind by kind; IDs missing or repeated are not used), then by kind and name.
/// Linear in the size of the snapshots.
std::vector<RevisionChange> CompareRevisions(const RevisionSnapshot &oldRevision, const RevisionSnapshot &newRevision,
                                             const CompareSettings &settings = {});

/// Both files opened and compared; throws EVantrixError when one cannot be opened.
RevisionComparison CompareProjectFiles(const QString &oldFile, const QString &newFile,
                                       const CompareSettings &settings = {});
