#include "model/conditions.h"

#include "model/operations.h"
#include "model/project.h"
#include "model/supportelements.h"

QString ConditionTypeToText(ConditionType value) { return {}; }
QString EventOrConditionToText(EventOrConditionType value) { return {}; }

TCondition::TCondition() = default;
TCondition::~TCondition() = default;

void TCondition::ReadXML(TXMLNode node, TBarrierProject *project) {}
void TCondition::WriteXML(TXMLNode node) {}
void TCondition::CopyFrom(const TCondition &source, bool newID) {}
TConditionAux *TCondition::GetAux(const TBarrierDiagram *diagram) const { return nullptr; }
bool TCondition::CheckUsedAsInput(const TBarrierDiagram *diagram) const { return false; }
bool TCondition::CheckUsedAsOutput(const TBarrierDiagram *diagram) const { return false; }
bool TCondition::CheckUsedAsLooseOutput(const TBarrierDiagram *diagram) const { return false; }
bool TCondition::CheckIntermediate(const TBarrierDiagram *diagram) const { return false; }
bool TCondition::CheckUnUsed(const TBarrierDiagram *diagram) const { return false; }
int TCondition::CollectInput(TBarrierProject *project, TObjectStringList &collectList) { return -1; }

TCondition *TConditions::Add() { return addNew<TCondition>(); }
void TConditions::ReadListFromXML(TXMLNode node, TBarrierProject *project) { TAbstractElements::ReadListFromXML(node, project); }

void TConditionList::AddCondition(TCondition *condition) {}
void TConditionList::ExtractCondition(int index) {}
void TConditionList::RemoveDuplicates() {}
void TConditionList::ReadReferences(TXMLNode node, TBarrierProject *project) {}
void TConditionList::WriteReferences() {}
