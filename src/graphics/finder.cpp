/*
 * Indexes a project's element names for substring search and maps each hit back to the graph
 * element that draws it. The TProjectFinder constructor walks every diagram in order. It keeps one
 * entry per distinct element, holding its normalized name, and one place per appearance of that
 * element. It then adds a place for each element of the project collections that no diagram shows.
 * Find normalizes the query the same way as the names, matches each entry once and expands the
 * matches into their places, so hits come out in construction order. GraphElementOfHit turns a hit
 * back into the drawn element of the diagram currently shown.
 */
#include "graphics/finder.h"

#include "graphics/graphelements.h"
#include "model/conditions.h"
#include "model/operations.h"
#include "model/project.h"
#include "model/supportelements.h"
#include "settings/terms.h"

#include <QHash>
#include <QSet>


namespace {

// True for the three Unicode combining-mark categories; it takes a full code point, so marks
// outside the Basic Multilingual Plane are recognized too.
bool isMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: return true;
    default: return false;
    }
}

// True when every UTF-16 unit is below 0x80; an empty string counts as ASCII.
bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

QString NormalizedForFind(const QString &text)
{
    // Most names are plain ASCII: they need neither decomposition nor the scan for marks.
    if (isAscii(text))
        return text.toCaseFolded().simplified();
    // Compatibility decomposition splits an accented letter into its base and combining marks,
    // e.g. "É" into "E" plus a combining acute. Dropping the marks below then leaves "E", and case
    // folding turns it into "e".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        // A valid surrogate pair is judged as one code point and kept or dropped as a whole, so no
        // half pair is left behind. A lone surrogate is tested by its own unit and kept, since its
        // category is not a mark.
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            const char32_t wide = QChar::surrogateToUcs4(c, decomposed.at(i + 1));
            if (!isMark(wide)) {
                kept += c;
                kept += decomposed.at(i + 1);
            }
            ++i;
        } else if (!isMark(c.unicode())) {
            kept += c;
        }
    }
    // Simplifying comes last, so blanks that end up side by side once the marks between them are
    // gone still collapse to one.
    return kept.toCaseFolded().simplified();
}

QString FindKindText(const FindHit &hit)
{
    // The cast yields null for anything but a condition; the event flag only matters for the
    // initial and intermediate kinds.
    const auto *condition = dynamic_cast<const TCondition *>(hit.element);
    const bool event = condition && condition->EventOrCondition() == eocEvent;
    switch (hit.kind) {
    case FindKind::Diagram: return Term(QStringLiteral("Barrier Diagram"));
    case FindKind::Barrier: return Term(QStringLiteral("Barrier"));
    case FindKind::Gate: return Term(QStringLiteral("Gate"));
    case FindKind::EventBranch: return Term(QStringLiteral("Event Tree Branch"));
    case FindKind::InitialCondition:
        return Term(event ? QStringLiteral("Initial Event") : QStringLiteral("Initial Condition"));
    case FindKind::IntermediateCondition:
        return Term(event ? QStringLiteral("Intermediate Event") : QStringLiteral("Intermediate Condition"));
    case FindKind::CriticalEvent: return Term(QStringLiteral("Critical Event"));
    case FindKind::Consequence: return Term(QStringLiteral("Consequence"));
    case FindKind::Measure: return Term(QStringLiteral("Measure"));
    case FindKind::Condition: return Term(QStringLiteral("Condition"));
    case FindKind::CommonElement: return Term(QStringLiteral("Common Element"));
    case FindKind::BarrierType: return Term(QStringLiteral("Barrier Type"));
    case FindKind::GenericBarrier: return Term(QStringLiteral("Generic Barrier"));
    case FindKind::ManagementIssue: return Term(QStringLiteral("Management Issue"));
    }
    // Reached only for a value outside the enumeration, and gives an empty text.
    return {};
}

