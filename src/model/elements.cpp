/*
 * Supplies the common base of the project's named elements: diagram positions, the graph's size,
 * the shared Name, ID, description and timestamp, owning collections, non-owning lists and
 * object-with-label lists. An element read from the document keeps its node and a handle to its ID
 * attribute and Description child, decoding them only when first asked. WriteCommonXML leaves
 * values that were never decoded as they stand. A collection owns its elements, and each element
 * records its owner and its index. A lazily built hash index maps each name to the first element
 * holding it, and a sorted list holds the indexes of unnamed elements. Adding and renaming update
 * that index in place. Removing and moving invalidate it, and so do some updates that cannot be
 * done in place; the next lookup then rebuilds it. Name keys point either at UTF-16 text or at an
 * attribute's ASCII bytes, so a reference can be looked up without building a QString.
 */
#include "model/elements.h"

#include "appearance/graphicsoptions.h"
#include "support/errors.h"
#include "support/fileformat.h"
#include "support/messages.h"
#include "support/strlib.h"

#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

/// An integer attribute (found, looked up by the caller), or fallback when it is missing;
/// unreadable abandons the reading.
int readInt(TXMLNode node, const char *attribute, pugi::xml_attribute found, const int *fallback)
{
    // Made only on failure: every position of a project passes here.
    const auto where = [&] {
        // The location text is built only when an error is thrown.
        return QStringLiteral("attribute \"%1\" of \"%2\"").arg(QString::fromUtf8(attribute), NodeName(node));
    };
    // A null fallback marks the attribute as required. For example, AbsPos passes &x so that a
    // missing XM takes X's value.
    if (!found) {
        if (fallback)
            return *fallback;
        throw EConvertError(QStringLiteral("The %1 is missing").arg(where()));
    }
    try {
        return ReadAttributeValue(node, found, [](const auto &text) { return StrToIntFile(text); });
    } catch (const EConvertError &error) {
        // The conversion error is thrown again with the attribute and element added, so the
        // message shows where the reading failed.
        throw EConvertError(QStringLiteral("%1 (%2)").arg(error.message(), where()));
    }
}

/// A required integer attribute; missing or unreadable abandons the reading.
int readRequiredInt(TXMLNode node, const char *attribute)
{
    return readInt(node, attribute, node.attribute(attribute), nullptr);
}

void setIntAttribute(TXMLNode node, const char *attribute, int value)
{
    // Straight into the document: positions are the most numerous values of a project.
    if (!node)
        return;
    // Sixteen bytes hold any int with its sign, and the last byte is kept for the terminator that
    // to_chars does not write.
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits - 1, value);
    *written.ptr = '\0';
    // An existing attribute is overwritten in place, so its position among the node's attributes
    // does not change.
    pugi::xml_attribute found = node.attribute(attribute);
    if (!found)
        found = node.append_attribute(attribute);
    found.set_value(digits);
}

bool localNameIs(const char *name, const char *tag)
{
    const char *colon = std::strrchr(name, ':');
    // Only the part after the last colon is compared, so "ns:Condition" matches the tag
    // "Condition".
    return std::strcmp(colon ? colon + 1 : name, tag) == 0;
}

