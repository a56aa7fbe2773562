/*
 * Reads, writes and copies the project's supporting elements: management issues and factors,
 * barrier types, common elements, measures and links, each as an element in its section of the XML
 * document. Readers take the project so that references stored by name (issues, common elements,
 * measures) resolve against the project's own lists. Writers find or add their own node and set
 * attributes on it. Factors feed the two formulas that OperationalPFD picks between by the
 * project's method. Each common element records which collection counts its hue, and colour
 * changes go through SetColor so that the per-hue counts used to choose new colours stay correct.
 */
#include "model/supportelements.h"

#include "appearance/colortools.h"
#include "model/project.h"
#include "settings/settingsstore.h"
#include "support/environment.h"
#include "support/errors.h"
#include "support/messages.h"
#include "support/strlib.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

const QString kTypeSettings = QStringLiteral("TypeSettings");
const QString kTypeOptions = QStringLiteral("TypeOptions");

/// The issue named by the attribute of node; null when there is none of that name.
TManagementIssue *findIssue(const TBarrierProject *project, TXMLNode node, const char *attribute)
{
    if (!project)
        return nullptr;
    const TManagementIssues &issues = project->AllManagementIssues;
    return issues.GetManagementIssue(issues.GetIndexOfAttribute(node, attribute));
}

QString issueName(const TManagementIssue *issue)
{
    return issue ? issue->Name() : QString();
}

Extended clamp01(Extended value)
{
    // For example, 1.3 becomes 1 and -0.2 becomes 0.
    return std::min<Extended>(std::max<Extended>(value, 0), 1);
}

int hueOf(TColor color)
{
    int r, g, b, h, l, s;
    SplitColor(color, r, g, b);
    ColorToHLS(r, g, b, h, l, s);
    // The clamp keeps the hue within the 240 slots of m_hueCount, whatever range ColorToHLS
    // returns.
    return std::clamp(h, 0, 239);
}

/// Every element child of node whose local name is tag, in document order.
std::vector<TXMLNode> childrenNamed(TXMLNode node, const QString &tag)
{
    std::vector<TXMLNode> found;
    for (const TXMLNode &child : ChildElements(node))
        if (LocalName(child) == tag)
            found.push_back(child);
    return found;
}

/// Removes every element, with its node when that is in the section.
void removeAll(TAbstractElements &collection)
{
    // Removing from the end leaves the indices of the elements still to be removed unchanged.
    for (int i = collection.Count() - 1; i >= 0; --i)
        collection.Remove(i);
}

} // namespace

// ---- Management issues

void TManagementIssue::ReadXML(TXMLNode node)
{
    if (!node)
        return;
    ReadCommonXML(node);
    // Unlike a factor's Performance, a failed conversion here is not caught and ends the read.
    FPerformance = StrToFloatUS(ReadAttributeText(node, "Performance"));
    // Without a Color child the current colour is kept.
    if (const TXMLNode color = FindNode(node, "Color"))
        FColor = StringToColor(NodeText(color));
}

void TManagementIssue::WriteXML(TXMLNode node)
{
    const TXMLNode own = writeOwnNode(node, "ManagementIssue");
    // Nothing is written when writeOwnNode yields no node.
    if (!own)
        return;
    SetAttribute(own, "Performance", FloatToStrUS(FPerformance));
    // FindOrAddChild reuses an existing Color child, so repeated saves do not add duplicates.
    SetNodeText(FindOrAddChild(own, "Color"), ColorToString(FColor));
}

void TManagementIssue::CopyFrom(const TManagementIssue &source)
{
    if (&source == this)
        return;
    CopyAttributes(source);
    FPerformance = source.FPerformance;
    FColor = source.FColor;
}

void TManagementIssues::ReadListFromXML(TXMLNode node, TBarrierProject *project)
{
    TAbstractElements::ReadListFromXML(node, project);
    if (!node)
        return;
    // Only children tagged ManagementIssue are read; any other children of the section are
    // skipped.
    forEachChildElement(node, "ManagementIssue", [this](TXMLNode child) { Add()->ReadXML(child); });
}

