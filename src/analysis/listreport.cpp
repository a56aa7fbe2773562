/*
 * Builds the list report for one element kind. kindRows() maps each kind to its columns, widths,
 * flags and a listRows function, and that function calls one ReportBuilder list method.
 * ReportHeadingTable lays out the kind's headings and formats. ReportBuilder adds a second heading
 * row and, where the kind has them, a Weight/Rating column pair per management issue, then appends
 * one row per element while counting grid rows. PrepareReport must run before BuildReportTable so
 * that condition types are current when conditions are listed.
 */
#include "analysis/listreport.h"

#include "model/project.h"
#include "quantification/quantification.h"
#include "settings/globaltexts.h"
#include "settings/terms.h"

#include <QHash>
#include <QSet>

namespace {

/// The grid's columns, whatever the kind.
const std::vector<int> kGridWidths = {129, 129, 129, 129, 129, 64};
/// The grid's management factor columns, each as wide as a column of the kind's own.
constexpr int kFactorGridWidth = 129;
/// Columns A to AA get the heading look and a width before the kind sets its own.
constexpr int kLastFormattedColumn = 26;
// The workbook width in characters of columns A to AA. The per-column formats pushed after it
// override this width.
constexpr double kDefaultReportWidth = 20;
/// The kind's headings take row 1, the management factors' "Weight" and "Rating" row 2.
constexpr int kHeadingRows = 2;
/// Line break inside a cell.
const QString kLineBreak = QStringLiteral("\r\n");

TableCell text(const QString &value)
{
    return TableCell::fromText(value);
}

// Every listed number keeps 15 significant digits in the grid's text.
TableCell number(Extended value)
{
    return TableCell::fromNumber(value, 15);
}

// A missing generic barrier, type or issue gives an empty text cell.
QString nameOf(const TAbstractElement *element)
{
    return element ? element->Name() : QString();
}

// The label depends on both the type and the event/condition flag: a critical event reads as the
// term for "Critical Event", a critical condition as the term for "Critical Condition".
QString conditionTypeLabel(const TCondition &condition)
{
    const bool event = condition.EventOrCondition() == eocEvent;
    switch (condition.TypeOf()) {
    case coInitial:
        return Term(event ? QStringLiteral("Initial Event") : QStringLiteral("Initial Condition"));
    case coCritical:
        return Term(event ? QStringLiteral("Critical Event") : QStringLiteral("Critical Condition"));
    case coConsequence:
        return Term(QStringLiteral("Consequence"));
    case coUnused:
        return Term(QStringLiteral("Not used in any diagram"));
    case coBoundary:
        return Term(QStringLiteral("Link between 2 diagrams"));
    case coIntermediate:
        return Term(event ? QStringLiteral("Intermediate Event") : QStringLiteral("Intermediate Condition"));
    }
    // Reached only for a type value outside the listed cases.
    return {};
}

/// The factor list that weighs an element: for a barrier its own custom set, else its custom
/// generic barrier's, else its type's.
const TManagementFactors *effectiveFactors(const TGenericBarrier &barrier)
{
    if (barrier.ManagementFactorType() == mftCustom)
        return barrier.ManagementFactors.get();
    // The cast succeeds only for a barrier placed in a diagram. A generic barrier goes straight to
    // its type's factors.
    if (const auto *placed = dynamic_cast<const TBarrier *>(&barrier)) {
        const TGenericBarrier *generic = placed->GenericBarrier();
        if (generic && generic->ManagementFactorType() == mftCustom)
            return generic->ManagementFactors.get();
    }
    // Null when there is no type; addFactors then leaves the row without factor cells.
    return barrier.BarrierType() ? &barrier.BarrierType()->TypeFactors : nullptr;
}

/// Appends name once to every distinct measure name of the list.
void addToMeasureNames(QHash<QString, QStringList> &namesByMeasure, const TMeasuresList *measures,
                       const QString &name)
{
    if (!measures)
        return;
    // Duplicates are skipped only within this one list. Separate calls for the same name each
    // append it.
    QSet<QString> seen;
    for (int i = 0; i < measures->Count(); ++i) {
        const TMeasure *measure = measures->FGetMeasure(i);
        if (!measure)
            continue;
        const QString measureName = measure->Name();
        if (seen.contains(measureName))
            continue;
        seen.insert(measureName);
        namesByMeasure[measureName].append(name);
    }
}

// Each set gives "name: probability" in the user's number format, with unnamed sets shown as the
// "(No Name)" term. Sets are joined by "; " and a line break, and the list ends with a period. For
// example, A at 0.1 and B at 0.5 gives "A: 0.1; ", a break, then "B: 0.5.". No sets gives an empty
// text.
QString outputSetList(const TEventBranch &branch)
{
    QString result;
    for (std::size_t i = 0; i < branch.OutputSets.size(); ++i) {
        const TEventBranchOutputSet &set = *branch.OutputSets[i];
        if (i > 0)
            result += QStringLiteral("; ") + kLineBreak;
        result += (set.Text().isEmpty() ? Term(QStringLiteral("(No Name)")) : set.Text()) + QStringLiteral(": ")
                  + localGeneralText(set.Probability(), 15);
    }
    if (!branch.OutputSets.empty())
        result += QLatin1Char('.');
    return result;
}

} // namespace