char16_t asciiUpper(char16_t c)
{
    // Only the letters a to z are folded; every other code unit stays as it is.
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

/// A quick hash of UTF-16 code units, four a step, seeded per process like QHash so that a file
/// cannot be made of names that all collide. Units are combined arithmetically, so a name held
/// as ASCII bytes hashes the same as its QString.
template<class Unit> size_t unitHash(const Unit *p, qsizetype n)
{
    static const quint64 seed = quint64(QHashSeed::globalSeed()) ^ 0x9E3779B97F4A7C15ull;
    const auto unit = [](Unit c) { return quint64(quint16(c)); };
    // The length is mixed into the start value, so names that differ only in trailing zero units
    // still hash apart.
    quint64 h = seed ^ (quint64(n) * 0xC2B2AE3D27D4EB4Full);
    for (; n >= 4; n -= 4, p += 4) {
        // Four 16-bit units are packed into one 64-bit word per step.
        const quint64 word = unit(p[0]) | unit(p[1]) << 16 | unit(p[2]) << 32 | unit(p[3]) << 48;
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    // The up to three units left over are packed the same way and mixed in with the final steps.
    quint64 tail = 0;
    for (qsizetype i = 0; i < n; ++i)
        tail |= unit(p[i]) << (16 * i);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
    return size_t(h);
}

size_t nameHash(const QString &text)
{
    return unitHash(reinterpret_cast<const char16_t *>(text.constData()), text.size());
}

size_t nameHash(QLatin1StringView ascii)
{
    // The bytes are read as unsigned, so each one becomes the same code unit that Latin-1 decoding
    // gives. That keeps this hash equal to the QString's hash, as NameKey's mixed comparison
    // requires.
    return unitHash(reinterpret_cast<const unsigned char *>(ascii.data()), ascii.size());
}

bool equalsAsciiFolded(const QString &a, const QString &b)
{
    // Names of different lengths never match. "Gate" equals "GATE", but non-ASCII letters are
    // compared exactly.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i].unicode()) != asciiUpper(b[i].unicode()))
            return false;
    return true;
}

/// Asks for the memory of children[i + 1] while children[i] is read: a child's subtree lies just
/// after its node, and reading a large project otherwise spends much of its time waiting on memory.
void prefetchNextChild(const std::vector<TXMLNode> &children, size_t i)
{
    // This asks for 32 cache lines of 64 bytes, which is 2 KiB from the start of the next child's
    // node. The prefetch is only a hint and changes no result.
    constexpr size_t lines = 32;
    if (i + 1 >= children.size())
        return;
    const char *start = reinterpret_cast<const char *>(children[i + 1].internal_object());
    for (size_t line = 0; line < lines; ++line)
        __builtin_prefetch(start + line * 64);
}

} // namespace

// ---- TPosition

void TPosition::Assign(const TPosition &position)
{
    FPosNo = position.FPosNo;
    FPosMe = position.FPosMe;
    FDirection = position.FDirection;
}

int TPosition::X() const
{
    // Two positions are kept: FPosMe applies while measures are shown in the graph, and FPosNo
    // applies otherwise.
    return ShowMeasuresInGraph ? FPosMe.x() : FPosNo.x();
}

int TPosition::Y() const
{
    return ShowMeasuresInGraph ? FPosMe.y() : FPosNo.y();
}

QPoint TPosition::Pos() const
{
    return ShowMeasuresInGraph ? FPosMe : FPosNo;
}

void TPosition::SetX(int value)
{
    // Each setter keeps FPosNo no greater than FPosMe on the axis. For example, with FPosNo.x 10
    // and FPosMe.x 30 and measures shown, SetX(5) gives both 5. With measures hidden, SetX(40)
    // gives both 40.
    if (ShowMeasuresInGraph) {
        FPosMe.setX(value);
        FPosNo.setX(std::min(FPosNo.x(), value));
    } else {
        FPosNo.setX(value);
        FPosMe.setX(std::max(FPosMe.x(), value));
    }
}

void TPosition::SetY(int value)
{
    if (ShowMeasuresInGraph) {
        FPosMe.setY(value);
        FPosNo.setY(std::min(FPosNo.y(), value));
    } else {
        FPosNo.setY(value);
        FPosMe.setY(std::max(FPosMe.y(), value));
    }
}

void TPosition::SetPos(const QPoint &value)
{
    // The setters apply x and then y, and each one keeps the ordering rule on its own axis.
    SetX(value.x());
    SetY(value.y());
}

// ---- TAbsPosition

void TAbsPosition::ReadXML(TXMLNode node)
{
    if (!node)
        return;
    // The node is remembered so that a later write goes to the same AbsPos element.
    XNode = node;
    // One pass over the attributes: positions are the most numerous elements of a project.
    pugi::xml_attribute found[4];
    static constexpr const char *names[4] = {"X", "Y", "XM", "YM"};
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const char *name = attribute.name();
        // Only names that begin with X or Y can match. Names such as "XY" fall through both tests
        // below and are ignored.
        const int which = name[0] == 'X' ? 0 : name[0] == 'Y' ? 1 : -1;
        if (which < 0)
            continue;
        // The first of a name counts, as with a lookup by name.
        if (name[1] == '\0' && !found[which])
            found[which] = attribute;
        else if (name[1] == 'M' && name[2] == '\0' && !found[which + 2])
            found[which + 2] = attribute;
    }
    // X and Y are required. XM and YM fall back to them, so <AbsPos X="5" Y="7"/> gives the same
    // point for both positions.
    const int x = readInt(node, names[0], found[0], nullptr);
    const int y = readInt(node, names[1], found[1], nullptr);
    const int xm = readInt(node, names[2], found[2], &x);
    const int ym = readInt(node, names[3], found[3], &y);
    FPosNo = QPoint(x, y);
    FPosMe = QPoint(xm, ym);
}

