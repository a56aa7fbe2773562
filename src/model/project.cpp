/*
 * Models a project of barrier diagrams that is read from and written back into one XML document.
 * TConditionPosList keeps a diagram's condition records (a condition plus its position), found by
 * name with a linear scan or by condition pointer through a hash rebuilt on demand.
 * TBarrierDiagram holds three such lists, its barrier operations and a critical event; it re-sorts
 * conditions by how the diagram uses them, computes its drawing extent and moves overlapping
 * elements apart. TBarrierProject owns the diagrams and the project-wide collections, loads the
 * sections with diagrams last so their condition names resolve against AllConditions, and
 * recomputes every condition's type across diagrams. Saving writes into the document kept by
 * LoadFromXML; without one, WriteToXML throws and the save reports failure.
 */
#include "model/project.h"

#include "appearance/graphicsoptions.h"
#include "support/environment.h"
#include "support/errors.h"
#include "support/fileformat.h"
#include "support/mathtools.h"
#include "support/messages.h"

#include <QHash>
#include <QSet>
#include <QSize>
#include <algorithm>

// Gives the text that WriteToXML stores in the root's ManCalculationMethod attribute, taken from
// the shared name table.
QString ManCalculationMethodToText(MyManCalculationMethod value)
{
    return EnumToText(MyManCalculationMethodNames, int(value), 3);
}

// ---------------------------------------------------------------------------------------------
// TConditionPosList

TConditionAux *TConditionPosList::FGetAux(int index) const
{
    // Any index outside the list, including the -1 a failed lookup returns, yields null, so
    // GetAuxFrom can pass a lookup result straight through.
    return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
}

TCondition *TConditionPosList::FGetCondition(int index) const
{
    const TConditionAux *aux = FGetAux(index);
    return aux ? aux->Condition() : nullptr;
}

// Keeps each condition at most once per list: a null condition gives null and a repeated one
// returns its existing record. The hash is extended only while it is valid; a stale hash is
// rebuilt in full by the next pointer lookup.
TConditionAux *TConditionPosList::AddCondition(TCondition *condition)
{
    if (!condition)
        return nullptr;
    if (TConditionAux *existing = GetAuxFrom(condition))
        return existing;
    auto aux = std::make_unique<TConditionAux>();
    aux->SetCondition(condition);
    FItems.push_back(std::move(aux));
    if (m_indexValid)
        m_index.insert(condition, Count() - 1);
    return FItems.back().get();
}

// A name already in the list returns its record without touching the project. Otherwise the name
// is looked up in the project's AllConditions and added; the second search below reports a name
// the project lacks, or any name when project is null.
TConditionAux *TConditionPosList::AddConditionFromName(const QString &name, TBarrierProject *project)
{
    if (FGetIndex(name) < 0 && project) {
        const int index = project->AllConditions.GetIndex(name);
        if (index < 0)
            MessageDlg(QStringLiteral("Could not find condition: ") + name + QStringLiteral(" in Project: ")
                           + project->Name(),
                       MessageKind::Error, mbOK);
        else
            AddCondition(project->AllConditions.GetCondition(index));
    }
    const int found = FGetIndex(name);
    if (found < 0) {
        MessageDlg(QStringLiteral("Could not find condition: ") + name + QStringLiteral(" in ConditionAuxList"),
                   MessageKind::Error, mbOK);
        return nullptr;
    }
    return FGetAux(found);
}

// Returns the first record whose condition has this name; records without a condition are skipped.
int TConditionPosList::FGetIndex(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        const TCondition *condition = FItems[size_t(i)]->Condition();
        if (condition && condition->Name() == name)
            return i;
    }
    return -1;
}

int TConditionPosList::GetIndexFromCondition(const TCondition *condition) const
{
    if (!condition)
        return -1;
    // The rebuild walks from the end, so a lower index overwrites a higher one and the hash gives
    // the same first match as FGetIndex.
    if (!m_indexValid) {
        m_index.clear();
        for (int i = Count() - 1; i >= 0; --i)
            m_index.insert(FItems[size_t(i)]->Condition(), i);
        m_indexValid = true;
    }
    return m_index.value(condition, -1);
}

