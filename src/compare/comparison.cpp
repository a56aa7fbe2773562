/*
 * Compares two revision snapshots of a project and lists what changed, element by element. A
 * Comparer pairs old with new elements in fixed passes: the project, then diagrams, then the other
 * elements, then the factors under their owners. Each pass sees only what earlier passes left
 * unmatched. It then finds each matched element's own property changes, which also supply the
 * causes named for derived values. Last it walks the new revision in order, puts each removed
 * element after its nearest kept predecessor, and emits added, removed, renamed, changed and
 * derived entries. CompareProjectFiles turns two files into snapshots and keeps both projects open
 * while they are compared.
 */
#include "compare/comparison.h"

#include "compare/snapshot.h"
#include "model/projectfile.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <unordered_map>

// Gives the lower-case word shown for a change type; a value outside the enum gets an empty
// string.
QString ChangeTypeText(ChangeType type)
{
    switch (type) {
    case ChangeType::Added:
        return QStringLiteral("added");
    case ChangeType::Removed:
        return QStringLiteral("removed");
    case ChangeType::Renamed:
        return QStringLiteral("renamed");
    case ChangeType::Changed:
        return QStringLiteral("changed");
    case ChangeType::Derived:
        return QStringLiteral("derived");
    }
    return {};
}

QString ChangeValue::displayText() const
{
    // A value without a number is shown as its text. A number is formatted with FloatToStrUS and
    // followed by a space and its unit when it has one.
    if (!number)
        return text;
    const QString value = FloatToStrUS(*number);
    return unit.isEmpty() ? value : value + QLatin1Char(' ') + unit;
}

namespace {

/// The option keys through which each group of derived values is shown.
QStringList optionKeysOf(OptionGroup group)
{
    // None and any value outside the enum fall through to an empty list, so such a derived value
    // names no option among its causes.
    switch (group) {
    case OptionGroup::None:
        break;
    case OptionGroup::FailureScale:
        return {QStringLiteral("FailureQuantification")};
    case OptionGroup::ValueScale:
        return {QStringLiteral("EventQuantification"), QStringLiteral("ConditionQuantification"),
                QStringLiteral("MonthsPerYear"), QStringLiteral("DaysPerYear"), QStringLiteral("DaysPerWeek")};
    case OptionGroup::FrequencyClasses:
        return {QStringLiteral("FrequencyClassList"), QStringLiteral("FrequencyClassNames")};
    case OptionGroup::Severities:
        return {QStringLiteral("ConsequenceQuantification"), QStringLiteral("SeverityList"),
                QStringLiteral("FrequencyClassList"), QStringLiteral("FrequencyClassNames")};
    case OptionGroup::Matrix:
        return {QStringLiteral("MatrixColorString"), QStringLiteral("ConsequenceQuantification"),
                QStringLiteral("SeverityList"), QStringLiteral("FrequencyClassList")};
    }
    return {};
}

// Holds the matching between two revisions and builds the list of changes. run() must be called
// once: it fills the maps and per-element tables that the other members read.
class Comparer
{
public:
    // The element vectors are held by reference, so both snapshots must outlive the Comparer. Both
    // maps start at -1 on every side, meaning unmatched.
    Comparer(const RevisionSnapshot &oldRevision, const RevisionSnapshot &newRevision, const CompareSettings &settings)
        : m_old(oldRevision.elements), m_new(newRevision.elements), m_oldRevision(oldRevision),
          m_newRevision(newRevision), m_settings(settings), m_oldToNew(m_old.size(), -1), m_newToOld(m_new.size(), -1)
    {
    }

    std::vector<RevisionChange> run();

private:
    // Compares the pointers first, since kinds are usually the same literal, and falls back to
    // comparing the strings.
    bool isKind(const SnapshotElement &element, const char *kind) const
    {
        return element.kind == kind || qstrcmp(element.kind, kind) == 0;
    }
    // Keeps the two maps mirror images of each other. Callers pair only elements that are still
    // unmatched on both sides.
    void pair(int oldIndex, int newIndex)
    {
        m_oldToNew[std::size_t(oldIndex)] = newIndex;
        m_newToOld[std::size_t(newIndex)] = oldIndex;
    }
    template<class Filter> void matchByID(Filter filter);
    template<class Filter, class OldScope, class NewScope>
    void matchByName(Filter filter, OldScope oldScope, NewScope newScope);
    int newDiagramOfOld(const SnapshotElement &element) const;