void TAbsPosition::WriteXML(TXMLNode elementNode)
{
    if (!elementNode)
        return;
    // All four attributes are always written, so XM and YM appear even when they equal X and Y.
    XNode = FindOrAddChild(elementNode, "AbsPos");
    setIntAttribute(XNode, "X", FPosNo.x());
    setIntAttribute(XNode, "Y", FPosNo.y());
    setIntAttribute(XNode, "XM", FPosMe.x());
    setIntAttribute(XNode, "YM", FPosMe.y());
}

bool TAbsPosition::WithinRange(const TPosition &otherPos, int distance) const
{
    // 64-bit so that far-apart points cannot overflow into "close".
    const qint64 dx = qint64(X()) - otherPos.X();
    const qint64 dy = qint64(Y()) - otherPos.Y();
    // The comparison is strict on each axis. With distance 10, points exactly 10 apart on one axis
    // are not within range.
    return std::llabs(dx) < distance && std::llabs(dy) < distance;
}

// ---- TBarrierGraphSize

void TBarrierGraphSize::ReadXML(TXMLNode node)
{
    if (!node)
        return;
    XNode = node;
    // All four corners are required; a missing or unreadable one throws EConvertError out of the
    // reading.
    const int left = readRequiredInt(node, "UpperLeftX");
    const int top = readRequiredInt(node, "UpperLeftY");
    const int right = readRequiredInt(node, "LowerRightX");
    const int bottom = readRequiredInt(node, "LowerRightY");
    FUpperLeft = QPoint(left, top);
    FLowerRight = QPoint(right, bottom);
}

void TBarrierGraphSize::WriteXML(TXMLNode diagramNode)
{
    if (!diagramNode)
        return;
    XNode = FindOrAddChild(diagramNode, "BarrierGraphSize");
    setIntAttribute(XNode, "UpperLeftX", FUpperLeft.x());
    setIntAttribute(XNode, "UpperLeftY", FUpperLeft.y());
    setIntAttribute(XNode, "LowerRightX", FLowerRight.x());
    setIntAttribute(XNode, "LowerRightY", FLowerRight.y());
}

// ---- TAbstractElement

void TAbstractElement::SetName(const QString &name)
{
    const bool wasUnreadable = bool(m_unreadableName);
    // Any explicit name replaces an unreadable one, so the node's original Name attribute is no
    // longer kept on writing.
    m_unreadableName = pugi::xml_attribute();
    if (name == PName && !wasUnreadable)
        return;
    const QString oldName = PName;
    PName = name;
    if (!m_owner)
        return;
    // An unreadable name was never indexed, so the index has to be rebuilt. A normal rename moves
    // the entry in place.
    if (wasUnreadable)
        m_owner->m_nameIndexValid = false; // it was in no index entry
    else
        m_owner->elementRenamed(this, oldName);
}

QString TAbstractElement::Description() const
{
    // The first read decodes the kept Description node and drops it, and later reads return the
    // decoded copy.
    if (m_pendingDescription) {
        PDescription = NodeText(m_pendingDescription);
        m_pendingDescription = TXMLNode();
    }
    return PDescription;
}

void TAbstractElement::SetDescription(const QString &description)
{
    m_pendingDescription = TXMLNode();
    PDescription = description;
}

QString TAbstractElement::ID() const
{
    if (m_pendingID) {
        // The pending attribute only ever holds a non-empty ASCII value, so Latin-1 decoding is
        // exact.
        FID = QString::fromLatin1(m_pendingID.value());
        m_pendingID = pugi::xml_attribute();
    }
    return FID;
}

void TAbstractElement::SetID(const QString &id)
{
    m_pendingID = pugi::xml_attribute();
    FID = id;
}

void TAbstractElement::DefineID()
{
    // ID() decodes a pending ID first, so an ID that has not been read yet still counts as
    // present.
    if (!ID().isEmpty()) {
        MessageDlg(QStringLiteral("This element ") + PName + QStringLiteral(" already has an ID"),
                   MessageKind::Warning, mbOK);
        return;
    }
    SetNewID();
}

void TAbstractElement::SetNewID()
{
    // llrint rounds halves to even in the default rounding mode.
    const qint64 tick = std::llrint(Now() * 100000.0);
    m_pendingID = pugi::xml_attribute();
    // The ID joins up to 20 characters of the name in XML form with the tick count, so it depends
    // on both the current name and the current time.
    FID = TruncateText(ToXMLName(PName), 20) + QString::number(tick);
}

void TAbstractElement::TimeStampNow()
{
    FTimeStamp.SetTS(Now());
}