/// The state each condition gets when the project brings that one condition up to date, for all
/// of them at once: the per-condition update walks every diagram, which for each of thousands of
/// conditions would take long. Recomputing all states gives every placed condition the same state;
/// a condition no diagram places is unused, also when it was marked critical before.
void BringConditionStatesUpToDate(TBarrierProject &project)
{
    // The project-wide update comes first, and the loops below correct only its critical marks.
    project.UpdateConditionStates();
    QSet<const TCondition *> placed;
    for (int d = 0; d < project.Count(); ++d) {
        const TBarrierDiagram &diagram = *project.GetDiagram(d);
        // A condition counts as placed if any diagram lists it as initial, intermediate or
        // consequence.
        for (const TConditionPosList *list :
             {&diagram.InitialConditions, &diagram.IntermediateConditions, &diagram.Consequences})
            for (int i = 0; i < list->Count(); ++i)
                placed.insert(list->FGetCondition(i));
    }
    for (int i = 0; i < project.AllConditions.Count(); ++i) {
        TCondition *condition = project.AllConditions.GetCondition(i);
        // Only critical conditions are demoted; other types keep what UpdateConditionStates gave
        // them.
        if (condition->TypeOf() == coCritical && !placed.contains(condition))
            condition->SetTypeOf(coUnused);
    }
}

/// Lists the rows of one kind into a table that holds the kind's headings.
class ReportBuilder
{
public:
    // The heading table starts with one row. Resizing to two adds the empty row 1 that the
    // Weight/Rating labels fill, and data rows then start at row 2.
    ReportBuilder(const TBarrierProject &project, const ReportKindRow &kind)
        : m_project(project), m_kind(kind), m_table(ReportHeadingTable(kind.kind))
    {
        m_table.headingRowCount = kHeadingRows;
        m_table.rows.resize(kHeadingRows);
    }

    AnalysisTable build()
    {
        // This must precede listRows, because addFactors depends on the issue maps it fills. With
        // the maps empty, no factor cells are written.
        prepareFactorColumns();
        m_kind.listRows(*this);
        const int lastRow = int(m_table.rows.size()) - 1;
        // Data rows wrap from column A to the kind's wrapTo column: three barriers wrap rows 2..4
        // over columns 0..5. With no data rows, no range is added.
        if (lastRow >= kHeadingRows)
            m_table.rangeFormats.push_back({.range = {kHeadingRows, 0, lastRow, m_kind.wrapTo}, .wrap = true});
        // Moves the table out, so a builder serves one build only.
        return std::move(m_table);
    }

    void listBarriers()
    {
        forEachOperation<TBarrier>([this](const TBarrierDiagram &diagram, const TBarrier &barrier) {
            // The cell order must match the kind's column headings; PFD stays a number so
            // workbooks keep its value.
            std::vector<TableCell> &row =
                addRow({text(barrier.Name()), text(diagram.Name()), text(nameOf(barrier.GenericBarrier())),
                        text(nameOf(barrier.BarrierType())), number(barrier.PFD()), text(barrier.Description())});
            addFactors(row, effectiveFactors(barrier));
        });
    }

    void listGenericBarriers()
    {
        forEachElement<TGenericBarrier>(m_project.AllGenericBarriers, [this](const TGenericBarrier &barrier) {
            std::vector<TableCell> &row = addRow({text(barrier.Name()), text(nameOf(barrier.BarrierType())),
                                                  number(barrier.PFD()), text(barrier.Description())});
            addFactors(row, effectiveFactors(barrier));
        });
    }