TConditionAux *TConditionPosList::GetAuxFrom(const TCondition *condition) const
{
    return FGetAux(GetIndexFromCondition(condition));
}

void TConditionPosList::DeleteByObject(const TCondition *condition)
{
    Delete(GetIndexFromCondition(condition));
}

void TConditionPosList::Delete(int index)
{
    // Erasing shifts every later index down by one, so the hash is marked stale. A -1 from a
    // failed lookup in DeleteByObject falls outside the range and does nothing.
    if (index >= 0 && index < Count()) {
        FItems.erase(FItems.begin() + index);
        m_indexValid = false;
    }
}

// The target record is made first because deleting our own record destroys the position that is
// copied. A condition this list does not hold still gets a target record, left with its default
// position; moving into the same list does nothing.
void TConditionPosList::MoveToList(TCondition *condition, TConditionPosList &target)
{
    if (&target == this || !condition)
        return;
    TConditionAux *aux = target.AddCondition(condition);
    if (const TConditionAux *own = GetAuxFrom(condition)) {
        aux->AbsPosition().Assign(own->AbsPosition());
        DeleteByObject(condition);
    }
}

// Keeps node for WriteXML. Each element child is resolved by its Name attribute against
// AllConditions; an unknown name is reported and skipped. With a null project the index stays -1,
// so every child is reported and project is never dereferenced.
void TConditionPosList::ReadXML(TXMLNode node, TBarrierProject *project)
{
    XNode = node;
    for (TXMLNode child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        QString name;
        const int index = project ? project->AllConditions.GetIndexOfAttribute(child, "Name", &name) : -1;
        if (!project)
            name = ReadAttributeText(child, "Name");
        if (index < 0) {
            MessageDlg(QString(MsgCouldNotFindCondition) + QLatin1Char('"') + name + QLatin1Char('"'),
                       MessageKind::Error, mbOK);
            continue;
        }
        // A name listed twice reuses the first record, and the later AbsPos overwrites its
        // position.
        TConditionAux *aux = AddCondition(project->AllConditions.GetCondition(index));
        if (const TXMLNode position = FindNode(child, "AbsPos"))
            aux->AbsPosition().ReadXML(position);
    }
}

// Does nothing until XNode is set by ReadXML or by TBarrierDiagram::WriteXML. Each record becomes
// one ConditionReference element holding its name, empty when it has no condition, and its
// position.
void TConditionPosList::WriteXML()
{
    if (!XNode)
        return;
    ReplaceChildrenIfChanged(XNode, [this](TXMLNode scratch) {
        for (const auto &aux : FItems) {
            TXMLNode child = AddChild(scratch, "ConditionReference");
            SetAttribute(child, "Name", aux->Condition() ? aux->Condition()->Name() : QString());
            aux->AbsPosition().WriteXML(child);
        }
    });
    // The positions were written into a scratch copy; bind them to the document's nodes.
    const std::vector<TXMLNode> children = ChildElements(XNode);
    // Pairs records with child elements by order, which holds because the children were written in
    // FItems order.
    for (size_t i = 0; i < FItems.size() && i < children.size(); ++i)
        FItems[i]->AbsPosition().XNode = FindNode(children[i], "AbsPos");
}

// ---------------------------------------------------------------------------------------------
// TBarrierDiagram

TBarrierDiagram::TBarrierDiagram(TBarrierProject *parentProject) : FParentProject(parentProject)
{
    // Lets the barrier list reach the diagram that holds it.
    DiagramBarriers.SetParentDiagram(this);
}

TBarrierDiagram::~TBarrierDiagram() = default;

// Copies only the two corners.
void TBarrierDiagram::SetGraphSize(const TBarrierGraphSize &value)
{
    FGraphSize.FUpperLeft = value.FUpperLeft;
    FGraphSize.FLowerRight = value.FLowerRight;
}

