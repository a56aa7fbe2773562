#pragma once

#include "model/conditions.h"
#include "model/elements.h"
#include "model/supportelements.h"

#include <memory>
#include <vector>

class TBarrierDiagram;
class TEventBranch;

/// Written "AND" and "OR".
enum GateType { gaAndGate, gaOrGate };

/// The elements placed between conditions in a diagram: barriers, gates and event tree branches.
class TBasicOperation : public TAbstractElement
{
public:
    TBasicOperation();
    ~TBasicOperation() override;

    TAbsPosition &AbsPosition() { return FAbsPos; }
    const TAbsPosition &AbsPosition() const { return FAbsPos; }
    TBarrierDiagram *ParentDiagram() const { return FParentDiagram; }
    void SetParentDiagram(TBarrierDiagram *value) { FParentDiagram = value; }

    /// Reads an operation of a diagram; implemented by gates and event tree branches.
    virtual void ReadXML(TXMLNode node, TBarrierProject *project) {}
    /// Name, description, position, identity (new or the source's), then the kind's own part.
    void CopyFrom(const TBasicOperation &source, bool newID);
    /// The common ancestor of the inputs' events, or the own output where different events merge;
    /// with assign, every output condition takes it as its ancestor.
    TCondition *OutputAncestor(bool assign);
    /// The event-or-condition type of what the operation produces.
    virtual EventOrConditionType OutputEOCType() { return eocUndetermined; }

    TConditionList InputConditions;
    TConditionList OutputConditions;

protected:
    /// The kind's own part of CopyFrom.
    virtual void copyDetailFrom(const TBasicOperation &source) {}

    TAbsPosition FAbsPos;
    TBarrierDiagram *FParentDiagram = nullptr;
};

/// A barrier template with design PFD, type, factor set, measures and links; the base of TBarrier.
class TGenericBarrier : public TBasicOperation
{
public:
    TGenericBarrier();
    ~TGenericBarrier() override;

    /// Design probability of failure on demand.
    Extended PFD() const { return FPFD; }
    void SetPFD(Extended value) { FPFD = value; }
    TBarrierType *BarrierType() const { return FBarrierType; }
    void SetBarrierType(TBarrierType *value) { FBarrierType = value; }
    ManFactorType ManagementFactorType() const { return FManagementFactorType; }
    void SetManagementFactorType(ManFactorType value) { FManagementFactorType = value; }

    void WriteXML(TXMLNode node) override;
    /// Reads a generic barrier of the project's AllGenericBarriers.
    virtual void ReadBarrierXML(TXMLNode node, TBarrierProject *project);
    /// PFD, factor type, barrier type, custom factors, measures and links.
    void CopyFromDetail(const TGenericBarrier &source);

    std::unique_ptr<TManagementFactors> ManagementFactors; ///< may be absent; used with mftCustom
    std::unique_ptr<TMeasuresList> Measures;               ///< may be absent
    std::unique_ptr<TLinks> Links;                         ///< may be absent

protected:
    void copyDetailFrom(const TBasicOperation &source) override;
    /// Factor type, custom factor set, measures and links (shared with TBarrier).
    void readDetailXML(TXMLNode node, const TChildNodes &children, TBarrierProject *project);
    void writeDetailXML(TXMLNode node);

    Extended FPFD = 0;
    TBarrierType *FBarrierType = nullptr;
    ManFactorType FManagementFactorType = mftDefault;
};

/// A barrier between its demand condition and its failure and success conditions.
class TBarrier : public TGenericBarrier
{
public:
    TBarrier();
    ~TBarrier() override;

    TGenericBarrier *GenericBarrier() const { return FGenericBarrier; }
    void SetGenericBarrier(TGenericBarrier *value) { FGenericBarrier = value; }
    TCondition *DemandCondition() const { return FDemandCondition; }
    TCondition *ConditionOnFailure() const { return FConditionOnFailure; }
    TCondition *ConditionOnSuccess() const { return FConditionOnSuccess; }
    /// The setters rebuild the input list [demand] and the output list [failure, success].
    void SetDemandCondition(TCondition *value);
    void SetConditionOnFailure(TCondition *value);
    void SetConditionOnSuccess(TCondition *value);

    // Working fields of the fault tree calculation; neither stored nor computed here.
    int ComElemGateCode = 0;
    int FailureGateCode = 0;
    int SuccessGateCode = 0;
    int InverseFailCode = 0;
    int BasicEventCode = 0;

    int CaseType() const override { return 1; }
    void WriteXML(TXMLNode node) override;
    void ReadBarrierXML(TXMLNode node, TBarrierProject *project) override;
    /// Fills the barrier from its generic barrier; param "update" keeps description and time stamp.
    void CopyFromGeneric(const QString &param);

    /// 1 - product of (1 - PFD) over the common elements' design PFDs; 0 without a list.
    Extended JointCommonElementsPFD() const;
    /// The part of PFD not explained by the common elements.
    Extended ResidualPFD() const;
    Extended OperationalResidualPFD(const TBarrierProject *project) const;
    /// What diagrams and the information page show.
    Extended OperationalPFD(const TBarrierProject *project) const;
    Extended FailureFrequency() const;
    Extended SuccessFrequency() const;
    EventOrConditionType OutputEOCType() override;

    std::unique_ptr<TCommonElementList> CommonElements; ///< may be absent

protected:
    void copyDetailFrom(const TBasicOperation &source) override;

private:
    void rebuildLists();

    TGenericBarrier *FGenericBarrier = nullptr;
    TCondition *FConditionOnFailure = nullptr;
    TCondition *FConditionOnSuccess = nullptr;
    TCondition *FDemandCondition = nullptr;
};