// ---- Management factors

void TManagementFactor::DataFrom(const TManagementFactor &data2)
{
    // The issue pointer is shared rather than copied, and the Name follows the issue, so it is
    // empty when there is none.
    FManagementIssue = data2.FManagementIssue;
    SetName(issueName(FManagementIssue));
    FValue = data2.FValue;
    FPerformance = data2.FPerformance;
}

void TManagementFactor::ReadXML(TXMLNode node, TBarrierProject *project)
{
    if (!node)
        return;
    ReadCommonXML(node);
    FValue = StrToFloatUS(ReadAttributeText(node, "Value"));
    // A missing or unreadable Performance becomes 1, which makes the factor neutral: it adds 1 +
    // (v - 1) x 0 = 1 to the product and v x 0 = 0 to the linear sum.
    try {
        FPerformance = StrToFloatUS(ReadAttributeText(node, "Performance"));
    } catch (const std::exception &) {
        FPerformance = 1;
    }
    // The issue is looked up by name in the project's list, so that list must already be read for
    // the link to be made; otherwise it is null.
    FManagementIssue = findIssue(project, node, "ManagementIssue");
}

void TManagementFactor::WriteXML(TXMLNode node)
{
    const TXMLNode own = writeOwnNode(node, "ManagementFactor");
    if (!own)
        return;
    SetAttribute(own, "Value", FloatToStrUS(FValue));
    SetAttribute(own, "Performance", FloatToStrUS(FPerformance));
    // Stored by the issue's name, or empty when there is no issue.
    SetAttribute(own, "ManagementIssue", issueName(FManagementIssue));
}

void TManagementFactors::CopyFrom(const TManagementFactors &set2)
{
    if (&set2 == this)
        return;
    // The old factors go together with their nodes before the copies are added.
    removeAll(*this);
    for (int i = 0; i < set2.Count(); ++i)
        if (const TManagementFactor *factor = set2.GetManagementFactor(i))
            Add()->DataFrom(*factor);
}

void TManagementFactors::ReadListFromXML(TXMLNode node, TBarrierProject *project)
{
    TAbstractElements::ReadListFromXML(node, project);
    // Only the objects go: their nodes may be the very children about to be read.
    Clear();
    if (!node)
        return;
    forEachChildElement(node, "ManagementFactor",
                        [this, project](TXMLNode child) { Add()->ReadXML(child, project); });
}

Extended ManagementMultiplier(const TManagementFactors *factors)
{
    Extended product = 1;
    if (!factors)
        return product;
    for (int i = 0; i < factors->Count(); ++i) {
        const TManagementFactor *factor = factors->GetManagementFactor(i);
        // A value below 1 counts as 1 and so has no effect. For example, value 3 with performance
        // 0.25 gives 1 + 2 x 0.75 = 2.5.
        product *= 1 + (std::max<Extended>(factor->Value(), 1) - 1) * (1 - clamp01(factor->Performance()));
    }
    return product;
}

Extended ManagementLinearSum(const TManagementFactors *factors)
{
    Extended sum = 0;
    if (!factors)
        return sum;
    for (int i = 0; i < factors->Count(); ++i) {
        const TManagementFactor *factor = factors->GetManagementFactor(i);
        // For example, value 0.4 with performance 0.5 adds 0.2. With several factors the sum can
        // exceed 1.
        sum += clamp01(factor->Value()) * (1 - clamp01(factor->Performance()));
    }
    return sum;
}

// ---- Barrier types

void TBarrierType::ReadXML(TXMLNode node, TBarrierProject *project)
{
    if (!node)
        return;
    ReadCommonXML(node);
    // Each read clears TypeFactors first, so when several such children exist, only the last one's
    // factors remain.
    for (const TXMLNode &factors : childrenNamed(node, QStringLiteral("ManagementFactors")))
        TypeFactors.ReadListFromXML(factors, project);
    // The snapshot is taken only when the file has TypeSettings; WriteXML compares TypeOptions
    // against it to decide whether to rewrite that element.
    if (FindNode(node, "TypeSettings")) {
        TXMLSettings typeSettings(kTypeSettings, node);
        typeSettings.LoadFromXMLNode();
        TypeOptions.ReadSettings(typeSettings, kTypeOptions);
        m_typeOptionsAsRead = TypeOptions;
    }
}