// The condition lists are read before the critical event. A CriticalEvent whose name is not in
// AllConditions raises a warning and clears the event; a found one is marked coCritical. Without a
// CriticalEvent node the current event is kept.
void TBarrierDiagram::ReadXML(TXMLNode node, TBarrierProject *project)
{
    ReadCommonXML(node);
    if (const TXMLNode child = FindNode(node, "BarrierGraphSize"))
        FGraphSize.ReadXML(child);
    if (const TXMLNode child = FindNode(node, "InitialConditions"))
        InitialConditions.ReadXML(child, project);
    if (const TXMLNode child = FindNode(node, "IntermediateConditions"))
        IntermediateConditions.ReadXML(child, project);
    if (const TXMLNode child = FindNode(node, "Consequences"))
        Consequences.ReadXML(child, project);
    if (const TXMLNode child = FindNode(node, "DiagramBarriers"))
        DiagramBarriers.ReadListFromXML(child, project);
    if (const TXMLNode child = FindNode(node, "CriticalEvent")) {
        QString name;
        const int index = project ? project->AllConditions.GetIndexOfAttribute(child, "Name", &name) : -1;
        if (!project)
            name = ReadAttributeText(child, "Name");
        if (index >= 0) {
            FCriticalEvent = project->AllConditions.GetCondition(index);
            FCriticalEvent->SetTypeOf(coCritical);
        } else {
            MessageDlg(QStringLiteral("Could not find Critical Event ") + name, MessageKind::Warning, mbOK);
            FCriticalEvent = nullptr;
        }
    }
}

// writeOwnNode returning null leaves the document untouched. Each list's XNode is bound before its
// write, because a list writes only into a bound node. A CriticalEvent element left from an
// earlier save is removed once the diagram has none.
void TBarrierDiagram::WriteXML(TXMLNode node)
{
    const TXMLNode own = writeOwnNode(node, "BarrierDiagram");
    if (!own)
        return;
    FGraphSize.WriteXML(own);
    DiagramBarriers.XNode = FindOrAddChild(own, "DiagramBarriers");
    DiagramBarriers.WriteListToXML();
    InitialConditions.XNode = FindOrAddChild(own, "InitialConditions");
    InitialConditions.WriteXML();
    IntermediateConditions.XNode = FindOrAddChild(own, "IntermediateConditions");
    IntermediateConditions.WriteXML();
    if (FCriticalEvent) {
        SetAttribute(FindOrAddChild(own, "CriticalEvent"), "Name", FCriticalEvent->Name());
    } else if (const TXMLNode critical = FindNode(own, "CriticalEvent")) {
        RemoveChild(own, critical);
    }
    Consequences.XNode = FindOrAddChild(own, "Consequences");
    Consequences.WriteXML();
}

// A condition already in one of the other two lists is not added; that list's index comes back
// instead. For example, with it at index 2 in Consequences and coInitial requested, i is -1, m is
// -1 and c is 2, so 2 is returned. Any other type returns -1. Adding resolves the name through
// FParentProject.
int TBarrierDiagram::AddCondition(TCondition *condition, ConditionType defaultConditionType)
{
    if (!condition)
        return -1;
    const QString name = condition->Name();
    const int i = InitialConditions.FGetIndex(name);
    const int m = IntermediateConditions.FGetIndex(name);
    const int c = Consequences.FGetIndex(name);
    auto addTo = [&](TConditionPosList &list, int other1, int other2) {
        if (other1 >= 0 || other2 >= 0)
            return std::max(other1, other2);
        list.AddConditionFromName(name, FParentProject);
        return list.FGetIndex(name);
    };
    switch (defaultConditionType) {
    case coInitial: return addTo(InitialConditions, m, c);
    case coConsequence: return addTo(Consequences, i, m);
    case coIntermediate: return addTo(IntermediateConditions, i, c);
    default: return -1;
    }
}

// Searches initial, intermediate, then consequence records; GetAuxFromCondition differs only in
// checking consequences before intermediates, which matters only for a condition held in more than
// one list.
TConditionAux *TBarrierDiagram::GetAuxFrom(const TCondition *condition) const
{
    if (TConditionAux *aux = InitialConditions.GetAuxFrom(condition))
        return aux;
    if (TConditionAux *aux = IntermediateConditions.GetAuxFrom(condition))
        return aux;
    return Consequences.GetAuxFrom(condition);
}

