/*
 * Builds a RevisionSnapshot of an open project as a flat list of SnapshotElement records. Each
 * record points by contiguous runs into shared lists of properties, derived values, positions and
 * references, so a comparison can walk two revisions in step. SnapshotBuilder::build adds every
 * element first and records its index in m_index; only then does it describe the elements, so
 * references and dependencies can hold the indices of elements anywhere in the project. Derived
 * values are computed under the options in force while build runs. SnapshotOfProjectFile puts a
 * file's own options in force for that call, and OptionsInForce puts the previous globals back
 * afterwards.
 */
#include "compare/snapshot.h"

#include "model/project.h"
#include "model/projectfile.h"
#include "options/options.h"
#include "quantification/quantification.h"
#include "quantification/riskmatrix.h"
#include "settings/settingsstore.h"
#include "settings/terms.h"
#include "support/errors.h"

#include <QHash>
#include <QSet>

namespace {

QString textOf(const char *text)
{
    return QString::fromLatin1(text);
}

/// The ID the file holds, as its bytes in the document; empty when it holds none (the model then
/// made one up, which differs from one opening to the next and so identifies nothing).
std::string_view fileID(const TAbstractElement &element)
{
    // An element with no XML node gets an empty ID, so it is matched by kind and name only. The
    // view points into the parsed document's text.
    if (!element.XNode)
        return {};
    return element.XNode.attribute("ID").value();
}

/// A hash of the description as the file holds it, read without decoding it.
quint64 descriptionHash(const TAbstractElement &element)
{
    // Starts from a fixed seed and folds in each text and CDATA child in order. Comments and other
    // node kinds under Description do not change the hash.
    std::size_t hash = 0x9E3779B97F4A7C15ull;
    if (const TXMLNode description = element.XNode ? element.XNode.child("Description") : TXMLNode()) {
        for (TXMLNode part = description.first_child(); part; part = part.next_sibling())
            if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata)
                hash = hash * 31 + std::hash<std::string_view>()(part.value());
    } else if (!element.XNode) {
        // An element with an XML node but no Description child keeps the seed, so all such
        // elements hash alike. An element without a node hashes its decoded Description() instead.
        hash = qHash(element.Description());
    }
    return hash;
}

const char *conditionRole(const TCondition &condition)
{
    // Initial and intermediate roles tell events from conditions; critical event, consequence and
    // boundary roles do not.
    const bool event = condition.EventOrCondition() == eocEvent;
    switch (condition.TypeOf()) {
    case coInitial:
        return event ? "Initial Event" : "Initial Condition";
    case coCritical:
        return "Critical Event";
    case coConsequence:
        return "Consequence";
    case coIntermediate:
        return event ? "Intermediate Event" : "Intermediate Condition";
    case coBoundary:
        return "Boundary Condition";
    // coUnused, like any role not listed, falls through to plain "Condition".
    case coUnused:
        break;
    }
    return "Condition";
}

QString matrixColourName(int code)
{
    // Code 4 reads "Not defined". Code 0, which describeCondition keeps when there is no cell or
    // the cell lies outside RiskMatrixCells, and any code not listed read "None".
    switch (code) {
    case 1:
        return textOf("Green");
    case 2:
        return textOf("Yellow");
    case 3:
        return textOf("Red");
    case 4:
        return textOf("Not defined");
    default:
        return textOf("None");
    }
}

/// Both stored points: without measures, then with measures.
QString positionText(const TAbsPosition &position)
{
    // Example: no-measures point (10, 20) and with-measures point (30, 40) give "(10, 20) / (30,
    // 40)".
    return QStringLiteral("(%1, %2) / (%3, %4)")
        .arg(position.FPosNo.x())
        .arg(position.FPosNo.y())
        .arg(position.FPosMe.x())
        .arg(position.FPosMe.y());
}

// Each builder fills one snapshot; build hands it over by moving m_snapshot out.
class SnapshotBuilder
{
public:
    SnapshotBuilder(TBarrierProject &project, bool positions) : m_project(project), m_positions(positions) {}