void TBarrierType::WriteXML(TXMLNode node)
{
    const TXMLNode own = writeOwnNode(node, "BarrierType");
    if (!own)
        return;
    // The factor list's node is re-pointed on every write to the child, whether found or added.
    TypeFactors.XNode = FindOrAddChild(own, "ManagementFactors");
    TypeFactors.WriteListToXML();
    // Both tests are needed: options that are unchanged but whose TypeSettings node has gone must
    // still be written.
    if (m_typeOptionsAsRead && *m_typeOptionsAsRead == TypeOptions && FindNode(own, "TypeSettings"))
        return;
    TXMLSettings typeSettings(kTypeSettings, own);
    // Saving rewrites the whole element; entries of other programs must come back with it.
    typeSettings.LoadFromXMLNode();
    TypeOptions.WriteSettings(typeSettings, kTypeOptions);
    typeSettings.SaveToXMLNode();
}

void TBarrierTypes::ReadListFromXML(TXMLNode node, TBarrierProject *project)
{
    TAbstractElements::ReadListFromXML(node, project);
    if (!node)
        return;
    forEachChildElement(node, "BarrierType", [this, project](TXMLNode child) { Add()->ReadXML(child, project); });
}

// ---- Common elements

TCommonElement::TCommonElement() = default;

TCommonElement::~TCommonElement()
{
    // The element removes its hue from the collection's count so that the count matches the
    // elements that remain.
    if (m_hueCounter)
        m_hueCounter->uncountHue(this);
}

void TCommonElement::SetColor(TColor value)
{
    // uncountHue forgets the collection, so keep it for counting the new hue.
    TCommonElements *counter = m_hueCounter;
    if (counter)
        counter->uncountHue(this);
    FColor = value;
    // For example, moving from hue 30 to hue 50 takes one from slot 30 and adds one to slot 50,
    // leaving m_countedElements as it was.
    if (counter)
        counter->countHue(this);
}

void TCommonElement::ReadXML(TXMLNode node, TBarrierProject *project)
{
    if (!node)
        return;
    ReadCommonXML(node);
    FPFD = StrToFloatUS(ReadAttributeText(node, "PFD"));
    if (const TXMLNode factors = FindNode(node, "ManagementFactors")) {
        // The list is created only when the child is present; without it, OperationalPFD returns
        // the plain PFD.
        ManagementFactors = std::make_unique<TManagementFactors>();
        ManagementFactors->ReadListFromXML(factors, project);
    }
    if (const TXMLNode color = FindNode(node, "Color"))
        SetColor(StringToColor(NodeText(color)));
    if (const TXMLNode references = FindNode(node, "CommonElements")) {
        CommonElements = std::make_unique<TCommonElementList>();
        // Names resolve against AllCommonElements as it stands during this read.
        CommonElements->ReadReferences(references, project);
    }
}

void TCommonElement::WriteXML(TXMLNode node)
{
    const TXMLNode own = writeOwnNode(node, "CommonElement");
    if (!own)
        return;
    SetAttribute(own, "PFD", FloatToStrUS(FPFD));
    if (ManagementFactors) {
        ManagementFactors->XNode = FindOrAddChild(own, "ManagementFactors");
        ManagementFactors->WriteListToXML();
    }
    SetNodeText(FindOrAddChild(own, "Color"), ColorToString(FColor));
    if (CommonElements) {
        CommonElements->XNode = FindOrAddChild(own, "CommonElements");
        CommonElements->WriteReferences();
    }
}

