#pragma once

#include "appearance/graphicsoptions.h"
#include "model/elements.h"
#include "support/fileformat.h"
#include "support/mathtools.h"

#include <array>
#include <memory>
#include <optional>

class TCommonElementList;
class TCommonElements;
class TLinks;

/// Written "Default" (the barrier type's factor set is used) or "Custom" (the barrier's own).
enum ManFactorType { mftDefault, mftCustom };

/// An audited aspect of safety management.
class TManagementIssue : public TAbstractElement
{
public:
    /// Audit result from 0 (bad) to 1 (perfect).
    Extended Performance() const { return FPerformance; }
    void SetPerformance(Extended value) { FPerformance = value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }

    void ReadXML(TXMLNode node);
    void WriteXML(TXMLNode node) override;
    void CopyFrom(const TManagementIssue &source);

private:
    Extended FPerformance = 1;
    TColor FColor = clBlack;
};

class TManagementIssues : public TAbstractElements
{
public:
    TManagementIssue *Add() { return addNew<TManagementIssue>(); }
    TManagementIssue *GetManagementIssue(int index) const { return item<TManagementIssue>(index); }
    void ReadListFromXML(TXMLNode node, TBarrierProject *project) override;
};

/// The weight of one management issue for a barrier; its Name is its issue's Name.
class TManagementFactor : public TAbstractElement
{
public:
    Extended Value() const { return FValue; }
    void SetValue(Extended value) { FValue = value; }
    TManagementIssue *ManagementIssue() const { return FManagementIssue; }
    void SetManagementIssue(TManagementIssue *value) { FManagementIssue = value; }
    Extended Performance() const { return FPerformance; }
    void SetPerformance(Extended value) { FPerformance = value; }

    /// Issue, Name (the issue's), Value and Performance from data2.
    void DataFrom(const TManagementFactor &data2);
    void ReadXML(TXMLNode node, TBarrierProject *project);
    void WriteXML(TXMLNode node) override;

private:
    Extended FValue = 0;
    TManagementIssue *FManagementIssue = nullptr;
    Extended FPerformance = 1;
};

/// A factor set, owned by its barrier type, generic barrier or common element.
class TManagementFactors : public TAbstractElements
{
public:
    TManagementFactor *Add() { return addNew<TManagementFactor>(); }
    TManagementFactor *GetManagementFactor(int index) const { return item<TManagementFactor>(index); }
    /// Replaces the own factors by copies of set2's.
    void CopyFrom(const TManagementFactors &set2);
    void ReadListFromXML(TXMLNode node, TBarrierProject *project) override;
};

/// Product of (1 + (max(v, 1) - 1) x (1 - clamp(p))); 1 for an absent or empty set.
Extended ManagementMultiplier(const TManagementFactors *factors);
/// Sum of clamp(v) x (1 - clamp(p)); 0 for an absent or empty set.
Extended ManagementLinearSum(const TManagementFactors *factors);

/// A barrier type with its default factor set and its own appearance.
class TBarrierType : public TAbstractElement
{
public:
    void ReadXML(TXMLNode node, TBarrierProject *project);
    void WriteXML(TXMLNode node) override;

    TManagementFactors TypeFactors;
    TGraphicsElementOptions TypeOptions;

private:
    // The appearance as the file held it: while TypeOptions still equals it, its element is left as it was.
    std::optional<TGraphicsElementOptions> m_typeOptionsAsRead;
};

class TBarrierTypes : public TAbstractElements
{
public:
    TBarrierType *Add() { return addNew<TBarrierType>(); }
    TBarrierType *GetBarrier(int index) const { return item<TBarrierType>(index); }
    void ReadListFromXML(TXMLNode node, TBarrierProject *project) override;
};

/// A shared cause of failure that several barriers depend on.
class TCommonElement : public TAbstractElement
{
public:
    TCommonElement();
    ~TCommonElement() override;

    Extended PFD() const { return FPFD; }
    void SetPFD(Extended value) { FPFD = value; }
    int BasicEventCode() const { return FBasicEventCode; }
    void SetBasicEventCode(int value) { FBasicEventCode = value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor value);

    void ReadXML(TXMLNode node, TBarrierProject *project);
    void WriteXML(TXMLNode node) override;
    void CopyFrom(const TCommonElement &source);
    /// The PFD under the project's management method.
    Extended OperationalPFD(const TBarrierProject *project) const;

    std::unique_ptr<TCommonElementList> CommonElements;     ///< may be absent
    std::unique_ptr<TManagementFactors> ManagementFactors;  ///< may be absent

private:
    friend class TCommonElements;

    Extended FPFD = 0;
    int FBasicEventCode = 0;
    TColor FColor = clBlack;

    TCommonElements *m_hueCounter = nullptr; // the collection whose hue count includes this element
    int m_countedHue = 0;
};

class TCommonElements : public TAbstractElements
{
public:
    TCommonElements() = default;
    ~TCommonElements() override;

    /// Appends a new common element with a colour of its own (NewCommonElementColor).
    TCommonElement *Add();
    TCommonElement *GetCommonElement(int index) const { return item<TCommonElement>(index); }
    void ReadListFromXML(TXMLNode node, TBarrierProject *project) override;
    /// The largest hue (0 to 239) among the elements' colours; 0 when there are none.
    int LargestHue() const;

private:
    friend class TCommonElement;