    bool sameValue(const SnapshotProperty &oldProperty, const SnapshotProperty &newProperty) const;
    enum class PropertyList { Properties, Derived, Positions };
    void compareProperties(int oldIndex, int newIndex, PropertyList which, ChangeType type,
                           std::vector<RevisionChange> &out);
    QString causeOf(int oldIndex, int newIndex, const SnapshotProperty &property) const;
    RevisionChange changeOf(int oldIndex, int newIndex, ChangeType type) const;
    QString diagramName(const std::vector<SnapshotElement> &elements, const RevisionSnapshot &revision,
                        int diagram) const;
    void changesOfElement(int oldIndex, int newIndex, std::vector<RevisionChange> &out);

    const std::vector<SnapshotElement> &m_old;
    const std::vector<SnapshotElement> &m_new;
    const RevisionSnapshot &m_oldRevision;
    const RevisionSnapshot &m_newRevision;
    CompareSettings m_settings;
    // Index of the matched new element for each old element, or -1; m_newToOld is the reverse map.
    std::vector<int> m_oldToNew;
    std::vector<int> m_newToOld;
    // Elements of the new revision whose own properties changed, and their names for causes.
    std::vector<QStringList> m_changedProperties;
    // The property changes of each matched element, found once for the causes and then listed.
    std::vector<std::vector<RevisionChange>> m_ownChanges;
    // Names of option elements that changed, were added or were removed. Derived values whose
    // option group reads one of these keys name it as a cause.
    QSet<QString> m_changedOptions;
};

// Pairs elements whose kind and non-empty ID occur exactly once among the unmatched, filtered
// elements on each side. An ID that is repeated on either side matches nothing, so the name passes
// decide those elements.
template<class Filter> void Comparer::matchByID(Filter filter)
{
    // Kind -> ID -> element, or -2 when the ID is repeated within the kind. IDs are the files' own
    // bytes, looked at in place.
    using IDs = std::unordered_map<std::string_view, std::unordered_map<std::string_view, int>>;
    auto index = [&](const std::vector<SnapshotElement> &elements, const std::vector<int> &matched) {
        IDs ids;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const SnapshotElement &element = elements[i];
            // Elements without an ID, those already paired by an earlier pass and those outside
            // this pass are left out of the index.
            if (element.id.empty() || matched[i] >= 0 || !filter(element))
                continue;
            // A second element with the same kind and ID marks the entry -2, and it stays -2
            // however many more repeats follow.
            const auto [found, added] = ids[element.kind].try_emplace(element.id, int(i));
            if (!added)
                found->second = -2;
        }
        return ids;
    };
    const IDs oldIDs = index(m_old, m_oldToNew);
    const IDs newIDs = index(m_new, m_newToOld);
    for (const auto &[kind, ids] : oldIDs) {
        const auto other = newIDs.find(kind);
        if (other == newIDs.end())
            continue;
        for (const auto &[id, element] : ids) {
            // An ID repeated in the old revision is skipped; one repeated in the new revision is
            // caught by the check below.
            if (element < 0)
                continue;
            const auto found = other->second.find(id);
            if (found != other->second.end() && found->second >= 0)
                pair(element, found->second);
        }
    }
}

// Pairs unmatched elements of the same kind, scope and name in file order. With two old and three
// new "Fire" in one scope, the first old takes the first new, the second old takes the second new,
// and the third new stays unmatched and is later listed as added.
template<class Filter, class OldScope, class NewScope>
void Comparer::matchByName(Filter filter, OldScope oldScope, NewScope newScope)
{
    // kind + scope + name -> the unmatched new elements of that key, in order, and a cursor.
    struct Queue
    {
        std::vector<int> elements;
        std::size_t next = 0;
    };
    // The 0x1F separators keep kind, scope and name apart, so different triples cannot make the
    // same key.
    auto keyOf = [](const SnapshotElement &element, qint64 scope) {
        return QLatin1String(element.kind) + QChar(0x1F) + QString::number(scope) + QChar(0x1F) + element.name;
    };
    QHash<QString, Queue> queues;
    // The queues are filled in new-file order, which gives the pairing its order.
    for (std::size_t i = 0; i < m_new.size(); ++i)
        if (m_newToOld[i] < 0 && filter(m_new[i]))
            queues[keyOf(m_new[i], newScope(int(i)))].elements.push_back(int(i));
    for (std::size_t i = 0; i < m_old.size(); ++i) {
        if (m_oldToNew[i] >= 0 || !filter(m_old[i]))
            continue;
        auto found = queues.find(keyOf(m_old[i], oldScope(int(i))));
        if (found == queues.end())
            continue;
        Queue &queue = *found;
        // Moves the cursor past entries that are already paired before this old element takes the
        // next free one.
        while (queue.next < queue.elements.size() && m_newToOld[std::size_t(queue.elements[queue.next])] >= 0)
            ++queue.next;
        if (queue.next < queue.elements.size())
            pair(int(i), queue.elements[queue.next++]);
    }
}

