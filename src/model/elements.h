#pragma once

#include "support/clock.h"
#include "support/xmltools.h"

#include <QHash>
#include <QLatin1String>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class TBarrierProject;
class TAbstractElements;

/// Texts of the error box for a reference whose name is not found; the name follows in quotes.
inline constexpr QLatin1String MsgCouldNotFindMeasure("Could not find Measure ");
inline constexpr QLatin1String MsgCouldNotFindCommonElement("Could not find Common Element ");
inline constexpr QLatin1String MsgCouldNotFindCondition("Could not find Condition ");

/// Time stamp of an element.
class TTimeStamp
{
public:
    /// 2005-12-29 00:00:00, the stamp of elements that never had one.
    static constexpr TDateTime DefaultTS = 38715.0;

    TDateTime TS() const { return FTS; }
    void SetTS(TDateTime value) { FTS = value; }
    void Assign(const TTimeStamp &source) { FTS = source.FTS; }

    TXMLNode XNode; ///< not used

private:
    TDateTime FTS = DefaultTS;
};

enum DirectionType { dirUp, dirDown, dirRight, DirLeft, DirIndif };

/// A point in diagram units, kept once for drawings without measures and once for drawings
/// with measures; ShowMeasuresInGraph chooses which one X, Y and Pos read and write.
class TPosition
{
public:
    virtual ~TPosition() = default;
    virtual void Assign(const TPosition &position);

    int X() const;
    int Y() const;
    QPoint Pos() const;
    /// Writes the chosen point and pushes the other one only as far as needed to keep the
    /// measures-shown point right of and below the plain one.
    void SetX(int value);
    void SetY(int value);
    void SetPos(const QPoint &value);
    DirectionType Direction() const { return FDirection; }
    void SetDirection(DirectionType value) { FDirection = value; }

    QPoint FPosNo; ///< measures not shown
    QPoint FPosMe; ///< measures shown
    DirectionType FDirection = DirIndif;
};

/// Position of a diagram element, stored in its child "AbsPos".
class TAbsPosition : public TPosition
{
public:
    /// Reads the "AbsPos" node; X and Y must be integers (EConvertError), XM and YM default to them.
    void ReadXML(TXMLNode node);
    /// Writes both stored points into the "AbsPos" child of the element's node.
    void WriteXML(TXMLNode elementNode);
    /// Both current coordinates closer than distance.
    bool WithinRange(const TPosition &otherPos, int distance) const;

    TXMLNode XNode;
};

/// Extent of a diagram, stored in the diagram's child "BarrierGraphSize".
class TBarrierGraphSize
{
public:
    QPoint UpperLeft() const { return FUpperLeft; }
    void SetUpperLeft(const QPoint &value) { FUpperLeft = value; }
    QPoint LowerRight() const { return FLowerRight; }
    void SetLowerRight(const QPoint &value) { FLowerRight = value; }

    /// Reads the "BarrierGraphSize" node; all four numbers must be integers (EConvertError).
    void ReadXML(TXMLNode node);
    void WriteXML(TXMLNode diagramNode);

    QPoint FUpperLeft;
    QPoint FLowerRight;
    TXMLNode XNode;
};

/// Every named element of a project, bound to its node in the project document.
class TAbstractElement
{
public:
    TAbstractElement() = default;
    virtual ~TAbstractElement() = default;
    TAbstractElement(const TAbstractElement &) = delete;
    TAbstractElement &operator=(const TAbstractElement &) = delete;

    /// The key of references; renaming keeps the owning collection's name index right. A name
    /// that could not be read from the file is empty and the key of no reference.
    QString Name() const { return PName; }
    void SetName(const QString &name);
    QString Description() const;
    void SetDescription(const QString &description);
    QString ID() const;
    void SetID(const QString &id);
    TTimeStamp &TimeStamp() { return FTimeStamp; }
    const TTimeStamp &TimeStamp() const { return FTimeStamp; }

    /// Writes the element as a child of parent, creating its node when it has none.
    virtual void WriteXML(TXMLNode parent) = 0;
    /// Kind switch of the main window: 5 measure, 4 event branch, 3 gate, 2 condition, 1 barrier, 0 other.
    virtual int CaseType() const { return 0; }

    /// Generates an ID when there is none; warns and keeps it otherwise.
    void DefineID();
    /// Name-based prefix and the 0.864-second tick of now; not checked for uniqueness.
    void SetNewID();
    void TimeStampNow();
    /// Name, ID (generated when empty), description and time stamp; not the node.
    void CopyAttributes(const TAbstractElement &source);
    /// Binds to node and reads Name, ID, Description and TimeStamp.
    void ReadCommonXML(TXMLNode node);
    /// The same, with the "Description" and "TimeStamp" children already looked up in children.
    void ReadCommonXML(TXMLNode node, const TChildNodes &children);
    /// Writes Name, ID, Description and TimeStamp onto the element's own node.
    void WriteCommonXML();