void TCommonElement::CopyFrom(const TCommonElement &source)
{
    if (&source == this)
        return;
    CopyAttributes(source);
    FPFD = source.FPFD;
    // Through SetColor again, to keep the hue count right.
    SetColor(source.FColor);
    // When the source has no list, the element's own list is left as it was rather than removed.
    if (source.ManagementFactors) {
        if (!ManagementFactors)
            ManagementFactors = std::make_unique<TManagementFactors>();
        ManagementFactors->CopyFrom(*source.ManagementFactors);
    }
    if (source.CommonElements) {
        if (!CommonElements)
            CommonElements = std::make_unique<TCommonElementList>();
        CommonElements->CopyFrom(*source.CommonElements);
    }
}

Extended TCommonElement::OperationalPFD(const TBarrierProject *project) const
{
    if (!ManagementFactors)
        return FPFD;
    // A PFD of zero or below yields 0, which also keeps Log10 away from values it cannot take.
    if (FPFD <= 0)
        return 0;
    // Without a project the method counts as mcmNoEffect.
    switch (project ? project->ManCalculationMethod() : mcmNoEffect) {
    case mcmMultiplicativePFD:
        // For example, PFD 0.01 with a multiplier of 2.5 gives 0.025; the result is capped at 1.
        return std::min<Extended>(1, FPFD * ManagementMultiplier(ManagementFactors.get()));
    case mcmLinearSIL:
        // For example, PFD 0.01 gives a log of -2. A sum of 0.2 gives 10^(-1.6), about 0.025. A
        // sum of 1 or more gives 1 after the cap.
        return std::min<Extended>(
            1, Power(10, Log10(FPFD) * (1 - ManagementLinearSum(ManagementFactors.get()))));
    case mcmNoEffect:
        break;
    }
    return FPFD;
}

TCommonElements::~TCommonElements()
{
    // The elements uncount themselves as they go, which needs this collection still whole.
    Clear();
}

TCommonElement *TCommonElements::Add()
{
    TCommonElement *element = addNew<TCommonElement>();
    // The new element is counted on the spot only while every earlier one is counted; otherwise
    // the next LargestHue recounts everything.
    if (m_countedElements == Count() - 1)
        countHue(element);
    // The new element is already in the collection, and possibly counted, when its colour is
    // chosen.
    element->SetColor(NewCommonElementColor(*this));
    return element;
}

void TCommonElements::ReadListFromXML(TXMLNode node, TBarrierProject *project)
{
    TAbstractElements::ReadListFromXML(node, project);
    if (!node)
        return;
    forEachChildElement(node, "CommonElement", [this, project](TXMLNode child) { Add()->ReadXML(child, project); });
}

int TCommonElements::LargestHue() const
{
    // A mismatch means some elements arrived without Add, so every element is counted afresh.
    if (m_countedElements != Count())
        recountAll();
    // The loop stops above 0, so hue 0 is the answer both when it is the only hue used and when
    // nothing is counted.
    for (int hue = int(m_hueCount.size()) - 1; hue > 0; --hue)
        if (m_hueCount[size_t(hue)] > 0)
            return hue;
    return 0;
}

void TCommonElements::countHue(TCommonElement *element) const
{
    // The const_cast is needed because counting happens in const methods on mutable fields.
    // Recording the collection lets the element's SetColor and destructor update it later.
    element->m_hueCounter = const_cast<TCommonElements *>(this);
    element->m_countedHue = hueOf(element->FColor);
    ++m_hueCount[size_t(element->m_countedHue)];
    ++m_countedElements;
}

void TCommonElements::uncountHue(TCommonElement *element) const
{
    // The hue stored at counting time is used, so exactly the slot that was incremented is
    // decremented.
    --m_hueCount[size_t(element->m_countedHue)];
    --m_countedElements;
    element->m_hueCounter = nullptr;
}

void TCommonElements::recountAll() const
{
    // Elements can reach the collection without Add (AddElement); count everything afresh.
    m_hueCount.fill(0);
    m_countedElements = 0;
    for (int i = 0; i < Count(); ++i)
        if (TCommonElement *element = GetCommonElement(i))
            countHue(element);
}

TColor NewCommonElementColor(const TCommonElements &collection)
{
    // For example, a largest hue of 120 gives a colour with hue 130. The mask keeps only the low
    // 24 bits.
    return HLSToColor(collection.LargestHue() + 10, 86, 255) & 0xFFFFFF;
}

