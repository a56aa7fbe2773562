// Commands that open a project and report on it or write it back.
#include "cli/clicommands.h"

#include "quantification/quantification.h"
#include "quantification/riskmatrix.h"
#include "appearance/graphicsoptions.h"
#include "model/projectfile.h"
#include "options/options.h"
#include "settings/terms.h"
#include "support/errors.h"
#include "support/jsonwriter.h"


namespace {

// Zero or several positional arguments are both usage errors, and the message names what was
// expected, for example "expected exactly one project file".
QString requireOne(const CliArguments &arguments, const QString &what)
{
    if (arguments.positional.size() != 1)
        throw CliUsageError{QStringLiteral("expected exactly one %1").arg(what)};
    return arguments.positional.first();
}

TOpenedProject openOrFail(const QString &fileName)
{
    // Only a project that fails to load is turned into an EFileError here. The caller always gets
    // a loaded project or an exception.
    TOpenedProject opened = OpenProjectWithOptions(fileName);
    if (!opened.Loaded)
        throw EFileError(QStringLiteral("%1 is not a project file").arg(fileName));
    return opened;
}

void nameOrNull(JsonStreamWriter &json, const TAbstractElement *element)
{
    // A missing element is written as JSON null rather than skipped, so arrays keep one entry per
    // slot and their order.
    if (element)
        json.Value(element->Name());
    else
        json.Null();
}

/// A value as the diagram shows it: the number, a blank and the unit, or the number alone.
QString withUnit(Extended value, const QString &unit)
{
    // If the number text is "2.5E-3" and the unit is "/yr", the result is "2.5E-3 /yr". With an
    // empty unit, only "2.5E-3" is returned.
    const QString number = displayValueText(value);
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

QString colorName(TColor color)
{
    // The low byte of the colour becomes the first pair, then the next two bytes. For example,
    // 0x0000FF gives "ff", "00", "00", and then "#FF0000" after toUpper. Bits above the third byte
    // are ignored.
    return QStringLiteral("#%1%2%3")
        .arg(color & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

void names(JsonStreamWriter &json, const TAbstractElementsList *list)
{
    // A null list gives an empty array, and null items inside it give null entries.
    json.BeginArray();
    if (list)
        for (int i = 0; i < list->Count(); ++i)
            nameOrNull(json, list->Items(i));
    json.EndArray();
}

void placements(JsonStreamWriter &json, const TConditionPosList &list)
{
    json.BeginArray();
    for (int i = 0; i < list.Count(); ++i) {
        // Each placement gives the placed condition's name, or null, and its absolute x and y.
        const TConditionAux *aux = list.FGetAux(i);
        json.BeginObject();
        json.Key("name");
        nameOrNull(json, aux->Condition());
        json.Key("x");
        json.Value(aux->AbsPosition().X());
        json.Key("y");
        json.Value(aux->AbsPosition().Y());
        json.EndObject();
    }
    json.EndArray();
}

// Every object's keys in ascending order, as a JSON object of Qt keeps them.
void operationJson(JsonStreamWriter &json, const TBarrierProject &project, const TBasicOperation &operation)
{
    // The keys of each branch below are written in alphabetical order, and x and y close every
    // object because they sort after all others. A new key must be put at its sorted place in each
    // branch.
    json.BeginObject();
    // The casts are tried in this order: barrier, gate, event branch. Any other operation gets
    // only its name and position.
    if (const auto *barrier = dynamic_cast<const TBarrier *>(&operation)) {
        // The operational PFD is computed once and used for both the display text and the raw
        // number.
        const Extended operational = barrier->OperationalPFD(&project);
        json.Key("barrierType");
        nameOrNull(json, barrier->BarrierType());
        json.Key("commonElements");
        names(json, barrier->CommonElements.get());
        json.Key("demand");
        nameOrNull(json, barrier->DemandCondition());
        json.Key("failure");
        nameOrNull(json, barrier->ConditionOnFailure());
        json.Key("failureDisplay");
        // The unit comes from the global failure quantification setting, which indexes the
        // FailureQuantUnit table.
        json.Value(withUnit(FailureDisplayValue(operational), FailureQuantUnit[size_t(FailureQuantification)]));
        json.Key("genericBarrier");
        nameOrNull(json, barrier->GenericBarrier());
        json.Key("kind");
        json.Value(QStringLiteral("Barrier"));
        json.Key("name");
        json.Value(operation.Name());
        json.Key("operationalPfd");
        json.Value(double(operational));
        json.Key("pfd");
        json.Value(double(barrier->PFD()));
        json.Key("success");
        nameOrNull(json, barrier->ConditionOnSuccess());
    } else if (const auto *gate = dynamic_cast<const TGate *>(&operation)) {
        json.Key("inputs");
        names(json, &gate->InputConditions);
        json.Key("kind");
        json.Value(QStringLiteral("Gate"));
        json.Key("name");
        json.Value(operation.Name());
        json.Key("output");
        nameOrNull(json, gate->OutputCondition());
        json.Key("typeOf");
        // Every type other than gaAndGate is written as "OR".
        json.Value(gate->TypeOf() == gaAndGate ? QStringLiteral("AND") : QStringLiteral("OR"));
        json.Key("visible");
        json.Value(gate->Visible());
    } else if (const auto *branch = dynamic_cast<const TEventBranch *>(&operation)) {
        json.Key("input");
        nameOrNull(json, branch->InputCondition());
        json.Key("kind");
        json.Value(QStringLiteral("EventBranch"));
        json.Key("name");
        json.Value(operation.Name());
        json.Key("outputs");
        json.BeginArray();
        // Output sets are written in their stored order, each with its condition, node offset,
        // probability and text.
        for (const auto &set : branch->OutputSets) {
            json.BeginObject();
            json.Key("condition");
            nameOrNull(json, set->Condition());
            json.Key("nodeOffSet");
            json.Value(set->NodeOffSet());
            json.Key("probability");
            json.Value(double(set->Probability()));
            json.Key("text");
            json.Value(set->Text());
            json.EndObject();
        }
        json.EndArray();
    } else {
        json.Key("name");
        json.Value(operation.Name());
    }
    json.Key("x");
    json.Value(operation.AbsPosition().X());
    json.Key("y");
    json.Value(operation.AbsPosition().Y());
    json.EndObject();
}

// The values are read from global option variables, not from a project object, so they are
// whatever is set when dump runs.
void optionsJson(JsonStreamWriter &json)
{
    json.BeginObject();
    json.Key("conditionQuantification");
    json.Value(ConditionQuantName(ConditionQuantification));
    json.Key("consequenceQuantification");
    json.Value(ConsequenceQuantName(ConsequenceQuantification));
    json.Key("currentTermsName");
    json.Value(CurrentTermsName);
    json.Key("eventQuantification");
    json.Value(EventQuantName(EventQuantification));
    json.Key("failureQuantification");
    json.Value(FailureQuantName(FailureQuantification));
    json.Key("frequencyClassList");
    json.StringArray(FrequencyClassList);
    json.Key("frequencyClassNames");
    json.StringArray(FrequencyClassNames);
    json.Key("matrixColorString");
    json.Value(MatrixColorString);
    json.Key("severityList");
    json.StringArray(SeverityList);
    json.EndObject();
}

void conditionJson(JsonStreamWriter &json, const TCondition &condition)
{
    json.BeginObject();
    // An undetermined condition gets no display key, because its unit depends on whether it is an
    // event or a condition.
    if (condition.EventOrCondition() != eocUndetermined) {
        // An event takes its unit from the event quantification setting. Any other determined
        // condition takes it from the condition quantification setting.
        const QString unit = condition.EventOrCondition() == eocEvent ? EventQuantUnit[size_t(EventQuantification)]
                                                                       : ConditionQuantUnit[size_t(ConditionQuantification)];
        json.Key("display");
        json.Value(withUnit(ConditionDisplayValue(condition), unit));
    }
    json.Key("eventOrCondition");
    json.Value(EventOrConditionToText(condition.EventOrCondition()));
    json.Key("expectedFreq");
    json.Value(double(condition.ExpectedFreq()));
    json.Key("id");
    json.Value(condition.ID());
    // Only consequences and boundaries get a matrix colour.
    if (condition.TypeOf() == coConsequence || condition.TypeOf() == coBoundary) {
        json.Key("matrixColor");
        json.Value(colorName(matrixColorOf(condition)));
    }
    json.Key("name");
    json.Value(condition.Name());
    json.Key("severity");
    json.Value(condition.Severity());
    json.Key("typeOf");
    json.Value(ConditionTypeToText(condition.TypeOf()));
    json.Key("visible");
    json.Value(condition.Visible());
    json.EndObject();
}

void diagramJson(JsonStreamWriter &json, const TBarrierProject &project, TBarrierDiagram &diagram)
{
    // graphSize is written as [left, top, right, bottom]: the upper-left corner's x and y, then
    // the lower-right corner's x and y.
    const TBarrierGraphSize &size = diagram.GetGraphSize();
    json.BeginObject();
    json.Key("consequences");
    placements(json, diagram.Consequences);
    json.Key("criticalEvent");
    nameOrNull(json, diagram.CriticalEvent());
    json.Key("graphSize");
    json.BeginArray();
    json.Value(size.FUpperLeft.x());
    json.Value(size.FUpperLeft.y());
    json.Value(size.FLowerRight.x());
    json.Value(size.FLowerRight.y());
    json.EndArray();
    json.Key("initialConditions");
    placements(json, diagram.InitialConditions);
    json.Key("intermediateConditions");
    placements(json, diagram.IntermediateConditions);
    json.Key("name");
    json.Value(diagram.Name());
    json.Key("operations");
    json.BeginArray();
    // Null slots are skipped, so the operations array can be shorter than DiagramBarriers.Count().
    for (int i = 0; i < diagram.DiagramBarriers.Count(); ++i)
        if (const TBasicOperation *operation = diagram.DiagramBarriers.GetObject(i))
            operationJson(json, project, *operation);
    json.EndArray();
    json.EndObject();
}

void projectJson(JsonStreamWriter &json, TBarrierProject &project)
{
    // The top-level keys also follow alphabetical order, from commonElements to options.
    json.BeginObject();
    json.Key("commonElements");
    json.BeginArray();
    for (int i = 0; i < project.AllCommonElements.Count(); ++i) {
        const TCommonElement *element = project.AllCommonElements.GetCommonElement(i);
        json.BeginObject();
        json.Key("name");
        json.Value(element->Name());
        json.Key("operationalPfd");
        // Both the operational PFD, computed against the project, and the element's own PFD are
        // written.
        json.Value(double(element->OperationalPFD(&project)));
        json.Key("pfd");
        json.Value(double(element->PFD()));
        json.EndObject();
    }
    json.EndArray();
    json.Key("conditions");
    json.BeginArray();
    for (int i = 0; i < project.AllConditions.Count(); ++i)
        conditionJson(json, *project.AllConditions.GetCondition(i));
    json.EndArray();
    json.Key("diagrams");
    json.BeginArray();
    // Diagrams are written in project order, each with its placements and operations.
    for (int d = 0; d < project.Count(); ++d)
        diagramJson(json, project, *project.GetDiagram(d));
    json.EndArray();
    json.Key("manCalculationMethod");
    json.Value(ManCalculationMethodToText(project.ManCalculationMethod()));
    json.Key("name");
    json.Value(project.Name());
    json.Key("options");
    optionsJson(json);
    json.EndObject();
}

int runDump(const QStringList &rawArguments)
{
    const CliArguments arguments = ParseCliArguments(rawArguments, {});
    const QString fileName = requireOne(arguments, QStringLiteral("project file"));
    TOpenedProject opened = openOrFail(fileName);
    // Condition states are updated before any output, so the written roles and derived values
    // match what the viewer shows. Moving this after projectJson would print stale values.
    opened.Project->UpdateConditionStates();
    // Streamed: the document of a large project never stands whole in memory.
    JsonStreamWriter json(CliPrintBytes);
    projectJson(json, *opened.Project);
    // Finish is called after the last value and before returning.
    json.Finish();
    return ExitOk;
}

int runRoundtrip(const QStringList &rawArguments)
{
    const CliArguments arguments = ParseCliArguments(rawArguments, {QStringLiteral("-o")});
    const QString fileName = requireOne(arguments, QStringLiteral("project file"));
    if (!arguments.has(QStringLiteral("-o")))
        throw CliUsageError{QStringLiteral("the output file is missing (-o OUT)")};
    TOpenedProject opened = openOrFail(fileName);
    // A failed save gives exit code 1 without a message from this function.
    return opened.Project->SaveProjectToXML(arguments.value(QStringLiteral("-o"))) ? ExitOk : ExitFailed;
}

} // namespace

void AddProjectCommands(std::vector<CliCommand> &commands)
{
    // The commands are registered in this order: dump, then roundtrip.
    commands.push_back({QStringLiteral("dump"), QStringLiteral("print a project's elements and derived values as JSON"),
                        QStringLiteral("Usage: vantrix-cli dump FILE\n\n"
                                       "Opens FILE, settles every condition's role and prints one JSON document.\n"),
                        runDump});
    commands.push_back({QStringLiteral("roundtrip"), QStringLiteral("open a project and write it back"),
                        QStringLiteral("Usage: vantrix-cli roundtrip FILE -o OUT\n\n"
                                       "Opens FILE as the viewer does and writes the project to OUT.\n"),
                        runRoundtrip});
}