void TAbstractElement::CopyAttributes(const TAbstractElement &source)
{
    // The name is set before the ID because DefineID below builds a new ID from the name. ID() and
    // Description() decode the source's pending values.
    SetName(source.PName);
    SetID(source.ID());
    SetDescription(source.Description());
    // An empty ID from the source gets a freshly generated one.
    if (FID.isEmpty())
        DefineID();
    FTimeStamp.Assign(source.FTimeStamp);
}

void TAbstractElement::ReadCommonXML(TXMLNode node)
{
    ReadCommonXML(node, TChildNodes(node, {"Description", "TimeStamp"}));
}

void TAbstractElement::ReadCommonXML(TXMLNode node, const TChildNodes &children)
{
    XNode = node;
    bool unreadable = false;
    // When the name cannot be read, its attribute is kept so that WriteCommonXML leaves those
    // bytes untouched. The owner's index is rebuilt without the element.
    SetName(ReadAttributeText(node, "Name", unreadable));
    if (unreadable) {
        // Two names that failed to read are no reason for a reference to find this element.
        m_unreadableName = node.attribute("Name");
        if (m_owner)
            m_owner->m_nameIndexValid = false;
    }
    const pugi::xml_attribute id = node.attribute("ID");
    QLatin1StringView asciiID;
    // A non-empty ASCII ID stays pending in the document and is decoded only when ID() is first
    // called.
    if (AsciiAttributeValue(id, asciiID) && !asciiID.isEmpty()) {
        FID.clear();
        m_pendingID = id;
    } else {
        // Read now: an empty ID is generated, and a value that is not UTF-8 is reported while loading
        // and left empty, so that the file's bytes are written back (SetAttribute keeps them).
        bool unreadableID = false;
        SetID(ReadAttributeText(node, "ID", unreadableID));
        if (FID.isEmpty() && !unreadableID)
            DefineID();
    }
    // The Description child stays pending, like the ID, until Description() is called or the
    // description is set.
    if (const TXMLNode description = children.Find("Description")) {
        PDescription.clear();
        m_pendingDescription = description;
    }
    // An element without a TimeStamp child gets TTimeStamp::DefaultTS.
    if (const TXMLNode stamp = children.Find("TimeStamp"))
        FTimeStamp.SetTS(ReadAttributeValue(stamp, "TS", [](const auto &text) { return FileTextToDateTime(text); }));
    else
        FTimeStamp.SetTS(TTimeStamp::DefaultTS);
}

void TAbstractElement::WriteCommonXML()
{
    if (!XNode)
        return;
    // The name is written unless the node still holds the unreadable original Name attribute.
    if (!m_unreadableName || XNode.attribute("Name") != m_unreadableName)
        SetAttribute(XNode, "Name", PName);
    // A value still pending is the one in the document, unless the element has moved to another node.
    if (!m_pendingID || XNode.attribute("ID") != m_pendingID)
        SetAttribute(XNode, "ID", ID());
    // A description still pending under this same node is already what the document holds.
    if (!m_pendingDescription || m_pendingDescription.parent() != XNode)
        SetNodeText(FindOrAddChild(XNode, "Description"), Description());
    // The timestamp is always written, and the TimeStamp child is added when it is missing.
    SetAttribute(FindOrAddChild(XNode, "TimeStamp"), "TS", DateTimeToFileText(FTimeStamp.TS()));
}

TXMLNode TAbstractElement::writeOwnNode(TXMLNode parent, const char *tag)
{
    // The element reuses its own node once it has one. Otherwise it takes a child of the parent
    // with this tag and its name, creating the child when none exists.
    if (!XNode && parent)
        XNode = FindOrAddNamedChild(parent, tag, PName);
    WriteCommonXML();
    return XNode;
}

// ---- TAbstractElements

TAbstractElements::~TAbstractElements() = default;

TAbstractElement *TAbstractElements::AddElement(std::unique_ptr<TAbstractElement> element)
{
    if (!element)
        return nullptr;
    TAbstractElement *added = element.get();
    // The stored owner and index let IndexOf answer without a search.
    added->m_owner = this;
    added->m_index = Count();
    PList.push_back(std::move(element));
    // While the index is invalid, the element is picked up by the next rebuild instead.
    if (m_nameIndexValid)
        indexName(added->m_index, added->PName);
    return added;
}

TAbstractElement *TAbstractElements::GetItem(int index) const
{
    // Out-of-range indexes, including -1 from a failed lookup, give null. That makes
    // GetItem(GetIndex(...)) usable directly.
    if (index < 0 || index >= Count())
        return nullptr;
    return PList[size_t(index)].get();
}

