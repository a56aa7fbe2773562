#include "model/operations.h"

#include "model/project.h"

// ---- TBasicOperation

TBasicOperation::TBasicOperation() = default;
TBasicOperation::~TBasicOperation() = default;

void TBasicOperation::CopyFrom(const TBasicOperation &source, bool newID) {}

TCondition *TBasicOperation::OutputAncestor(bool assign)
{
    return nullptr;
}

// ---- TGenericBarrier

TGenericBarrier::TGenericBarrier() = default;
TGenericBarrier::~TGenericBarrier() = default;

void TGenericBarrier::WriteXML(TXMLNode node) {}
void TGenericBarrier::ReadBarrierXML(TXMLNode node, TBarrierProject *project) {}
void TGenericBarrier::CopyFromDetail(const TGenericBarrier &source) {}
void TGenericBarrier::copyDetailFrom(const TBasicOperation &source) {}
void TGenericBarrier::readDetailXML(TXMLNode node, TBarrierProject *project) {}
void TGenericBarrier::writeDetailXML(TXMLNode node) {}

// ---- TBarrier

TBarrier::TBarrier() = default;
TBarrier::~TBarrier() = default;

void TBarrier::SetDemandCondition(TCondition *value) { FDemandCondition = value; }
void TBarrier::SetConditionOnFailure(TCondition *value) { FConditionOnFailure = value; }
void TBarrier::SetConditionOnSuccess(TCondition *value) { FConditionOnSuccess = value; }
void TBarrier::WriteXML(TXMLNode node) {}
void TBarrier::ReadBarrierXML(TXMLNode node, TBarrierProject *project) {}
void TBarrier::CopyFromGeneric(const QString &param) {}
Extended TBarrier::JointCommonElementsPFD() const { return 0; }
Extended TBarrier::ResidualPFD() const { return 0; }
Extended TBarrier::OperationalResidualPFD(const TBarrierProject *project) const { return 0; }
Extended TBarrier::OperationalPFD(const TBarrierProject *project) const { return 0; }
Extended TBarrier::FailureFrequency() const { return 1; }
Extended TBarrier::SuccessFrequency() const { return 1; }
EventOrConditionType TBarrier::OutputEOCType() { return eocUndetermined; }
void TBarrier::copyDetailFrom(const TBasicOperation &source) {}
void TBarrier::rebuildLists() {}

// ---- TGate

void TGate::SetOutputCondition(TCondition *value) { FOutputCondition = value; }
void TGate::ReadXML(TXMLNode node, TBarrierProject *project) {}
void TGate::WriteXML(TXMLNode node) {}
EventOrConditionType TGate::OutputEOCType() { return eocUndetermined; }
Extended TGate::OutputFrequency() const { return 0; }
bool TGate::OrderInput() { return false; }
void TGate::copyDetailFrom(const TBasicOperation &source) {}

// ---- TEventBranch

TEventBranch::TEventBranch() = default;
TEventBranch::~TEventBranch() = default;

void TEventBranch::SetInputCondition(TCondition *value) { FInputCondition = value; }
void TEventBranch::ReadXML(TXMLNode node, TBarrierProject *project) {}
void TEventBranch::WriteXML(TXMLNode node) {}
TEventBranchOutputSet *TEventBranch::AddOutputSet(TCondition *condition) { return nullptr; }
void TEventBranch::SetOutputConditions() {}
EventOrConditionType TEventBranch::OutputEOCType() { return eocUndetermined; }
Extended TEventBranch::ResidualProbability(bool forceToOne) { return 1; }
bool TEventBranch::OrderOutput() { return false; }
void TEventBranch::copyDetailFrom(const TBasicOperation &source) {}

// ---- TGenericBarriers

void TGenericBarriers::ReadListFromXML(TXMLNode node, TBarrierProject *project)
{
    TAbstractElements::ReadListFromXML(node, project);
}

// ---- TBarriers

TBarrier *TBarriers::AddBarrier() { return nullptr; }
TGate *TBarriers::AddGate() { return nullptr; }
TEventBranch *TBarriers::AddEventBranch() { return nullptr; }
int TBarriers::AddFromNoDuplicate(const TBasicOperation &element) { return 0; }
TBasicOperation *TBarriers::GetFromName(const QString &name) const { return nullptr; }
TBarrier *TBarriers::GetGetBarrier(int index) const { return nullptr; }
TGate *TBarriers::GetGetGate(int index) const { return nullptr; }
TEventBranch *TBarriers::GetGetEventBranch(int index) const { return nullptr; }
int TBarriers::BubblePass() { return 0; }
void TBarriers::ReadListFromXML(TXMLNode node, TBarrierProject *project)
{
    TAbstractElements::ReadListFromXML(node, project);
}