    std::shared_ptr<RevisionSnapshot> build();

private:
    // Returns the new element's index. Name and ID come from the object when there is one; the
    // project, options and terms set their names afterwards.
    int add(const char *kind, const char *shownKind, const TAbstractElement *object, int diagram = -1,
            int parent = -1);
    // An object that was never added, or a null one, gives -1.
    int indexOf(const TAbstractElement *object) const { return object ? m_index.value(object, -1) : -1; }
    SnapshotElement &at(int index) { return m_snapshot->elements[std::size_t(index)]; }

    /// Appends to the element's run in one of the snapshot's lists; an element's values are
    /// always added together, so each run is contiguous.
    void push(std::vector<SnapshotProperty> &list, PropertyRange &range, SnapshotProperty property)
    {
        // begin is set only at the first push, so the element's run starts where its first value
        // landed.
        if (range.count == 0)
            range.begin = int(list.size());
        list.push_back(std::move(property));
        ++range.count;
    }
    void text(int element, const char *name, const QString &value)
    {
        SnapshotProperty property;
        property.name = name;
        property.text = value;
        push(m_snapshot->properties, at(element).properties, std::move(property));
    }
    void number(int element, const char *name, Extended value)
    {
        SnapshotProperty property;
        property.name = name;
        // Numbers are kept as double in the snapshot.
        property.number = double(value);
        property.hasNumber = true;
        push(m_snapshot->properties, at(element).properties, std::move(property));
    }
    void references(int element, const char *name, const std::vector<const TAbstractElement *> &objects);
    void reference(int element, const char *name, const TAbstractElement *object)
    {
        references(element, name, {object});
    }
    void position(int element, const char *name, const TAbsPosition &position);
    void positionText(int element, const char *name, const QString &value)
    {
        SnapshotProperty property;
        property.name = name;
        property.text = value;
        push(m_snapshot->positions, at(element).positions, std::move(property));
    }
    unsigned char unitIndex(const QString &unit);
    void derivedText(int element, const char *name, const QString &value, OptionGroup options, bool risk)
    {
        SnapshotProperty property;
        property.name = name;
        property.text = value;
        property.options = options;
        property.risk = risk;
        push(m_snapshot->derived, at(element).derived, std::move(property));
    }
    void derivedNumber(int element, const char *name, Extended value, const QString &unit, OptionGroup options,
                       bool risk)
    {
        SnapshotProperty property;
        property.name = name;
        property.number = double(value);
        property.hasNumber = true;
        // The unit is stored as an index into the snapshot's units list, which valueOf reads back.
        property.unit = unitIndex(unit);
        property.options = options;
        property.risk = risk;
        push(m_snapshot->derived, at(element).derived, std::move(property));
    }

    void addOptionsAndTerms();
    void addFactors(int owner, const TManagementFactors *factors);
    void describeCommon(int element);
    void describeMeasuresAndLinks(int element, const TMeasuresList *measures, const TLinks *links);
    void describeOperation(int element, const TBasicOperation &operation);
    void describeCondition(int element, const TCondition &condition);
    void addBarrierDependencies(int element, const TBarrier &barrier);
    void addCommonElementDependencies(int element, const TCommonElement &common);
    void addFactorDependencies(int element, const TManagementFactors *factors);

    TBarrierProject &m_project;
    bool m_positions = false;
    std::shared_ptr<RevisionSnapshot> m_snapshot = std::make_shared<RevisionSnapshot>();
    QHash<const TAbstractElement *, int> m_index;
};

int SnapshotBuilder::add(const char *kind, const char *shownKind, const TAbstractElement *object, int diagram,
                         int parent)
{
    SnapshotElement element;
    element.kind = kind;
    element.shownKind = shownKind;
    element.object = object;
    element.diagram = diagram;
    element.parent = parent;
    if (object) {
        element.name = object->Name();
        element.id = fileID(*object);
    }
    m_snapshot->elements.push_back(std::move(element));
    const int index = int(m_snapshot->elements.size()) - 1;
    // Entries without an object (project, options, terms) cannot be found by indexOf.
    if (object)
        m_index.insert(object, index);
    return index;
}