    void listBarrierTypes()
    {
        forEachElement<TBarrierType>(m_project.AllBarrierTypes, [this](const TBarrierType &type) {
            // A type's own TypeFactors are used directly, with no custom override.
            addFactors(addRow({text(type.Name()), text(type.Description())}), &type.TypeFactors);
        });
    }

    void listCommonElements()
    {
        forEachElement<TCommonElement>(m_project.AllCommonElements, [this](const TCommonElement &element) {
            std::vector<TableCell> &row =
                addRow({text(element.Name()), number(element.PFD()), text(element.Description())});
            // The element's own factor list, which may be null.
            addFactors(row, element.ManagementFactors.get());
        });
    }

    void listGates()
    {
        forEachOperation<TGate>([this](const TBarrierDiagram &diagram, const TGate &gate) {
            // The words of the information page, which no terminology changes.
            const QString type = gate.TypeOf() == gaOrGate ? GlobalTexts::OrGate : GlobalTexts::AndGate;
            addRow({text(gate.Name()), text(diagram.Name()), text(type), text(gate.Description())});
        });
    }

    void listConditions()
    {
        forEachElement<TCondition>(m_project.AllConditions, [this](const TCondition &condition) {
            // The unit text is the global quantification setting's entry for events or for
            // conditions, not a per-condition value.
            const QString unit = condition.EventOrCondition() == eocEvent
                                     ? EventQuantText[std::size_t(EventQuantification)]
                                     : ConditionQuantText[std::size_t(ConditionQuantification)];
            addRow({text(condition.Name()), text(conditionTypeLabel(condition)),
                    number(ConditionDisplayValue(condition)), text(unit), text(condition.Description()),
                    text(condition.Severity())});
        });
    }

    void listMeasures()
    {
        // Who applies each measure, gathered once: a measure's cells then cost one lookup.
        QHash<QString, QStringList> barriersByMeasure;
        // Barriers are gathered from every diagram. A barrier's name is added for its own measures
        // and for those of its generic barrier.
        for (int d = 0; d < m_project.Count(); ++d) {
            const TBarrierDiagram &diagram = *m_project.GetDiagram(d);
            for (int i = 0; i < diagram.DiagramBarriers.Count(); ++i) {
                const TBarrier *barrier = diagram.DiagramBarriers.GetGetBarrier(i);
                if (!barrier)
                    continue;
                addToMeasureNames(barriersByMeasure, barrier->Measures.get(), barrier->Name());
                if (barrier->GenericBarrier())
                    addToMeasureNames(barriersByMeasure, barrier->GenericBarrier()->Measures.get(), barrier->Name());
            }
        }
        // Only initial conditions are collected for the fourth column.
        QHash<QString, QStringList> initialConditionsByMeasure;
        for (int i = 0; i < m_project.AllConditions.Count(); ++i) {
            const TCondition &condition = *m_project.AllConditions.GetCondition(i);
            if (condition.TypeOf() == coInitial)
                addToMeasureNames(initialConditionsByMeasure, condition.Measures.get(), condition.Name());
        }

        // Measures are matched by name, so measures sharing a name share these cells. A measure
        // nobody applies gets an empty text, which counts as an empty cell.
        forEachElement<TMeasure>(m_project.AllMeasures, [&](const TMeasure &measure) {
            addRow({text(measure.Name()), text(measure.Description()),
                    text(barriersByMeasure.value(measure.Name()).join(kLineBreak)),
                    text(initialConditionsByMeasure.value(measure.Name()).join(kLineBreak)),
                    text(nameOf(measure.ManagementIssue))});
        });
    }

    void listManagementIssues()
    {
        forEachElement<TManagementIssue>(m_project.AllManagementIssues, [this](const TManagementIssue &issue) {
            addRow({text(issue.Name()), number(issue.Performance()), text(issue.Description())});
        });
    }

    void listDiagrams()
    {
        forEachElement<TBarrierDiagram>(m_project, [this](const TBarrierDiagram &diagram) {
            // The barrier count is every operation of the diagram that is not a gate.
            int gates = 0;
            for (int i = 0; i < diagram.DiagramBarriers.Count(); ++i)
                if (diagram.DiagramBarriers.GetGetGate(i))
                    ++gates;
            addRow({text(diagram.Name()), number(diagram.DiagramBarriers.Count() - gates), number(gates),
                    text(diagram.Description())});
        });
    }

