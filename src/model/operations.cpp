/*
 * Implements the operations of a barrier diagram (generic barriers, barriers, gates and event
 * branches) and the collection that holds a diagram's operations. Each operation reads and writes
 * its own XML node and resolves references by name through the project's AllConditions,
 * AllBarrierTypes and AllGenericBarriers collections, so a name those collections do not yet hold
 * reads as null. InputConditions and OutputConditions are derived from the kind-specific fields by
 * setters, rebuildLists or SetOutputConditions, and copying places any copied condition that has
 * no position in the parent diagram yet. TBarriers::BubblePass reorders the operations so
 * producers of a condition come before its consumers, then pushes event-or-condition types and
 * ancestors forward in that order.
 */
#include "model/operations.h"

#include "model/project.h"
#include "support/errors.h"
#include "support/fileformat.h"
#include "support/messages.h"
#include "support/strlib.h"

#include <QHash>
#include <algorithm>
#include <climits>
#include <set>

namespace {

/// Help topic of the type conflict messages.
constexpr int HelpConditionTypes = 5012;

// Builds the text from where and the quoted name. For example, where "OR Gate: " and name G1 give:
// Condition types prior to OR Gate: "G1" do not match. Press F1 for help.
void showTypeConflict(const QString &where, const QString &name)
{
    MessageDlg(QStringLiteral("Condition types prior to ") + where + QLatin1Char('"') + name
                   + QLatin1Char('"') + QStringLiteral(" do not match. Press F1 for help"),
               MessageKind::Error, mbOK, HelpConditionTypes);
}

/// The condition named by the attribute of node; null when there is none of that name.
TCondition *findCondition(const TBarrierProject *project, TXMLNode node, const char *attribute)
{
    // Without a project nothing can be resolved, so reading with a null project leaves every
    // condition reference null.
    if (!project)
        return nullptr;
    // A missing attribute is looked up as the empty name.
    return project->AllConditions.GetCondition(project->AllConditions.GetIndexOfAttribute(node, attribute));
}

/// The condition named by the "Name" of the child refTag; unchanged (found false) without the child.
TCondition *readConditionReference(const TChildNodes &children, const char *refTag,
                                   const TBarrierProject *project, bool &found)
{
    // found tells the caller whether the child exists. Callers keep their current pointer when it
    // is absent, but take the null result when the child names an unknown condition.
    const TXMLNode child = children.Find(refTag);
    found = bool(child);
    return found ? findCondition(project, child, "Name") : nullptr;
}

void writeReference(TXMLNode node, const char *refTag, const TAbstractElement *element)
{
    // Nothing is written for a null element, so an existing child with that tag is neither created
    // nor changed.
    if (element)
        SetAttribute(FindOrAddChild(node, refTag), "Name", element->Name());
}

/// A Boolean attribute read only when present.
void readOptionalBool(TXMLNode node, const char *attribute, bool &value)
{
    // When the attribute is absent, value keeps whatever the caller set beforehand, which serves
    // as the default.
    if (const pugi::xml_attribute found = node.attribute(attribute))
        value = ReadAttributeValue(node, found, [](const auto &text) { return StrToBool(text); });
}

QString manFactorTypeText(ManFactorType type)
{
    // Only mftCustom is written as "Custom"; every other value is written as "Default", which is
    // the reverse of how readDetailXML reads the attribute.
    return type == mftCustom ? QStringLiteral("Custom") : QStringLiteral("Default");
}

/// The Y of the condition's position record in the diagram; false when it has none.
bool conditionY(const TCondition *condition, const TBarrierDiagram *diagram, int &y)
{
    // Without a diagram, or without the condition's aux record in it, the condition counts as
    // unplaced for orderAroundUnplaced.
    if (!condition || !diagram)
        return false;
    const TConditionAux *aux = condition->GetAux(diagram);
    if (!aux)
        return false;
    y = aux->AbsPosition().Y();
    return true;
}

/// Sorts items by key, stably; an item without a key stays where it is and nothing passes it,
/// which is where swapping neighbours until nothing moves would leave everything. True when the
/// order changed.
template<class T, class KeyOf, class Before>
bool orderAroundUnplaced(std::vector<T> &items, KeyOf keyOf, Before before)
{
    // Each item is stored with its key, and placed records whether keyOf found one.
    struct Keyed
    {
        T item;
        int key;
        bool placed;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    // Items are moved out of the vector here, and the vector is refilled at the end in the new
    // order.
    for (T &item : items) {
        int key = 0;
        const bool placed = keyOf(item, key);
        keyed.push_back(Keyed{std::move(item), key, placed});
    }
    // order holds original indices. Only indices inside one run of placed items are ever sorted,
    // so unplaced items keep their indices.
    std::vector<size_t> order(keyed.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    size_t start = 0;
    // Each pass finds the next maximal run of consecutive placed items and sorts only that run.
    // For example, keys [30, 10, unplaced, 5, 2] with ascending order give indices [1, 0, 2, 4,
    // 3], and moved is true.
    while (start < keyed.size()) {
        if (!keyed[start].placed) {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < keyed.size() && keyed[end].placed)
            ++end;
        // A stable sort keeps items with equal keys in their input order, so repeating the call
        // changes nothing.
        std::stable_sort(order.begin() + std::ptrdiff_t(start), order.begin() + std::ptrdiff_t(end),
                         [&](size_t a, size_t b) { return before(keyed[a].key, keyed[b].key); });
        start = end;
    }
    bool moved = false;
    items.clear();
    for (size_t i = 0; i < order.size(); ++i) {
        // moved turns true at the first index that differs from its position.
        moved = moved || order[i] != i;
        items.push_back(std::move(keyed[order[i]].item));
    }
    return moved;
}

} // namespace

// ---- TBasicOperation

TBasicOperation::TBasicOperation() = default;
TBasicOperation::~TBasicOperation() = default;

// A copy onto itself is a no-op. Common fields are copied first, then the kind-specific detail
// through the virtual copyDetailFrom.
void TBasicOperation::CopyFrom(const TBasicOperation &source, bool newID)
{
    if (&source == this)
        return;
    SetName(source.Name());
    SetDescription(source.Description());
    FAbsPos.Assign(source.FAbsPos);
    // With newID the copy gets a fresh ID and the current time stamp. Otherwise it keeps the
    // source's ID and time stamp.
    if (newID) {
        SetNewID();
        TimeStampNow();
    } else {
        SetID(source.ID());
        TimeStamp().Assign(source.TimeStamp());
        // A parent diagram that is already set wins. This keeps a copy made into a diagram in that
        // diagram, which copyDetailFrom then uses to place conditions.
        if (!FParentDiagram)
            FParentDiagram = source.FParentDiagram;
    }
    copyDetailFrom(source);
}

// The inputs' ancestors are compared with the first non-null one. Inputs with a null ancestor are
// skipped. Example: input ancestors X and X give X. X and Y with outputs [O1, O2] give O2, because
// the last output stands for the merge. X and Y with no outputs give X.
TCondition *TBasicOperation::OutputAncestor(bool assign)
{
    if (InputConditions.Count() == 0)
        return nullptr;
    const TCondition *first = InputConditions.FGetCondition(0);
    TCondition *common = first ? first->Ancestor() : nullptr;
    TCondition *result = common;
    for (int i = 1; i < InputConditions.Count(); ++i) {
        const TCondition *input = InputConditions.FGetCondition(i);
        TCondition *ancestor = input ? input->Ancestor() : nullptr;
        if (!ancestor)
            continue;
        if (!common) {
            common = ancestor;
            result = ancestor;
        } else if (ancestor != common && OutputConditions.Count() > 0) {
            // Different events merge here: the own output becomes the ancestor.
            result = OutputConditions.FGetCondition(OutputConditions.Count() - 1);
        }
    }
    // With assign, every output takes result as its ancestor, even when result is null.
    if (assign)
        for (int i = 0; i < OutputConditions.Count(); ++i)
            if (TCondition *output = OutputConditions.FGetCondition(i))
                output->SetAncestor(result);
    return result;
}

// ---- TGenericBarrier

TGenericBarrier::TGenericBarrier() = default;
TGenericBarrier::~TGenericBarrier() = default;

void TGenericBarrier::WriteXML(TXMLNode node)
{
    // A null node from writeOwnNode means there is nowhere to write, so the element writes
    // nothing.
    if (!writeOwnNode(node, "GenericBarrier"))
        return;
    // A generic barrier without a type writes an empty BarrierType attribute.
    SetAttribute(XNode, "BarrierType", FBarrierType ? FBarrierType->Name() : QString());
    SetAttribute(XNode, "ManagementFactorType", manFactorTypeText(FManagementFactorType));
    SetAttribute(XNode, "PFD", FloatToStrUS(FPFD));
    writeDetailXML(XNode);
}

void TGenericBarrier::ReadBarrierXML(TXMLNode node, TBarrierProject *project)
{
    // The children are looked up once here and shared by the common reader and by readDetailXML.
    const TChildNodes children(node, {"Description", "TimeStamp", "ManagementFactors", "Measures", "Links"});
    ReadCommonXML(node, children);
    FPFD = StrToFloatUS(ReadAttributeText(node, "PFD"));
    // The type is reset first, so an unknown or missing BarrierType name leaves it null.
    // TBarrier::ReadBarrierXML instead keeps its previous type in that case.
    FBarrierType = nullptr;
    if (project)
        FBarrierType = project->AllBarrierTypes.GetBarrier(project->AllBarrierTypes.GetIndexOfAttribute(node, "BarrierType"));
    readDetailXML(node, children, project);
}

void TGenericBarrier::CopyFromDetail(const TGenericBarrier &source)
{
    if (&source == this)
        return;
    // PFD, factor kind and type pointer are copied as they are; the type is the same shared
    // object.
    FPFD = source.FPFD;
    FManagementFactorType = source.FManagementFactorType;
    FBarrierType = source.FBarrierType;
    // A deep copy is made only for custom factors that the source actually has. Otherwise this
    // element's existing ManagementFactors object is left as it is.
    if (FManagementFactorType == mftCustom && source.ManagementFactors) {
        ManagementFactors = std::make_unique<TManagementFactors>();
        ManagementFactors->CopyFrom(*source.ManagementFactors);
    }
    CopyMeasuresAndLinks(Measures, Links, source.Measures.get(), source.Links.get());
}

void TGenericBarrier::copyDetailFrom(const TBasicOperation &source)
{
    // The detail is copied only from a TGenericBarrier or a class derived from it, such as
    // TBarrier. Copying from a gate copies none of it.
    if (const auto *generic = dynamic_cast<const TGenericBarrier *>(&source))
        CopyFromDetail(*generic);
}

void TGenericBarrier::readDetailXML(TXMLNode node, const TChildNodes &children, TBarrierProject *project)
{
    // Only the exact text "Custom" selects mftCustom. A missing or other value gives mftDefault.
    FManagementFactorType =
        ReadAttributeValue(node, "ManagementFactorType", [](const auto &text) { return text == QLatin1String("Custom"); })
            ? mftCustom
            : mftDefault;
    // Factors are read only for a custom barrier that has the child. A default barrier keeps
    // whatever ManagementFactors object it already had.
    if (FManagementFactorType == mftCustom) {
        if (const TXMLNode factors = children.Find("ManagementFactors")) {
            ManagementFactors = std::make_unique<TManagementFactors>();
            ManagementFactors->ReadListFromXML(factors, project);
        }
    }
    ReadMeasuresAndLinks(children, project, Measures, Links);
}

void TGenericBarrier::writeDetailXML(TXMLNode node)
{
    // A null node gives nothing to write under, so the call is skipped.
    if (!node)
        return;
    // The factors of a default barrier are its type's; a "ManagementFactors" child the file has
    // for it is left as it is.
    if (ManagementFactors && FManagementFactorType == mftCustom) {
        // The list is bound to the existing child, or to a new one, before it writes its items
        // there.
        ManagementFactors->XNode = FindOrAddChild(node, "ManagementFactors");
        ManagementFactors->WriteListToXML();
    }
    WriteMeasuresAndLinks(node, Measures.get(), Links.get());
}

// ---- TBarrier

TBarrier::TBarrier() = default;
TBarrier::~TBarrier() = default;

void TBarrier::SetDemandCondition(TCondition *value)
{
    // Each setter rebuilds both derived lists, so InputConditions and OutputConditions always
    // mirror the three condition fields.
    FDemandCondition = value;
    rebuildLists();
}

void TBarrier::SetConditionOnFailure(TCondition *value)
{
    FConditionOnFailure = value;
    rebuildLists();
}

void TBarrier::SetConditionOnSuccess(TCondition *value)
{
    FConditionOnSuccess = value;
    rebuildLists();
}

void TBarrier::rebuildLists()
{
    // The inputs are the demand condition alone. The outputs are failure then success, leaving out
    // null ones. With both outputs set, OutputAncestor's merge case picks the success condition
    // because it is last.
    InputConditions.Clear();
    if (FDemandCondition)
        InputConditions.AddCondition(FDemandCondition);
    OutputConditions.Clear();
    if (FConditionOnFailure)
        OutputConditions.AddCondition(FConditionOnFailure);
    if (FConditionOnSuccess)
        OutputConditions.AddCondition(FConditionOnSuccess);
}

void TBarrier::WriteXML(TXMLNode node)
{
    if (!writeOwnNode(node, "Barrier"))
        return;
    // The reference fields are written by name; readers resolve them back by name.
    SetAttribute(XNode, "BarrierType", FBarrierType ? FBarrierType->Name() : QString());
    SetAttribute(XNode, "ManagementFactorType", manFactorTypeText(FManagementFactorType));
    SetAttribute(XNode, "PFD", FloatToStrUS(FPFD));
    FAbsPos.WriteXML(XNode);
    writeReference(XNode, "GenericBarrier", FGenericBarrier);
    writeReference(XNode, "DemandCondition", FDemandCondition);
    writeReference(XNode, "ConditionOnFailure", FConditionOnFailure);
    writeReference(XNode, "ConditionOnSuccess", FConditionOnSuccess);
    // The common-element list is written only when it exists, into its found or newly added child.
    if (CommonElements) {
        CommonElements->XNode = FindOrAddChild(XNode, "CommonElements");
        CommonElements->WriteReferences();
    }
    writeDetailXML(XNode);
}

void TBarrier::ReadBarrierXML(TXMLNode node, TBarrierProject *project)
{
    // Every child tag that the reader and readDetailXML need is looked up once here.
    const TChildNodes children(node, {"Description", "TimeStamp", "CommonElements", "ManagementFactors", "Measures",
                                      "Links", "AbsPos", "GenericBarrier", "DemandCondition", "ConditionOnFailure",
                                      "ConditionOnSuccess"});
    ReadCommonXML(node, children);
    FPFD = StrToFloatUS(ReadAttributeText(node, "PFD"));
    // A BarrierType that names no known type leaves FBarrierType unchanged, unlike
    // TGenericBarrier::ReadBarrierXML.
    if (project) {
        const int type = project->AllBarrierTypes.GetIndexOfAttribute(node, "BarrierType");
        if (type >= 0)
            FBarrierType = project->AllBarrierTypes.GetBarrier(type);
    }
    // A new list is created only when the file has the child. Otherwise any existing
    // CommonElements list stays.
    if (const TXMLNode common = children.Find("CommonElements")) {
        CommonElements = std::make_unique<TCommonElementList>();
        CommonElements->ReadReferences(common, project);
    }
    readDetailXML(node, children, project);
    FAbsPos.ReadXML(children.Find("AbsPos"));

    // The generic barrier is replaced only when the child exists, and it becomes null when the
    // child names an unknown generic barrier.
    if (const TXMLNode generic = children.Find("GenericBarrier")) {
        FGenericBarrier = nullptr;
        if (project)
            FGenericBarrier =
                project->AllGenericBarriers.GetBarrier(project->AllGenericBarriers.GetIndexOfAttribute(generic, "Name"));
    }
    // Each condition changes only when its child exists, following the same rule as above.
    bool found = false;
    TCondition *condition = readConditionReference(children, "DemandCondition", project, found);
    if (found)
        FDemandCondition = condition;
    condition = readConditionReference(children, "ConditionOnFailure", project, found);
    if (found)
        FConditionOnFailure = condition;
    condition = readConditionReference(children, "ConditionOnSuccess", project, found);
    if (found)
        FConditionOnSuccess = condition;
    // The fields were set directly, so the derived lists are rebuilt once here rather than three
    // times through the setters.
    rebuildLists();
}

void TBarrier::CopyFromGeneric(const QString &param)
{
    if (!FGenericBarrier)
        return;
    // update keeps the barrier's own description and time stamp. Any other param also copies the
    // description and stamps the barrier now.
    const bool update = param == QLatin1String("update");
    // Only an unnamed barrier is named from the generic one; for example "Valve" gives
    // "Valve(New)".
    if (Name().isEmpty())
        SetName(FGenericBarrier->Name() + QStringLiteral("(New)"));
    FBarrierType = FGenericBarrier->BarrierType();
    if (!update)
        SetDescription(FGenericBarrier->Description());
    FPFD = FGenericBarrier->PFD();
    // Switching to mftDefault makes OperationalResidualPFD take its factors from the generic
    // barrier or the barrier type instead of the barrier's own.
    FManagementFactorType = mftDefault;
    if (!update)
        TimeStampNow();
}

Extended TBarrier::JointCommonElementsPFD() const
{
    if (!CommonElements)
        return 0;
    // joint is the chance that at least one independent common element fails. For PFDs 0.1 and 0.2
    // it goes 0.1, then 0.2 + 0.1 × 0.8 = 0.28, which equals 1 − 0.9 × 0.8.
    Extended joint = 0;
    for (int i = 0; i < CommonElements->Count(); ++i)
        if (const TCommonElement *element = CommonElements->FGetCommonElement(i))
            joint = element->PFD() + joint * (1 - element->PFD());
    return joint;
}

Extended TBarrier::ResidualPFD() const
{
    const Extended joint = JointCommonElementsPFD();
    // Common elements that fail for certain explain everything; nothing is left.
    if (1 - joint == 0)
        return 0;
    // This is the residual r for which joint + r(1 − joint) equals FPFD. With FPFD 0.5 and joint
    // 0.28, r = 0.22 / 0.72 ≈ 0.306.
    return (FPFD - joint) / (1 - joint);
}

Extended TBarrier::OperationalResidualPFD(const TBarrierProject *project) const
{
    // The factors come from the first that applies: the barrier's own custom factors, then the
    // generic barrier's custom factors, then the barrier type's TypeFactors. With none of these,
    // factors stays null.
    const TManagementFactors *factors = nullptr;
    if (FManagementFactorType == mftCustom)
        factors = ManagementFactors.get();
    else if (FGenericBarrier && FGenericBarrier->ManagementFactorType() == mftCustom)
        factors = FGenericBarrier->ManagementFactors.get();
    else if (FBarrierType)
        factors = &FBarrierType->TypeFactors;

    // The negated test also returns 0 for a NaN PFD, not only for zero or negative values.
    if (!(FPFD > 0))
        return 0;
    // Without a project the calculation method counts as mcmNoEffect.
    switch (project ? project->ManCalculationMethod() : mcmNoEffect) {
    case mcmMultiplicativePFD:
        return MinFloat(1, ResidualPFD() * ManagementMultiplier(factors));
    case mcmLinearSIL:
        // The linear SIL method scales the exponent of FPFD itself, not of the residual. PFD 0.01
        // with a sum of 0.25 gives 10^(−2 × 0.75) ≈ 0.0316, capped at 1.
        return MinFloat(1, Power(10, Log10(FPFD) * (1 - ManagementLinearSum(factors))));
    case mcmNoEffect:
        break;
    }
    return ResidualPFD();
}

Extended TBarrier::OperationalPFD(const TBarrierProject *project) const
{
    // The common elements' operational PFDs are combined as in JointCommonElementsPFD, and the
    // residual is then joined the same way. Common 0.28 and residual 0.3 give 0.3 + 0.28 × 0.7 =
    // 0.496.
    Extended common = 0;
    if (CommonElements)
        for (int i = 0; i < CommonElements->Count(); ++i)
            if (const TCommonElement *element = CommonElements->FGetCommonElement(i)) {
                const Extended operational = element->OperationalPFD(project);
                common = operational + common * (1 - operational);
            }
    const Extended residual = OperationalResidualPFD(project);
    return residual + common * (1 - residual);
}

Extended TBarrier::FailureFrequency() const
{
    // Without a demand condition both frequencies are 1. A demand frequency of 2 and a PFD of 0.1
    // give 0.2 for failure and 1.8 for success.
    return FDemandCondition ? FDemandCondition->ExpectedFreq() * FPFD : 1;
}

Extended TBarrier::SuccessFrequency() const
{
    return FDemandCondition ? FDemandCondition->ExpectedFreq() * (1 - FPFD) : 1;
}

EventOrConditionType TBarrier::OutputEOCType()
{
    // The outputs inherit the demand condition's type, or have no type without a demand.
    return FDemandCondition ? FDemandCondition->EventOrCondition() : eocUndetermined;
}

void TBarrier::copyDetailFrom(const TBasicOperation &source)
{
    // The base detail (PFD, type, factors, measures, links) is copied first. The barrier part
    // follows only when the source is a TBarrier.
    TGenericBarrier::copyDetailFrom(source);
    const auto *barrier = dynamic_cast<const TBarrier *>(&source);
    if (!barrier)
        return;
    // The conditions are the same objects as the source's, not copies.
    FDemandCondition = barrier->FDemandCondition;
    FConditionOnFailure = barrier->FConditionOnFailure;
    FConditionOnSuccess = barrier->FConditionOnSuccess;
    rebuildLists();
    // Copied conditions that have no aux record in the parent diagram are added to it: the demand
    // as an initial condition, the outputs as consequences.
    if (FParentDiagram) {
        if (FDemandCondition && !FDemandCondition->GetAux(FParentDiagram))
            FParentDiagram->InitialConditions.AddCondition(FDemandCondition);
        for (TCondition *output : {FConditionOnFailure, FConditionOnSuccess})
            if (output && !output->GetAux(FParentDiagram))
                FParentDiagram->Consequences.AddCondition(output);
    }
    FGenericBarrier = barrier->FGenericBarrier;
    // Common elements are copied only when the source has them. Otherwise this barrier's existing
    // list stays.
    if (barrier->CommonElements) {
        CommonElements = std::make_unique<TCommonElementList>();
        CommonElements->CopyFrom(*barrier->CommonElements);
    }
}

// ---- TGate

void TGate::SetOutputCondition(TCondition *value)
{
    // The gate's single output is kept in OutputConditions too, so code working on the base lists
    // sees it.
    FOutputCondition = value;
    OutputConditions.Clear();
    if (value)
        OutputConditions.AddCondition(value);
}

void TGate::ReadXML(TXMLNode node, TBarrierProject *project)
{
    const TChildNodes children(node, {"Description", "TimeStamp", "AbsPos", "OutputCondition", "InputConditions"});
    ReadCommonXML(node, children);
    // Only the exact text "AND" makes an AND gate; anything else, a missing attribute included,
    // gives an OR gate.
    FTypeOf = ReadAttributeValue(node, "TypeOf", [](const auto &text) { return text == QLatin1String("AND"); })
                  ? gaAndGate
                  : gaOrGate;
    // Visible defaults to true when the attribute is absent, and an AND gate is visible whatever
    // the file says.
    FVisible = true;
    readOptionalBool(node, "Visible", FVisible);
    if (FTypeOf == gaAndGate)
        FVisible = true;
    FAbsPos.ReadXML(children.Find("AbsPos"));
    bool found = false;
    // The output is replaced only when the child exists.
    TCondition *output = readConditionReference(children, "OutputCondition", project, found);
    if (found)
        SetOutputCondition(output);
    // The inputs are always cleared, so a gate without an InputConditions child reads with no
    // inputs.
    InputConditions.Clear();
    if (const TXMLNode inputs = children.Find("InputConditions"))
        InputConditions.ReadReferences(inputs, project);
}

void TGate::WriteXML(TXMLNode node)
{
    if (!writeOwnNode(node, "Gate"))
        return;
    SetAttribute(XNode, "TypeOf", FTypeOf == gaAndGate ? QStringLiteral("AND") : QStringLiteral("OR"));
    SetAttribute(XNode, "Visible", BoolToText(FVisible));
    FAbsPos.WriteXML(XNode);
    writeReference(XNode, "OutputCondition", FOutputCondition);
    // The InputConditions child is always found or created, even for a gate with no inputs.
    InputConditions.XNode = FindOrAddChild(XNode, "InputConditions");
    InputConditions.WriteReferences();
}

EventOrConditionType TGate::OutputEOCType()
{
    // A gate with no inputs has no type and shows no message.
    const int count = InputConditions.Count();
    if (count == 0)
        return eocUndetermined;
    auto typeAt = [this](int i) {
        const TCondition *input = InputConditions.FGetCondition(i);
        return input ? input->EventOrCondition() : eocUndetermined;
    };

    // An OR gate needs all inputs determined and of one type. A null input counts as undetermined,
    // and inputs [event, condition] give a conflict.
    if (FTypeOf == gaOrGate) {
        const EventOrConditionType first = typeAt(0);
        for (int i = 0; i < count; ++i) {
            const EventOrConditionType type = typeAt(i);
            if (type == eocUndetermined || type != first) {
                showTypeConflict(QStringLiteral("OR Gate: "), Name());
                return eocUndetermined;
            }
        }
        return first;
    }

    // An AND gate takes its type from the inputs. Conditions never change the result, and an event
    // turns a condition result into an event. A further event conflicts when OutputAncestor
    // returns the gate's own output, which it does when the events' ancestors differ. Example:
    // [condition, event, event] checks the ancestors at the third input.
    EventOrConditionType result = typeAt(0);
    // An undetermined first input is a conflict at once, and the loop does not run.
    bool conflict = result == eocUndetermined;
    for (int i = 1; i < count && !conflict; ++i) {
        switch (typeAt(i)) {
        case eocUndetermined:
            conflict = true;
            break;
        case eocCondition:
            break;
        case eocEvent:
            if (result == eocCondition)
                result = eocEvent;
            else
                // Two events meet: only events descending from one event may.
                conflict = OutputAncestor(false) == FOutputCondition;
            break;
        }
    }
    // Every conflict shows the message before returning undetermined.
    if (conflict) {
        showTypeConflict(QStringLiteral("AND gate: "), Name());
        return eocUndetermined;
    }
    return result;
}

Extended TGate::OutputFrequency() const
{
    // AND multiplies the frequencies. OR gives 1 − ∏(1 − f). For 0.1 and 0.2, AND gives 0.02 and
    // OR gives 0.28. Null inputs are skipped; with none, AND gives 1 and OR gives 0.
    Extended product = 1;
    for (int i = 0; i < InputConditions.Count(); ++i) {
        const TCondition *input = InputConditions.FGetCondition(i);
        if (!input)
            continue;
        const Extended frequency = input->ExpectedFreq();
        product *= FTypeOf == gaAndGate ? frequency : 1 - frequency;
    }
    return FTypeOf == gaAndGate ? product : 1 - product;
}

bool TGate::OrderInput()
{
    if (InputConditions.Count() < 2)
        return false;
    std::vector<TCondition *> inputs;
    inputs.reserve(size_t(InputConditions.Count()));
    for (int i = 0; i < InputConditions.Count(); ++i)
        inputs.push_back(InputConditions.FGetCondition(i));
    const TBarrierDiagram *diagram = FParentDiagram;
    // Inputs are ordered by ascending Y in the parent diagram. Inputs without a position there
    // stay in place, and with no parent diagram nothing moves.
    const bool moved = orderAroundUnplaced(
        inputs, [diagram](TCondition *condition, int &y) { return conditionY(condition, diagram, y); },
        [](int a, int b) { return a < b; });
    // The list is rewritten only when the order changed.
    if (moved) {
        InputConditions.Clear();
        for (TCondition *condition : inputs)
            InputConditions.Add(condition);
    }
    return moved;
}

void TGate::copyDetailFrom(const TBasicOperation &source)
{
    const auto *gate = dynamic_cast<const TGate *>(&source);
    if (!gate)
        return;
    // The setter also rebuilds OutputConditions. An output not yet placed in the parent diagram
    // becomes a consequence there.
    SetOutputCondition(gate->FOutputCondition);
    if (FOutputCondition && FParentDiagram && !FOutputCondition->GetAux(FParentDiagram))
        FParentDiagram->Consequences.AddCondition(FOutputCondition);
    FVisible = gate->FVisible;
    FTypeOf = gate->FTypeOf;
    // Null source inputs are skipped. Each input missing from the parent diagram is added as an
    // initial condition.
    InputConditions.Clear();
    for (int i = 0; i < gate->InputConditions.Count(); ++i) {
        TCondition *input = gate->InputConditions.FGetCondition(i);
        if (!input)
            continue;
        InputConditions.AddCondition(input);
        if (FParentDiagram && !input->GetAux(FParentDiagram))
            FParentDiagram->InitialConditions.AddCondition(input);
    }
}

// ---- TEventBranch

TEventBranch::TEventBranch() = default;
TEventBranch::~TEventBranch() = default;

void TEventBranch::SetInputCondition(TCondition *value)
{
    // OutputEOCType and OutputAncestor read the input through InputConditions, so the two are kept
    // in step.
    FInputCondition = value;
    InputConditions.Clear();
    if (value)
        InputConditions.AddCondition(value);
}

void TEventBranch::ReadXML(TXMLNode node, TBarrierProject *project)
{
    const TChildNodes children(node, {"Description", "TimeStamp", "AbsPos", "InputCondition", "OutputSets", "Links"});
    ReadCommonXML(node, children);
    // A missing VisibleName stops the whole read with an error naming the branch.
    if (!HasAttribute(node, "VisibleName"))
        throw EConvertError(QStringLiteral("The attribute \"VisibleName\" of the event tree branch \"%1\" is missing")
                                .arg(Name()));
    FVisibleName = ReadAttributeValue(node, "VisibleName", [](const auto &text) { return StrToBool(text); });
    // The two optional flags keep their current values when absent.
    readOptionalBool(node, "HideVisibility", FHideVisibility);
    readOptionalBool(node, "FormatProcent", FFormatProcent);
    FAbsPos.ReadXML(children.Find("AbsPos"));
    bool found = false;
    TCondition *input = readConditionReference(children, "InputCondition", project, found);
    if (found)
        SetInputCondition(input);

    // The paths are rebuilt from the OutputSet children in document order; children with other
    // tags are ignored.
    OutputSets.clear();
    if (const TXMLNode sets = children.Find("OutputSets")) {
        for (const TXMLNode &child : ChildElements(sets)) {
            if (NodeName(child) != QLatin1String("OutputSet"))
                continue;
            // An unknown or missing ConditionName still adds a path, with a null condition.
            TEventBranchOutputSet *set =
                AddOutputSet(findCondition(project, child, "ConditionName"));
            set->SetText(ReadAttributeText(child, "Text"));
            set->SetProbability(StrToFloatUS(ReadAttributeText(child, "Probability")));
            // NodeOffSet is optional. A value that is not an integer is rethrown with the
            // attribute and branch named.
            if (HasAttribute(child, "NodeOffSet")) {
                try {
                    set->SetNodeOffSet(
                        ReadAttributeValue(child, "NodeOffSet", [](const auto &text) { return StrToIntFile(text); }));
                } catch (const EConvertError &error) {
                    throw EConvertError(QStringLiteral("%1 (attribute \"NodeOffSet\" of an \"OutputSet\" of \"%2\")")
                                            .arg(error.message(), Name()));
                }
            }
        }
    }
    // This must follow the paths, because AddOutputSet does not update OutputConditions.
    SetOutputConditions();
    // Links are read only when the child exists; otherwise any existing Links object stays.
    if (const TXMLNode links = children.Find("Links")) {
        Links = std::make_unique<TLinks>();
        Links->ReadListFromXML(links, project);
    }
}

void TEventBranch::WriteXML(TXMLNode node)
{
    if (!writeOwnNode(node, "EventBranch"))
        return;
    // The three flags are always written, including the two that reading treats as optional.
    SetAttribute(XNode, "VisibleName", BoolToText(FVisibleName));
    SetAttribute(XNode, "HideVisibility", BoolToText(FHideVisibility));
    SetAttribute(XNode, "FormatProcent", BoolToText(FFormatProcent));
    FAbsPos.WriteXML(XNode);
    writeReference(XNode, "InputCondition", FInputCondition);
    // Rewritten from the paths; unchanged paths keep the file's layout.
    ReplaceChildrenIfChanged(FindOrAddChild(XNode, "OutputSets"), [this](TXMLNode sets) {
        // One OutputSet per path, in path order. A path without a condition writes an empty
        // ConditionName.
        for (const auto &set : OutputSets) {
            const TXMLNode child = AddChild(sets, "OutputSet");
            SetAttribute(child, "ConditionName", set->Condition() ? set->Condition()->Name() : QString());
            SetAttribute(child, "Text", set->Text());
            SetAttribute(child, "Probability", FloatToStrUS(set->Probability()));
            // NodeOffSet is always written, even when the file had none.
            SetAttribute(child, "NodeOffSet", QString::number(set->NodeOffSet()));
        }
    });
    if (Links) {
        Links->XNode = FindOrAddChild(XNode, "Links");
        Links->WriteListToXML();
    }
}

TEventBranchOutputSet *TEventBranch::AddOutputSet(TCondition *condition)
{
    // The branch owns the path and sets itself as the path's parent. The caller must run
    // SetOutputConditions afterwards to refresh OutputConditions.
    OutputSets.push_back(std::make_unique<TEventBranchOutputSet>(condition));
    OutputSets.back()->SetParentEventBranch(this);
    return OutputSets.back().get();
}

void TEventBranch::SetOutputConditions()
{
    // Outputs follow the paths in order and skip null conditions. Each condition without an aux
    // record in the parent diagram is added as a consequence there.
    OutputConditions.Clear();
    for (const auto &set : OutputSets) {
        TCondition *condition = set->Condition();
        if (!condition)
            continue;
        OutputConditions.AddCondition(condition);
        if (FParentDiagram && !condition->GetAux(FParentDiagram))
            FParentDiagram->Consequences.AddCondition(condition);
    }
}

EventOrConditionType TEventBranch::OutputEOCType()
{
    // The outputs take the input condition's type, or none without an input.
    return FInputCondition ? FInputCondition->EventOrCondition() : eocUndetermined;
}

Extended TEventBranch::ResidualProbability(bool forceToOne)
{
    // The residual is 1 minus the sum of the path probabilities.
    Extended residual = 1;
    for (const auto &set : OutputSets) {
        const Extended probability = set->Probability();
        residual -= probability;
        // With forceToOne, the path that pushes the residual below zero is cut to what was left,
        // and every later path is cut to 0. [0.6, 0.5, 0.2] becomes [0.6, 0.4, 0] and returns 0;
        // without forceToOne it returns −0.3.
        if (forceToOne && residual < 0) {
            set->SetProbability(residual + probability);
            residual = 0;
        }
    }
    return residual;
}

bool TEventBranch::OrderOutput()
{
    if (OutputSets.size() < 2)
        return false;
    const TBarrierDiagram *diagram = FParentDiagram;
    // Paths are ordered by their condition's Y with the larger Y first, the opposite of
    // OrderInput. Paths whose condition has no position stay in place.
    const bool moved = orderAroundUnplaced(
        OutputSets,
        [diagram](const std::unique_ptr<TEventBranchOutputSet> &set, int &y) {
            return conditionY(set->Condition(), diagram, y);
        },
        [](int a, int b) { return a > b; });
    if (moved) {
        // The outputs follow the paths; every condition already has its place in the diagram.
        OutputConditions.Clear();
        for (const auto &set : OutputSets)
            if (set->Condition())
                OutputConditions.AddCondition(set->Condition());
    }
    return moved;
}

void TEventBranch::copyDetailFrom(const TBasicOperation &source)
{
    const auto *branch = dynamic_cast<const TEventBranch *>(&source);
    if (!branch)
        return;
    // The flags and input are copied. An input missing from the parent diagram is added as an
    // initial condition.
    FVisibleName = branch->FVisibleName;
    FHideVisibility = branch->FHideVisibility;
    FFormatProcent = branch->FFormatProcent;
    SetInputCondition(branch->FInputCondition);
    if (FInputCondition && FParentDiagram && !FInputCondition->GetAux(FParentDiagram))
        FParentDiagram->InitialConditions.AddCondition(FInputCondition);
    // The paths are rebuilt as new objects that share the source's conditions.
    OutputSets.clear();
    for (const auto &sourceSet : branch->OutputSets) {
        TEventBranchOutputSet *set = AddOutputSet(sourceSet->Condition());
        set->SetProbability(sourceSet->Probability());
        set->SetText(sourceSet->Text());
        set->SetNodeOffSet(sourceSet->NodeOffSet());
    }
    // A Links object is created only when the source has one and this branch has none.
    if (branch->Links && !Links)
        Links = std::make_unique<TLinks>();
    TLinks::CopyFrom(Links.get(), branch->Links.get());
    // The outputs are refreshed last, after the paths are complete, so every output is placed as a
    // consequence.
    SetOutputConditions();
}

// ---- TGenericBarriers

void TGenericBarriers::ReadListFromXML(TXMLNode node, TBarrierProject *project)
{
    // The base call binds the section node first. Only GenericBarrier children are read, in
    // document order.
    TAbstractElements::ReadListFromXML(node, project);
    forEachChildElement(node, "GenericBarrier",
                        [this, project](TXMLNode child) { Add()->ReadBarrierXML(child, project); });
}

// ---- TBarriers

TBarrier *TBarriers::AddBarrier()
{
    TBarrier *barrier = addNew<TBarrier>();
    // A new operation takes the collection's parent diagram, which the copy and read code use to
    // place conditions.
    barrier->SetParentDiagram(FParentDiagram);
    return barrier;
}

TGate *TBarriers::AddGate()
{
    TGate *gate = addNew<TGate>();
    gate->SetParentDiagram(FParentDiagram);
    return gate;
}

TEventBranch *TBarriers::AddEventBranch()
{
    TEventBranch *branch = addNew<TEventBranch>();
    branch->SetParentDiagram(FParentDiagram);
    return branch;
}

int TBarriers::AddFromNoDuplicate(const TBasicOperation &element)
{
    // An operation with exactly the same name is not added again, and 0 is returned.
    if (GetIndex(element.Name()) >= 0)
        return 0;
    TBasicOperation *added = nullptr;
    // The kind is chosen by dynamic_cast. A TGenericBarrier that is not a TBarrier matches none of
    // the kinds.
    if (dynamic_cast<const TBarrier *>(&element))
        added = AddBarrier();
    else if (dynamic_cast<const TGate *>(&element))
        added = AddGate();
    else if (dynamic_cast<const TEventBranch *>(&element))
        added = AddEventBranch();
    // Other kinds (a generic barrier) have no place among a diagram's operations.
    if (!added)
        return 0;
    // A copy without newID keeps the source's ID and time stamp. The parent diagram was already
    // set by the Add call.
    added->CopyFrom(element, false);
    return 1;
}

TBasicOperation *TBarriers::GetFromName(const QString &name) const
{
    return GetObject(GetIndex(name));
}

TBarrier *TBarriers::GetGetBarrier(int index) const
{
    // The result is null both for an index out of range and for an item of another kind.
    return dynamic_cast<TBarrier *>(GetItem(index));
}

TGate *TBarriers::GetGetGate(int index) const
{
    return dynamic_cast<TGate *>(GetItem(index));
}

TEventBranch *TBarriers::GetGetEventBranch(int index) const
{
    return dynamic_cast<TEventBranch *>(GetItem(index));
}

int TBarriers::BubblePass()
{
    const int count = Count();
    // The new order is built in this array first and applied to the collection only after all
    // swaps.
    std::vector<TBasicOperation *> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = GetObject(i);

    // Output name -> positions of the operations producing it, so the next producer of an input
    // is found without scanning every later operation.
    QHash<QString, std::set<int>> producers;
    // Calls use with the name of every non-null output of the operation at position.
    auto outputsAt = [&order](int position, const std::function<void(const QString &)> &use) {
        const TConditionList &outputs = order[size_t(position)]->OutputConditions;
        for (int k = 0; k < outputs.Count(); ++k)
            if (const TCondition *output = outputs.FGetCondition(k))
                use(output->Name());
    };
    // Producers are indexed by output name. The sets are ordered so upper_bound finds the next
    // producer after a given position.
    for (int j = 0; j < count; ++j)
        outputsAt(j, [&producers, j](const QString &name) { producers[name].insert(j); });

    int exchanges = 0;
    for (int i = 0; i < count; ++i) {
        int after = i;
        // Example: [G consuming c, B producing c]. At i 0 the producer of c at 1 is found, the two
        // are swapped to [B, G], and exchanges becomes 1. B then has no later producer, so the
        // loop moves on.
        for (;;) {
            int next = INT_MAX;
            const TConditionList &inputs = order[size_t(i)]->InputConditions;
            for (int k = 0; k < inputs.Count(); ++k) {
                const TCondition *input = inputs.FGetCondition(k);
                if (!input)
                    continue;
                const auto found = producers.constFind(input->Name());
                if (found == producers.constEnd())
                    continue;
                // This is the first producer of this input strictly after the position last
                // swapped into.
                const auto position = found->upper_bound(after);
                if (position != found->end())
                    next = std::min(next, *position);
            }
            if (next == INT_MAX)
                break;
            // Both operations' positions are taken out of the index before the swap and put back
            // after it, so the index matches the new positions.
            outputsAt(i, [&producers, i](const QString &name) { producers[name].erase(i); });
            outputsAt(next, [&producers, next](const QString &name) { producers[name].erase(next); });
            std::swap(order[size_t(i)], order[size_t(next)]);
            outputsAt(i, [&producers, i](const QString &name) { producers[name].insert(i); });
            outputsAt(next, [&producers, next](const QString &name) { producers[name].insert(next); });
            ++exchanges;
            after = next;
        }
    }
    // Positions before k are already final, so each Move only pulls the wanted operation forward
    // from a later position.
    for (int k = 0; k < count; ++k) {
        const int current = IndexOf(order[size_t(k)]);
        if (current != k)
            Move(current, k);
    }

    // Types and ancestors are pushed in the new order, so each operation reads values that its
    // producers have just set.
    for (int k = 0; k < count; ++k) {
        TBasicOperation *operation = order[size_t(k)];
        if (auto *barrier = dynamic_cast<TBarrier *>(operation)) {
            const EventOrConditionType type = barrier->OutputEOCType();
            if (barrier->ConditionOnFailure())
                barrier->ConditionOnFailure()->SetEventOrCondition(type);
            if (barrier->ConditionOnSuccess())
                barrier->ConditionOnSuccess()->SetEventOrCondition(type);
            barrier->OutputAncestor(true);
        } else if (auto *branch = dynamic_cast<TEventBranch *>(operation)) {
            const EventOrConditionType type = branch->OutputEOCType();
            for (int o = 0; o < branch->OutputConditions.Count(); ++o)
                if (TCondition *output = branch->OutputConditions.FGetCondition(o))
                    output->SetEventOrCondition(type);
            branch->OutputAncestor(true);
        } else if (auto *gate = dynamic_cast<TGate *>(operation)) {
            // A gate without an output is skipped entirely.
            if (!gate->OutputCondition())
                continue;
            gate->OutputAncestor(true);
            const EventOrConditionType type = gate->OutputEOCType();
            gate->OutputCondition()->SetEventOrCondition(type);
            // An undetermined gate output, already reported by OutputEOCType, ends the pass at
            // once with −1, and the operations after it are not updated.
            if (type == eocUndetermined)
                return -1;
        }
    }
    // On success the return value is the number of swaps made.
    return exchanges;
}

void TBarriers::ReadListFromXML(TXMLNode node, TBarrierProject *project)
{
    TAbstractElements::ReadListFromXML(node, project);
    // Every element child is read in document order and chosen by local name. Children with other
    // tags are ignored.
    forEachChildElement(node, nullptr, [this, project](TXMLNode child) {
        const std::string_view tag = LocalNameOf(child);
        if (tag == "Barrier")
            AddBarrier()->ReadBarrierXML(child, project);
        else if (tag == "Gate")
            AddGate()->ReadXML(child, project);
        else if (tag == "EventBranch")
            AddEventBranch()->ReadXML(child, project);
    });
}