void SnapshotBuilder::references(int element, const char *name, const std::vector<const TAbstractElement *> &objects)
{
    // Null objects are skipped in both the text and refs. An object outside the snapshot stores
    // -1. Example: measures "A" and "B" give the text "A; B" with refCount 2. With no objects the
    // property is still pushed, with empty text and refCount 0, so every element of a kind keeps
    // the same property list.
    SnapshotProperty property;
    property.name = name;
    property.isReference = true;
    property.refBegin = int(m_snapshot->refs.size());
    for (const TAbstractElement *object : objects) {
        if (!object)
            continue;
        if (property.refCount > 0)
            property.text += QStringLiteral("; ");
        property.text += object->Name();
        m_snapshot->refs.push_back(indexOf(object));
        ++property.refCount;
    }
    push(m_snapshot->properties, at(element).properties, std::move(property));
}

void SnapshotBuilder::position(int element, const char *name, const TAbsPosition &position)
{
    // Without positions nothing is pushed, so the element's positions run stays at count 0.
    if (m_positions)
        positionText(element, name, ::positionText(position));
}

unsigned char SnapshotBuilder::unitIndex(const QString &unit)
{
    std::vector<QString> &units = m_snapshot->units;
    // A linear search; a snapshot holds few distinct units.
    for (std::size_t i = 0; i < units.size(); ++i)
        if (units[i] == unit)
            return static_cast<unsigned char>(i);
    // Keeps indices within unsigned char: once more than 250 units are stored, a new unit maps to
    // index 0.
    if (units.size() > 250)
        return 0;
    units.push_back(unit);
    return static_cast<unsigned char>(units.size() - 1);
}

void SnapshotBuilder::addOptionsAndTerms()
{
    TGenericSettings options;
    // The options in force are written to a settings object and read back as lines. Each line is
    // split at its first '=', so "Key=a=b" gives option Key with value "a=b". Lines with no '=',
    // or with it first, are skipped.
    WriteOptions(options);
    for (const QString &line : options.Lines()) {
        const qsizetype separator = line.indexOf(QLatin1Char('='));
        if (separator <= 0)
            continue;
        const int element = add("Option", "Option", nullptr);
        at(element).name = line.left(separator);
        text(element, "Value", line.mid(separator + 1));
    }
    // The terminology's name comes first, then one Term per term, named by its native text.
    const int name = add("Term", "Term", nullptr);
    at(name).name = QStringLiteral("Terminology");
    text(name, "Value", CurrentTermsName);
    for (int i = 0; i < TermCount(); ++i) {
        const int element = add("Term", "Term", nullptr);
        at(element).name = TermNativeText(i);
        text(element, "Value", TermText(i));
    }
}

void SnapshotBuilder::addFactors(int owner, const TManagementFactors *factors)
{
    if (!factors)
        return;
    // A factor takes its owner's diagram (-1 for shared owners) and records the owner as its
    // parent.
    const int diagram = at(owner).diagram;
    for (int i = 0; i < factors->Count(); ++i) {
        const TManagementFactor *factor = factors->GetManagementFactor(i);
        const int element = add("Management Factor", "Management Factor", factor, diagram, owner);
        // A factor is known by its owner and its issue.
        at(element).name = at(owner).name + QStringLiteral(": ") + factor->Name();
        describeCommon(element);
        number(element, "Value", factor->Value());
        number(element, "Performance", factor->Performance());
        reference(element, "Management issue", factor->ManagementIssue());
    }
}

void SnapshotBuilder::describeCommon(int element)
{
    SnapshotProperty property;
    property.name = "Description";
    property.isDescription = true;
    // Only a hash is stored. valueOf reads the text from the live object when a change is shown.
    // Callers pass only elements that have an object.
    property.hash = descriptionHash(*at(element).object);
    push(m_snapshot->properties, at(element).properties, std::move(property));
}

void SnapshotBuilder::describeMeasuresAndLinks(int element, const TMeasuresList *measures, const TLinks *links)
{
    // Null measures or links still push empty properties, so kinds keep identical property lists.
    std::vector<const TAbstractElement *> list;
    if (measures)
        for (int i = 0; i < measures->Count(); ++i)
            list.push_back(measures->Items(i));
    references(element, "Measures", list);
    QStringList targets;
    if (links)
        for (int i = 0; i < links->Count(); ++i) {
            const TLink *link = links->GetLink(i);
            // Each link shows its name with the absolute or relative reference, whichever it uses.
            targets << link->Name() + QStringLiteral(" (") + (link->Abs() ? link->AbsReference() : link->RelReference())
                           + QLatin1Char(')');
        }
    text(element, "Links", targets.join(QStringLiteral("; ")));
}