// Gives the scope an old element's diagram has in the new revision, so that name matching within a
// diagram also works when the diagram was renamed. Elements that are on no diagram get -1.
int Comparer::newDiagramOfOld(const SnapshotElement &element) const
{
    if (element.diagram < 0)
        return -1;
    // element.diagram is a diagram number; revision.diagrams turns it into the index of that
    // diagram's element, which is then looked up in m_oldToNew.
    const int matched = m_oldToNew[std::size_t(m_oldRevision.diagrams[std::size_t(element.diagram)])];
    // An old diagram without a match is a scope of its own.
    return matched >= 0 ? m_new[std::size_t(matched)].diagram : -1000 - element.diagram;
}

// Decides whether two properties that share a name hold the same value, allowing for the two
// revisions having different indexes.
bool Comparer::sameValue(const SnapshotProperty &oldProperty, const SnapshotProperty &newProperty) const
{
    // References are equal when both lists have the same length and each old target is matched to
    // the new target at the same position. Negative entries must be identical on both sides.
    if (oldProperty.isReference && newProperty.isReference) {
        if (oldProperty.refCount != newProperty.refCount)
            return false;
        for (int i = 0; i < oldProperty.refCount; ++i) {
            const int oldRef = m_oldRevision.refs[std::size_t(oldProperty.refBegin + i)];
            const int newRef = m_newRevision.refs[std::size_t(newProperty.refBegin + i)];
            if (oldRef < 0 || newRef < 0 ? oldRef != newRef : m_oldToNew[std::size_t(oldRef)] != newRef)
                return false;
        }
        return true;
    }
    // Descriptions are compared only by their hashes. A description never equals a property that
    // is not a description.
    if (oldProperty.isDescription || newProperty.isDescription)
        return oldProperty.isDescription == newProperty.isDescription && oldProperty.hash == newProperty.hash;
    if (oldProperty.hasNumber != newProperty.hasNumber)
        return false;
    // NaN counts as equal to NaN here, so an unset number is not reported as a change. Units are
    // indexes into each revision's own unit table, so their texts are compared.
    if (oldProperty.hasNumber) {
        const bool sameNumber = oldProperty.number == newProperty.number
                                || (std::isnan(oldProperty.number) && std::isnan(newProperty.number));
        return sameNumber && m_oldRevision.units[oldProperty.unit] == m_newRevision.units[newProperty.unit];
    }
    return oldProperty.text == newProperty.text;
}

// Returns an empty name for an element on no diagram or for a diagram number outside the table.
QString Comparer::diagramName(const std::vector<SnapshotElement> &elements, const RevisionSnapshot &revision,
                              int diagram) const
{
    if (diagram < 0 || std::size_t(diagram) >= revision.diagrams.size())
        return {};
    return elements[std::size_t(revision.diagrams[std::size_t(diagram)])].name;
}

// Fills the fields that every change of one element shares. The element's name, kind and diagram
// come from the new revision when it has one, otherwise from the old revision.
RevisionChange Comparer::changeOf(int oldIndex, int newIndex, ChangeType type) const
{
    RevisionChange change;
    change.change = type;
    const bool onlyOld = newIndex < 0;
    const SnapshotElement &element = onlyOld ? m_old[std::size_t(oldIndex)] : m_new[std::size_t(newIndex)];
    change.kind = QLatin1String(element.shownKind);
    change.element = element.name;
    // A management factor is shown with its owner, which the diagrams draw.
    const std::vector<SnapshotElement> &side = onlyOld ? m_old : m_new;
    // A factor (parent >= 0) takes its owner's object, as the comment above explains.
    change.object = element.parent >= 0 ? side[std::size_t(element.parent)].object : element.object;
    change.diagramIndex = element.diagram;
    change.diagram = onlyOld ? diagramName(m_old, m_oldRevision, element.diagram)
                             : diagramName(m_new, m_newRevision, element.diagram);
    // Only elements that exist in the old revision also record where they were before, so that a
    // moved element can be shown on both sides.
    if (oldIndex >= 0) {
        const SnapshotElement &oldElement = m_old[std::size_t(oldIndex)];
        change.oldObject = oldElement.parent >= 0 ? m_old[std::size_t(oldElement.parent)].object : oldElement.object;
        change.oldDiagramIndex = m_old[std::size_t(oldIndex)].diagram;
    }
    return change;
}

