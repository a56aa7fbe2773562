#include "model/supportelements.h"

#include "model/project.h"

void TManagementIssue::ReadXML(TXMLNode node) {}
void TManagementIssue::WriteXML(TXMLNode node) {}
void TManagementIssue::CopyFrom(const TManagementIssue &source) {}
void TManagementIssues::ReadListFromXML(TXMLNode node, TBarrierProject *project) { TAbstractElements::ReadListFromXML(node, project); }

void TManagementFactor::DataFrom(const TManagementFactor &data2) {}
void TManagementFactor::ReadXML(TXMLNode node, TBarrierProject *project) {}
void TManagementFactor::WriteXML(TXMLNode node) {}
void TManagementFactors::CopyFrom(const TManagementFactors &set2) {}
void TManagementFactors::ReadListFromXML(TXMLNode node, TBarrierProject *project) { TAbstractElements::ReadListFromXML(node, project); }

Extended ManagementMultiplier(const TManagementFactors *factors) { return 1; }
Extended ManagementLinearSum(const TManagementFactors *factors) { return 0; }

void TBarrierType::ReadXML(TXMLNode node, TBarrierProject *project) {}
void TBarrierType::WriteXML(TXMLNode node) {}
void TBarrierTypes::ReadListFromXML(TXMLNode node, TBarrierProject *project) { TAbstractElements::ReadListFromXML(node, project); }

TCommonElement::TCommonElement() = default;
TCommonElement::~TCommonElement() = default;
void TCommonElement::ReadXML(TXMLNode node, TBarrierProject *project) {}
void TCommonElement::WriteXML(TXMLNode node) {}
void TCommonElement::CopyFrom(const TCommonElement &source) {}
Extended TCommonElement::OperationalPFD(const TBarrierProject *project) const { return FPFD; }

TCommonElement *TCommonElements::Add() { return addNew<TCommonElement>(); }
void TCommonElements::ReadListFromXML(TXMLNode node, TBarrierProject *project) { TAbstractElements::ReadListFromXML(node, project); }
TColor NewCommonElementColor(const TCommonElements &collection) { return clBlack; }

void TCommonElementList::ReadReferences(TXMLNode node, TBarrierProject *project) {}
void TCommonElementList::WriteReferences() {}

TMeasure::TMeasure() = default;
TMeasure::~TMeasure() = default;
void TMeasure::ReadXML(TXMLNode node, TBarrierProject *project) {}
void TMeasure::WriteXML(TXMLNode node) {}
void TMeasure::CopyFrom(const TMeasure &source) {}
void TMeasures::ReadListFromXML(TXMLNode node, TBarrierProject *project) { TAbstractElements::ReadListFromXML(node, project); }

void TMeasuresList::ReadReferences(TXMLNode node, TBarrierProject *project) {}
void TMeasuresList::WriteReferences() {}
void TMeasuresList::CopyFrom(TMeasuresList *target, const TMeasuresList *source) {}

void TLink::ReadXML(TXMLNode node) {}
void TLink::WriteXML(TXMLNode node) {}
void TLink::Copy(const TLink &source) {}
QString TLink::Target(const QString &projectDirectory) const { return {}; }
void TLink::FollowLink(const QString &projectDirectory) const {}
void TLinks::ReadListFromXML(TXMLNode node, TBarrierProject *project) { TAbstractElements::ReadListFromXML(node, project); }
void TLinks::CopyFrom(TLinks *target, const TLinks *source) {}
