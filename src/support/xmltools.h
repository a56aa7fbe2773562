#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <pugixml.hpp>
#include <vector>

/// A node of an XML document. Handles stay valid while the node is in its document.
using TXMLNode = pugi::xml_node;

/// An XML document worked on in place: loading keeps whitespace, comments, processing
/// instructions and everything the model does not read, and saving writes them back unchanged.
///
/// Fidelity: a document saved here, loaded and saved again gives identical bytes. Loading any
/// well-formed file and saving it changes only what the tree cannot hold: a byte-order mark is
/// dropped, the output is UTF-8, character and predefined entity references are written in their
/// canonical form (&amp; &lt; &gt; &quot; and the characters themselves otherwise), attribute values
/// take double quotes, blanks inside tags are normalised and an element without content is
/// written "<a/>". Line ends (CR LF or LF) and whitespace between and around elements, including
/// that before and after the root, are kept as they are; NodeText reports CR LF and CR as LF.
/// A reference to no character (&#xD800; &#x110000;) and an entity the document does not define
/// (&name;) cannot be held as text; they are written back as the file had them.
class TXMLDocument
{
public:
    TXMLDocument();
    TXMLDocument(const TXMLDocument &) = delete;
    TXMLDocument &operator=(const TXMLDocument &) = delete;

    /// Loads a whole file (UTF-8, or UTF-16 / byte-order mark detected); throws EFileError
    /// naming the file, the problem and its line, and keeps the previous tree on failure.
    /// Exactly one root element is required; an attribute given twice is refused.
    /// Text in another encoding is converted, and its declaration then names UTF-8.
    /// Remembers the file name. Only a regular file of at most sizeLimit bytes is read (TReadFile).
    void LoadFromFile(const QString &fileName, qint64 sizeLimit);
    /// Loads from bytes; throws EFileError naming sourceName and the problem.
    void LoadFromText(const QByteArray &text, const QString &sourceName = QString());
    /// Writes the tree atomically as UTF-8 without a byte-order mark and without re-indenting;
    /// throws EFileError on failure.
    void SaveToFile(const QString &fileName) const;
    /// The bytes SaveToFile writes.
    QByteArray SaveToText() const;

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName) { m_fileName = fileName; }
    /// Sets the encoding named in the declaration, adding <?xml version="1.0" encoding="..."?>
    /// and a line end at the top when there is no declaration.
    void SetEncoding(const QString &encoding);
    /// Sets the version named in the declaration, adding a declaration when there is none.
    void SetVersion(const QString &version);

    TXMLNode DocumentElement() const;
    /// Replaces any root by a new empty element of that name (new documents).
    TXMLNode CreateDocumentElement(const char *tag);

    pugi::xml_document &Document() { return m_document; }
    const pugi::xml_document &Document() const { return m_document; }

private:
    /// Parses a whole file's size bytes (with room for one more) in place, taking the buffer over;
    /// false, with nothing changed, when the text has a problem, is not UTF-8 or has a document
    /// type declaration.
    bool loadInPlace(char *buffer, size_t size);

    pugi::xml_document m_document;
    QString m_fileName;
    qsizetype m_sizeHint = 0; // bytes last read
    /// References the parser could not resolve, as saving writes them and as the file had them.
    std::vector<std::pair<QByteArray, QByteArray>> m_unparsedReferences;

};

// Node operations. Only element nodes count as children; whitespace and comments between them
// are kept in the document but never seen as children.

QString NodeName(TXMLNode node);
/// The name without a namespace prefix.
QString LocalName(TXMLNode node);
/// LocalName straight from the document, for comparing (valid while the node keeps its name).
std::string_view LocalNameOf(TXMLNode node);
bool HasAttribute(TXMLNode node, const char *name);
/// Sets (overwrites) an attribute, always as text.
void SetAttribute(TXMLNode node, const char *name, const QString &value);
/// The text and CDATA children of an element joined, with CR LF and CR reported as LF.
QString NodeText(TXMLNode node);
/// Replaces all children of an element by one text node (none for the empty text, so "<a/>");
/// an element that already holds exactly this text is left as it is.
void SetNodeText(TXMLNode node, const QString &text);
/// Appends a new empty element as the last child.
TXMLNode AddChild(TXMLNode node, const char *tag);
/// The first child element with that name, or an empty handle.
TXMLNode FindNode(TXMLNode node, const char *name);

/// FindNode for several names at once, in one walk over the children: readers of elements with
/// many kinds of children would otherwise walk them once per kind.
class TChildNodes
{
public:
    /// Up to MaxNames names (string literals, kept by pointer); later ones are looked up on demand.
    TChildNodes(TXMLNode node, std::initializer_list<const char *> names);
    /// What FindNode(node, name) gives.
    TXMLNode Find(const char *name) const;

