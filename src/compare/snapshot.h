#pragma once

#include "compare/comparison.h"

#include <QString>
#include <vector>

class TAbstractElement;

/// Option groups a derived value is shown through, so that a changed option can be named as the
/// cause of a changed value.
enum class OptionGroup : unsigned char { None, FailureScale, ValueScale, FrequencyClasses, Severities, Matrix };

/// One compared property of an element.
struct SnapshotProperty
{
    SnapshotProperty() = default;
    SnapshotProperty(const char *propertyName, ChangeValue propertyValue = {})
        : name(propertyName), value(std::move(propertyValue))
    {
    }

    const char *name = ""; ///< a fixed text
    ChangeValue value;
    /// For references: the elements referred to, as indexes into the snapshot's elements; the value's
    /// text holds their names. References compare by the elements they match, not by name.
    std::vector<int> refs;
    bool isReference = false;
    OptionGroup options = OptionGroup::None; ///< for derived values
    bool risk = false;                       ///< a derived value of the risk
};

struct SnapshotElement
{
    const char *kind = "";  ///< the kind elements are matched within
    QString shownKind;      ///< what the comparison calls it (the role of a condition)
    QString name;
    QString id;             ///< empty when the file holds none
    int diagram = -1;       ///< the diagram it shows in first; -1 when none
    int parent = -1;        ///< the owner of a management factor
    const TAbstractElement *object = nullptr;
    std::vector<SnapshotProperty> properties;
    std::vector<SnapshotProperty> derived;
    std::vector<SnapshotProperty> positions;
    /// Elements whose changes move this one's derived values (itself not included).
    std::vector<int> dependsOn;
};

struct RevisionSnapshot
{
    std::vector<SnapshotElement> elements;
    /// The element index of each diagram, in the project's order.
    std::vector<int> diagrams;
};