void TAbstractElements::prepareLookups() const
{
    if (!m_nameIndexValid)
        rebuildNameIndex();
}

int TAbstractElements::GetIndex(const QString &name) const
{
    if (PList.empty())
        return -1;
    prepareLookups();
    // An empty name finds the lowest-indexed unnamed element; elements whose name could not be
    // read are not among them.
    if (name.isEmpty())
        return m_unnamed.empty() ? -1 : m_unnamed.front();
    const auto it = m_nameIndex.constFind(NameKey::of(name));
    // The match is exact and case-sensitive, and the entry holds the lowest index with that name.
    return it == m_nameIndex.constEnd() ? -1 : it->first;
}

int TAbstractElements::GetIndexOfAttribute(TXMLNode node, const char *attribute, QString *notFound) const
{
    const pugi::xml_attribute found = node.attribute(attribute);
    QLatin1StringView ascii;
    // Only a present, non-empty, all-ASCII value takes the fast path. Every other value is decoded
    // as text first.
    if (!found || !AsciiAttributeValue(found, ascii) || ascii.isEmpty()) {
        bool unreadable = false;
        const QString name = ReadAttributeText(node, attribute, unreadable);
        if (unreadable) {
            // A name that cannot be read refers to nothing; the message shows what it holds.
            if (notFound)
                *notFound = QString::fromUtf8(found.value());
            return -1;
        }
        const int index = GetIndex(name);
        if (index < 0 && notFound)
            *notFound = name;
        return index;
    }
    // The key points straight at the attribute's bytes, so no QString is made for the lookup.
    int index = -1;
    if (!PList.empty()) {
        prepareLookups();
        const auto it = m_nameIndex.constFind(NameKey::of(ascii));
        if (it != m_nameIndex.constEnd())
            index = it->first;
    }
    if (index < 0 && notFound)
        *notFound = QString(ascii);
    return index;
}

int TAbstractElements::GetIndexOfID(const QString &id) const
{
    if (id.isEmpty())
        return -1;
    // This is a linear scan, and it decodes every pending ID it passes.
    for (int i = 0; i < Count(); ++i)
        if (PList[size_t(i)]->ID() == id)
            return i;
    return -1;
}

int TAbstractElements::IndexOf(const TAbstractElement *element) const
{
    // An element owned by another collection, or by none, gives -1.
    if (!element || element->m_owner != this)
        return -1;
    return element->m_index;
}

bool TAbstractElements::UniqueName(const TAbstractElement *element) const
{
    if (!element)
        return true;
    // Case is folded for ASCII letters here, so "Fire" and "FIRE" are not unique, although
    // GetIndex tells them apart.
    for (const auto &other : PList)
        if (other.get() != element && equalsAsciiFolded(other->PName, element->PName))
            return false;
    return true;
}

void TAbstractElements::Remove(int index)
{
    if (index < 0 || index >= Count())
        return;
    TAbstractElement *element = PList[size_t(index)].get();
    // The element's node is removed only when it is a child of this section. Erasing the owning
    // pointer then destroys the element.
    if (XNode && element->XNode && element->XNode.parent() == XNode)
        RemoveChild(XNode, element->XNode);
    element->XNode = TXMLNode();
    element->m_owner = nullptr;
    PList.erase(PList.begin() + index);
    // Every later element shifts down by one, so all their indexes are renumbered and the name
    // index is rebuilt on the next lookup.
    renumber(index, Count() - 1);
    m_nameIndexValid = false;
}

void TAbstractElements::Clear()
{
    for (auto &element : PList)
        element->m_owner = nullptr;
    PList.clear();
    m_nameIndex.clear();
    m_unnamed.clear();
    m_nameBlocks.clear();
    // The name store is freed together with the index, because its keys point into it.
    m_nameBlockUsed = m_nameBlockSize = m_unusedNameUnits = m_storedNameUnits = 0;
    m_nameIndexValid = false;
}

void TAbstractElements::Move(int index1, int index2)
{
    if (index1 == index2 || index1 < 0 || index2 < 0 || index1 >= Count() || index2 >= Count())
        return;
    const auto first = PList.begin();
    // The element at index1 ends up at index2, and the ones in between shift by one. [A, B, C, D]
    // with Move(0, 2) gives [B, C, A, D]; with Move(3, 1) it gives [A, D, B, C].
    if (index1 < index2)
        std::rotate(first + index1, first + index1 + 1, first + index2 + 1);
    else
        std::rotate(first + index2, first + index1, first + index1 + 1);
    renumber(std::min(index1, index2), std::max(index1, index2));
    m_nameIndexValid = false;
}

