/*
 * Reads, writes and copies the project's conditions, and works out how a condition is used in a
 * diagram by looking up its name in the input and output lists of the diagram's operations.
 * CollectInput walks every diagram of the project and gathers the operations that produce this
 * condition: barriers through their failure or success condition, gates, and event tree branches.
 * The first producer decides whether the condition is an event or a condition, and the producers
 * together decide its ancestor. TConditions reads every element child of its section as a
 * condition. TConditionList holds references that are resolved by name in the project's
 * AllConditions.
 */
#include "model/conditions.h"

#include "model/operations.h"
#include "model/project.h"
#include "model/supportelements.h"
#include "support/fileformat.h"
#include "support/messages.h"
#include "support/strlib.h"

#include <QSet>
#include <algorithm>

namespace {

/// The member an enumeration attribute names; a text that names none shows one warning and
/// gives fallback, so a damaged file still opens.
int readEnumAttribute(TXMLNode node, const char *attribute, std::span<const char *const> memberNames,
                      int prefixLength, int fallback)
{
    const QString text = ReadAttributeText(node, attribute);
    // A negative member means the text names no member. The prefix length lets the text leave out
    // the member's prefix, which is 2 for "co" and 3 for "eoc".
    const int member = TextToEnum(memberNames, prefixLength, text);
    if (member >= 0)
        return member;
    // The warning gives the fallback's own text, so the user sees which value replaced the damaged
    // one. Reading then goes on.
    MessageDlg(QStringLiteral("The attribute \"%1\" of the element %2 \"%3\" has the unknown value \"%4\"; "
                              "\"%5\" is used instead.")
                   .arg(QString::fromUtf8(attribute), NodeName(node), ReadAttributeText(node, "Name"), text,
                        EnumToText(memberNames, fallback, prefixLength)),
               MessageKind::Warning, mbOK);
    return fallback;
}

} // namespace

QString ConditionTypeToText(ConditionType value)
{
    return EnumToText(ConditionTypeNames, value, 2);
}

QString EventOrConditionToText(EventOrConditionType value)
{
    return EnumToText(EventOrConditionTypeNames, value, 3);
}

// ---- TCondition

TCondition::TCondition() = default;
TCondition::~TCondition() = default;

void TCondition::ReadXML(TXMLNode node, TBarrierProject *project)
{
    if (!node)
        return;
    const TChildNodes children(node, {"Description", "TimeStamp", "Measures", "Links"});
    ReadCommonXML(node, children);
    // This is read in the US number format, the same format that WriteXML writes with
    // FloatToStrUS.
    FExpectedFreq = StrToFloatUS(ReadAttributeText(node, "ExpectedFreq"));
    const pugi::xml_attribute visible = node.attribute("Visible");
    // A missing Visible attribute means visible.
    FVisible = visible ? ReadAttributeValue(node, visible, [](const auto &text) { return StrToBool(text); }) : true;
    if (HasAttribute(node, "EventOrCondition")) {
        FEventOrCondition = EventOrConditionType(
            readEnumAttribute(node, "EventOrCondition", EventOrConditionTypeNames, 3, eocUndetermined));
        // An event is its own ancestor until CollectInput settles the ancestor from its producers.
        if (FEventOrCondition == eocEvent)
            FAncestor = this;
    } else {
        FEventOrCondition = eocUndetermined;
    }
    FSeverity = ReadAttributeText(node, "Severity");
    // When TypeOf is absent, the current value stays, which is coInitial for a new condition.
    if (HasAttribute(node, "TypeOf"))
        FTypeOf = ConditionType(readEnumAttribute(node, "TypeOf", ConditionTypeNames, 2, coInitial));
    // This reuses the child lookup made above, so Measures and Links come from the same scan of
    // the children as Description and TimeStamp.
    ReadMeasuresAndLinks(children, project, Measures, Links);
}

void TCondition::WriteXML(TXMLNode node)
{
    // A "Condition" child named after the condition is found or added only while the condition has
    // no node yet. A null result means there was no node to write into.
    const TXMLNode own = writeOwnNode(node, "Condition");
    if (!own)
        return;
    SetAttribute(own, "ExpectedFreq", FloatToStrUS(FExpectedFreq));
    SetAttribute(own, "Visible", BoolToText(FVisible));
    SetAttribute(own, "EventOrCondition", EventOrConditionToText(FEventOrCondition));
    SetAttribute(own, "Severity", FSeverity);
    SetAttribute(own, "TypeOf", ConditionTypeToText(FTypeOf));
    WriteMeasuresAndLinks(own, Measures.get(), Links.get());
}