    void listEventTreeBranches()
    {
        forEachOperation<TEventBranch>([this](const TBarrierDiagram &diagram, const TEventBranch &branch) {
            // The branch count is written as text, so the CSV quotes it instead of leaving it
            // bare.
            addRow({text(branch.Name()), text(diagram.Name()), text(QString::number(branch.OutputSets.size())),
                    text(outputSetList(branch)), text(branch.Description())});
        });
    }

private:
    // Factor columns start right after the kind's own: for barriers with six columns, the first
    // issue takes columns 6 and 7.
    int factorsFrom() const { return int(m_kind.columns.size()); }

    void prepareFactorColumns()
    {
        // Without factor columns csvHeadings stays empty, so the CSV header comes from row 0.
        if (!m_kind.factorColumns || m_project.AllManagementIssues.Count() == 0)
            return;
        const int from = factorsFrom();
        const QString weight = Term(QStringLiteral("Weight"));
        const QString rating = Term(QStringLiteral("Rating"));
        for (const QString &heading : ReportHeadings(m_kind.kind))
            m_table.csvHeadings.push_back(heading);
        // Makes the list exactly as long as the kind's own columns, so the factor headings that
        // follow line up with their columns.
        m_table.csvHeadings.resize(std::size_t(from));
        for (int n = 0; n < m_project.AllManagementIssues.Count(); ++n) {
            const TManagementIssue *issue = m_project.AllManagementIssues.GetManagementIssue(n);
            const QString name = nameOf(issue);
            // Issues are indexed by pointer; for the name fallback, the first issue with a given
            // name keeps it.
            m_issueIndex.insert(issue, n);
            if (!m_issueIndexByName.contains(name))
                m_issueIndexByName.insert(name, n);
            // Issue n takes a pair of columns: with 6 own columns, issue 1 takes columns 8
            // (weight) and 9 (rating).
            const int column = from + 2 * n;
            m_table.cellAt(0, column) = text(name);
            m_table.cellAt(1, column) = text(weight);
            m_table.cellAt(1, column + 1) = text(rating);
            m_table.csvHeadings.push_back(name + QStringLiteral(": ") + weight);
            m_table.csvHeadings.push_back(name + QStringLiteral(": ") + rating);
        }
        // The window shows every factor column too, each labelled with its issue as the CSV is.
        m_table.gridColumnWidths.resize(std::min(m_table.gridColumnWidths.size(), std::size_t(from)));
        m_table.gridColumnWidths.resize(m_table.csvHeadings.size(), kFactorGridWidth);
        for (const QString &heading : m_table.csvHeadings)
            m_table.gridHeadings.push_back(text(heading));
    }

    // The reference stays valid only until the next row is pushed, which is why callers use it
    // straight away.
    std::vector<TableCell> &addRow(std::vector<TableCell> cells)
    {
        m_table.rows.push_back(std::move(cells));
        return m_table.rows.back();
    }

    void addFactors(std::vector<TableCell> &row, const TManagementFactors *factors)
    {
        const int from = factorsFrom();
        if (!factors || m_issueIndex.isEmpty())
            return;
        for (int i = 0; i < factors->Count(); ++i) {
            const TManagementFactor *factor = factors->GetManagementFactor(i);
            if (!factor)
                continue;
            // The lookup is by issue pointer first and by factor name second. Factors matching no
            // issue are skipped.
            int issue = m_issueIndex.value(factor->ManagementIssue(), -1);
            if (issue < 0)
                issue = m_issueIndexByName.value(factor->Name(), -1);
            if (issue < 0)
                continue;
            const std::size_t column = std::size_t(from + 2 * issue);
            // The row grows to hold the pair. If a row already has a weight for this issue, the
            // later factor is ignored.
            if (row.size() < column + 2)
                row.resize(column + 2);
            else if (!row[column].isEmpty())
                continue; // the first factor of an issue counts
            row[column] = number(factor->Value());
            row[column + 1] = number(factor->Performance());
        }
    }