TConditionAux *TBarrierDiagram::GetAuxFromCondition(const TCondition *condition) const
{
    if (TConditionAux *aux = InitialConditions.GetAuxFrom(condition))
        return aux;
    if (TConditionAux *aux = Consequences.GetAuxFrom(condition))
        return aux;
    return IntermediateConditions.GetAuxFrom(condition);
}

namespace {

/// Moves every record of list to the list its condition's use in the diagram calls for.
void ConditionPlacement(TBarrierDiagram &diagram, TConditionPosList &list)
{
    // Walks backwards because Delete and MoveToList remove the entry at i, which leaves every
    // lower index in place.
    for (int i = list.Count() - 1; i >= 0; --i) {
        if (i >= list.Count())
            continue;
        TCondition *condition = list.FGetCondition(i);
        if (!condition) {
            list.Delete(i);
            continue;
        }
        // The order of cases decides the type. Used as both input and output makes it
        // intermediate, input only makes it initial and output only a consequence. Otherwise the
        // critical event stays in its list and is marked critical, a loose output becomes initial,
        // and anything else is dropped. Moving into the list being walked is a no-op, so the
        // record stays.
        const bool input = condition->CheckUsedAsInput(&diagram);
        const bool output = condition->CheckUsedAsOutput(&diagram);
        if (input && output) {
            list.MoveToList(condition, diagram.IntermediateConditions);
            condition->SetTypeOf(coIntermediate);
        } else if (input) {
            list.MoveToList(condition, diagram.InitialConditions);
            condition->SetTypeOf(coInitial);
        } else if (output) {
            list.MoveToList(condition, diagram.Consequences);
            condition->SetTypeOf(coConsequence);
        } else if (condition == diagram.CriticalEvent()) {
            condition->SetTypeOf(coCritical);
        } else if (condition->CheckUsedAsLooseOutput(&diagram)) {
            list.MoveToList(condition, diagram.InitialConditions);
            condition->SetTypeOf(coInitial);
        } else {
            list.Delete(i);
        }
    }
}

/// A diagram's extent while it is computed, in 64 bits: a position may lie anywhere in the int
/// range, and the box, snap and margin around it then reach beyond it.
struct Extent
{
    // Starts inverted so that a diagram without elements ends with right < left. With elements,
    // left and top never exceed 1000: one element spanning x 4950 to 5050 gives left 1000 and
    // right 5050.
    qint64 left = 1000;
    qint64 top = 1000;
    qint64 right = -1000;
    qint64 bottom = -1000;
};

/// Widens the extent by an element's box centred on its current position, the box shrunk to a
/// multiple of twice the snap size.
void GraphExtentOf(Extent &size, const TPosition &position, qint64 width, qint64 height)
{
    // A zero snap size would divide by zero, so the box is then used as given. With twice the snap
    // at 20, a width of 75 becomes 60 and reaches 30 either side of x.
    const qint64 twoSnap = 2 * qint64(SnapSize);
    const qint64 w = twoSnap != 0 ? twoSnap * (width / twoSnap) : width;
    const qint64 h = twoSnap != 0 ? twoSnap * (height / twoSnap) : height;
    const qint64 x = position.X();
    const qint64 y = position.Y();
    size.top = std::min(size.top, y - h / 2);
    size.bottom = std::max(size.bottom, y + h / 2);
    size.left = std::min(size.left, x - w / 2);
    size.right = std::max(size.right, x + w / 2);
}

int MeasureCount(const TMeasuresList *measures)
{
    // A null measure list counts as zero measures.
    return measures ? measures->Count() : 0;
}

struct Box
{
    qint64 width;
    qint64 height;
};

/// The box of an element enlarged for n measures when measures are shown.
Box BoxWithMeasures(const TGraphicsElementOptions &options, bool hasMeasures, int n)
{
    Box box{options.Width(), options.Height()};
    if (ShowMeasuresInGraph && hasMeasures) {
        // The box widens by the measures' spread on both sides plus one measure's size. For
        // example, with n = 3, a horizontal separation of 10, an x offset of 5 and a measure width
        // of 40, the width grows by 2 * (2 * 10 + 5) + 40 = 90. The sums are 64-bit so that a
        // large n does not overflow int.
        box.width += ((n - qint64(1)) * MeasureOptions.HorSeparation() + MeasureOptions.Offset.x()) * 2
                     + MeasureOptions.Width();
        box.height += ((n - qint64(1)) * MeasureOptions.VerSeparation() + MeasureOptions.Offset.y()) * 2
                      + MeasureOptions.Height();
    }
    return box;
}

} // namespace