/// The element's own properties that move a derived value.
QStringList ownCausesOf(const char *derived)
{
    // Property names must match the ones the snapshot uses, or no own change is found as a cause.
    // Names not handled by the two tests below fall to the last list.
    const QString frequency = QStringLiteral("Expected frequency or probability");
    const QString kind = QStringLiteral("Event or condition");
    if (qstrcmp(derived, "Operational PFD") == 0)
        return {QStringLiteral("PFD"), QStringLiteral("Common elements"), QStringLiteral("Management factors"),
                QStringLiteral("Barrier type"), QStringLiteral("Generic barrier")};
    if (qstrcmp(derived, "Value") == 0 || qstrcmp(derived, "Frequency class") == 0)
        return {frequency, kind};
    return {QStringLiteral("Severity"), frequency, kind};
}

// Builds the text of causes for a derived change, joined with "; ", for example "PFD; Barrier X;
// Option FailureQuantification". It reads m_changedProperties and m_changedOptions, so run() must
// fill both before any change is listed.
QString Comparer::causeOf(int oldIndex, int newIndex, const SnapshotProperty &property) const
{
    QStringList causes;
    const QStringList relevant = ownCausesOf(property.name);
    // First come the element's own changed properties that can move this derived value.
    for (const QString &own : m_changedProperties[std::size_t(newIndex)])
        if (relevant.contains(own))
            causes << own;
    const SnapshotElement &element = m_new[std::size_t(newIndex)];
    QSet<int> seen;
    // Next come the elements this one depends on, each counted once. Self references and negative
    // entries are skipped.
    for (int dependency : element.dependsOn) {
        if (dependency < 0 || dependency == newIndex || seen.contains(dependency))
            continue;
        seen.insert(dependency);
        const SnapshotElement &other = m_new[std::size_t(dependency)];
        // A dependency counts when what it gives the value changed, not its name or description.
        static const QStringList quantities = {QStringLiteral("PFD"),         QStringLiteral("Common elements"),
                                               QStringLiteral("Value"),       QStringLiteral("Performance"),
                                               QStringLiteral("Management issue"), QStringLiteral("Management factors"),
                                               QStringLiteral("Barrier type"), QStringLiteral("Management method")};
        // A dependency added in the new revision always counts. A matched one counts only when one
        // of its quantity properties changed.
        const bool added = m_newToOld[std::size_t(dependency)] < 0;
        const QStringList &changed = m_changedProperties[std::size_t(dependency)];
        if (!added && std::none_of(changed.begin(), changed.end(), [](const QString &p) { return quantities.contains(p); }))
            continue;
        // The project dependency is named only for a changed management method, never by its kind
        // and name.
        if (qstrcmp(other.kind, "Project") == 0) {
            if (m_changedProperties[std::size_t(dependency)].contains(QStringLiteral("Management method")))
                causes << QStringLiteral("Management method");
        } else
            causes << QLatin1String(other.shownKind) + QLatin1Char(' ') + other.name;
    }
    // Last come the changed options that the derived value's group reads.
    for (const QString &key : optionKeysOf(property.options))
        if (m_changedOptions.contains(key))
            causes << QStringLiteral("Option ") + key;
    Q_UNUSED(oldIndex);
    // Several paths can give the same text, for example two option groups sharing a key, so
    // repeats are removed while the first order is kept.
    causes.removeDuplicates();
    return causes.join(QStringLiteral("; "));
}

