// The information page of one diagram element, as the viewer writes it when the element is clicked.
#include "cli/clicommands.h"

#include "browser/informationpage.h"
#include "model/project.h"
#include "options/options.h"
#include "support/errors.h"

#include <QFileInfo>

namespace {

// A missing measures list is treated like a name that is not found. Both give null, so callers can
// pass any barrier's or condition's list without checking it first.
TMeasure *measureNamed(const TMeasuresList *measures, const QString &name)
{
    const int index = measures ? measures->FGetIndex(name) : -1;
    return index < 0 ? nullptr : measures->FGetMeasure(index);
}

/// The element of the diagram with that name: an operation, a placed condition, or a measure
/// attached to one of them (the ones the drawing shows). Null when none.
TAbstractElement *findInDiagram(const TBarrierDiagram &diagram, const QString &name)
{
    // The search order decides which element wins when names clash. It tries operations first,
    // then placed conditions, then the critical event, then measures of barriers, then measures of
    // conditions. For example, a barrier and a measure both named "Alarm" resolve to the barrier.
    if (TBasicOperation *operation = diagram.DiagramBarriers.GetFromName(name))
        return operation;
    for (const TConditionPosList *list :
         {&diagram.InitialConditions, &diagram.IntermediateConditions, &diagram.Consequences}) {
        // A name can be found in a list whose slot holds no condition; the search then goes on to
        // the next list instead of returning null.
        const int index = list->FGetIndex(name);
        if (index >= 0 && list->FGetCondition(index))
            return list->FGetCondition(index);
    }
    // The critical event is compared by name apart from the three condition lists above.
    if (diagram.CriticalEvent() && diagram.CriticalEvent()->Name() == name)
        return diagram.CriticalEvent();
    for (int i = 0; i < diagram.DiagramBarriers.Count(); ++i) {
        // Entries that yield no barrier are skipped.
        if (TBarrier *barrier = diagram.DiagramBarriers.GetGetBarrier(i)) {
            // A barrier's own measures are searched before those of its generic barrier, so an own
            // measure hides a generic one with the same name.
            if (TMeasure *measure = measureNamed(barrier->Measures.get(), name))
                return measure;
            if (barrier->GenericBarrier())
                if (TMeasure *measure = measureNamed(barrier->GenericBarrier()->Measures.get(), name))
                    return measure;
        }
    }
    // Measures attached to conditions are searched last, across all three lists, only after no
    // operation, condition or barrier measure matched.
    for (const TConditionPosList *list :
         {&diagram.InitialConditions, &diagram.IntermediateConditions, &diagram.Consequences}) {
        for (int i = 0; i < list->Count(); ++i)
            if (const TCondition *condition = list->FGetCondition(i))
                if (TMeasure *measure = measureNamed(condition->Measures.get(), name))
                    return measure;
    }
    return nullptr;
}

int runPage(const QStringList &rawArguments)
{
    // The command has three value options and no flags, so any switch given to it is a usage
    // error.
    const CliArguments arguments =
        ParseCliArguments(rawArguments, {QStringLiteral("-d"), QStringLiteral("-e"), QStringLiteral("-o")});
    if (arguments.positional.size() != 1)
        throw CliUsageError{QStringLiteral("expected exactly one project file")};
    if (!arguments.has(QStringLiteral("-d")))
        throw CliUsageError{QStringLiteral("the diagram is missing (-d DIAGRAM)")};
    if (!arguments.has(QStringLiteral("-e")))
        throw CliUsageError{QStringLiteral("the element is missing (-e ELEMENT)")};
    if (!arguments.has(QStringLiteral("-o")))
        throw CliUsageError{QStringLiteral("the output is missing (-o OUT)")};
    const QString diagramName = arguments.value(QStringLiteral("-d"));
    const QString elementName = arguments.value(QStringLiteral("-e"));
    const QString out = arguments.value(QStringLiteral("-o"));

    const QString fileName = arguments.positional.first();
    // The output is checked before the project is loaded, so a refused output costs no load.
    CheckOutputFile(out, fileName);
    TOpenedProject opened = OpenProjectWithOptions(fileName);
    // A file that does not load is an EFileError. A missing diagram or element below is instead
    // reported with a message and exit code 1, because the arguments themselves were well formed.
    if (!opened.Loaded)
        throw EFileError(QStringLiteral("%1 is not a project file").arg(fileName));
    TBarrierProject &project = *opened.Project;
    const TBarrierDiagram *diagram = project.GetFromName(diagramName);
    if (!diagram) {
        CliPrintError(QStringLiteral("vantrix-cli page: the project has no diagram named \"%1\"\n").arg(diagramName));
        return ExitFailed;
    }
    const TAbstractElement *element = findInDiagram(*diagram, elementName);
    if (!element) {
        CliPrintError(QStringLiteral("vantrix-cli page: the diagram \"%1\" has no barrier, gate, event tree branch, "
                                     "condition or measure named \"%2\"\n")
                          .arg(diagramName, elementName));
        return ExitFailed;
    }

    TPageContext context;
    context.Project = &project;
    // The absolute folder of the project file is what relative links on the page are resolved
    // against, whatever the current directory is.
    context.ProjectDirectory = QFileInfo(fileName).absolutePath();
    // The page is rendered to HTML in memory and written in one go, so a failed write leaves any
    // earlier OUT as it was.
    WriteOutputFile(out, PageFileContents(DisplayInformationHtml(element, context)));
    return ExitOk;
}

} // namespace

void AddPageCommands(std::vector<CliCommand> &commands)
{
    commands.push_back(
        {QStringLiteral("page"), QStringLiteral("write the information page of a diagram element (HTML)"),
         QStringLiteral("Usage: vantrix-cli page FILE -d DIAGRAM -e ELEMENT -o OUT.html\n\n"
                        "Writes into OUT the page the viewer shows when the element is clicked: a barrier,\n"
                        "gate, event tree branch, condition or measure of the named diagram, found by its\n"
                        "name. Relative links are resolved against the project file's folder.\n"),
         runPage});
}