    static constexpr size_t MaxNames = 12;

private:
    TXMLNode m_node;
    const char *m_names[MaxNames] = {};
    TXMLNode m_found[MaxNames];
    size_t m_count = 0;
};
int ChildCount(TXMLNode node);
TXMLNode ChildAt(TXMLNode node, int index);
/// Index of a child element, -1 when it is not a child.
int ChildIndex(TXMLNode node, TXMLNode child);
bool RemoveChild(TXMLNode node, TXMLNode child);
/// Removes every child (elements, text, comments).
void ClearChildren(TXMLNode node);
/// Moves child before the element now at index (appends when index >= count); the index is taken
/// before child leaves its place, and inserting a child before itself changes nothing.
void InsertChild(TXMLNode node, int index, TXMLNode child);
/// The child elements in document order, for loops that would otherwise call ChildAt repeatedly.
std::vector<TXMLNode> ChildElements(TXMLNode node);
/// Removes the child element at index; false when there is none.
bool RemoveChildAt(TXMLNode node, int index);
/// Removes the first child element with that name; false when there is none.
bool RemoveChildByName(TXMLNode node, const char *name);
/// Puts newChild (moved from wherever it is) in the place of oldChild, which is removed; false
/// when oldChild is not a child of node or the two are the same.
bool ReplaceChild(TXMLNode node, TXMLNode newChild, TXMLNode oldChild);

/// Builds the element children of node anew with build, which fills an empty scratch element of
/// the same name. When the result equals what node holds (names, attributes in any order, text and
/// nested elements, whitespace and comments aside), node is left untouched, so an unchanged list
/// keeps its layout; otherwise the children are replaced and indented like node's surroundings.
void ReplaceChildrenIfChanged(TXMLNode node, const std::function<void(TXMLNode scratch)> &build);
/// Same content in the sense of ReplaceChildrenIfChanged.
bool SameElementContent(TXMLNode a, TXMLNode b);

/// The last child element with that tag whose attribute equals value exactly; empty when none.
TXMLNode FindChildByAttribute(TXMLNode node, const char *tag, const char *attribute, const QString &value);
/// The first child with that name, appended when there is none.
TXMLNode FindOrAddChild(TXMLNode node, const char *name);
/// The child of that tag and Name (last match), appended with that Name when there is none.
TXMLNode FindOrAddNamedChild(TXMLNode node, const char *tag, const QString &name);
/// The attribute's value; empty when missing. A value that is not valid UTF-8 shows the plain
/// message "Problem converting <attribute> from Node <node name>" and reads as empty.
QString ReadAttributeText(TXMLNode node, const char *attribute);
/// The same; unreadable tells whether the value could not be turned into text (the message was
/// shown and the result is empty), which an empty or missing value is not.
QString ReadAttributeText(TXMLNode node, const char *attribute, bool &unreadable);
/// The attribute's value when it is ASCII, as nearly every number, flag and date of a project is,
/// straight from the document (valid while the attribute is unchanged); a missing attribute reads
/// as empty. False for any other value.
bool AsciiAttributeValue(TXMLNode node, const char *attribute, QLatin1StringView &value);
bool AsciiAttributeValue(pugi::xml_attribute attribute, QLatin1StringView &value);
/// Hands the attribute's value to read, a reader of the file formats that takes both QString and
/// QLatin1StringView: as ASCII when AsciiAttributeValue can, else as ReadAttributeText gives it.
/// Saves making a QString of every number.
template<class Read>
auto ReadAttributeValue(TXMLNode node, const char *attribute, Read &&read)
{
    QLatin1StringView ascii;
    if (AsciiAttributeValue(node, attribute, ascii))
        return read(ascii);
    return read(ReadAttributeText(node, attribute));
}
/// ReadAttributeValue for an attribute of node already found (not empty), which saves a second
/// search for readers that first check whether it is there.
template<class Read>
auto ReadAttributeValue(TXMLNode node, pugi::xml_attribute found, Read &&read)
{
    QLatin1StringView ascii;
    if (AsciiAttributeValue(found, ascii))
        return read(ascii);
    return read(ReadAttributeText(node, found.name()));
}
/// Exchanges the places of two children found by attribute (FindChildByAttribute); false when
/// either is missing or both values find the same child. Whitespace between them stays in place.
bool SwapNamedChildren(TXMLNode node, const char *tag, const char *attribute,
                       const QString &firstValue, const QString &secondValue);