void TAbstractElements::MoveXML(int index1, int index2, const char *nameStr)
{
    if (index1 == index2 || index1 < 0 || index2 < 0 || index1 >= Count() || index2 >= Count())
        return;
    Move(index1, index2);
    if (!XNode)
        return;
    // After the move, index1 holds the neighbour that shifted into place. Writing both elements
    // first makes sure each has a node.
    TAbstractElement *atIndex1 = GetItem(index1);
    TAbstractElement *moved = GetItem(index2);
    atIndex1->WriteXML(XNode);
    moved->WriteXML(XNode);
    if (std::abs(index1 - index2) == 1) {
        // For adjacent elements, swapping their two named nodes is the same as the move.
        SwapNamedChildren(XNode, nameStr, "Name", atIndex1->PName, moved->PName);
        return;
    }
    // A longer move shifts every element in between; swapping two nodes would leave the
    // section out of the collection's order, so the moved node goes next to its new neighbour.
    const TXMLNode node = moved->XNode;
    if (!node || node.parent() != XNode)
        return;
    // The moved node is placed before its new next neighbour. When it is now last, it goes after
    // its previous neighbour instead.
    const TAbstractElement *next = GetItem(index2 + 1);
    const TAbstractElement *previous = GetItem(index2 - 1);
    if (next && next->XNode && next->XNode.parent() == XNode && next->XNode != node)
        XNode.insert_move_before(node, next->XNode);
    else if (previous && previous->XNode && previous->XNode.parent() == XNode && previous->XNode != node)
        XNode.insert_move_after(node, previous->XNode);
}

void TAbstractElements::WriteListToXML()
{
    if (!XNode)
        return;
    // Each element writes into this section in list order; an element that already has a node
    // updates that node.
    for (const auto &element : PList)
        element->WriteXML(XNode);
}

void TAbstractElements::ReadListFromXML(TXMLNode node, TBarrierProject *project)
{
    XNode = node;
}

void TAbstractElements::forEachChildElement(TXMLNode node, const char *tag,
                                            const std::function<void(TXMLNode)> &readOne)
{
    // The matching children are collected first so that prefetchNextChild can look one child
    // ahead. A null tag takes every element child.
    std::vector<TXMLNode> children;
    for (TXMLNode child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && (!tag || localNameIs(child.name(), tag)))
            children.push_back(child);
    for (size_t i = 0; i < children.size(); ++i) {
        prefetchNextChild(children, i);
        readOne(children[i]);
    }
}

void TAbstractElements::elementRenamed(const TAbstractElement *element, const QString &oldName)
{
    // While the index is invalid, the rename needs no work here.
    if (!m_nameIndexValid)
        return;
    unindexName(element->m_index, oldName);
    indexName(element->m_index, element->PName);
}

void TAbstractElements::renumber(int from, int to)
{
    // The range is clamped at both ends, so callers may pass a wide range.
    for (int i = std::max(from, 0); i <= to && i < Count(); ++i)
        PList[size_t(i)]->m_index = i;
}

void TAbstractElements::rebuildNameIndex() const
{
    m_nameIndex.clear();
    m_unnamed.clear();
    m_nameBlocks.clear();
    m_nameBlockUsed = m_nameBlockSize = m_unusedNameUnits = m_storedNameUnits = 0;
    // The name store is emptied above because every key is stored afresh below.
    m_nameIndex.reserve(Count());
    m_nameIndexValid = true;
    for (int i = 0; i < Count(); ++i)
        indexName(i, PList[size_t(i)]->PName);
}

TAbstractElements::NameKey TAbstractElements::NameKey::of(const QString &text)
{
    // The key points into the text without copying it, so it is valid only while the text lives.
    // Keys kept in the index are copied by storeName.
    return NameKey{text.constData(), text.size(), nameHash(text), true};
}

TAbstractElements::NameKey TAbstractElements::NameKey::of(QLatin1StringView ascii)
{
    return NameKey{ascii.data(), ascii.size(), nameHash(ascii), false};
}