/// An AND or OR gate combining its input conditions into one output condition.
class TGate : public TBasicOperation
{
public:
    TCondition *OutputCondition() const { return FOutputCondition; }
    /// Rebuilds the output list.
    void SetOutputCondition(TCondition *value);
    GateType TypeOf() const { return FTypeOf; }
    void SetTypeOf(GateType value) { FTypeOf = value; }
    int GateCode() const { return FGateCode; }
    void SetGateCode(int value) { FGateCode = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    /// The number of input conditions.
    int Count() const { return InputConditions.Count(); }

    int CaseType() const override { return 3; }
    void ReadXML(TXMLNode node, TBarrierProject *project) override;
    void WriteXML(TXMLNode node) override;
    EventOrConditionType OutputEOCType() override;
    Extended OutputFrequency() const;
    /// Sorts the inputs top first by their Y in the parent diagram; true when something moved.
    bool OrderInput();

protected:
    void copyDetailFrom(const TBasicOperation &source) override;

private:
    TCondition *FOutputCondition = nullptr;
    GateType FTypeOf = gaOrGate;
    int FGateCode = 0;
    bool FVisible = true;
};

/// One path of an event tree branch.
class TEventBranchOutputSet
{
public:
    explicit TEventBranchOutputSet(TCondition *createCondition = nullptr) : FCondition(createCondition) {}

    Extended Probability() const { return FProbability; }
    void SetProbability(Extended value) { FProbability = value; }
    TCondition *Condition() const { return FCondition; }
    void SetCondition(TCondition *value) { FCondition = value; }
    QString Text() const { return FText; }
    void SetText(const QString &value) { FText = value; }
    TEventBranch *ParentEventBranch() const { return FParentEventBranch; }
    void SetParentEventBranch(TEventBranch *value) { FParentEventBranch = value; }
    /// Vertical offset of the path's node in the drawing.
    int NodeOffSet() const { return FNodeOffSet; }
    void SetNodeOffSet(int value) { FNodeOffSet = value; }

    int BasicEventCode = 0;
    int GateCode = 0;
    int ResidualGateCode = 0;

private:
    Extended FProbability = 0;
    TCondition *FCondition = nullptr;
    QString FText;
    TEventBranch *FParentEventBranch = nullptr;
    int FNodeOffSet = 0;
};

/// Splits its input condition into output conditions with probabilities.
class TEventBranch : public TBasicOperation
{
public:
    TEventBranch();
    ~TEventBranch() override;

    TCondition *InputCondition() const { return FInputCondition; }
    /// Rebuilds the input list.
    void SetInputCondition(TCondition *value);
    bool VisibleName() const { return FVisibleName; }
    void SetVisibleName(bool value) { FVisibleName = value; }
    /// Hide the probabilities on the paths.
    bool HideVisibility() const { return FHideVisibility; }
    void SetHideVisibility(bool value) { FHideVisibility = value; }
    /// Probabilities as percentages.
    bool FormatProcent() const { return FFormatProcent; }
    void SetFormatProcent(bool value) { FFormatProcent = value; }

    int CaseType() const override { return 4; }
    void ReadXML(TXMLNode node, TBarrierProject *project) override;
    void WriteXML(TXMLNode node) override;
    /// Appends a path for the condition, with empty text and probability 0.
    TEventBranchOutputSet *AddOutputSet(TCondition *condition);
    /// Rebuilds the output list from the paths; places new outputs among the diagram's consequences.
    void SetOutputConditions();
    EventOrConditionType OutputEOCType() override;
    /// 1 minus the paths' probabilities; with forceToOne no path takes more than is left.
    Extended ResidualProbability(bool forceToOne);
    /// Sorts paths and outputs bottom first by their Y in the parent diagram; true when something moved.
    bool OrderOutput();

    std::vector<std::unique_ptr<TEventBranchOutputSet>> OutputSets;
    std::unique_ptr<TLinks> Links; ///< may be absent

protected:
    void copyDetailFrom(const TBasicOperation &source) override;

private:
    TCondition *FInputCondition = nullptr;
    bool FVisibleName = true;
    bool FHideVisibility = false;
    bool FFormatProcent = false;
};

/// The generic barriers of a project.
class TGenericBarriers : public TAbstractElements
{
public:
    TGenericBarrier *Add() { return addNew<TGenericBarrier>(); }
    TGenericBarrier *GetBarrier(int index) const { return item<TGenericBarrier>(index); }
    void ReadListFromXML(TXMLNode node, TBarrierProject *project) override;
};

/// The operations of one diagram, in drawing and file order.
class TBarriers : public TAbstractElements
{
public:
    TBarrierDiagram *ParentDiagram() const { return FParentDiagram; }
    void SetParentDiagram(TBarrierDiagram *value) { FParentDiagram = value; }

    TBarrier *AddBarrier();
    TGate *AddGate();
    TEventBranch *AddEventBranch();
    /// Adds a copy of element unless an operation already has its Name; the number added.
    int AddFromNoDuplicate(const TBasicOperation &element);
    /// First operation with exactly that Name; null when none.
    TBasicOperation *GetFromName(const QString &name) const;
    TBasicOperation *GetObject(int index) const { return item<TBasicOperation>(index); }
    TBarrier *GetGetBarrier(int index) const;
    TGate *GetGetGate(int index) const;
    TEventBranch *GetGetEventBranch(int index) const;
    TBasicOperation *GetGetBasicOperation(int index) const { return GetObject(index); }
    /// Moves producers ahead of their consumers and settles output types; exchanges or -1.
    int BubblePass();
    void ReadListFromXML(TXMLNode node, TBarrierProject *project) override;

private:
    TBarrierDiagram *FParentDiagram = nullptr;
};