void SnapshotBuilder::describeOperation(int element, const TBasicOperation &operation)
{
    describeCommon(element);
    // self stays valid: the pushes below grow the property lists, not elements.
    const SnapshotElement &self = at(element);
    // Generic barriers are added with diagram -1 and get no Diagram property.
    if (self.diagram >= 0) {
        const int diagramElement = m_snapshot->diagrams[std::size_t(self.diagram)];
        reference(element, "Diagram", at(diagramElement).object);
    }
    position(element, "Position", operation.AbsPosition());
    // Each operation takes at most one of these branches. Any other kind keeps only its
    // description, diagram and position.
    if (const auto *barrier = dynamic_cast<const TBarrier *>(&operation)) {
        number(element, "PFD", barrier->PFD());
        reference(element, "Generic barrier", barrier->GenericBarrier());
        reference(element, "Barrier type", barrier->BarrierType());
        text(element, "Management factors", QString::fromLatin1(barrier->ManagementFactorType() == mftCustom ? "Custom" : "Default"));
        reference(element, "Demand condition", barrier->DemandCondition());
        reference(element, "Condition on failure", barrier->ConditionOnFailure());
        reference(element, "Condition on success", barrier->ConditionOnSuccess());
        std::vector<const TAbstractElement *> commons;
        if (barrier->CommonElements)
            for (int i = 0; i < barrier->CommonElements->Count(); ++i)
                commons.push_back(barrier->CommonElements->Items(i));
        references(element, "Common elements", commons);
        describeMeasuresAndLinks(element, barrier->Measures.get(), barrier->Links.get());
    } else if (const auto *generic = dynamic_cast<const TGenericBarrier *>(&operation)) {
        number(element, "PFD", generic->PFD());
        reference(element, "Barrier type", generic->BarrierType());
        text(element, "Management factors", QString::fromLatin1(generic->ManagementFactorType() == mftCustom ? "Custom" : "Default"));
        describeMeasuresAndLinks(element, generic->Measures.get(), generic->Links.get());
    } else if (const auto *gate = dynamic_cast<const TGate *>(&operation)) {
        text(element, "Gate type", QString::fromLatin1(gate->TypeOf() == gaAndGate ? "AND" : "OR"));
        std::vector<const TAbstractElement *> inputs;
        for (int i = 0; i < gate->InputConditions.Count(); ++i)
            inputs.push_back(gate->InputConditions.Items(i));
        references(element, "Inputs", inputs);
        reference(element, "Output", gate->OutputCondition());
    } else if (const auto *branch = dynamic_cast<const TEventBranch *>(&operation)) {
        reference(element, "Input", branch->InputCondition());
        std::vector<const TAbstractElement *> outputs;
        QStringList sets;
        // Each output set's condition goes into Outputs, and its probability and text into Output
        // sets, in the same order.
        for (const auto &set : branch->OutputSets) {
            outputs.push_back(set->Condition());
            // The conditions are compared as references (Outputs); here what each path says.
            sets << FloatToStrUS(set->Probability()) + QStringLiteral(" \"") + set->Text() + QLatin1Char('"');
        }
        references(element, "Outputs", outputs);
        text(element, "Output sets", sets.join(QStringLiteral("; ")));
        // Branches carry links but no measures.
        describeMeasuresAndLinks(element, nullptr, branch->Links.get());
    }
}

