#pragma once

#include "model/conditions.h"
#include "model/elements.h"
#include "model/operations.h"
#include "model/supportelements.h"

#include <QHash>
#include <memory>
#include <vector>

/// The project's management effect method; written without the prefix "mcm".
enum MyManCalculationMethod { mcmNoEffect, mcmMultiplicativePFD, mcmLinearSIL };
inline constexpr const char *MyManCalculationMethodNames[] = {"mcmNoEffect", "mcmMultiplicativePFD",
                                                              "mcmLinearSIL"};
QString ManCalculationMethodToText(MyManCalculationMethod value);

/// The placement of one condition in one diagram.
class TConditionAux
{
public:
    TAbsPosition &AbsPosition() { return FAbsPosition; }
    const TAbsPosition &AbsPosition() const { return FAbsPosition; }
    TCondition *Condition() const { return FCondition; }
    void SetCondition(TCondition *value) { FCondition = value; }

private:
    TAbsPosition FAbsPosition;
    TCondition *FCondition = nullptr;
};

/// An owning list of condition placements.
class TConditionPosList
{
public:
    int Count() const { return int(FItems.size()); }
    TConditionAux *FGetAux(int index) const;
    TCondition *FGetCondition(int index) const;
    /// The record of that very condition, appended when there is none; null for no condition.
    TConditionAux *AddCondition(TCondition *condition);
    /// The record of the condition named name in the project, added when missing; messages when
    /// the project has no such condition.
    TConditionAux *AddConditionFromName(const QString &name, TBarrierProject *project);
    /// First record whose condition has exactly that Name; -1 when none.
    int FGetIndex(const QString &name) const;
    int GetIndexFromCondition(const TCondition *condition) const;
    TConditionAux *GetAuxFrom(const TCondition *condition) const;
    void DeleteByObject(const TCondition *condition);
    void Delete(int index);
    /// Moves the condition's record, with its position, to target.
    void MoveToList(TCondition *condition, TConditionPosList &target);
    void ReadXML(TXMLNode node, TBarrierProject *project);
    void WriteXML();

    TXMLNode XNode;

private:
    std::vector<std::unique_ptr<TConditionAux>> FItems;
    // Condition -> position of its record; lists can be long and are searched per condition.
    mutable QHash<const TCondition *, int> m_index;
    mutable bool m_indexValid = true;
};

/// One barrier diagram: its operations and the placements of its conditions.
class TBarrierDiagram : public TAbstractElement
{
public:
    explicit TBarrierDiagram(TBarrierProject *parentProject = nullptr);
    ~TBarrierDiagram() override;

    TCondition *CriticalEvent() const { return FCriticalEvent; }
    void SetCriticalEvent(TCondition *value) { FCriticalEvent = value; }
    TBarrierGraphSize &GraphSize() { return FGraphSize; }
    const TBarrierGraphSize &GraphSize() const { return FGraphSize; }
    void SetGraphSize(const TBarrierGraphSize &value);
    TBarrierProject *ParentProject() const { return FParentProject; }

    void ReadXML(TXMLNode node, TBarrierProject *project);
    /// node is the "BarrierDiagrams" section node.
    void WriteXML(TXMLNode node) override;
    /// Places the condition in the list of that role unless another role already has it.
    int AddCondition(TCondition *condition, ConditionType defaultConditionType);
    /// Initial, then intermediate, then consequences.
    TConditionAux *GetAuxFrom(const TCondition *condition) const;
    /// Initial, then consequences, then intermediate.
    TConditionAux *GetAuxFromCondition(const TCondition *condition) const;
    /// Moves every placed condition to the list its use in the operations calls for.
    void UpdateConditions();
    /// The extent of everything drawn, with the margin; recomputed on every call.
    TBarrierGraphSize &GetGraphSize();
    /// Moves a placement record or an operation down and right until nothing else stands there.
    void MoveFromSamePosition(TConditionAux *element);
    void MoveFromSamePosition(TBasicOperation *element);

    TBarriers DiagramBarriers;
    TConditionPosList InitialConditions;
    TConditionPosList Consequences;
    TConditionPosList IntermediateConditions;

private:
    TCondition *FCriticalEvent = nullptr;
    TBarrierGraphSize FGraphSize;
    TBarrierProject *FParentProject = nullptr;
};

/// A whole project, bound to its XML document; the inherited list holds the diagrams.
class TBarrierProject : public TAbstractElements
{
public:
    TBarrierProject();
    ~TBarrierProject() override;

    QString Description() const { return PDescription; }
    void SetDescription(const QString &value) { PDescription = value; }
    MyManCalculationMethod ManCalculationMethod() const { return FManCalculationMethod; }
    void SetManCalculationMethod(MyManCalculationMethod value) { FManCalculationMethod = value; }

    TBarrierDiagram *AddDiagram();
    TBarrierDiagram *GetDiagram(int index) const { return item<TBarrierDiagram>(index); }
    /// First diagram with exactly that Name; null when none.
    TBarrierDiagram *GetFromName(const QString &name) const;

    /// Loads fileName into xmlDoc and reads the project from it. Errors that abandon the load
    /// (unreadable file, conversion errors) are thrown; what was read so far stays.
    void LoadFromXML(const QString &fileName, TXMLDocument &xmlDoc);
    /// Writes the model into its document and saves it to fileName; false after a message.
    bool SaveProjectToXML(const QString &fileName);
    /// Writes the model into its document.
    void WriteToXML();
    /// The document the project is bound to (null before loading).
    TXMLDocument *Document() const { return FDocument; }

    void ReadListFromXML(TXMLNode node, TBarrierProject *project) override;
    void MoveXML(int index1, int index2, const char *nameStr) override;

    /// Recomputes every condition's role in every diagram.
    void UpdateConditionStates();
    void UpdateConditionState(TCondition *condition);
    /// False when another diagram has the condition as an intermediate condition.
    bool ConditionCanBeUsedIn(const TBarrierDiagram *diagram, const TCondition *condition) const;

    TConditions AllConditions;
    TManagementIssues AllManagementIssues;
    TBarrierTypes AllBarrierTypes;
    TGenericBarriers AllGenericBarriers;
    TCommonElements AllCommonElements;
    TMeasures AllMeasures;
    TXMLNode DiagramsNode;

private:
    QString PDescription;
    MyManCalculationMethod FManCalculationMethod = mcmNoEffect;
    TXMLDocument *FDocument = nullptr;
    // The root's "Name" when it could not be read: written back as the file had it while the
    // project's name stays empty.
    pugi::xml_attribute m_unreadableName;
};