    /// The collection that owns this element, or null.
    TAbstractElements *Owner() const { return m_owner; }

    TXMLNode XNode;

protected:
    /// For the writers of every kind: finds or appends the own node (tag and Name) under parent
    /// when there is none yet, then writes the common part. Returns the node.
    TXMLNode writeOwnNode(TXMLNode parent, const char *tag);

private:
    friend class TAbstractElements;

    QString PName;
    TTimeStamp FTimeStamp;
    // Description and ID are read from the document at their first use: most are never shown,
    // and loading a large project would otherwise spend a good part of its time copying them.
    // While a pending node or attribute is set, the document holds the value unchanged.
    mutable QString PDescription;
    mutable QString FID;
    mutable TXMLNode m_pendingDescription;
    mutable pugi::xml_attribute m_pendingID;
    // The "Name" attribute when its value could not be read (not UTF-8, a lone surrogate): it is
    // written back as the file had it until the element is renamed, and no reference finds it.
    pugi::xml_attribute m_unreadableName;

    TAbstractElements *m_owner = nullptr;
    int m_index = -1; // position in m_owner, kept by the collection
};

/// An owning, ordered collection of elements with a section node in the document.
/// Lookups by name and object are hashed: projects hold many thousands of elements and every
/// reference is resolved by name while loading.
class TAbstractElements
{
public:
    TAbstractElements() = default;
    virtual ~TAbstractElements();
    TAbstractElements(const TAbstractElements &) = delete;
    TAbstractElements &operator=(const TAbstractElements &) = delete;

    QString Name() const { return PName; }
    void SetName(const QString &name) { PName = name; }
    QString ID() const { return FID; }
    void SetID(const QString &id) { FID = id; }
    int Count() const { return int(PList.size()); }

    /// Appends and takes ownership; returns the element.
    TAbstractElement *AddElement(std::unique_ptr<TAbstractElement> element);
    /// Null for an index out of range.
    TAbstractElement *GetItem(int index) const;
    /// First element whose Name equals name exactly; -1 when none.
    int GetIndex(const QString &name) const;
    /// GetIndex of the attribute's value (the empty name when it is missing); an ASCII value is
    /// looked up without a copy. When nothing is found, notFound (if given) receives the name,
    /// for the message.
    int GetIndexOfAttribute(TXMLNode node, const char *attribute, QString *notFound = nullptr) const;
    /// First element with exactly that ID; -1 for the empty ID or when none.
    int GetIndexOfID(const QString &id) const;
    /// Position of that very object; -1 when it is not in this collection.
    int IndexOf(const TAbstractElement *element) const;
    /// No other element has the same Name, ignoring ASCII letter case.
    bool UniqueName(const TAbstractElement *element) const;
    /// Frees the element; its node is deleted when it is a child of the section node.
    void Remove(int index);
    /// Frees every element; the document is not touched.
    void Clear();
    /// Takes the element at index1 out and puts it at index2.
    virtual void Move(int index1, int index2);
    /// Move, then writes both elements and moves their nodes so the section follows the collection order.
    virtual void MoveXML(int index1, int index2, const char *nameStr);
    /// Writes every element under the section node, in collection order.
    void WriteListToXML();
    /// Remembers the section node; concrete collections then read their elements from it.
    virtual void ReadListFromXML(TXMLNode node, TBarrierProject *project);

    TXMLNode XNode;

protected:
    template<class T> T *item(int index) const { return static_cast<T *>(GetItem(index)); }
    /// Creates, appends and returns a new element of kind T.
    template<class T> T *addNew() { return static_cast<T *>(AddElement(std::make_unique<T>())); }
    /// Calls readOne for every element child of node whose local name is tag (every element
    /// child when tag is null), in document order, as the children were when it started.
    static void forEachChildElement(TXMLNode node, const char *tag,
                                    const std::function<void(TXMLNode)> &readOne);

private:
    friend class TAbstractElement;

    struct NameEntry
    {
        int first;
        int count;
    };
    // A name as code units: UTF-16 (wide) or ASCII bytes of the document, with its hash, so the
    // table compares hashes before texts and QString's own, slower hash is never computed. The keys
    // kept in the index point into the collection's own store of names, written one after the
    // other: confirming a match then reads memory that lookups keep warm, not each name's own.
    struct NameKey
    {
        static NameKey of(const QString &text);
        static NameKey of(QLatin1StringView ascii);
        const void *units = nullptr;
        qsizetype length = 0;
        size_t hash = 0;
        bool wide = true;
        bool operator==(const NameKey &other) const;
        friend size_t qHash(const NameKey &key, size_t seed) noexcept { return key.hash ^ seed; }
    };
    /// A copy of the key's units in the store of names, for keeping in the index.
    NameKey storeName(const NameKey &key) const;