bool TAbstractElements::NameKey::operator==(const NameKey &other) const
{
    // The hash and the length in code units are checked first. An ASCII key has one unit per byte,
    // so the lengths are comparable.
    if (hash != other.hash || length != other.length)
        return false;
    if (wide == other.wide)
        return std::memcmp(units, other.units, size_t(length) * (wide ? sizeof(char16_t) : 1)) == 0;
    // A mixed pair compares the UTF-16 units against the Latin-1 bytes without converting either
    // side.
    const auto *utf16 = static_cast<const char16_t *>(wide ? units : other.units);
    const auto *bytes = static_cast<const char *>(wide ? other.units : units);
    return QStringView(utf16, length) == QLatin1StringView(bytes, length);
}

TAbstractElements::NameKey TAbstractElements::storeName(const NameKey &key) const
{
    const size_t length = size_t(key.length);
    if (m_nameBlocks.empty() || m_nameBlockSize - m_nameBlockUsed < length) {
        // Blocks grow with the collection, so a large one needs few of them.
        m_nameBlockSize = std::max<size_t>({size_t(4096), length, m_storedNameUnits / 2});
        m_nameBlocks.push_back(std::make_unique_for_overwrite<char16_t[]>(m_nameBlockSize));
        m_nameBlockUsed = 0;
    }
    char16_t *stored = m_nameBlocks.back().get() + m_nameBlockUsed;
    // Stored keys are always UTF-16; ASCII bytes are widened one by one.
    if (key.wide) {
        std::memcpy(stored, key.units, length * sizeof(char16_t));
    } else {
        const auto *bytes = static_cast<const unsigned char *>(key.units);
        for (size_t i = 0; i < length; ++i)
            stored[i] = bytes[i];
    }
    m_nameBlockUsed += length;
    m_storedNameUnits += length;
    return NameKey{stored, key.length, key.hash, true};
}

void TAbstractElements::indexName(int index, const QString &name) const
{
    // Unnamed elements are tracked in a sorted list, because GetIndex returns the first of them.
    if (name.isEmpty()) {
        if (PList[size_t(index)]->m_unreadableName)
            return; // an unreadable name is the key of nothing
        // Elements are appended and named in turn, so the new position is nearly always the last.
        if (m_unnamed.empty() || m_unnamed.back() < index)
            m_unnamed.push_back(index);
        else
            m_unnamed.insert(std::lower_bound(m_unnamed.begin(), m_unnamed.end(), index), index);
        return;
    }
    const NameKey key = NameKey::of(name);
    const auto it = m_nameIndex.find(key);
    // A new name gets a stored copy of its key and a count of 1. A repeated name raises the count
    // and keeps the lowest index.
    if (it == m_nameIndex.end()) {
        m_nameIndex.insert(storeName(key), NameEntry{index, 1});
    } else {
        ++it->count;
        it->first = std::min(it->first, index);
    }
}

void TAbstractElements::unindexName(int index, const QString &name) const
{
    if (name.isEmpty()) {
        // When the index is in neither place the list is out of step, so it is invalidated and
        // rebuilt on the next lookup.
        if (!m_unnamed.empty() && m_unnamed.back() == index) {
            m_unnamed.pop_back();
            return;
        }
        const auto it = std::lower_bound(m_unnamed.begin(), m_unnamed.end(), index);
        if (it != m_unnamed.end() && *it == index)
            m_unnamed.erase(it);
        else
            m_nameIndexValid = false;
        return;
    }
    // A name missing from the index means the index no longer matches the list, so it is
    // invalidated.
    const auto it = m_nameIndex.find(NameKey::of(name));
    if (it == m_nameIndex.end()) {
        m_nameIndexValid = false;
        return;
    }
    if (it->count == 1) {
        m_nameIndex.erase(it);
        // Names of renamed or removed elements stay in the store until it is mostly such.
        m_unusedNameUnits += size_t(name.size());
        // For example, with 10000 units stored, 5001 unused units lead to a rebuild.
        if (m_unusedNameUnits > 4096 && m_unusedNameUnits > m_storedNameUnits / 2)
            m_nameIndexValid = false;
        return;
    }
    --it->count;
    // The first holder is the lowest index, so the next holder can only come after it.
    if (it->first != index)
        return;
    // The first holder leaves: the next one is found by a scan, never by rebuilding the index.
    for (int i = index + 1; i < Count(); ++i) {
        if (PList[size_t(i)]->PName == name) {
            it->first = i;
            return;
        }
    }
    // When the count says another holder exists but none is found, the index is rebuilt instead of
    // trusted.
    m_nameIndexValid = false;
}

// ---- TAbstractElementsList

TAbstractElement *TAbstractElementsList::Items(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FItems[size_t(index)];
}