void SnapshotBuilder::describeCondition(int element, const TCondition &condition)
{
    describeCommon(element);
    number(element, "Expected frequency or probability", condition.ExpectedFreq());
    text(element, "Event or condition", EventOrConditionToText(condition.EventOrCondition()));
    text(element, "Severity", condition.Severity());
    text(element, "Condition type", ConditionTypeToText(condition.TypeOf()));
    describeMeasuresAndLinks(element, condition.Measures.get(), condition.Links.get());

    const ConditionType role = condition.TypeOf();
    // Only consequences and critical events get derived values; other roles stop after their plain
    // properties.
    if (role != coConsequence && role != coCritical)
        return;
    const bool event = condition.EventOrCondition() == eocEvent;
    // The unit follows whether the condition is an event, and the quantification option in force.
    const QString unit = event ? EventQuantUnit[std::size_t(EventQuantification)]
                               : ConditionQuantUnit[std::size_t(ConditionQuantification)];
    derivedNumber(element, "Value", ConditionDisplayValue(condition), unit, OptionGroup::ValueScale, true);
    int frequencyClass = -1;
    try {
        // A condition whose class cannot be found gets -1, which gives an empty Frequency class.
        frequencyClass = FrequencyClassIndex(condition);
    } catch (const EVantrixError &) {
        frequencyClass = -1;
    }
    // Only events get a frequency class property; the class index is still used for the cell
    // below.
    if (event)
        derivedText(element, "Frequency class",
                    frequencyClass >= 0 && frequencyClass < FrequencyClassNames.size()
                        ? FrequencyClassNames.at(frequencyClass)
                        : QString(),
                    OptionGroup::FrequencyClasses, true);
    if (role != coConsequence)
        return;
    MatrixPlacement placement = matrixPlacement(condition);
    // The placement's class is replaced by the one just found, so a failed lookup (-1) leaves no
    // cell.
    placement.frequencyClass = frequencyClass;
    QString cell;
    int code = 0;
    if (placement.hasCell()) {
        // A class index past the named classes is shown as its number counted from 1: index 5 with
        // four names gives "6".
        const QString className = placement.frequencyClass < FrequencyClassNames.size()
                                      ? FrequencyClassNames.at(placement.frequencyClass)
                                      : QString::number(placement.frequencyClass + 1);
        cell = SeverityList.at(placement.severity) + QStringLiteral(" / ") + className;
        // The colour code is read only when the cell lies inside RiskMatrixCells; otherwise code
        // stays 0.
        if (std::size_t(placement.severity) < RiskMatrixCells.size()) {
            const std::vector<int> &row = RiskMatrixCells[std::size_t(placement.severity)];
            if (std::size_t(placement.frequencyClass) < row.size())
                code = row[std::size_t(placement.frequencyClass)];
        }
    }
    // Without a cell the text is empty and the colour reads "None".
    derivedText(element, "Severity cell", cell, OptionGroup::Severities, true);
    derivedText(element, "Matrix colour", matrixColourName(code), OptionGroup::Matrix, true);
}

void SnapshotBuilder::addFactorDependencies(int element, const TManagementFactors *factors)
{
    if (!factors)
        return;
    for (int i = 0; i < factors->Count(); ++i) {
        const TManagementFactor *factor = factors->GetManagementFactor(i);
        // Each factor and its management issue become dependencies; a factor not in the snapshot
        // gives -1.
        at(element).dependsOn.push_back(indexOf(factor));
        if (factor->ManagementIssue())
            at(element).dependsOn.push_back(indexOf(factor->ManagementIssue()));
    }
}

void SnapshotBuilder::addCommonElementDependencies(int element, const TCommonElement &common)
{
    // Recurses through nested common elements, adding each one and its factors to the same
    // element's list.
    at(element).dependsOn.push_back(indexOf(&common));
    addFactorDependencies(element, common.ManagementFactors.get());
    if (common.CommonElements)
        for (int i = 0; i < common.CommonElements->Count(); ++i)
            if (const TCommonElement *inner = common.CommonElements->FGetCommonElement(i))
                addCommonElementDependencies(element, *inner);
}

void SnapshotBuilder::addBarrierDependencies(int element, const TBarrier &barrier)
{
    std::vector<int> &depends = at(element).dependsOn;
    // Index 0 is the project because build adds it before anything else.
    depends.push_back(0); // the project: its management method
    if (barrier.GenericBarrier()) {
        depends.push_back(indexOf(barrier.GenericBarrier()));
        addFactorDependencies(element, barrier.GenericBarrier()->ManagementFactors.get());
    }
    if (barrier.BarrierType()) {
        at(element).dependsOn.push_back(indexOf(barrier.BarrierType()));
        addFactorDependencies(element, &barrier.BarrierType()->TypeFactors);
    }
    addFactorDependencies(element, barrier.ManagementFactors.get());
    if (barrier.CommonElements)
        for (int i = 0; i < barrier.CommonElements->Count(); ++i)
            if (const TCommonElement *common = barrier.CommonElements->FGetCommonElement(i))
                addCommonElementDependencies(element, *common);
}