    /// Each diagram's operations are the candidates of the per-diagram kinds; the grid keeps a
    /// row for every candidate, listed or not.
    template<class Operation, class List>
    void forEachOperation(List listOne)
    {
        // Every operation adds a grid row, listed or not, so the grid's rows below the data stay
        // empty.
        for (int d = 0; d < m_project.Count(); ++d) {
            const TBarrierDiagram *diagram = m_project.GetDiagram(d);
            m_table.gridRowCount += diagram->DiagramBarriers.Count();
            for (int i = 0; i < diagram->DiagramBarriers.Count(); ++i)
                if (const auto *operation = dynamic_cast<const Operation *>(diagram->DiagramBarriers.GetObject(i)))
                    listOne(*diagram, *operation);
        }
    }

    /// The project-wide kinds: every element of the collection is listed.
    template<class Element, class List>
    void forEachElement(const TAbstractElements &collection, List listOne)
    {
        // Every item is cast to Element without a check, so the collection must hold only that
        // kind.
        m_table.gridRowCount += collection.Count();
        for (int i = 0; i < collection.Count(); ++i)
            listOne(static_cast<const Element &>(*collection.GetItem(i)));
    }

    // References held for the build; the project and kind row must outlive the builder.
    const TBarrierProject &m_project;
    const ReportKindRow &m_kind;
    AnalysisTable m_table;
    QHash<const TManagementIssue *, int> m_issueIndex;
    QHash<QString, int> m_issueIndexByName;
};

namespace {

/// Where a listed element of the per-diagram kinds shows: its name in column 0, its diagram's in 1.
ReportRowLookup inItsDiagram(FindKind kind)
{
    // Column 1 holds the diagram's name, and the element is looked up only as the given kind.
    return {1, {kind}};
}

const std::vector<ReportKindRow> &kindRows()
{
    using K = ReportKind;
    using F = FindKind;
    // Built once. Row order must follow ReportKind's values, since ReportKindRowOf indexes the
    // table by the enum. Fields run: kind, caption, command name, columns, wrapTo, factor columns,
    // condition states, lookup, and list function.
    static const std::vector<ReportKindRow> rows = {
        {K::Barriers, u"Barriers", u"barriers",
         {{"Barrier", 25}, {"Barrier Diagram", 25}, {"Generic Barrier", 25}, {"Barrier Type", 25}, {"PFD", 10},
          {"Description", 60}},
         5, true, false, inItsDiagram(F::Barrier), [](ReportBuilder &b) { b.listBarriers(); }},
        {K::GenericBarriers, u"Generic Barriers", u"generic-barriers",
         {{"Generic Barrier", 25}, {"Barrier Type", 25}, {"PFD", 10}, {"Description", 60}},
         3, true, false, {}, [](ReportBuilder &b) { b.listGenericBarriers(); }},
        {K::BarrierTypes, u"Barrier Types", u"barrier-types", {{"Barrier Type", 25}, {"Description", 60}},
         1, true, false, {}, [](ReportBuilder &b) { b.listBarrierTypes(); }},
        {K::CommonElements, u"Common Elements", u"common-elements",
         {{"Barrier Element", 25}, {"PFD", 10}, {"Description", 60}},
         2, true, false, {}, [](ReportBuilder &b) { b.listCommonElements(); }},
        {K::Gates, u"Gates", u"gates",
         {{"Gate", 25}, {"Barrier Diagram", 25}, {"Gate Type", 15}, {"Description", 60}},
         5, false, false, inItsDiagram(F::Gate), [](ReportBuilder &b) { b.listGates(); }},
        {K::Conditions, u"Conditions/Events", u"conditions",
         {{"Condition", 25}, {"Condition Type", 20}, {"Freq. or Prob.", 15}, {"Unit", 25}, {"Description", 60},
          {"Severity", 25}},
         5, false, true,
         {-1, {F::InitialCondition, F::IntermediateCondition, F::CriticalEvent, F::Consequence}},
         [](ReportBuilder &b) { b.listConditions(); }},
        {K::Measures, u"Measures", u"measures",
         {{"Measure", 25}, {"Description", 60}, {"Applies to", 35, "Barriers"}, {"Applies to", 35, "Initial Conditions"},
          {"Management Issue", 35}},
         4, false, false, {-1, {F::Measure}}, [](ReportBuilder &b) { b.listMeasures(); }},
        {K::ManagementIssues, u"Management Issues", u"management-issues",
         {{"Management Issue", 25}, {"Performance", 15}, {"Description", 60}},
         2, false, false, {}, [](ReportBuilder &b) { b.listManagementIssues(); }},
        {K::Diagrams, u"Diagrams", u"diagrams",
         {{"Diagram Name", 25}, {"Number of", 15, "Barriers"}, {"Number of", 15, "Gates"}, {"Description", 60}},
         1, false, false, {-1, {F::Diagram}}, [](ReportBuilder &b) { b.listDiagrams(); }},
        {K::EventTreeBranches, u"Event tree branches", u"event-tree-branches",
         {{"Event Tree Branch Name", 25}, {"Diagram Name", 25}, {"Number of", 12, "Branches"},
          {"Branches", 25, "Probability", " & "}, {"Description", 60}},
         4, false, false, inItsDiagram(F::EventBranch), [](ReportBuilder &b) { b.listEventTreeBranches(); }},
    };
    return rows;
}

} // namespace