void TCondition::CopyFrom(const TCondition &source, bool newID)
{
    if (&source == this)
        return;
    // The base attributes are name, ID, description and timestamp. BasicEvent, BasicEventCode and
    // Ancestor are not copied.
    CopyAttributes(source);
    FExpectedFreq = source.FExpectedFreq;
    FTypeOf = source.FTypeOf;
    FVisible = source.FVisible;
    FEventOrCondition = source.FEventOrCondition;
    FSeverity = source.FSeverity;
    CopyMeasuresAndLinks(Measures, Links, source.Measures.get(), source.Links.get());
    // A fresh ID and timestamp keep the copy apart from its source when both stay in the project.
    if (newID) {
        SetNewID();
        TimeStampNow();
    }
}

TConditionAux *TCondition::GetAux(const TBarrierDiagram *diagram) const
{
    if (!diagram)
        return nullptr;
    // The lists are searched from consequences to intermediate to initial, and the first record
    // found wins.
    if (TConditionAux *aux = diagram->Consequences.GetAuxFrom(this))
        return aux;
    if (TConditionAux *aux = diagram->IntermediateConditions.GetAuxFrom(this))
        return aux;
    return diagram->InitialConditions.GetAuxFrom(this);
}

bool TCondition::CheckUsedAsInput(const TBarrierDiagram *diagram) const
{
    if (!diagram)
        return false;
    const TBarriers &operations = diagram->DiagramBarriers;
    for (int i = 0; i < operations.Count(); ++i) {
        const TBasicOperation *operation = operations.GetObject(i);
        // The match is by name, so any condition with the same name in the input list also counts.
        if (operation && operation->InputConditions.FGetIndex(Name()) >= 0)
            return true;
    }
    return false;
}

bool TCondition::CheckUsedAsOutput(const TBarrierDiagram *diagram) const
{
    if (!diagram)
        return false;
    const TBarriers &operations = diagram->DiagramBarriers;
    for (int i = 0; i < operations.Count(); ++i) {
        const TBasicOperation *operation = operations.GetObject(i);
        // An operation without inputs does not count here; CheckUsedAsLooseOutput answers for
        // those producers.
        if (operation && operation->InputConditions.Count() > 0
            && operation->OutputConditions.FGetIndex(Name()) >= 0)
            return true;
    }
    return false;
}

bool TCondition::CheckUsedAsLooseOutput(const TBarrierDiagram *diagram) const
{
    if (!diagram)
        return false;
    bool loose = false;
    const TBarriers &operations = diagram->DiagramBarriers;
    for (int i = 0; i < operations.Count(); ++i) {
        const TBasicOperation *operation = operations.GetObject(i);
        // The result is true only when at least one operation produces the condition and none of
        // its producers has inputs. For example, with one producer that has inputs and one that
        // has none, the result is false.
        if (!operation || operation->OutputConditions.FGetIndex(Name()) < 0)
            continue;
        if (operation->InputConditions.Count() > 0)
            return false;
        loose = true;
    }
    return loose;
}

bool TCondition::CheckIntermediate(const TBarrierDiagram *diagram) const
{
    return CheckUsedAsInput(diagram) && CheckUsedAsOutput(diagram);
}

bool TCondition::CheckUnUsed(const TBarrierDiagram *diagram) const
{
    // With no diagram, the condition counts as unused. The diagram's critical event counts as used
    // even when no operation refers to it.
    if (!diagram)
        return true;
    return !CheckUsedAsInput(diagram) && !CheckUsedAsOutput(diagram) && diagram->CriticalEvent() != this;
}