std::shared_ptr<RevisionSnapshot> SnapshotBuilder::build()
{
    // Condition states are brought up to date before conditionRole reads the roles.
    m_project.UpdateConditionStates();

    // The project first (its elements are matched as the one project), then options and terms,
    // then diagram by diagram, then what belongs to no diagram.
    const int project = add("Project", "Project", nullptr);
    // The name the file gives it: the viewer names an open project after its file.
    const TXMLDocument *document = m_project.Document();
    // A project with a document takes its Name attribute; otherwise the model's name is used.
    at(project).name = document && document->DocumentElement() ? ReadAttributeText(document->DocumentElement(), "Name")
                                                               : m_project.Name();
    // A fixed ID, so the two projects always match each other.
    at(project).id = "project";
    addOptionsAndTerms();

    // Every element gets its index before any property refers to it.
    struct Pending
    {
        int element;
        const TAbstractElement *object;
    };
    // Operations and conditions are described only after every element has its index.
    std::vector<Pending> operations;
    std::vector<Pending> conditions;
    // A condition shown in several diagrams is added once, under the first diagram that lists it.
    QHash<const TCondition *, bool> placed;
    for (int d = 0; d < m_project.Count(); ++d) {
        const TBarrierDiagram *diagram = m_project.GetDiagram(d);
        const int element = add("Diagram", "Diagram", diagram, d);
        m_snapshot->diagrams.push_back(element);
        for (int i = 0; i < diagram->DiagramBarriers.Count(); ++i) {
            const TBasicOperation *operation = diagram->DiagramBarriers.GetObject(i);
            const char *kind = operation->CaseType() == 3 ? "Gate" : operation->CaseType() == 4 ? "Event Tree Branch"
                                                                                                 : "Barrier";
            // CaseType picks the kind as written; any case not tested becomes a Barrier.
            operations.push_back({add(kind, kind, operation, d), operation});
        }
        for (const TConditionPosList *list :
             {&diagram->InitialConditions, &diagram->IntermediateConditions, &diagram->Consequences})
            for (int i = 0; i < list->Count(); ++i) {
                const TCondition *condition = list->FGetCondition(i);
                if (!condition || placed.contains(condition))
                    continue;
                placed.insert(condition, true);
                conditions.push_back({add("Condition", conditionRole(*condition), condition, d), condition});
            }
    }
    for (int i = 0; i < m_project.AllConditions.Count(); ++i) {
        const TCondition *condition = m_project.AllConditions.GetCondition(i);
        // Conditions in no diagram get diagram -1.
        if (!placed.contains(condition))
            conditions.push_back({add("Condition", conditionRole(*condition), condition), condition});
    }
    // Shared lists follow the diagrams. Their elements are indexed before any description refers
    // to them.
    std::vector<int> issues, types, generics, commons, measures;
    for (int i = 0; i < m_project.AllManagementIssues.Count(); ++i)
        issues.push_back(add("Management Issue", "Management Issue", m_project.AllManagementIssues.GetItem(i)));
    for (int i = 0; i < m_project.AllBarrierTypes.Count(); ++i)
        types.push_back(add("Barrier Type", "Barrier Type", m_project.AllBarrierTypes.GetItem(i)));
    for (int i = 0; i < m_project.AllGenericBarriers.Count(); ++i)
        generics.push_back(add("Generic Barrier", "Generic Barrier", m_project.AllGenericBarriers.GetItem(i)));
    for (int i = 0; i < m_project.AllCommonElements.Count(); ++i)
        commons.push_back(add("Common Element", "Common Element", m_project.AllCommonElements.GetItem(i)));
    for (int i = 0; i < m_project.AllMeasures.Count(); ++i)
        measures.push_back(add("Measure", "Measure", m_project.AllMeasures.GetItem(i)));

    // Factors follow their owners; they are indexed before anything depends on them.
    for (const Pending &operation : operations)
        if (const auto *barrier = dynamic_cast<const TBarrier *>(operation.object))
            addFactors(operation.element, barrier->ManagementFactors.get());
    for (int element : types)
        addFactors(element, &static_cast<const TBarrierType *>(at(element).object)->TypeFactors);
    for (int element : generics)
        addFactors(element, static_cast<const TGenericBarrier *>(at(element).object)->ManagementFactors.get());
    for (int element : commons)
        addFactors(element, static_cast<const TCommonElement *>(at(element).object)->ManagementFactors.get());

    // Project values are pushed as plain text; the project gets no description hash because it has
    // no object.
    text(project, "Description", m_project.Description());
    text(project, "Management method", ManCalculationMethodToText(m_project.ManCalculationMethod()));

    // The failure unit is read once, from the option in force.
    const QString failureUnit = FailureQuantUnit[std::size_t(FailureQuantification)];
    for (int d = 0; d < m_project.Count(); ++d) {
        const TBarrierDiagram *diagram = m_project.GetDiagram(d);
        const int element = m_snapshot->diagrams[std::size_t(d)];
        describeCommon(element);
        reference(element, "Critical event", diagram->CriticalEvent());
        const TBarrierGraphSize &size = diagram->GraphSize();
        // The extent is taken only with positions, so without them a resized diagram shows no
        // change.
        if (m_positions)
            positionText(element, "Extent",
                         QStringLiteral("(%1, %2) - (%3, %4)")
                             .arg(size.FUpperLeft.x())
                             .arg(size.FUpperLeft.y())
                             .arg(size.FLowerRight.x())
                             .arg(size.FLowerRight.y()));
    }
    for (const Pending &operation : operations) {
        describeOperation(operation.element, *static_cast<const TBasicOperation *>(operation.object));
        if (const auto *barrier = dynamic_cast<const TBarrier *>(operation.object)) {
            // The operational PFD is derived: it depends on the project's options, so it is
            // computed here and tagged with the failure scale group.
            derivedNumber(operation.element, "Operational PFD",
                          FailureDisplayValue(barrier->OperationalPFD(&m_project)), failureUnit,
                          OptionGroup::FailureScale, false);
            // Its dependencies let a derived change name what caused it.
            addBarrierDependencies(operation.element, *barrier);
        }
    }
    for (const Pending &condition : conditions)
        describeCondition(condition.element, *static_cast<const TCondition *>(condition.object));
    if (m_positions) {
        // One position per diagram the condition is placed in, named by the diagram, in the order
        // GetAuxFrom finds them.
        QHash<const TCondition *, QString> places;
        for (int d = 0; d < m_project.Count(); ++d) {
            const TBarrierDiagram *diagram = m_project.GetDiagram(d);
            // seen keeps a condition listed twice in one diagram to one entry for that diagram.
            QSet<const TCondition *> seen;
            for (const TConditionPosList *list :
                 {&diagram->InitialConditions, &diagram->IntermediateConditions, &diagram->Consequences})
                for (int i = 0; i < list->Count(); ++i) {
                    const TCondition *condition = list->FGetCondition(i);
                    if (!condition || seen.contains(condition))
                        continue;
                    seen.insert(condition);
                    QString &text = places[condition];
                    if (!text.isEmpty())
                        text += QStringLiteral("; ");
                    // Example: "Main: (10, 20) / (30, 40); Second: (5, 5) / (5, 5)" for a
                    // condition in two diagrams.
                    text += diagram->Name() + QStringLiteral(": ") + ::positionText(list->FGetAux(i)->AbsPosition());
                }
        }
        for (const Pending &condition : conditions)
            positionText(condition.element, "Position", places.value(static_cast<const TCondition *>(condition.object)));
    }
    for (int element : issues) {
        const auto *issue = static_cast<const TManagementIssue *>(at(element).object);
        describeCommon(element);
        // Issues carry a description and a performance only.
        number(element, "Performance", issue->Performance());
    }
    for (int element : types)
        describeCommon(element);
    for (int element : generics)
        describeOperation(element, *static_cast<const TGenericBarrier *>(at(element).object));
    for (int element : commons) {
        const auto *common = static_cast<const TCommonElement *>(at(element).object);
        describeCommon(element);
        number(element, "PFD", common->PFD());
        std::vector<const TAbstractElement *> inner;
        if (common->CommonElements)
            for (int i = 0; i < common->CommonElements->Count(); ++i)
                inner.push_back(common->CommonElements->Items(i));
        references(element, "Common elements", inner);
        derivedNumber(element, "Operational PFD", FailureDisplayValue(common->OperationalPFD(&m_project)),
                      failureUnit, OptionGroup::FailureScale, false);
        // Common elements depend on the project, like barriers do, through its management method.
        at(element).dependsOn.push_back(project);
        addFactorDependencies(element, common->ManagementFactors.get());
        if (common->CommonElements)
            for (int i = 0; i < common->CommonElements->Count(); ++i)
                if (const TCommonElement *nested = common->CommonElements->FGetCommonElement(i))
                    addCommonElementDependencies(element, *nested);
    }
    for (int element : measures) {
        const auto *measure = static_cast<const TMeasure *>(at(element).object);
        describeCommon(element);
        number(element, "Performance", measure->Performance());
        // The measure's own management issue, read as a member rather than a call.
        reference(element, "Management issue", measure->ManagementIssue);
        describeMeasuresAndLinks(element, nullptr, measure->Links.get());
    }
    // The builder is spent after this move.
    return std::move(m_snapshot);
}