void TCommonElementList::ReadReferences(TXMLNode node, TBarrierProject *project)
{
    // Without a project no name can be found: every reference is reported and dropped.
    static const TCommonElements none;
    ReadReferencesFrom(node, project ? project->AllCommonElements : none, MsgCouldNotFindCommonElement);
}

void TCommonElementList::WriteReferences()
{
    WriteReferencesTo("CommonElementReference");
}

// ---- Measures

TMeasure::TMeasure() = default;
TMeasure::~TMeasure() = default;

void TMeasure::ReadXML(TXMLNode node, TBarrierProject *project)
{
    if (!node)
        return;
    ReadCommonXML(node);
    FPerformance = StrToFloatUS(ReadAttributeText(node, "Performance"));
    // Resolved by name against the project's issues, as with factors.
    ManagementIssue = findIssue(project, node, "ManagementIssue");
    if (const TXMLNode links = FindNode(node, "Links")) {
        Links = std::make_unique<TLinks>();
        Links->ReadListFromXML(links, project);
    }
}

void TMeasure::WriteXML(TXMLNode node)
{
    const TXMLNode own = writeOwnNode(node, "Measure");
    if (!own)
        return;
    SetAttribute(own, "Performance", FloatToStrUS(FPerformance));
    SetAttribute(own, "ManagementIssue", issueName(ManagementIssue));
    if (Links) {
        Links->XNode = FindOrAddChild(own, "Links");
        Links->WriteListToXML();
    }
}

void TMeasure::CopyFrom(const TMeasure &source)
{
    if (&source == this)
        return;
    CopyAttributes(source);
    FPerformance = source.FPerformance;
    // Own links are created only when the source has some. With no source links, TLinks::CopyFrom
    // does nothing and the current links stay.
    if (source.Links && !Links)
        Links = std::make_unique<TLinks>();
    TLinks::CopyFrom(Links.get(), source.Links.get());
    // The issue pointer is shared, not copied.
    ManagementIssue = source.ManagementIssue;
}

void TMeasures::ReadListFromXML(TXMLNode node, TBarrierProject *project)
{
    TAbstractElements::ReadListFromXML(node, project);
    if (!node)
        return;
    forEachChildElement(node, nullptr, [this, project](TXMLNode child) { Add()->ReadXML(child, project); });
}

void TMeasuresList::ReadReferences(TXMLNode node, TBarrierProject *project)
{
    // Without a project no name can be found: every reference is reported and dropped.
    static const TMeasures none;
    ReadReferencesFrom(node, project ? project->AllMeasures : none, MsgCouldNotFindMeasure);
}

void TMeasuresList::WriteReferences()
{
    WriteReferencesTo("MeasureReference");
}

void TMeasuresList::CopyFrom(TMeasuresList *target, const TMeasuresList *source)
{
    if (!source)
        return;
    if (!target) {
        MessageDlg(QStringLiteral("TMeasureList.CopyFrom: Try to copy MeasureList to non-created list"),
                   MessageKind::Error, mbOK);
        return;
    }
    target->TAbstractElementsList::CopyFrom(*source);
}

// ---- Links

void TLink::ReadXML(TXMLNode node)
{
    if (!node)
        return;
    ReadCommonXML(node);
    FAbsReference = ReadAttributeText(node, "AbsReference");
    FRelReference = ReadAttributeText(node, "RelReference");
    // The references are already set when a missing Abs throws, ending the read with the link's
    // name in the message.
    if (!HasAttribute(node, "Abs"))
        throw EConvertError(QStringLiteral("The link \"%1\" has no attribute \"Abs\"").arg(Name()));
    FAbs = ReadAttributeValue(node, "Abs", [](const auto &text) { return StrToBool(text); });
}

void TLink::WriteXML(TXMLNode node)
{
    const TXMLNode own = writeOwnNode(node, "Link");
    if (!own)
        return;
    SetAttribute(own, "AbsReference", FAbsReference);
    SetAttribute(own, "RelReference", FRelReference);
    SetAttribute(own, "Abs", BoolToText(FAbs));
}

