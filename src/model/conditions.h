#pragma once

#include "model/elements.h"
#include "support/mathtools.h"

#include <memory>

class TBarrierDiagram;
class TConditionAux;
class TLinks;
class TMeasuresList;

/// The role of a condition in the project's diagrams; written without the prefix "co".
enum ConditionType { coInitial, coCritical, coConsequence, coUnused, coBoundary, coIntermediate };
inline constexpr const char *ConditionTypeNames[] = {"coInitial",  "coCritical", "coConsequence",
                                                     "coUnused",   "coBoundary", "coIntermediate"};

/// Written without the prefix "eoc".
enum EventOrConditionType { eocUndetermined, eocCondition, eocEvent };
inline constexpr const char *EventOrConditionTypeNames[] = {"eocUndetermined", "eocCondition", "eocEvent"};

QString ConditionTypeToText(ConditionType value);
QString EventOrConditionToText(EventOrConditionType value);

/// A state or event of the diagrams: initial condition, critical event, intermediate condition or
/// consequence. Owned by the project's AllConditions and shared between diagrams.
class TCondition : public TAbstractElement
{
public:
    TCondition();
    ~TCondition() override;

    /// Per hour for an event, a probability for a condition.
    Extended ExpectedFreq() const { return FExpectedFreq; }
    void SetExpectedFreq(Extended value) { FExpectedFreq = value; }
    ConditionType TypeOf() const { return FTypeOf; }
    void SetTypeOf(ConditionType value) { FTypeOf = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    EventOrConditionType EventOrCondition() const { return FEventOrCondition; }
    void SetEventOrCondition(EventOrConditionType value) { FEventOrCondition = value; }
    QString Severity() const { return FSeverity; }
    void SetSeverity(const QString &value) { FSeverity = value; }
    bool BasicEvent() const { return FBasicEvent; }
    void SetBasicEvent(bool value) { FBasicEvent = value; }
    int BasicEventCode() const { return FBasicEventCode; }
    void SetBasicEventCode(int value) { FBasicEventCode = value; }
    /// The event this event descends from; not stored.
    TCondition *Ancestor() const { return FAncestor; }
    void SetAncestor(TCondition *value) { FAncestor = value; }

    int CaseType() const override { return 2; }
    void ReadXML(TXMLNode node, TBarrierProject *project);
    /// node is the "AllConditions" section node.
    void WriteXML(TXMLNode node) override;
    void CopyFrom(const TCondition &source, bool newID);

    /// The condition's position record in diagram: consequences before intermediate before initial.
    TConditionAux *GetAux(const TBarrierDiagram *diagram) const;
    bool CheckUsedAsInput(const TBarrierDiagram *diagram) const;
    bool CheckUsedAsOutput(const TBarrierDiagram *diagram) const;
    bool CheckUsedAsLooseOutput(const TBarrierDiagram *diagram) const;
    bool CheckIntermediate(const TBarrierDiagram *diagram) const;
    bool CheckUnUsed(const TBarrierDiagram *diagram) const;
    /// Every operation of the project that produces this condition, with a label; settles the
    /// type and ancestor. Producers minus one, or -1 after a type mismatch.
    int CollectInput(TBarrierProject *project, TObjectStringList &collectList);

    std::unique_ptr<TMeasuresList> Measures; ///< may be absent
    std::unique_ptr<TLinks> Links;           ///< may be absent

private:
    Extended FExpectedFreq = 0;
    ConditionType FTypeOf = coInitial;
    bool FVisible = true;
    EventOrConditionType FEventOrCondition = eocUndetermined;
    QString FSeverity;
    bool FBasicEvent = false;
    int FBasicEventCode = 0;
    TCondition *FAncestor = nullptr;
};

/// All conditions of a project. Every child of its section is read as a condition, whatever its tag.
class TConditions : public TAbstractElements
{
public:
    TCondition *Add();
    TCondition *GetCondition(int index) const { return item<TCondition>(index); }
    void ReadListFromXML(TXMLNode node, TBarrierProject *project) override;
};

/// Non-owning list of conditions: the inputs and outputs of an operation.
class TConditionList : public TAbstractElementsList
{
public:
    TCondition *FGetCondition(int index) const { return item<TCondition>(index); }
    /// Appends unless that very condition is already in the list.
    void AddCondition(TCondition *condition);
    /// Removes the first occurrence of the condition found at index, without freeing it.
    void ExtractCondition(int index);
    /// Keeps the last occurrence of every repeated condition.
    void RemoveDuplicates() override;
    /// Names are looked up in the project's AllConditions.
    void ReadReferences(TXMLNode node, TBarrierProject *project);
    void WriteReferences();
};