    void countHue(TCommonElement *element) const;
    void uncountHue(TCommonElement *element) const;
    void recountAll() const;

    // Number of elements per hue, kept as colours change, so that every Add is cheap
    // however many common elements the project has.
    mutable std::array<int, 240> m_hueCount{};
    mutable int m_countedElements = 0;
};

/// A colour whose hue lies 10 above the largest hue of the collection's colours.
TColor NewCommonElementColor(const TCommonElements &collection);

class TCommonElementList : public TAbstractElementsList
{
public:
    /// Appends; duplicates allowed.
    void AddCommonElement(TCommonElement *element) { Add(element); }
    TCommonElement *ExtractCommonElement(int index) { return static_cast<TCommonElement *>(Extract(index)); }
    TCommonElement *FGetCommonElement(int index) const { return item<TCommonElement>(index); }
    /// Names are looked up in the project's AllCommonElements.
    void ReadReferences(TXMLNode node, TBarrierProject *project);
    void WriteReferences();
};

/// A measure with its performance and management issue.
class TMeasure : public TAbstractElement
{
public:
    TMeasure();
    ~TMeasure() override;

    Extended Performance() const { return FPerformance; }
    void SetPerformance(Extended value) { FPerformance = value; }

    int CaseType() const override { return 5; }
    void ReadXML(TXMLNode node, TBarrierProject *project);
    void WriteXML(TXMLNode node) override;
    void CopyFrom(const TMeasure &source);

    std::unique_ptr<TLinks> Links;                 ///< may be absent
    TManagementIssue *ManagementIssue = nullptr;   ///< not owned

private:
    Extended FPerformance = 0;
};

/// All measures of a project. Every child of its section is read as a measure, whatever its tag.
class TMeasures : public TAbstractElements
{
public:
    TMeasure *Add() { return addNew<TMeasure>(); }
    TMeasure *GetMeasure(int index) const { return item<TMeasure>(index); }
    void ReadListFromXML(TXMLNode node, TBarrierProject *project) override;
};

class TMeasuresList : public TAbstractElementsList
{
public:
    /// Appends; duplicates allowed.
    void AddMeasure(TMeasure *measure) { Add(measure); }
    TMeasure *ExtractMeasure(int index) { return static_cast<TMeasure *>(Extract(index)); }
    TMeasure *FGetMeasure(int index) const { return item<TMeasure>(index); }
    /// Names are looked up in the project's AllMeasures.
    void ReadReferences(TXMLNode node, TBarrierProject *project);
    void WriteReferences();
    /// Nothing when source is absent; an error box when target is absent; else target takes source's items.
    static void CopyFrom(TMeasuresList *target, const TMeasuresList *source);
};

/// A hyperlink to a document, absolute or relative to the project's folder.
class TLink : public TAbstractElement
{
public:
    QString AbsReference() const { return FAbsReference; }
    void SetAbsReference(const QString &value) { FAbsReference = value; }
    QString RelReference() const { return FRelReference; }
    void SetRelReference(const QString &value) { FRelReference = value; }
    bool Abs() const { return FAbs; }
    void SetAbs(bool value) { FAbs = value; }

    void ReadXML(TXMLNode node);
    void WriteXML(TXMLNode node) override;
    void Copy(const TLink &source);
    /// What the link opens: AbsReference, or RelReference made absolute against projectDirectory.
    QString Target(const QString &projectDirectory) const;
    /// Opens the target with the desktop's application; nothing for an empty target.
    void FollowLink(const QString &projectDirectory) const;

private:
    QString FAbsReference;
    QString FRelReference;
    bool FAbs = false;
};

/// The links of one element. Every child of its node is read as a link, whatever its tag.
class TLinks : public TAbstractElements
{
public:
    TLink *Add() { return addNew<TLink>(); }
    TLink *GetLink(int index) const { return item<TLink>(index); }
    void ReadListFromXML(TXMLNode node, TBarrierProject *project) override;
    /// Nothing when source is absent; an error box when target is absent; else copies of source's links.
    static void CopyFrom(TLinks *target, const TLinks *source);
};

// The optional "Measures" and "Links" children that conditions and barriers carry alike.

/// Makes and reads each list whose child the node has.
void ReadMeasuresAndLinks(TXMLNode node, TBarrierProject *project, std::unique_ptr<TMeasuresList> &measures,
                          std::unique_ptr<TLinks> &links);
/// The same, with the "Measures" and "Links" children already looked up in children.
void ReadMeasuresAndLinks(const TChildNodes &children, TBarrierProject *project,
                          std::unique_ptr<TMeasuresList> &measures, std::unique_ptr<TLinks> &links);
/// Writes each list that exists into its child, found or appended.
void WriteMeasuresAndLinks(TXMLNode node, TMeasuresList *measures, TLinks *links);
/// Copies the source's lists, making the own ones when the source has them.
void CopyMeasuresAndLinks(std::unique_ptr<TMeasuresList> &measures, std::unique_ptr<TLinks> &links,
                          const TMeasuresList *sourceMeasures, const TLinks *sourceLinks);