TProjectFinder::TProjectFinder(const TBarrierProject &project) : m_project(project)
{
    // entries maps each element to its index in m_entries, so an element seen in several diagrams
    // is named and normalized once. placed records, per entry, whether any of its places lies in a
    // diagram.
    QHash<const TAbstractElement *, int> entries;
    std::vector<bool> placed;
    // Returns the existing entry index or appends a new entry; m_entries and placed grow together,
    // so an index is valid in both.
    const auto entry = [&](TAbstractElement *element) {
        const auto found = entries.constFind(element);
        if (found != entries.constEnd())
            return *found;
        const int index = int(m_entries.size());
        m_entries.push_back({element, NormalizedForFind(element->Name())});
        placed.push_back(false);
        entries.insert(element, index);
        return index;
    };
    // Null elements give no place. Only a place with a diagram index of 0 or more marks the entry
    // as placed, which is what the unplaced pass checks later.
    const auto place = [&](TAbstractElement *element, TAbstractElement *owner, int diagram, FindKind kind) {
        if (!element)
            return;
        const int index = entry(element);
        if (diagram >= 0)
            placed[size_t(index)] = true;
        m_places.push_back({index, owner, diagram, kind});
    };

    // d stays the project's diagram index even when a null diagram is skipped, so hit.diagram can
    // be passed back to GetDiagram.
    for (int d = 0; d < project.Count(); ++d) {
        TBarrierDiagram *diagram = project.GetDiagram(d);
        if (!diagram)
            continue;
        place(diagram, nullptr, d, FindKind::Diagram);
        // A measure listed twice beside one element is drawn twice but found once.
        QSet<std::pair<const TAbstractElement *, const TAbstractElement *>> measuresSeen;
        const auto measuresBeside = [&](TAbstractElement *owner, const TMeasuresList *measures) {
            for (int m = 0; measures && m < measures->Count(); ++m) {
                TMeasure *measure = measures->FGetMeasure(m);
                if (measure && !measuresSeen.contains({measure, owner})) {
                    measuresSeen.insert({measure, owner});
                    place(measure, owner, d, FindKind::Measure);
                }
            }
        };
        // Operations other than barriers, gates and event branches get no place.
        for (int i = 0; i < diagram->DiagramBarriers.Count(); ++i) {
            TBasicOperation *operation = diagram->DiagramBarriers.GetObject(i);
            if (auto *barrier = dynamic_cast<TBarrier *>(operation)) {
                place(barrier, nullptr, d, FindKind::Barrier);
                measuresBeside(barrier, barrier->Measures.get());
                // A measure that is in both the barrier's list and its generic barrier's list has
                // the same owner both times, so measuresSeen keeps it to one place.
                if (const TGenericBarrier *generic = barrier->GenericBarrier())
                    measuresBeside(barrier, generic->Measures.get());
            } else if (dynamic_cast<TGate *>(operation)) {
                place(operation, nullptr, d, FindKind::Gate);
            } else if (dynamic_cast<TEventBranch *>(operation)) {
                place(operation, nullptr, d, FindKind::EventBranch);
            }
        }
        for (int i = 0; i < diagram->InitialConditions.Count(); ++i) {
            TCondition *condition = diagram->InitialConditions.FGetCondition(i);
            place(condition, nullptr, d, FindKind::InitialCondition);
            if (condition)
                measuresBeside(condition, condition->Measures.get());
        }
        for (int i = 0; i < diagram->IntermediateConditions.Count(); ++i) {
            TCondition *condition = diagram->IntermediateConditions.FGetCondition(i);
            // The critical event is found by comparing the pointer with CriticalEvent(); a null
            // condition takes the ordinary kind, and place then ignores it.
            place(condition, nullptr, d,
                  condition && condition == diagram->CriticalEvent() ? FindKind::CriticalEvent
                                                                       : FindKind::IntermediateCondition);
        }
        for (int i = 0; i < diagram->Consequences.Count(); ++i)
            place(diagram->Consequences.FGetCondition(i), nullptr, d, FindKind::Consequence);
    }

    // What shows in no diagram is still found, once.
    const auto unplaced = [&](const TAbstractElements &collection, FindKind kind) {
        for (int i = 0; i < collection.Count(); ++i) {
            TAbstractElement *element = collection.GetItem(i);
            if (!element)
                continue;
            const auto found = entries.constFind(element);
            // Only a place in a diagram makes an element skip here. An element that has just an
            // unplaced place, from an earlier collection, gets another one under this collection's
            // kind.
            if (found == entries.constEnd() || !placed[size_t(*found)])
                place(element, nullptr, -1, kind);
        }
    };
    unplaced(project.AllConditions, FindKind::Condition);
    unplaced(project.AllMeasures, FindKind::Measure);
    unplaced(project.AllGenericBarriers, FindKind::GenericBarrier);
    unplaced(project.AllBarrierTypes, FindKind::BarrierType);
    unplaced(project.AllCommonElements, FindKind::CommonElement);
    unplaced(project.AllManagementIssues, FindKind::ManagementIssue);
}