/// Every global an opening sets, kept aside and put back.
class OptionsInForce
{
public:
    // Copies options and terms, and takes the project stores by move, leaving the globals without
    // them while a file is opened.
    OptionsInForce()
    {
        WriteOptions(m_options);
        for (int i = 0; i < TermCount(); ++i)
            m_terms << TermText(i);
        m_termsName = CurrentTermsName;
        m_projectOptions = std::move(ProjectOptions);
        m_projectTerms = std::move(ProjectTerms);
        m_keepLocal = KeepOptionsLocal;
        m_keepProject = KeepOptionsProject;
    }
    // Stores and terms go back first, then the quantification texts are refreshed. The options are
    // reset to defaults before the saved set is read, so any option the saved set lacks ends at
    // its default.
    ~OptionsInForce()
    {
        ProjectOptions = std::move(m_projectOptions);
        ProjectTerms = std::move(m_projectTerms);
        // Only terms present both now and when saved are restored.
        for (int i = 0; i < TermCount() && i < m_terms.size(); ++i)
            SetTermText(i, m_terms.at(i));
        CurrentTermsName = m_termsName;
        RefreshQuantificationTexts();
        SetDefaultOptionSet();
        try {
            ReadOptions(m_options);
        } catch (const EVantrixError &) {
            // Written by WriteOptions a moment ago: it reads back.
        }
        // The keep flags come back last, after ReadOptions.
        KeepOptionsLocal = m_keepLocal;
        KeepOptionsProject = m_keepProject;
    }
    OptionsInForce(const OptionsInForce &) = delete;
    OptionsInForce &operator=(const OptionsInForce &) = delete;

private:
    TGenericSettings m_options;
    QStringList m_terms;
    QString m_termsName;
    std::unique_ptr<TXMLSettings> m_projectOptions;
    std::unique_ptr<TXMLSettings> m_projectTerms;
    bool m_keepLocal = true;
    bool m_keepProject = true;
};

} // namespace

