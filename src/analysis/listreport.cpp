#include "analysis/listreport.h"

#include "model/project.h"
#include "quantification/quantification.h"
#include "settings/terms.h"

#include <QHash>
#include <QSet>

namespace {

/// What the kinds differ in besides their rows.
struct KindLayout
{
    const char16_t *caption;
    const char16_t *commandName;
    std::vector<double> widths; ///< workbook widths of the kind's columns, in characters
    int wrapTo;                 ///< last column wrapped in every listed row
    int factorsFrom;            ///< first management factor column; -1 for none
};

const KindLayout &layoutOf(ReportKind kind)
{
    static const KindLayout layouts[] = {
        {u"Barriers", u"barriers", {25, 25, 25, 25, 10, 60}, 5, 6},
        {u"Generic Barriers", u"generic-barriers", {25, 25, 10, 60}, 3, 4},
        {u"Barrier Types", u"barrier-types", {25, 60}, 1, 2},
        {u"Common Elements", u"common-elements", {25, 10, 60}, 2, 3},
        {u"Gates", u"gates", {25, 25, 15, 60}, 5, -1},
        {u"Conditions/Events", u"conditions", {25, 20, 15, 25, 60, 25}, 5, -1},
        {u"Measures", u"measures", {25, 60, 35, 35, 35}, 4, -1},
        {u"Management Issues", u"management-issues", {25, 15, 60}, 2, -1},
        {u"Diagrams", u"diagrams", {25, 15, 15, 60}, 1, -1},
        {u"Event tree branches", u"event-tree-branches", {25, 25, 12, 25, 60}, 4, -1},
    };
    return layouts[int(kind)];
}

/// The grid's columns, whatever the kind.
const std::vector<int> kGridWidths = {129, 129, 129, 129, 129, 64};
/// Columns A to AA get the heading look and a width before the kind sets its own.
constexpr int kLastFormattedColumn = 26;
constexpr double kDefaultReportWidth = 20;
/// The kind's headings take row 1, the management factors' "Weight" and "Rating" row 2.
constexpr int kHeadingRows = 2;
/// Line break inside a cell.
const QString kLineBreak = QStringLiteral("\r\n");

TableCell text(const QString &value)
{
    return TableCell::fromText(value);
}

TableCell number(Extended value)
{
    return TableCell::fromNumber(value, 15);
}

QString nameOf(const TAbstractElement *element)
{
    return element ? element->Name() : QString();
}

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
    return {};
}

/// The factor list that weighs an element: for a barrier its own custom set, else its custom
/// generic barrier's, else its type's.
const TManagementFactors *effectiveFactors(const TGenericBarrier &barrier)
{
    if (barrier.ManagementFactorType() == mftCustom)
        return barrier.ManagementFactors.get();
    if (const auto *placed = dynamic_cast<const TBarrier *>(&barrier)) {
        const TGenericBarrier *generic = placed->GenericBarrier();
        if (generic && generic->ManagementFactorType() == mftCustom)
            return generic->ManagementFactors.get();
    }
    return barrier.BarrierType() ? &barrier.BarrierType()->TypeFactors : nullptr;
}