void TProjectFinder::readDescriptions() const
{
    // Descriptions are read once per finder, like the names taken in the constructor, so later
    // edits to them are not seen.
    if (m_descriptionsRead)
        return;
    // Filled in m_entries order, so index i is the description of entry i.
    m_descriptions.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        m_descriptions.push_back(NormalizedForFind(entry.element->Description()));
    m_descriptionsRead = true;
}

std::vector<FindHit> TProjectFinder::Find(const QString &text, bool descriptions) const
{
    const QString wanted = NormalizedForFind(text);
    // An empty query would be contained in every name and match everything; a query of only blanks
    // or marks normalizes to empty as well.
    if (wanted.isEmpty())
        return {};
    if (descriptions)
        readDescriptions();
    // Matching is done once per entry, not once per place, and then each place of a matched entry
    // becomes a hit. A condition named "Fire" in three diagrams is compared once and gives three
    // hits.
    std::vector<char> matched(m_entries.size(), 0);
    for (size_t i = 0; i < m_entries.size(); ++i)
        matched[i] = m_entries[i].name.contains(wanted) || (descriptions && m_descriptions[i].contains(wanted));
    std::vector<FindHit> hits;
    for (const Place &place : m_places)
        if (matched[size_t(place.entry)])
            hits.push_back({m_entries[size_t(place.entry)].element, place.owner, place.diagram, place.kind});
    return hits;
}

std::vector<FindHit> TProjectFinder::AllPlaces() const
{
    std::vector<FindHit> hits;
    hits.reserve(m_places.size());
    for (const Place &place : m_places)
        hits.push_back({m_entries[size_t(place.entry)].element, place.owner, place.diagram, place.kind});
    return hits;
}

TGraphElement *GraphElementOfHit(const TGraphElements &graph, const FindHit &hit)
{
    // A hit is resolved only against the graph of its own diagram: the graph's diagram must be the
    // project's diagram at hit.diagram. Diagram hits and unplaced hits (diagram -1) have no graph
    // element.
    const TBarrierDiagram *diagram = graph.BarrierDiagram();
    if (!diagram || !hit.element || hit.kind == FindKind::Diagram || hit.diagram < 0
        || !diagram->ParentProject() || diagram->ParentProject()->GetDiagram(hit.diagram) != diagram)
        return nullptr;
    // Returns the first element of a list whose model element is the hit's element; get is that
    // list's accessor.
    const auto first = [&](int count, auto get) -> TGraphElement * {
        for (int i = 0; i < count; ++i) {
            TGraphElement *element = get(i);
            if (element && element->ObjectElement() == hit.element)
                return element;
        }
        return nullptr;
    };
    switch (hit.kind) {
    case FindKind::Barrier: return first(graph.BarrierCount(), [&](int i) { return graph.GetBarrier(i); });
    case FindKind::Gate: return first(graph.GateCount(), [&](int i) { return graph.GetGate(i); });
    case FindKind::EventBranch:
        return first(graph.EventBranchCount(), [&](int i) { return graph.GetEventBranch(i); });
    case FindKind::InitialCondition:
        return first(graph.InitialCount(), [&](int i) { return graph.initialElement(i); });
    case FindKind::IntermediateCondition:
    // Critical events are drawn among the intermediate elements, so both kinds search that list.
    case FindKind::CriticalEvent:
        return first(graph.IntermediateCount(), [&](int i) { return graph.intermediateElement(i); });
    case FindKind::Consequence:
        return first(graph.ConsequenceCount(), [&](int i) { return graph.consequenceElement(i); });
    case FindKind::Measure:
        // A measure can be drawn beside several owners, so the owner must match as well. With
        // measures hidden the list is empty and nothing is found.
        for (int i = 0; i < graph.measureCount(); ++i) {
            TMeasureElement *element = graph.measureElement(i);
            if (element && element->measure() == hit.element && element->Owner() == hit.owner)
                return element;
        }
        return nullptr;
    default: return nullptr;
    }
}