// Turns a stored property into the value a change shows.
ChangeValue RevisionSnapshot::valueOf(const SnapshotElement &element, const SnapshotProperty &property) const
{
    if (property.isDescription)
        return ChangeValue::ofText(element.object ? element.object->Description() : QString());
    if (property.hasNumber)
        return ChangeValue::ofNumber(property.number, units[property.unit]);
    return ChangeValue::ofText(property.text);
}

std::shared_ptr<RevisionSnapshot> TakeRevisionSnapshot(TBarrierProject &project, bool positions)
{
    return SnapshotBuilder(project, positions).build();
}

std::shared_ptr<RevisionSnapshot> SnapshotOfProjectFile(const QString &fileName, bool positions, TOpenedProject *opened)
{
    // Made before the file is opened, so its destructor puts the globals back even when opening or
    // the snapshot throws.
    const OptionsInForce keep;
    TOpenedProject project = OpenProjectWithOptions(fileName);
    if (!project.Loaded)
        throw EFileError(QStringLiteral("%1 is not a project file").arg(fileName));
    std::shared_ptr<RevisionSnapshot> snapshot = TakeRevisionSnapshot(*project.Project, positions);
    // The stores of this file go with it; the ones in force before come back.
    ProjectOptions.reset();
    ProjectTerms.reset();
    // With opened given, the project moves out and its elements stay valid; otherwise it is
    // released on return.
    if (opened)
        *opened = std::move(project);
    return snapshot;
}