    /// Builds the name index if it is due.
    void prepareLookups() const;
    void elementRenamed(const TAbstractElement *element, const QString &oldName);
    void renumber(int from, int to);
    void rebuildNameIndex() const;
    void indexName(int index, const QString &name) const;
    void unindexName(int index, const QString &name) const;

    QString PName;
    std::vector<std::unique_ptr<TAbstractElement>> PList;
    QString FID;

    // Name -> first position and number of elements with it. Built at the first lookup (a
    // collection being read is indexed once, with its final size, and one nobody looks names up
    // in never is), then kept up to date; rebuilt lazily when a change cannot be applied in place
    // (removal, move). Elements without a name are kept apart, as positions in ascending order.
    mutable QHash<NameKey, NameEntry> m_nameIndex;
    mutable std::vector<int> m_unnamed;
    mutable bool m_nameIndexValid = false;
    // The store of indexed names: blocks that never move, filled in turn; emptied on rebuilding.
    mutable std::vector<std::unique_ptr<char16_t[]>> m_nameBlocks;
    mutable size_t m_nameBlockUsed = 0;
    mutable size_t m_nameBlockSize = 0;
    mutable size_t m_unusedNameUnits = 0; // of names no longer indexed
    mutable size_t m_storedNameUnits = 0;
};

/// An ordered list of elements owned elsewhere; the base of the reference lists.
class TAbstractElementsList
{
public:
    TAbstractElementsList() = default;
    virtual ~TAbstractElementsList() = default;

    int Count() const { return int(FItems.size()); }
    /// Null for an index out of range.
    TAbstractElement *Items(int index) const;
    void Add(TAbstractElement *element) { FItems.push_back(element); }
    void Insert(int index, TAbstractElement *element);
    /// Removes the item at index from the list without freeing it; returns it.
    TAbstractElement *Extract(int index);
    /// Removes the first occurrence of element; returns its former position or -1.
    int Remove(const TAbstractElement *element);
    int IndexOf(const TAbstractElement *element) const;
    void Clear() { FItems.clear(); }
    /// Clears, then appends the items of source (the same objects).
    void CopyFrom(const TAbstractElementsList &source);
    /// Keeps the first occurrence of every object, in order.
    virtual void RemoveDuplicates();
    /// First item whose Name equals name exactly; -1 when none.
    int FGetIndex(const QString &name) const;

    /// Binds the list to node and appends, for every element child in order, the element of
    /// collection named by the child's "Name"; an unknown name shows an error box
    /// (notFoundText, then the name in double quotation marks) and is skipped.
    void ReadReferencesFrom(TXMLNode node, const TAbstractElements &collection, const QString &notFoundText);
    /// Replaces all children of the list's node by one referenceTag child per item, with its "Name".
    void WriteReferencesTo(const char *referenceTag);

    TXMLNode XNode;

protected:
    template<class T> T *item(int index) const { return static_cast<T *>(Items(index)); }

    std::vector<TAbstractElement *> FItems;
};

/// (element, text) pairs; owns neither.
class TObjectStringList
{
public:
    /// Appends the pair and returns the new Count; -1 when the two lists have drifted apart.
    int Add(TAbstractElement *object, const QString &string);
    /// -1 when IndexOf finds the pair, else Add and the new pair's index.
    int AddOnlyOnce(TAbstractElement *object, const QString &string);
    /// The first position of object when its text matches or string is "*", else the first later
    /// position of object with that exact text; -1 when none.
    int IndexOf(const TAbstractElement *object, const QString &string) const;
    /// First position at or after startAt holding a T (exactly T when exact, else T or derived).
    template<class T> int FindInstanceOf(bool exact, int startAt = 0) const;
    TAbstractElement *GetObject(int index) const;
    QString GetString(int index) const;
    void Clear();
    int Count() const { return FCount; }

    std::vector<TAbstractElement *> Objects;
    QStringList Strings;

private:
    int FCount = 0;
};

template<class T> int TObjectStringList::FindInstanceOf(bool exact, int startAt) const
{
    for (int i = startAt < 0 ? 0 : startAt; i < int(Objects.size()); ++i) {
        const TAbstractElement *object = Objects[size_t(i)];
        if (!object)
            continue;
        if (exact ? typeid(*object) == typeid(T) : dynamic_cast<const T *>(object) != nullptr)
            return i;
    }
    return -1;
}