// Lists the changes in one list of properties between a matched old and new element and appends
// them to out. For derived values it also lists values that only the old side has.
void Comparer::compareProperties(int oldIndex, int newIndex, PropertyList which, ChangeType type,
                                 std::vector<RevisionChange> &out)
{
    const SnapshotElement &oldElement = m_old[std::size_t(oldIndex)];
    const SnapshotElement &newElement = m_new[std::size_t(newIndex)];
    // Each revision stores all properties of one list in a single array, and each element owns the
    // range given by begin and count; the span views that range in place.
    const auto run = [which](const RevisionSnapshot &revision, const SnapshotElement &element) {
        const std::vector<SnapshotProperty> &list = which == PropertyList::Properties ? revision.properties
                                                    : which == PropertyList::Derived  ? revision.derived
                                                                                      : revision.positions;
        const PropertyRange range = which == PropertyList::Properties ? element.properties
                                    : which == PropertyList::Derived  ? element.derived
                                                                      : element.positions;
        return std::span<const SnapshotProperty>(list.data() + range.begin, std::size_t(range.count));
    };
    const std::span<const SnapshotProperty> oldList = run(m_oldRevision, oldElement);
    const std::span<const SnapshotProperty> newList = run(m_newRevision, newElement);
    const auto sameName = [](const SnapshotProperty &a, const SnapshotProperty &b) {
        return a.name == b.name || qstrcmp(a.name, b.name) == 0;
    };
    for (std::size_t n = 0; n < newList.size(); ++n) {
        const SnapshotProperty &newProperty = newList[n];
        // The same kind lists the same properties in the same order; a derived value that only one
        // side has (a condition that became a consequence) is compared with nothing.
        const SnapshotProperty *oldProperty = nullptr;
        // Usually the property at the same position has the same name. Otherwise every old
        // property is searched, and when names repeat the last one found is used.
        if (n < oldList.size() && sameName(oldList[n], newProperty))
            oldProperty = &oldList[n];
        else
            for (const SnapshotProperty &candidate : oldList)
                if (sameName(candidate, newProperty))
                    oldProperty = &candidate;
        // Unchanged values produce no change entry.
        if (oldProperty && sameValue(*oldProperty, newProperty))
            continue;
        ChangeValue newValue = m_newRevision.valueOf(newElement, newProperty);
        // A property only the new side has is reported only when its value is not empty.
        if (!oldProperty && newValue.isEmpty())
            continue;
        RevisionChange change = changeOf(oldIndex, newIndex, type);
        change.property = QLatin1String(newProperty.name);
        if (oldProperty)
            change.oldValue = m_oldRevision.valueOf(oldElement, *oldProperty);
        change.newValue = std::move(newValue);
        change.risk = newProperty.risk;
        // Only derived changes carry causes.
        if (type == ChangeType::Derived)
            change.cause = causeOf(oldIndex, newIndex, newProperty);
        out.push_back(std::move(change));
    }
    if (type != ChangeType::Derived)
        return;
    // A value the old revision had and the new one does not (no longer a consequence).
    for (const SnapshotProperty &oldProperty : oldList) {
        // An old derived value whose name no longer appears among the new ones is reported with an
        // old value and no new value, unless that old value was empty.
        const bool kept = std::any_of(newList.begin(), newList.end(),
                                      [&](const SnapshotProperty &property) { return sameName(property, oldProperty); });
        ChangeValue oldValue = m_oldRevision.valueOf(oldElement, oldProperty);
        if (kept || oldValue.isEmpty())
            continue;
        RevisionChange change = changeOf(oldIndex, newIndex, type);
        change.property = QLatin1String(oldProperty.name);
        change.oldValue = std::move(oldValue);
        change.risk = oldProperty.risk;
        change.cause = causeOf(oldIndex, newIndex, oldProperty);
        out.push_back(std::move(change));
    }
}