int TCondition::CollectInput(TBarrierProject *project, TObjectStringList &collectList)
{
    collectList.Clear();
    // Each call starts afresh: an event begins as its own ancestor, and anything else begins with
    // no ancestor.
    FAncestor = FEventOrCondition == eocEvent ? this : nullptr;
    int producers = 0;
    const int diagramCount = project ? project->Count() : 0;
    for (int d = 0; d < diagramCount; ++d) {
        const TBarrierDiagram *diagram = project->GetDiagram(d);
        if (!diagram)
            continue;
        const TBarriers &operations = diagram->DiagramBarriers;
        // Operations are scanned from the last to the first in each diagram, so the list and the
        // first producer follow that order.
        for (int i = operations.Count() - 1; i >= 0; --i) {
            TBasicOperation *operation = operations.GetObject(i);
            QString label;
            bool produces = false;
            if (const auto *barrier = dynamic_cast<const TBarrier *>(operation)) {
                // A barrier produces only while DemandCondition holds, and its failure condition
                // is checked before its success condition.
                if (barrier->DemandCondition()) {
                    if (barrier->ConditionOnFailure() == this) {
                        produces = true;
                        label = QStringLiteral("OnFailure");
                    } else if (barrier->ConditionOnSuccess() == this) {
                        produces = true;
                        label = QStringLiteral("OnSuccess");
                    }
                }
            } else if (const auto *gate = dynamic_cast<const TGate *>(operation)) {
                if (gate->InputConditions.Count() > 0 && gate->OutputCondition() == this) {
                    produces = true;
                    label = QStringLiteral("Gate"); // becomes the customisable term "Gate"
                }
            } else if (const auto *branch = dynamic_cast<const TEventBranch *>(operation)) {
                const int position = branch->OutputConditions.FGetIndex(Name());
                if (branch->InputConditions.Count() > 0 && position >= 0) {
                    produces = true;
                    // For a branch, the label is the condition's position among the branch's
                    // outputs, such as "0" for its first output.
                    label = QString::number(position);
                }
            }
            if (!produces)
                continue;

            collectList.Add(operation, label);
            const EventOrConditionType produced = operation->OutputEOCType();
            // An undetermined producer is an error at once. A later producer must match the type
            // set by the first. For example, a first producer giving eocEvent and a second giving
            // eocCondition leads to the message, an empty list and -1.
            if (produced == eocUndetermined || (producers >= 1 && produced != FEventOrCondition)) {
                MessageDlg(QStringLiteral("Condition types prior to ") + QStringLiteral("Condition: \"") + Name()
                               + QStringLiteral("\" do not match. Press F1 for help"),
                           MessageKind::Error, mbOK, 5012);
                collectList.Clear();
                return -1;
            }
            // The first producer overrides the type that was read from the file.
            if (producers == 0)
                FEventOrCondition = produced;
            if (FEventOrCondition == eocEvent) {
                TCondition *ancestor = operation->OutputAncestor(false);
                // The first producer supplies the ancestor. A later producer with a different
                // ancestor makes the event its own ancestor, and once that happens every later
                // ancestor differs from it, so it stays that way.
                if (!FAncestor || producers == 0)
                    FAncestor = ancestor;
                if (ancestor != FAncestor)
                    FAncestor = this;
            }
            ++producers;
        }
    }
    if (producers == 0 && FEventOrCondition == eocEvent)
        FAncestor = this;
    // The result is the number of producers minus one. It is -1 both when nothing produces the
    // condition and after a mismatch.
    return collectList.Count() - 1;
}

// ---- TConditions

TCondition *TConditions::Add()
{
    return addNew<TCondition>();
}

void TConditions::ReadListFromXML(TXMLNode node, TBarrierProject *project)
{
    // The base records the section node. The null tag then reads every element child as a
    // condition.
    TAbstractElements::ReadListFromXML(node, project);
    if (!node)
        return;
    forEachChildElement(node, nullptr, [this, project](TXMLNode child) { Add()->ReadXML(child, project); });
}

// ---- TConditionList

void TConditionList::AddCondition(TCondition *condition)
{
    // Duplicates are detected by the very same object, not by an equal name.
    if (IndexOf(condition) < 0)
        Add(condition);
}

void TConditionList::ExtractCondition(int index)
{
    // Remove drops the first occurrence of the condition. So with [A, B, A], ExtractCondition(2)
    // removes index 0 and leaves [B, A].
    if (const TAbstractElement *condition = Items(index))
        Remove(condition);
}

void TConditionList::RemoveDuplicates()
{
    // Same result as extracting, from the back, the earliest copy of every repeated condition:
    // the last occurrence of each stays, in list order.
    QSet<const TAbstractElement *> seen;
    seen.reserve(Count());
    std::vector<TAbstractElement *> kept;
    kept.reserve(FItems.size());
    // The scan runs back to front, so the copy that is kept is the last one. For example, [A, B,
    // A, C] becomes [B, A, C].
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
        if (seen.contains(*it))
            continue;
        seen.insert(*it);
        kept.push_back(*it);
    }
    // Reversing the kept entries again restores list order.
    FItems.assign(kept.rbegin(), kept.rend());
}

void TConditionList::ReadReferences(TXMLNode node, TBarrierProject *project)
{
    // Without a project no name can be found: every reference is reported and dropped.
    static const TConditions none;
    ReadReferencesFrom(node, project ? project->AllConditions : none, MsgCouldNotFindCondition);
}

void TConditionList::WriteReferences()
{
    // Each referenced condition is written as a ConditionReference child that carries its name.
    WriteReferencesTo("ConditionReference");
}