// Initial records are placed first; a record moved into a later list is checked again when that
// list's turn comes. The critical event survives only while it is still an intermediate record,
// and is then re-marked critical.
void TBarrierDiagram::UpdateConditions()
{
    ConditionPlacement(*this, InitialConditions);
    ConditionPlacement(*this, IntermediateConditions);
    ConditionPlacement(*this, Consequences);
    if (FCriticalEvent) {
        if (IntermediateConditions.FGetIndex(FCriticalEvent->Name()) < 0)
            FCriticalEvent = nullptr;
        else
            FCriticalEvent->SetTypeOf(coCritical);
    }
}

// Recomputes FGraphSize on every call from all of the diagram's elements. Gates use the gate box,
// barriers add room for their measures, and event branches use the barrier box; any other
// operation type does not count. Initial conditions also grow with their measures, while
// intermediates and consequences use fixed boxes.
TBarrierGraphSize &TBarrierDiagram::GetGraphSize()
{
    Extent size;
    for (int i = 0; i < DiagramBarriers.Count(); ++i) {
        const TBasicOperation *operation = DiagramBarriers.GetObject(i);
        if (!operation)
            continue;
        if (dynamic_cast<const TGate *>(operation)) {
            GraphExtentOf(size, operation->AbsPosition(), GateOptions.Width(), GateOptions.Height());
        } else if (const auto *barrier = dynamic_cast<const TBarrier *>(operation)) {
            const Box box = BoxWithMeasures(BarrierOptions, barrier->Measures != nullptr,
                                            MeasureCount(barrier->Measures.get()));
            GraphExtentOf(size, operation->AbsPosition(), box.width, box.height);
        } else if (dynamic_cast<const TEventBranch *>(operation)) {
            GraphExtentOf(size, operation->AbsPosition(), BarrierOptions.Width(), BarrierOptions.Height());
        }
    }
    for (int i = 0; i < InitialConditions.Count(); ++i) {
        // An index below Count() always gives a record, so aux is not null.
        const TConditionAux *aux = InitialConditions.FGetAux(i);
        const TCondition *condition = aux->Condition();
        const bool hasMeasures = condition && condition->Measures;
        const Box box = BoxWithMeasures(InitialCondOptions, hasMeasures,
                                        hasMeasures ? MeasureCount(condition->Measures.get()) : 0);
        GraphExtentOf(size, aux->AbsPosition(), box.width, box.height);
    }
    for (int i = 0; i < IntermediateConditions.Count(); ++i)
        GraphExtentOf(size, IntermediateConditions.FGetAux(i)->AbsPosition(), IntermediateCondOptions.Width(),
                      IntermediateCondOptions.Height());
    for (int i = 0; i < Consequences.Count(); ++i)
        GraphExtentOf(size, Consequences.FGetAux(i)->AbsPosition(), ConsequenceOptions.Width(),
                      ConsequenceOptions.Height());
    // An axis with no element collapses to 0, so an empty diagram spans (-Margin, -Margin) to
    // (Margin, 2 * Margin).
    if (size.right < size.left)
        size.left = size.right = 0;
    if (size.bottom < size.top)
        size.top = size.bottom = 0;
    // An extent beyond the int range stops at its ends: what lies further cannot be drawn.
    FGraphSize.FUpperLeft = QPoint(ClampToInt(size.left - Margin), ClampToInt(size.top - Margin));
    // The bottom edge gets twice the margin; the other edges get one.
    FGraphSize.FLowerRight = QPoint(ClampToInt(size.right + Margin), ClampToInt(size.bottom + 2 * qint64(Margin)));
    return FGraphSize;
}