/// Appends name once to every distinct measure name of the list.
void addToMeasureNames(QHash<QString, QStringList> &namesByMeasure, const TMeasuresList *measures,
                       const QString &name)
{
    if (!measures)
        return;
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

/// The state each condition gets when the project brings that one condition up to date, for all
/// of them at once: the per-condition update walks every diagram, which for each of thousands of
/// conditions would take long. Recomputing all states gives every placed condition the same state;
/// a condition no diagram places is unused, also when it was marked critical before.
void BringConditionStatesUpToDate(TBarrierProject &project)
{
    project.UpdateConditionStates();
    QSet<const TCondition *> placed;
    for (int d = 0; d < project.Count(); ++d) {
        const TBarrierDiagram &diagram = *project.GetDiagram(d);
        for (const TConditionPosList *list :
             {&diagram.InitialConditions, &diagram.IntermediateConditions, &diagram.Consequences})
            for (int i = 0; i < list->Count(); ++i)
                placed.insert(list->FGetCondition(i));
    }
    for (int i = 0; i < project.AllConditions.Count(); ++i) {
        TCondition *condition = project.AllConditions.GetCondition(i);
        if (condition->TypeOf() == coCritical && !placed.contains(condition))
            condition->SetTypeOf(coUnused);
    }
}

class ReportBuilder
{
public:
    ReportBuilder(TBarrierProject &project, ReportKind kind)
        : m_project(project), m_kind(kind), m_table(ReportHeadingTable(kind))
    {
        m_table.headingRowCount = kHeadingRows;
        m_table.rows.resize(kHeadingRows);
    }

    AnalysisTable build()
    {
        prepareFactorColumns();
        listRows();
        const KindLayout &layout = layoutOf(m_kind);
        const int lastRow = int(m_table.rows.size()) - 1;
        if (lastRow >= kHeadingRows)
            m_table.rangeFormats.push_back({.range = {kHeadingRows, 0, lastRow, layout.wrapTo}, .wrap = true});
        return std::move(m_table);
    }

private:
    void prepareFactorColumns()
    {
        const int from = layoutOf(m_kind).factorsFrom;
        if (from < 0 || m_project.AllManagementIssues.Count() == 0)
            return;
        const QString weight = Term(QStringLiteral("Weight"));
        const QString rating = Term(QStringLiteral("Rating"));
        for (const QString &heading : ReportHeadings(m_kind))
            m_table.csvHeadings.push_back(heading);
        m_table.csvHeadings.resize(std::size_t(from));
        for (int n = 0; n < m_project.AllManagementIssues.Count(); ++n) {
            const TManagementIssue *issue = m_project.AllManagementIssues.GetManagementIssue(n);
            const QString name = nameOf(issue);
            m_issueIndex.insert(issue, n);
            if (!m_issueIndexByName.contains(name))
                m_issueIndexByName.insert(name, n);
            const int column = from + 2 * n;
            m_table.cellAt(0, column) = text(name);
            m_table.cellAt(1, column) = text(weight);
            m_table.cellAt(1, column + 1) = text(rating);
            m_table.csvHeadings.push_back(name + QStringLiteral(": ") + weight);
            m_table.csvHeadings.push_back(name + QStringLiteral(": ") + rating);
        }
    }

    std::vector<TableCell> &addRow(std::vector<TableCell> cells)
    {
        m_table.rows.push_back(std::move(cells));
        return m_table.rows.back();
    }

    void addFactors(std::vector<TableCell> &row, const TManagementFactors *factors)
    {
        const int from = layoutOf(m_kind).factorsFrom;
        if (!factors || m_issueIndex.isEmpty())
            return;
        for (int i = 0; i < factors->Count(); ++i) {
            const TManagementFactor *factor = factors->GetManagementFactor(i);
            if (!factor)
                continue;
            int issue = m_issueIndex.value(factor->ManagementIssue(), -1);
            if (issue < 0)
                issue = m_issueIndexByName.value(factor->Name(), -1);
            if (issue < 0)
                continue;
            const std::size_t column = std::size_t(from + 2 * issue);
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
        for (int d = 0; d < m_project.Count(); ++d) {
            TBarrierDiagram *diagram = m_project.GetDiagram(d);
            m_table.gridRowCount += diagram->DiagramBarriers.Count();
            for (int i = 0; i < diagram->DiagramBarriers.Count(); ++i)
                if (auto *operation = dynamic_cast<Operation *>(diagram->DiagramBarriers.GetObject(i)))
                    listOne(*diagram, *operation);
        }
    }

    /// The project-wide kinds: every element of the collection is listed.
    template<class Element, class List>
    void forEachElement(const TAbstractElements &collection, List listOne)
    {
        m_table.gridRowCount += collection.Count();
        for (int i = 0; i < collection.Count(); ++i)
            listOne(static_cast<const Element &>(*collection.GetItem(i)));
    }

    void listRows()
    {
        switch (m_kind) {
        case ReportKind::Barriers:
            forEachOperation<TBarrier>([this](const TBarrierDiagram &diagram, const TBarrier &barrier) {
                std::vector<TableCell> &row =
                    addRow({text(barrier.Name()), text(diagram.Name()), text(nameOf(barrier.GenericBarrier())),
                            text(nameOf(barrier.BarrierType())), number(barrier.PFD()), text(barrier.Description())});
                addFactors(row, effectiveFactors(barrier));
            });
            break;
        case ReportKind::GenericBarriers:
            forEachElement<TGenericBarrier>(m_project.AllGenericBarriers, [this](const TGenericBarrier &barrier) {
                std::vector<TableCell> &row = addRow({text(barrier.Name()), text(nameOf(barrier.BarrierType())),
                                                      number(barrier.PFD()), text(barrier.Description())});
                addFactors(row, effectiveFactors(barrier));
            });
            break;
        case ReportKind::BarrierTypes:
            forEachElement<TBarrierType>(m_project.AllBarrierTypes, [this](const TBarrierType &type) {
                addFactors(addRow({text(type.Name()), text(type.Description())}), &type.TypeFactors);
            });
            break;
        case ReportKind::CommonElements:
            forEachElement<TCommonElement>(m_project.AllCommonElements, [this](const TCommonElement &element) {
                std::vector<TableCell> &row =
                    addRow({text(element.Name()), number(element.PFD()), text(element.Description())});
                addFactors(row, element.ManagementFactors.get());
            });
            break;
        case ReportKind::Gates:
            forEachOperation<TGate>([this](const TBarrierDiagram &diagram, const TGate &gate) {
                const QString type = Term(gate.TypeOf() == gaOrGate ? QStringLiteral("OR") : QStringLiteral("AND"));
                addRow({text(gate.Name()), text(diagram.Name()), text(type), text(gate.Description())});
            });
            break;
        case ReportKind::Conditions:
            listConditions();
            break;
        case ReportKind::Measures:
            listMeasures();
            break;
        case ReportKind::ManagementIssues:
            forEachElement<TManagementIssue>(m_project.AllManagementIssues, [this](const TManagementIssue &issue) {
                addRow({text(issue.Name()), number(issue.Performance()), text(issue.Description())});
            });
            break;
        case ReportKind::Diagrams:
            forEachElement<TBarrierDiagram>(m_project, [this](const TBarrierDiagram &diagram) {
                int gates = 0;
                for (int i = 0; i < diagram.DiagramBarriers.Count(); ++i)
                    if (diagram.DiagramBarriers.GetGetGate(i))
                        ++gates;
                addRow({text(diagram.Name()), number(diagram.DiagramBarriers.Count() - gates), number(gates),
                        text(diagram.Description())});
            });
            break;
        case ReportKind::EventTreeBranches:
            forEachOperation<TEventBranch>([this](const TBarrierDiagram &diagram, const TEventBranch &branch) {
                addRow({text(branch.Name()), text(diagram.Name()), text(QString::number(branch.OutputSets.size())),
                        text(outputSetList(branch)), text(branch.Description())});
            });
            break;
        }
    }

    void listConditions()
    {
        BringConditionStatesUpToDate(m_project);
        forEachElement<TCondition>(m_project.AllConditions, [this](const TCondition &condition) {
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
        QHash<QString, QStringList> initialConditionsByMeasure;
        for (int i = 0; i < m_project.AllConditions.Count(); ++i) {
            const TCondition &condition = *m_project.AllConditions.GetCondition(i);
            if (condition.TypeOf() == coInitial)
                addToMeasureNames(initialConditionsByMeasure, condition.Measures.get(), condition.Name());
        }

        forEachElement<TMeasure>(m_project.AllMeasures, [&](const TMeasure &measure) {
            addRow({text(measure.Name()), text(measure.Description()),
                    text(barriersByMeasure.value(measure.Name()).join(kLineBreak)),
                    text(initialConditionsByMeasure.value(measure.Name()).join(kLineBreak)),
                    text(nameOf(measure.ManagementIssue))});
        });
    }

    TBarrierProject &m_project;
    ReportKind m_kind;
    AnalysisTable m_table;
    QHash<const TManagementIssue *, int> m_issueIndex;
    QHash<QString, int> m_issueIndexByName;
};

} // namespace

QString ReportKindCaption(ReportKind kind)
{
    return QString::fromUtf16(layoutOf(kind).caption);
}

QString ReportKindCommandName(ReportKind kind)
{
    return QString::fromUtf16(layoutOf(kind).commandName);
}

std::optional<ReportKind> ReportKindFromCommandName(const QString &name)
{
    for (ReportKind kind : AllReportKinds)
        if (ReportKindCommandName(kind) == name)
            return kind;
    return std::nullopt;
}

QStringList ReportHeadings(ReportKind kind)
{
    const auto t = [](const char *native) { return Term(QString::fromLatin1(native)); };
    // Some headings are two terms joined.
    const auto joined = [&t](const char *first, const char *second, const char *separator = ": ") {
        return t(first) + QLatin1String(separator) + t(second);
    };
    switch (kind) {
    case ReportKind::Barriers:
        return {t("Barrier"),      t("Barrier Diagram"), t("Generic Barrier"),
                t("Barrier Type"), t("PFD"),             t("Description")};
    case ReportKind::GenericBarriers:
        return {t("Generic Barrier"), t("Barrier Type"), t("PFD"), t("Description")};
    case ReportKind::BarrierTypes:
        return {t("Barrier Type"), t("Description")};
    case ReportKind::CommonElements:
        return {t("Barrier Element"), t("PFD"), t("Description")};
    case ReportKind::Gates:
        return {t("Gate"), t("Barrier Diagram"), t("Gate Type"), t("Description")};
    case ReportKind::Conditions:
        return {t("Condition"), t("Condition Type"), t("Freq. or Prob."), t("Unit"), t("Description"), t("Severity")};
    case ReportKind::Measures:
        return {t("Measure"), t("Description"), joined("Applies to", "Barriers"),
                joined("Applies to", "Initial Conditions"), t("Management Issue")};
    case ReportKind::ManagementIssues:
        return {t("Management Issue"), t("Performance"), t("Description")};
    case ReportKind::Diagrams:
        return {t("Diagram Name"), joined("Number of", "Barriers"), joined("Number of", "Gates"), t("Description")};
    case ReportKind::EventTreeBranches:
        return {t("Event Tree Branch Name"), t("Diagram Name"), joined("Number of", "Branches"),
                joined("Branches", "Probability", " & "), t("Description")};
    }
    return {};
}

AnalysisTable ReportHeadingTable(ReportKind kind)
{
    AnalysisTable table;
    table.worksheetName = ReportWorksheetName;
    table.gridColumnWidths = kGridWidths;
    table.gridRowCount = 2;
    std::vector<TableCell> headings;
    for (const QString &heading : ReportHeadings(kind))
        headings.push_back(text(heading));
    table.rows.push_back(std::move(headings));

    table.columnFormats.push_back({.lastColumn = kLastFormattedColumn, .width = kDefaultReportWidth, .wrapTop = true});
    const std::vector<double> &widths = layoutOf(kind).widths;
    for (int column = 0; column < int(widths.size()); ++column)
        table.columnFormats.push_back(
            {.firstColumn = column, .lastColumn = column, .width = widths[std::size_t(column)]});
    table.rangeFormats.push_back({.range = {0, 0, 1, kLastFormattedColumn}, .bold = true, .fill = clTableHeadingFill});
    return table;
}

AnalysisTable BuildReportTable(TBarrierProject &project, ReportKind kind)
{
    return ReportBuilder(project, kind).build();
}