// Emits every change of one element. A newIndex of -1 means the element was removed, and an
// oldIndex of -1 means it was added. Own property changes are moved out of m_ownChanges, so each
// matched element may be passed here only once.
void Comparer::changesOfElement(int oldIndex, int newIndex, std::vector<RevisionChange> &out)
{
    if (newIndex < 0) {
        RevisionChange change = changeOf(oldIndex, -1, ChangeType::Removed);
        const SnapshotElement &element = m_old[std::size_t(oldIndex)];
        // An element without an object shows its first property's value with the removal, when it
        // has any properties.
        if (!element.object && element.properties.count > 0) {
            const SnapshotProperty &first = m_oldRevision.properties[std::size_t(element.properties.begin)];
            change.property = QLatin1String(first.name);
            change.oldValue = m_oldRevision.valueOf(element, first);
        }
        out.push_back(std::move(change));
        return;
    }
    if (oldIndex < 0) {
        RevisionChange change = changeOf(-1, newIndex, ChangeType::Added);
        const SnapshotElement &element = m_new[std::size_t(newIndex)];
        if (!element.object && element.properties.count > 0) {
            const SnapshotProperty &first = m_newRevision.properties[std::size_t(element.properties.begin)];
            change.property = QLatin1String(first.name);
            change.newValue = m_newRevision.valueOf(element, first);
        }
        out.push_back(std::move(change));
        return;
    }
    const SnapshotElement &oldElement = m_old[std::size_t(oldIndex)];
    const SnapshotElement &newElement = m_new[std::size_t(newIndex)];
    // Factors (parent >= 0) get no rename entry.
    if (oldElement.name != newElement.name && newElement.parent < 0) {
        RevisionChange change = changeOf(oldIndex, newIndex, ChangeType::Renamed);
        change.property = QStringLiteral("Name");
        change.oldValue = ChangeValue::ofText(oldElement.name);
        change.newValue = ChangeValue::ofText(newElement.name);
        out.push_back(std::move(change));
    }
    // The own changes were found in run() beforehand; they are moved here, and the table is left
    // holding moved-from entries.
    for (RevisionChange &change : m_ownChanges[std::size_t(newIndex)])
        out.push_back(std::move(change));
    // Position changes are listed only when the settings ask for them.
    if (m_settings.positions)
        compareProperties(oldIndex, newIndex, PropertyList::Positions, ChangeType::Changed, out);
    compareProperties(oldIndex, newIndex, PropertyList::Derived, ChangeType::Derived, out);
}