namespace {

/// Some object of the diagram other than self stands within 15 units of position.
bool PositionOccupied(const TBarrierDiagram &diagram, const void *self, const TPosition &position)
{
    // self is compared as an untyped pointer, so one helper serves both operations and condition
    // records and skips only the element being moved.
    constexpr int kRange = 15;
    for (int i = 0; i < diagram.DiagramBarriers.Count(); ++i) {
        const TBasicOperation *operation = diagram.DiagramBarriers.GetObject(i);
        if (operation && operation != self && operation->AbsPosition().WithinRange(position, kRange))
            return true;
    }
    for (const TConditionPosList *list :
         {&diagram.InitialConditions, &diagram.IntermediateConditions, &diagram.Consequences}) {
        for (int i = 0; i < list->Count(); ++i) {
            const TConditionAux *aux = list->FGetAux(i);
            if (aux != self && aux->AbsPosition().WithinRange(position, kRange))
                return true;
        }
    }
    return false;
}

// Each step moves the element 20 units away; a diagram cannot hold more objects than this many steps.
constexpr int kMaxMoveSteps = 1000000;

void MoveAway(const TBarrierDiagram &diagram, const void *self, TPosition &position)
{
    // Steps diagonally by 20 on both axes until nothing else stands within range, or until the
    // step limit is reached.
    for (int step = 0; step < kMaxMoveSteps && PositionOccupied(diagram, self, position); ++step) {
        const QPoint before = position.Pos();
        position.SetX(ClampToInt(qint64(position.X()) + 20));
        position.SetY(ClampToInt(qint64(position.Y()) + 20));
        if (position.Pos() == before)
            return; // at the end of the int range: no room further on
    }
}

} // namespace

// Moves a record only when its condition belongs to one of this diagram's lists.
void TBarrierDiagram::MoveFromSamePosition(TConditionAux *element)
{
    if (!element || !element->Condition() || !GetAuxFrom(element->Condition()))
        return;
    MoveAway(*this, element, element->AbsPosition());
}

// Moves an operation only when its name is found in DiagramBarriers.
void TBarrierDiagram::MoveFromSamePosition(TBasicOperation *element)
{
    if (!element || DiagramBarriers.GetIndex(element->Name()) < 0)
        return;
    MoveAway(*this, element, element->AbsPosition());
}

// ---------------------------------------------------------------------------------------------
// TBarrierProject

TBarrierProject::TBarrierProject() = default;

TBarrierProject::~TBarrierProject()
{
    // Diagrams refer to conditions and the rest; release them first.
    Clear();
}

// Each diagram gets this project as its parent, so its AddCondition can resolve names against
// AllConditions; the project takes the new diagram as its element.
TBarrierDiagram *TBarrierProject::AddDiagram()
{
    return static_cast<TBarrierDiagram *>(AddElement(std::make_unique<TBarrierDiagram>(this)));
}

TBarrierDiagram *TBarrierProject::GetFromName(const QString &name) const
{
    return GetDiagram(GetIndex(name));
}

namespace {

bool IsUtf8Name(const char *encoding)
{
    // Compares without regard to case, so "UTF-8" and "utf-8" both match, while "UTF8" does not.
    return QByteArray(encoding).compare("utf-8", Qt::CaseInsensitive) == 0;
}

} // namespace