const std::vector<ReportKindRow> &ReportKindRows()
{
    return kindRows();
}

const ReportKindRow &ReportKindRowOf(ReportKind kind)
{
    const std::vector<ReportKindRow> &rows = kindRows();
    const auto index = std::size_t(kind);
    // An out-of-range kind falls back to the first row.
    return index < rows.size() ? rows[index] : rows.front();
}

const std::vector<ReportKind> &AllReportKinds()
{
    // Built once, in table order.
    static const std::vector<ReportKind> kinds = [] {
        std::vector<ReportKind> list;
        for (const ReportKindRow &row : kindRows())
            list.push_back(row.kind);
        return list;
    }();
    return kinds;
}

QString ReportKindCaption(ReportKind kind)
{
    return QString::fromUtf16(ReportKindRowOf(kind).caption);
}

QString ReportKindCommandName(ReportKind kind)
{
    return QString::fromUtf16(ReportKindRowOf(kind).commandName);
}

std::optional<ReportKind> ReportKindFromCommandName(const QString &name)
{
    // Names are compared exactly as given; an unknown name yields nullopt.
    for (const ReportKindRow &row : kindRows())
        if (QString::fromUtf16(row.commandName) == name)
            return row.kind;
    return std::nullopt;
}

QString ReportKindCommandNames()
{
    QStringList names;
    for (const ReportKindRow &row : kindRows())
        names << QString::fromUtf16(row.commandName);
    return names.join(QStringLiteral(", "));
}

QStringList ReportHeadings(ReportKind kind)
{
    QStringList headings;
    for (const ReportColumn &column : ReportKindRowOf(kind).columns) {
        // Each part goes through Term separately: {"Applies to", 35, "Barriers"} becomes "Applies
        // to: Barriers" in the terms in force, and the " & " separator gives "Branches &
        // Probability".
        QString heading = Term(QString::fromLatin1(column.term));
        if (column.second)
            heading += QLatin1String(column.separator) + Term(QString::fromLatin1(column.second));
        headings << heading;
    }
    return headings;
}

AnalysisTable ReportHeadingTable(ReportKind kind)
{
    AnalysisTable table;
    table.worksheetName = ReportWorksheetName;
    table.gridColumnWidths = kGridWidths;
    // Two grid rows: the heading row and one empty row.
    table.gridRowCount = 2;
    std::vector<TableCell> headings;
    for (const QString &heading : ReportHeadings(kind))
        headings.push_back(text(heading));
    table.rows.push_back(std::move(headings));

    // This first format covers columns 0..26; the per-column entries after it override the width
    // while wrapTop stays.
    table.columnFormats.push_back({.lastColumn = kLastFormattedColumn, .width = kDefaultReportWidth, .wrapTop = true});
    const std::vector<ReportColumn> &columns = ReportKindRowOf(kind).columns;
    for (int column = 0; column < int(columns.size()); ++column)
        table.columnFormats.push_back(
            {.firstColumn = column, .lastColumn = column, .width = columns[std::size_t(column)].width});
    // Both heading rows over columns A..AA get bold and the fill, including cells left empty.
    table.rangeFormats.push_back({.range = {0, 0, 1, kLastFormattedColumn}, .bold = true, .fill = clTableHeadingFill});
    return table;
}

void PrepareReport(TBarrierProject &project, ReportKind kind)
{
    // Only kinds with conditionStates set change the project.
    if (ReportKindRowOf(kind).conditionStates)
        BringConditionStatesUpToDate(project);
}

AnalysisTable BuildReportTable(const TBarrierProject &project, ReportKind kind)
{
    // The builder is a temporary; the moved table is all that outlives it.
    return ReportBuilder(project, ReportKindRowOf(kind)).build();
}
