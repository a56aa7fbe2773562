#pragma once

#include "compare/comparison.h"

#include <QString>
#include <string_view>
#include <vector>

class TAbstractElement;

/// Option groups a derived value is shown through, so that a changed option can be named as the
/// cause of a changed value.
enum class OptionGroup : unsigned char { None, FailureScale, ValueScale, FrequencyClasses, Severities, Matrix };

/// One compared property of an element. Kept small: a large project has millions of them.
struct SnapshotProperty
{
    const char *name = ""; ///< a fixed text
    QString text;
    double number = 0;
    /// Descriptions: compared by a hash of the file's text and read from the element only when
    /// they differ, as most are long and never shown.
    quint64 hash = 0;
    /// References: the elements referred to, refCount indexes from refBegin in the snapshot's refs;
    /// text then holds their names. References compare by the elements they match, not by name.
    int refBegin = 0;
    int refCount = 0;
    unsigned char unit = 0; ///< index into the snapshot's units
    bool hasNumber = false;
    bool isReference = false;
    bool isDescription = false;
    bool risk = false;                       ///< a derived value of the risk
    OptionGroup options = OptionGroup::None; ///< for derived values
};

/// A run of a snapshot's properties, derived values or positions.
struct PropertyRange
{
    int begin = 0;
    int count = 0;
};

struct SnapshotElement
{
    const char *kind = "";      ///< the kind elements are matched within
    const char *shownKind = ""; ///< what the comparison calls it (the role of a condition)
    QString name;
    /// The ID as the file holds it; empty when it holds none. Points into the project's document
    /// (or a fixed text), so the project must stay open while the snapshot is compared.
    std::string_view id;
    int diagram = -1; ///< the diagram it shows in first; -1 when none
    int parent = -1;  ///< the owner of a management factor
    const TAbstractElement *object = nullptr;
    PropertyRange properties;
    PropertyRange derived;
    PropertyRange positions;
    /// Elements whose changes move this one's derived values (itself not included).
    std::vector<int> dependsOn;
};

struct RevisionSnapshot
{
    std::vector<SnapshotElement> elements;
    /// The element index of each diagram, in the project's order.
    std::vector<int> diagrams;
    std::vector<SnapshotProperty> properties;
    std::vector<SnapshotProperty> derived;
    std::vector<SnapshotProperty> positions;
    std::vector<int> refs;
    std::vector<QString> units{QString()};

    /// The value as a change shows it (descriptions read from the element).
    ChangeValue valueOf(const SnapshotElement &element, const SnapshotProperty &property) const;
};
