#pragma once

#include <QString>
#include <vector>

class TAbstractElement;
class TBarrierProject;
class TGraphElement;
class TGraphElements;

// Finding elements of a project by name: the index of one opened project and the hits it gives.

/// What a hit is; placed kinds name the role the element plays in its diagram.
enum class FindKind : unsigned char {
    Diagram,
    Barrier,
    Gate,
    EventBranch,
    InitialCondition,
    IntermediateCondition,
    CriticalEvent,
    Consequence,
    Measure,
    Condition, ///< a condition placed in no diagram
    CommonElement,
    BarrierType,
    GenericBarrier,
    ManagementIssue
};

/// One place where a found element shows: a condition placed in three diagrams gives three hits.
struct FindHit
{
    TAbstractElement *element = nullptr; ///< the diagram itself for FindKind::Diagram
    /// Measures: the barrier or initial condition the measure is drawn beside; else null.
    TAbstractElement *owner = nullptr;
    int diagram = -1; ///< index of the diagram it shows in; -1 when it shows in none
    FindKind kind = FindKind::Diagram;

    bool operator==(const FindHit &other) const
    {
        return element == other.element && owner == other.owner && diagram == other.diagram && kind == other.kind;
    }
};

/// The kind as the terms in force call it ("Initial Event" for an initial condition that is an event).
QString FindKindText(const FindHit &hit);

/// The text as Find compares it: compatibility-decomposed, combining marks dropped, case-folded,
/// white space runs as one blank, no blanks at the ends ("Ärger  Öl" -> "arger ol").
QString NormalizedForFind(const QString &text);

/// The names (and, when asked, descriptions) of one project, normalized once. Holds pointers into
/// the project: it must go before the project does.
class TProjectFinder
{
public:
    explicit TProjectFinder(const TBarrierProject &project);

    /// Every hit whose element's name contains text, letter case and accents ignored; with
    /// descriptions also those whose description does. In project order: diagram by diagram (the
    /// diagram, its operations, their measures, its initial, intermediate and consequence conditions,
    /// their measures), then what shows in no diagram. Nothing for a text that normalizes to empty.
    std::vector<FindHit> Find(const QString &text, bool descriptions = false) const;

    /// Every place of every element, in the order Find gives them.
    std::vector<FindHit> AllPlaces() const;

    const TBarrierProject &project() const { return m_project; }
    /// Elements indexed and the places they show in (for the benchmark's report).
    int elementCount() const { return int(m_entries.size()); }
    int placeCount() const { return int(m_places.size()); }

private:
    struct Entry
    {
        TAbstractElement *element = nullptr;
        QString name;
    };
    struct Place
    {
        int entry = 0;
        TAbstractElement *owner = nullptr;
        int diagram = -1;
        FindKind kind = FindKind::Diagram;
    };

    int entryOf(TAbstractElement *element);
    void addPlace(TAbstractElement *element, TAbstractElement *owner, int diagram, FindKind kind);
    void readDescriptions() const;

    const TBarrierProject &m_project;
    std::vector<Entry> m_entries;
    std::vector<Place> m_places;
    // Read at the first search that asks for them: most searches never do, and reading every
    // description of a large project takes a good part of a second.
    mutable std::vector<QString> m_descriptions;
    mutable bool m_descriptionsRead = false;
};

/// The element of the graph that draws the hit; null when the graph is of another diagram or does
/// not draw it (a measure while measures are hidden).
TGraphElement *GraphElementOfHit(const TGraphElements &graph, const FindHit &hit);