void TBarrierProject::LoadFromXML(const QString &fileName, TXMLDocument &xmlDoc)
{
    // Keeps the caller's document by address, so it must outlive the project's later writes and
    // saves. The document is kept even when the root check below fails and nothing is read.
    xmlDoc.LoadFromFile(fileName, ProjectFileSizeLimit);
    FDocument = &xmlDoc;
    // Saving always writes UTF-8; only a declaration that says otherwise has to change.
    for (TXMLNode node = xmlDoc.Document().first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_declaration) {
            const pugi::xml_attribute encoding = node.attribute("encoding");
            if (encoding && !IsUtf8Name(encoding.value()))
                xmlDoc.SetEncoding(QStringLiteral("UTF-8"));
            break;
        }
    }

    const TXMLNode root = xmlDoc.DocumentElement();
    if (!root || LocalName(root) != QLatin1String("BarrierProject")) {
        ShowMessage(QStringLiteral("This file does not contain a proper Barrier diagram Project"));
        return;
    }
    XNode = root;
    bool unreadable = false;
    // A Name attribute whose text cannot be read is remembered, so that WriteToXML can leave it as
    // it is.
    SetName(ReadAttributeText(root, "Name", unreadable));
    m_unreadableName = unreadable ? root.attribute("Name") : pugi::xml_attribute();
    const TXMLNode description = FindNode(root, "BarrierProjectDescription");
    PDescription = description ? NodeText(description) : QString();
    // Any other value, or a missing attribute, keeps the current method.
    const QString method = ReadAttributeText(root, "ManCalculationMethod");
    if (method == QLatin1String("MultiplicativePFD"))
        FManCalculationMethod = mcmMultiplicativePFD;
    else if (method == QLatin1String("LinearSIL"))
        FManCalculationMethod = mcmLinearSIL;

    // AllMeasures and AllCommonElements get an empty section when the file lacks one; the other
    // collections are read only when their section exists. Diagrams are read last because they
    // resolve condition names against AllConditions.
    auto readSection = [&](const char *tag, TAbstractElements &collection, bool create) {
        TXMLNode section = FindNode(root, tag);
        if (!section && create)
            section = AddChild(root, tag);
        if (section)
            collection.ReadListFromXML(section, this);
    };
    readSection("AllManagementIssues", AllManagementIssues, false);
    readSection("AllBarrierTypes", AllBarrierTypes, false);
    readSection("AllMeasures", AllMeasures, true);
    readSection("AllGenericBarriers", AllGenericBarriers, false);
    readSection("AllConditions", AllConditions, false);
    readSection("AllCommonElements", AllCommonElements, true);
    if (const TXMLNode diagrams = FindNode(root, "BarrierDiagrams"))
        ReadListFromXML(diagrams, this);
}

void TBarrierProject::ReadListFromXML(TXMLNode node, TBarrierProject *project)
{
    // Kept for WriteToXML and MoveXML. Every BarrierDiagram child becomes a new diagram whose
    // parent is this project, whatever project is passed.
    DiagramsNode = node;
    forEachChildElement(node, "BarrierDiagram", [this](TXMLNode child) { AddDiagram()->ReadXML(child, this); });
}

// Reports failure to fill the document and failure to write the file with separate messages,
// returning false for either; the file is written only after the document has been filled.
bool TBarrierProject::SaveProjectToXML(const QString &fileName)
{
    try {
        WriteToXML();
    } catch (const std::exception &) {
        ShowMessage(QStringLiteral("Failed to transfer data to XML Object - Failed to write file"));
        return false;
    }
    try {
        if (!FDocument)
            throw EFileError(QStringLiteral("No project document"));
        FDocument->SaveToFile(fileName);
    } catch (const EVantrixError &error) {
        // The file's name and the system's reason tell the user what to mend.
        ShowMessage(QStringLiteral("Failed to write file, check that file is not in use by other application\n\n")
                    + error.message());
        return false;
    } catch (const std::exception &) {
        ShowMessage(QStringLiteral("Failed to write file, check that file is not in use by other application"));
        return false;
    }
    return true;
}

void TBarrierProject::WriteToXML()
{
    if (!FDocument)
        throw EFileError(QStringLiteral("The project has no document to write into"));
    // Writes into the node that was loaded when there is one, otherwise into the document's root,
    // creating a BarrierProject root in an empty document.
    TXMLNode root = XNode ? XNode : FDocument->DocumentElement();
    if (!root)
        root = FDocument->CreateDocumentElement("BarrierProject");
    XNode = root;
    // The name is rewritten unless the root still carries the unreadable attribute and the name is
    // empty. That keeps a name that could not be read from being erased merely because nothing was
    // loaded in its place.
    if (!m_unreadableName || root.attribute("Name") != m_unreadableName || !Name().isEmpty())
        SetAttribute(root, "Name", Name());
    SetNodeText(FindOrAddChild(root, "BarrierProjectDescription"), PDescription);
    SetAttribute(root, "ManCalculationMethod", ManCalculationMethodToText(FManCalculationMethod));

    // A section the file lacked is made only when there is something to put in it.
    auto writeSection = [&](const char *tag, TAbstractElements &collection) {
        if (!collection.XNode && collection.Count() > 0)
            collection.XNode = FindOrAddChild(root, tag);
        collection.WriteListToXML();
    };
    writeSection("AllManagementIssues", AllManagementIssues);
    writeSection("AllBarrierTypes", AllBarrierTypes);
    writeSection("AllGenericBarriers", AllGenericBarriers);
    writeSection("AllConditions", AllConditions);
    writeSection("AllCommonElements", AllCommonElements);
    writeSection("AllMeasures", AllMeasures);
    // The diagrams section is made only when there is at least one diagram.
    if (!DiagramsNode && Count() > 0)
        DiagramsNode = FindOrAddChild(root, "BarrierDiagrams");
    if (DiagramsNode)
        for (int i = 0; i < Count(); ++i)
            GetDiagram(i)->WriteXML(DiagramsNode);
}