std::vector<RevisionChange> Comparer::run()
{
    // Passes without a scope put every element of a key into one queue.
    auto noScope = [](int) { return qint64(-1); };

    // The project is the one project; then diagrams, by ID and by name; then every other kind by
    // ID, by name within its diagram and by name alone; then the factors within their owners.
    if (!m_old.empty() && !m_new.empty() && isKind(m_old.front(), "Project") && isKind(m_new.front(), "Project"))
        pair(0, 0);
    // The project is paired 0 with 0 only when both revisions start with a Project element.
    // Diagrams are matched before other elements so that the diagram scope of the next name pass
    // can find their new diagram.
    auto diagrams = [this](const SnapshotElement &element) { return isKind(element, "Diagram"); };
    matchByID(diagrams);
    matchByName(diagrams, noScope, noScope);
    auto others = [this](const SnapshotElement &element) {
        return element.parent < 0 && !isKind(element, "Diagram") && !isKind(element, "Project");
    };
    // Other elements are matched by ID first; names are used only for what IDs leave open.
    matchByID(others);
    // Same name on the matched diagram comes first, then same name anywhere, so an element is
    // paired within its own diagram before one elsewhere with the same name.
    matchByName(
        others, [this](int i) { return qint64(newDiagramOfOld(m_old[std::size_t(i)])); },
        [this](int i) { return qint64(m_new[std::size_t(i)].diagram); });
    matchByName(others, noScope, noScope);
    // Factors come last, since their scope is their owner's match. A factor whose owner has no
    // match gets scope -1, and its new owner index is never -1.
    auto factors = [](const SnapshotElement &element) { return element.parent >= 0; };
    matchByName(
        factors, [this](int i) { return qint64(m_oldToNew[std::size_t(m_old[std::size_t(i)].parent)]); },
        [this](int i) { return qint64(m_new[std::size_t(i)].parent); });

    // Which elements changed in themselves, for the causes of derived changes.
    m_changedProperties.assign(m_new.size(), {});
    // Both tables are indexed by new element and stay empty for added elements.
    m_ownChanges.assign(m_new.size(), {});
    for (std::size_t n = 0; n < m_new.size(); ++n) {
        const int o = m_newToOld[n];
        if (o < 0)
            continue;
        std::vector<RevisionChange> &own = m_ownChanges[n];
        compareProperties(o, int(n), PropertyList::Properties, ChangeType::Changed, own);
        for (const RevisionChange &change : own)
            m_changedProperties[n] << change.property;
        // A matched option counts as changed when any of its own properties differ.
        if (isKind(m_new[n], "Option") && !own.empty())
            m_changedOptions.insert(m_new[n].name);
    }
    // Options that were added or removed also count as changed options.
    for (std::size_t n = 0; n < m_new.size(); ++n)
        if (m_newToOld[n] < 0 && isKind(m_new[n], "Option"))
            m_changedOptions.insert(m_new[n].name);
    for (std::size_t o = 0; o < m_old.size(); ++o)
        if (m_oldToNew[o] < 0 && isKind(m_old[o], "Option"))
            m_changedOptions.insert(m_old[o].name);

    // Children (factors) are listed right after their owner; removed elements after the nearest
    // element before them in the old revision that is still there.
    std::vector<std::vector<int>> newChildren(m_new.size());
    // Lists each owner's factors in new-file order.
    for (std::size_t n = 0; n < m_new.size(); ++n)
        if (m_new[n].parent >= 0)
            newChildren[std::size_t(m_new[n].parent)].push_back(int(n));
    std::vector<std::vector<int>> removedChildren(m_new.size());
    // Has one slot more than the new revision: slot 0 takes removed elements that come before any
    // kept element, and slot k+1 those that follow new element k.
    std::vector<std::vector<int>> removedAfter(m_new.size() + 1);
    // Holds the new index of the last kept non-factor seen so far in the old revision. In old [A,
    // B, C] with B removed, B follows A's match, new element 0, so it goes to slot 1 and is listed
    // right after A.
    int anchor = -1;
    for (std::size_t o = 0; o < m_old.size(); ++o) {
        const SnapshotElement &element = m_old[o];
        // A removed factor is listed under its owner when the owner is kept. When the owner is
        // removed too, no separate entry is made for the factor.
        if (element.parent >= 0) {
            const int owner = m_oldToNew[std::size_t(element.parent)];
            if (m_oldToNew[o] < 0 && owner >= 0)
                removedChildren[std::size_t(owner)].push_back(int(o));
            continue;
        }
        if (m_oldToNew[o] >= 0)
            anchor = m_oldToNew[o];
        else
            removedAfter[std::size_t(anchor + 1)].push_back(int(o));
    }

    std::vector<RevisionChange> changes;
    // Removed elements that come before any kept element are listed first.
    for (int o : removedAfter[0])
        changesOfElement(o, -1, changes);
    // Factors are skipped in the main walk, because they are listed with their owner.
    for (std::size_t n = 0; n < m_new.size(); ++n) {
        const SnapshotElement &element = m_new[n];
        if (element.parent < 0) {
            changesOfElement(m_newToOld[n], int(n), changes);
            // The factors of an added owner came with it.
            if (m_newToOld[n] >= 0) {
                // The owner's own changes come first, then its kept or added factors, then its
                // removed factors.
                for (int child : newChildren[n])
                    changesOfElement(m_newToOld[std::size_t(child)], child, changes);
                for (int child : removedChildren[n])
                    changesOfElement(child, -1, changes);
            }
        }
        // Removed elements whose nearest kept predecessor is this new element come right after it.
        for (int o : removedAfter[n + 1])
            changesOfElement(o, -1, changes);
    }
    return changes;
}

} // namespace

// Both snapshots must stay alive while this runs, because the Comparer reads their vectors by
// reference.
std::vector<RevisionChange> CompareRevisions(const RevisionSnapshot &oldRevision, const RevisionSnapshot &newRevision,
                                             const CompareSettings &settings)
{
    return Comparer(oldRevision, newRevision, settings).run();
}

RevisionComparison CompareProjectFiles(const QString &oldFile, const QString &newFile, const CompareSettings &settings)
{
    RevisionComparison comparison;
    comparison.oldName = oldFile;
    comparison.newName = newFile;
    // Both stay open while they are compared: IDs and descriptions are read in their documents.
    TOpenedProject oldProject;
    // Passing these to SnapshotOfProjectFile keeps both projects open until the function returns.
    TOpenedProject newProject;
    // The positions setting decides whether each snapshot also records positions, which
    // compareProperties then compares.
    const std::shared_ptr<RevisionSnapshot> oldRevision = SnapshotOfProjectFile(oldFile, settings.positions, &oldProject);
    const std::shared_ptr<RevisionSnapshot> newRevision = SnapshotOfProjectFile(newFile, settings.positions, &newProject);
    comparison.changes = CompareRevisions(*oldRevision, *newRevision, settings);
    return comparison;
}