void TAbstractElementsList::Insert(int index, TAbstractElement *element)
{
    // Out-of-range positions are clamped: -5 inserts at the front, and anything past the end
    // appends.
    index = std::clamp(index, 0, Count());
    FItems.insert(FItems.begin() + index, element);
}

TAbstractElement *TAbstractElementsList::Extract(int index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    TAbstractElement *element = FItems[size_t(index)];
    FItems.erase(FItems.begin() + index);
    return element;
}

int TAbstractElementsList::Remove(const TAbstractElement *element)
{
    const int index = IndexOf(element);
    // Only the first occurrence is removed, and its former position is returned, or -1.
    if (index >= 0)
        FItems.erase(FItems.begin() + index);
    return index;
}

int TAbstractElementsList::IndexOf(const TAbstractElement *element) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), element);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TAbstractElementsList::CopyFrom(const TAbstractElementsList &source)
{
    // Only the pointers are shared; no element is copied.
    if (&source != this)
        FItems = source.FItems;
}

void TAbstractElementsList::RemoveDuplicates()
{
    QSet<const TAbstractElement *> seen;
    seen.reserve(Count());
    // The first occurrence of each element is kept, so [A, B, A, C] becomes [A, B, C].
    // TConditionList keeps the last occurrence instead.
    const auto kept = std::remove_if(FItems.begin(), FItems.end(), [&seen](const TAbstractElement *element) {
        if (seen.contains(element))
            return true;
        seen.insert(element);
        return false;
    });
    FItems.erase(kept, FItems.end());
}

int TAbstractElementsList::FGetIndex(const QString &name) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)] && FItems[size_t(i)]->Name() == name)
            return i;
    return -1;
}

void TAbstractElementsList::ReadReferencesFrom(TXMLNode node, const TAbstractElements &collection,
                                               const QString &notFoundText)
{
    XNode = node;
    if (!node)
        return;
    // References are appended to the items already in the list. A name that is not found is
    // reported with the name and skipped, so reading goes on.
    for (TXMLNode child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        QString name;
        if (TAbstractElement *element = collection.GetItem(collection.GetIndexOfAttribute(child, "Name", &name)))
            FItems.push_back(element);
        else
            MessageDlg(notFoundText + QLatin1Char('"') + name + QLatin1Char('"'), MessageKind::Error, mbOK);
    }
}

void TAbstractElementsList::WriteReferencesTo(const char *referenceTag)
{
    if (!XNode)
        return;
    // The reference children are built in a scratch node handed to ReplaceChildrenIfChanged; null
    // entries are skipped.
    ReplaceChildrenIfChanged(XNode, [&](TXMLNode scratch) {
        for (const TAbstractElement *element : FItems)
            if (element)
                SetAttribute(AddChild(scratch, referenceTag), "Name", element->Name());
    });
}

// ---- TObjectStringList

int TObjectStringList::Add(TAbstractElement *object, const QString &string)
{
    // The add is refused while the two lists differ in length. On success the result is the new
    // count, not the new index.
    if (Objects.size() != size_t(Strings.size()))
        return -1;
    Objects.push_back(object);
    Strings.append(string);
    FCount = int(Objects.size());
    return FCount;
}

int TObjectStringList::AddOnlyOnce(TAbstractElement *object, const QString &string)
{
    if (IndexOf(object, string) >= 0)
        return -1;
    // The result is the index of the new entry, or -1 when the pair is already there or the add
    // was refused.
    return Add(object, string) < 0 ? -1 : FCount - 1;
}

int TObjectStringList::IndexOf(const TAbstractElement *object, const QString &string) const
{
    const int count = int(std::min(Objects.size(), size_t(Strings.size())));
    int first = -1;
    for (int i = 0; i < count; ++i) {
        if (Objects[size_t(i)] != object)
            continue;
        if (first < 0) {
            first = i;
            // "*" matches the first entry with this object, whatever its label. With entries (G,
            // "0") and (G, "1"), IndexOf(G, "*") gives 0 and IndexOf(G, "1") gives 1.
            if (string == QLatin1String("*") || Strings[i] == string)
                return i;
        } else if (Strings[i] == string) {
            return i;
        }
    }
    return -1;
}

TAbstractElement *TObjectStringList::GetObject(int index) const
{
    if (index < 0 || index >= int(Objects.size()))
        return nullptr;
    return Objects[size_t(index)];
}

QString TObjectStringList::GetString(int index) const
{
    if (index < 0 || index >= Strings.size())
        return QString();
    return Strings[index];
}

void TObjectStringList::Clear()
{
    Objects.clear();
    Strings.clear();
    FCount = 0;
}