// The base method moves nodes under XNode, so it is pointed at the diagrams section for the move
// and then set back to the root.
void TBarrierProject::MoveXML(int index1, int index2, const char *nameStr)
{
    const TXMLNode root = XNode;
    XNode = DiagramsNode;
    TAbstractElements::MoveXML(index1, index2, nameStr);
    XNode = root;
}

// Resets every non-critical condition to unused and lets each diagram's placement set the types
// again. A consequence that is initial in another diagram then becomes a boundary. For example, a
// consequence of diagram 0 that is initial only in diagram 2 finds the set {2}, which lacks 0, so
// it becomes coBoundary. Finally, initial events become their own ancestors.
void TBarrierProject::UpdateConditionStates()
{
    for (int i = AllConditions.Count() - 1; i >= 0; --i) {
        TCondition *condition = AllConditions.GetCondition(i);
        if (condition->TypeOf() != coCritical)
            condition->SetTypeOf(coUnused);
    }
    for (int d = Count() - 1; d >= 0; --d)
        GetDiagram(d)->UpdateConditions();

    // A consequence of one diagram that starts another is a boundary condition.
    QHash<const TCondition *, QSet<int>> initialIn;
    for (int d = 0; d < Count(); ++d) {
        const TConditionPosList &initial = GetDiagram(d)->InitialConditions;
        for (int i = 0; i < initial.Count(); ++i)
            initialIn[initial.FGetCondition(i)].insert(d);
    }
    for (int d = Count() - 1; d >= 0; --d) {
        const TConditionPosList &consequences = GetDiagram(d)->Consequences;
        for (int i = consequences.Count() - 1; i >= 0; --i) {
            TCondition *condition = consequences.FGetCondition(i);
            const auto found = initialIn.constFind(condition);
            if (found == initialIn.constEnd())
                continue;
            if (found->size() > 1 || !found->contains(d))
                condition->SetTypeOf(coBoundary);
        }
    }
    for (int i = 0; i < AllConditions.Count(); ++i) {
        TCondition *condition = AllConditions.GetCondition(i);
        if (condition->TypeOf() == coInitial && condition->EventOrCondition() == eocEvent)
            condition->SetAncestor(condition);
    }
}

// Resets only this condition, critical or not, and then reruns every diagram's placement, which
// retypes all the conditions those lists hold. It becomes a boundary when it is a consequence in
// one diagram and initial in a different one.
void TBarrierProject::UpdateConditionState(TCondition *condition)
{
    if (!condition)
        return;
    condition->SetTypeOf(coUnused);
    for (int d = Count() - 1; d >= 0; --d)
        GetDiagram(d)->UpdateConditions();
    for (int d1 = 0; d1 < Count(); ++d1) {
        if (GetDiagram(d1)->Consequences.GetIndexFromCondition(condition) < 0)
            continue;
        for (int d2 = 0; d2 < Count(); ++d2)
            if (d2 != d1 && GetDiagram(d2)->InitialConditions.GetIndexFromCondition(condition) >= 0)
                condition->SetTypeOf(coBoundary);
    }
}

// A condition may be used in a diagram unless some other diagram uses it as an intermediate; a
// null condition is always allowed.
bool TBarrierProject::ConditionCanBeUsedIn(const TBarrierDiagram *diagram, const TCondition *condition) const
{
    if (!condition)
        return true;
    for (int d = 0; d < Count(); ++d) {
        const TBarrierDiagram *other = GetDiagram(d);
        if (other != diagram && condition->CheckIntermediate(other))
            return false;
    }
    return true;
}