void TLink::Copy(const TLink &source)
{
    if (&source == this)
        return;
    CopyAttributes(source);
    FAbsReference = source.FAbsReference;
    FRelReference = source.FRelReference;
    FAbs = source.FAbs;
}

QString TLink::Target(const QString &projectDirectory) const
{
    // An absolute link returns AbsReference as it is, even when empty.
    if (FAbs)
        return FAbsReference;
    if (FRelReference.isEmpty())
        return QString();
    // Resolved without touching the process's current directory, which other code relies on.
    if (projectDirectory.isEmpty())
        return QDir::cleanPath(QFileInfo(FRelReference).absoluteFilePath());
    // For example, "docs/../a.pdf" against "/proj" gives "/proj/a.pdf".
    return QDir::cleanPath(QDir(projectDirectory).absoluteFilePath(FRelReference));
}

void TLink::FollowLink(const QString &projectDirectory) const
{
    const QString target = Target(projectDirectory);
    if (target.isEmpty())
        return;
    OpenURLInBrowser(target);
}

void TLinks::ReadListFromXML(TXMLNode node, TBarrierProject *project)
{
    TAbstractElements::ReadListFromXML(node, project);
    if (!node)
        return;
    forEachChildElement(node, nullptr, [this](TXMLNode child) { Add()->ReadXML(child); });
}

void TLinks::CopyFrom(TLinks *target, const TLinks *source)
{
    // The self-copy guard matters because removeAll would otherwise empty the very list it is
    // about to copy from.
    if (!source || target == source)
        return;
    if (!target) {
        MessageDlg(QStringLiteral("TLinks.CopyFrom: Try to copy Links to non-created list"), MessageKind::Error, mbOK);
        return;
    }
    // The old links are dropped together with their nodes.
    removeAll(*target);
    for (int i = 0; i < source->Count(); ++i)
        if (const TLink *link = source->GetLink(i))
            target->Add()->Copy(*link);
}

void ReadMeasuresAndLinks(TXMLNode node, TBarrierProject *project, std::unique_ptr<TMeasuresList> &measures,
                          std::unique_ptr<TLinks> &links)
{
    // Looks up both child names in one pass and delegates to the overload below.
    ReadMeasuresAndLinks(TChildNodes(node, {"Measures", "Links"}), project, measures, links);
}

void ReadMeasuresAndLinks(const TChildNodes &children, TBarrierProject *project,
                          std::unique_ptr<TMeasuresList> &measures, std::unique_ptr<TLinks> &links)
{
    // Each list is replaced by a fresh one only when its child exists; when the child is absent
    // the pointer is left untouched.
    if (const TXMLNode child = children.Find("Measures")) {
        measures = std::make_unique<TMeasuresList>();
        measures->ReadReferences(child, project);
    }
    if (const TXMLNode child = children.Find("Links")) {
        links = std::make_unique<TLinks>();
        links->ReadListFromXML(child, project);
    }
}

void WriteMeasuresAndLinks(TXMLNode node, TMeasuresList *measures, TLinks *links)
{
    if (measures) {
        // FindOrAddChild reuses an existing child, so saving twice does not duplicate the section.
        measures->XNode = FindOrAddChild(node, "Measures");
        measures->WriteReferences();
    }
    if (links) {
        links->XNode = FindOrAddChild(node, "Links");
        links->WriteListToXML();
    }
}

void CopyMeasuresAndLinks(std::unique_ptr<TMeasuresList> &measures, std::unique_ptr<TLinks> &links,
                          const TMeasuresList *sourceMeasures, const TLinks *sourceLinks)
{
    // Own lists are created only to receive a source's lists. With no source, the CopyFrom calls
    // leave the own lists as they were.
    if (sourceMeasures && !measures)
        measures = std::make_unique<TMeasuresList>();
    TMeasuresList::CopyFrom(measures.get(), sourceMeasures);
    if (sourceLinks && !links)
        links = std::make_unique<TLinks>();
    TLinks::CopyFrom(links.get(), sourceLinks);
}
