// Commands that open a project and report on it or write it back.
#include "cli/clicommands.h"

#include "quantification/quantification.h"
#include "quantification/riskmatrix.h"
#include "appearance/graphicsoptions.h"
#include "model/projectfile.h"
#include "options/options.h"
#include "settings/terms.h"
#include "support/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString requireOne(const CliArguments &arguments, const QString &what)
{
    if (arguments.positional.size() != 1)
        throw CliUsageError{QStringLiteral("expected exactly one %1").arg(what)};
    return arguments.positional.first();
}

TOpenedProject openOrFail(const QString &fileName)
{
    TOpenedProject opened = OpenProjectWithOptions(fileName);
    if (!opened.Loaded)
        throw EFileError(QStringLiteral("%1 is not a project file").arg(fileName));
    return opened;
}

QJsonValue nameOrNull(const TAbstractElement *element)
{
    return element ? QJsonValue(element->Name()) : QJsonValue(QJsonValue::Null);
}

/// A value as the diagram shows it: the number, a blank and the unit, or the number alone.
QString withUnit(Extended value, const QString &unit)
{
    const QString number = displayValueText(value);
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

QString colorName(TColor color)
{
    return QStringLiteral("#%1%2%3")
        .arg(color & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QJsonArray names(const TAbstractElementsList *list)
{
    QJsonArray result;
    if (list)
        for (int i = 0; i < list->Count(); ++i)
            result.append(nameOrNull(list->Items(i)));
    return result;
}

QJsonArray placements(const TConditionPosList &list)
{
    QJsonArray result;
    for (int i = 0; i < list.Count(); ++i) {
        const TConditionAux *aux = list.FGetAux(i);
        result.append(QJsonObject{{QStringLiteral("name"), nameOrNull(aux->Condition())},
                                  {QStringLiteral("x"), aux->AbsPosition().X()},
                                  {QStringLiteral("y"), aux->AbsPosition().Y()}});
    }
    return result;
}

QJsonObject operationJson(const TBarrierProject &project, const TBasicOperation &operation)
{
    QJsonObject json{{QStringLiteral("name"), operation.Name()},
                     {QStringLiteral("x"), operation.AbsPosition().X()},
                     {QStringLiteral("y"), operation.AbsPosition().Y()}};
    if (const auto *barrier = dynamic_cast<const TBarrier *>(&operation)) {
        json[QStringLiteral("kind")] = QStringLiteral("Barrier");
        json[QStringLiteral("pfd")] = double(barrier->PFD());
        const Extended operational = barrier->OperationalPFD(&project);
        json[QStringLiteral("operationalPfd")] = double(operational);
        json[QStringLiteral("failureDisplay")] =
            withUnit(FailureDisplayValue(operational), FailureQuantUnit[size_t(FailureQuantification)]);
        json[QStringLiteral("demand")] = nameOrNull(barrier->DemandCondition());
        json[QStringLiteral("failure")] = nameOrNull(barrier->ConditionOnFailure());
        json[QStringLiteral("success")] = nameOrNull(barrier->ConditionOnSuccess());
        json[QStringLiteral("genericBarrier")] = nameOrNull(barrier->GenericBarrier());
        json[QStringLiteral("barrierType")] = nameOrNull(barrier->BarrierType());
        json[QStringLiteral("commonElements")] = names(barrier->CommonElements.get());
    } else if (const auto *gate = dynamic_cast<const TGate *>(&operation)) {
        json[QStringLiteral("kind")] = QStringLiteral("Gate");
        json[QStringLiteral("typeOf")] = gate->TypeOf() == gaAndGate ? QStringLiteral("AND") : QStringLiteral("OR");
        json[QStringLiteral("visible")] = gate->Visible();
        json[QStringLiteral("inputs")] = names(&gate->InputConditions);
        json[QStringLiteral("output")] = nameOrNull(gate->OutputCondition());
    } else if (const auto *branch = dynamic_cast<const TEventBranch *>(&operation)) {
        json[QStringLiteral("kind")] = QStringLiteral("EventBranch");
        json[QStringLiteral("input")] = nameOrNull(branch->InputCondition());
        QJsonArray outputs;
        for (const auto &set : branch->OutputSets)
            outputs.append(QJsonObject{{QStringLiteral("condition"), nameOrNull(set->Condition())},
                                       {QStringLiteral("probability"), double(set->Probability())},
                                       {QStringLiteral("text"), set->Text()},
                                       {QStringLiteral("nodeOffSet"), set->NodeOffSet()}});
        json[QStringLiteral("outputs")] = outputs;
    }
    return json;
}

QJsonObject optionsJson()
{
    return QJsonObject{{QStringLiteral("failureQuantification"), FailureQuantName(FailureQuantification)},
                       {QStringLiteral("eventQuantification"), EventQuantName(EventQuantification)},
                       {QStringLiteral("conditionQuantification"), ConditionQuantName(ConditionQuantification)},
                       {QStringLiteral("consequenceQuantification"), ConsequenceQuantName(ConsequenceQuantification)},
                       {QStringLiteral("severityList"), QJsonArray::fromStringList(SeverityList)},
                       {QStringLiteral("frequencyClassList"), QJsonArray::fromStringList(FrequencyClassList)},
                       {QStringLiteral("frequencyClassNames"), QJsonArray::fromStringList(FrequencyClassNames)},
                       {QStringLiteral("matrixColorString"), MatrixColorString},
                       {QStringLiteral("currentTermsName"), CurrentTermsName}};
}

QJsonObject projectJson(TBarrierProject &project)
{
    QJsonArray conditions;
    for (int i = 0; i < project.AllConditions.Count(); ++i) {
        const TCondition *condition = project.AllConditions.GetCondition(i);
        QJsonObject json{{QStringLiteral("name"), condition->Name()},
                                      {QStringLiteral("id"), condition->ID()},
                                      {QStringLiteral("typeOf"), ConditionTypeToText(condition->TypeOf())},
                                      {QStringLiteral("eventOrCondition"),
                                       EventOrConditionToText(condition->EventOrCondition())},
                                      {QStringLiteral("expectedFreq"), double(condition->ExpectedFreq())},
                                      {QStringLiteral("severity"), condition->Severity()},
                                      {QStringLiteral("visible"), condition->Visible()}};
        if (condition->EventOrCondition() != eocUndetermined) {
            const QString unit = condition->EventOrCondition() == eocEvent
                                     ? EventQuantUnit[size_t(EventQuantification)]
                                     : ConditionQuantUnit[size_t(ConditionQuantification)];
            json[QStringLiteral("display")] = withUnit(ConditionDisplayValue(*condition), unit);
        }
        if (condition->TypeOf() == coConsequence || condition->TypeOf() == coBoundary)
            json[QStringLiteral("matrixColor")] = colorName(matrixColorOf(*condition));
        conditions.append(json);
    }
    QJsonArray diagrams;
    for (int d = 0; d < project.Count(); ++d) {
        TBarrierDiagram *diagram = project.GetDiagram(d);
        const TBarrierGraphSize &size = diagram->GetGraphSize();
        QJsonArray operations;
        for (int i = 0; i < diagram->DiagramBarriers.Count(); ++i)
            if (const TBasicOperation *operation = diagram->DiagramBarriers.GetObject(i))
                operations.append(operationJson(project, *operation));
        diagrams.append(QJsonObject{
            {QStringLiteral("name"), diagram->Name()},
            {QStringLiteral("graphSize"), QJsonArray{size.FUpperLeft.x(), size.FUpperLeft.y(),
                                                     size.FLowerRight.x(), size.FLowerRight.y()}},
            {QStringLiteral("criticalEvent"), nameOrNull(diagram->CriticalEvent())},
            {QStringLiteral("initialConditions"), placements(diagram->InitialConditions)},
            {QStringLiteral("intermediateConditions"), placements(diagram->IntermediateConditions)},
            {QStringLiteral("consequences"), placements(diagram->Consequences)},
            {QStringLiteral("operations"), operations}});
    }
    QJsonArray commonElements;
    for (int i = 0; i < project.AllCommonElements.Count(); ++i) {
        const TCommonElement *element = project.AllCommonElements.GetCommonElement(i);
        commonElements.append(QJsonObject{{QStringLiteral("name"), element->Name()},
                                          {QStringLiteral("pfd"), double(element->PFD())},
                                          {QStringLiteral("operationalPfd"), double(element->OperationalPFD(&project))}});
    }
    return QJsonObject{{QStringLiteral("name"), project.Name()},
                       {QStringLiteral("manCalculationMethod"), ManCalculationMethodToText(project.ManCalculationMethod())},
                       {QStringLiteral("conditions"), conditions},
                       {QStringLiteral("diagrams"), diagrams},
                       {QStringLiteral("commonElements"), commonElements},
                       {QStringLiteral("options"), optionsJson()}};
}

int runDump(const QStringList &rawArguments)
{
    const CliArguments arguments = ParseCliArguments(rawArguments, {});
    const QString fileName = requireOne(arguments, QStringLiteral("project file"));
    TOpenedProject opened = openOrFail(fileName);
    opened.Project->UpdateConditionStates();
    CliPrint(QString::fromUtf8(QJsonDocument(projectJson(*opened.Project)).toJson(QJsonDocument::Indented)));
    return ExitOk;
}

int runRoundtrip(const QStringList &rawArguments)
{
    const CliArguments arguments = ParseCliArguments(rawArguments, {QStringLiteral("-o")});
    const QString fileName = requireOne(arguments, QStringLiteral("project file"));
    if (!arguments.has(QStringLiteral("-o")))
        throw CliUsageError{QStringLiteral("the output file is missing (-o OUT)")};
    TOpenedProject opened = openOrFail(fileName);
    return opened.Project->SaveProjectToXML(arguments.value(QStringLiteral("-o"))) ? ExitOk : ExitFailed;
}

} // namespace

void AddProjectCommands(std::vector<CliCommand> &commands)
{
    commands.push_back({QStringLiteral("dump"), QStringLiteral("print a project's elements and derived values as JSON"),
                        QStringLiteral("Usage: vantrix-cli dump FILE\n\n"
                                       "Opens FILE, settles every condition's role and prints one JSON document.\n"),
                        runDump});
    commands.push_back({QStringLiteral("roundtrip"), QStringLiteral("open a project and write it back"),
                        QStringLiteral("Usage: vantrix-cli roundtrip FILE -o OUT\n\n"
                                       "Opens FILE as the viewer does and writes the project to OUT.\n"),
                        runRoundtrip});
}
