#include "support/xmltools.h"

#include "support/environment.h"
#include "support/errors.h"
#include "support/messages.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_set>

namespace {
// Everything the file holds becomes a node: whitespace-only text, comments, processing
// instructions, the doctype and the declaration. parse_fragment keeps the whitespace before and
// after the root as nodes of the document (one root is still required, checked after parsing);
// line ends are left as they are so that a CR LF file saves as CR LF.
constexpr unsigned kParseOptions =
    (pugi::parse_full | pugi::parse_ws_pcdata | pugi::parse_fragment) & ~unsigned(pugi::parse_eol);
constexpr unsigned kSaveOptions = pugi::format_raw | pugi::format_no_declaration;

struct ByteArrayWriter : pugi::xml_writer
{
    QByteArray &out;
    explicit ByteArrayWriter(QByteArray &target) : out(target) {}
    void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), qsizetype(size)); }
};

QString sourceLabel(const QString &sourceName)
{
    return sourceName.isEmpty() ? QStringLiteral("the text") : QStringLiteral("the file \"%1\"").arg(sourceName);
}

/// Line and column (1-based) of a byte offset in UTF-8 text.
QString positionText(const QByteArray &text, qsizetype offset, bool utf8)
{
    if (!utf8 || offset < 0 || offset > text.size())
        return QStringLiteral("offset %1").arg(offset);
    qsizetype line = 1;
    qsizetype lineStart = 0;
    for (qsizetype k = 0; k < offset; ++k) {
        if (text[k] == '\n') {
            ++line;
            lineStart = k + 1;
        }
    }
    return QStringLiteral("line %1, column %2 (offset %3)").arg(line).arg(offset - lineStart + 1).arg(offset);
}

bool isWhitespaceOnly(const char *text)
{
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    return true;
}

/// What makes a parsed fragment no document: no root, two roots, text or CDATA beside the root.
QString topLevelProblem(const pugi::xml_document &document)
{
    int elements = 0;
    for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
        case pugi::node_element:
            if (++elements > 1)
                return QStringLiteral("more than one root element");
            break;
        case pugi::node_pcdata:
            if (!isWhitespaceOnly(child.value()))
                return QStringLiteral("text outside the root element");
            break;
        case pugi::node_cdata:
            return QStringLiteral("CDATA outside the root element");
        default:
            break;
        }
    }
    return elements == 0 ? QStringLiteral("no root element") : QString();
}

/// True when two attributes of node share a name (the parser accepts them); name is then set.
bool hasDuplicateAttribute(pugi::xml_node node, const char *&name)
{
    // The names are fetched once: the pairs are then compared without library calls.
    const char *names[16];
    int count = 0;
    pugi::xml_attribute rest = node.first_attribute();
    for (; rest && count < 16; rest = rest.next_attribute())
        names[count++] = rest.name();
    if (!rest) {
        for (int i = 0; i < count; ++i) {
            for (int j = i + 1; j < count; ++j) {
                if (names[i][0] == names[j][0] && std::strcmp(names[i], names[j]) == 0) {
                    name = names[i];
                    return true;
                }
            }
        }
        return false;
    }
    std::unordered_set<std::string_view> seen;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (!seen.insert(std::string_view(a.name())).second) {
            name = a.name();
            return true;
        }
    }
    return false;
}

/// True when the start tag of an element at offset (of its name) in the UTF-8 text ends in ">"
/// rather than "/>".
bool startTagIsOpen(const char *text, qsizetype size, ptrdiff_t offset)
{
    if (offset < 0 || offset >= size)
        return false;
    qsizetype i = qsizetype(offset);
    char quote = 0;
    for (; i < size; ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
    }
    return i < size && i > 0 && text[i - 1] != '/';
}

/// One walk over the parsed tree for what the parser leaves to us: stops at the first element that
/// has an attribute twice. When text is given (the UTF-8 input), an element written "<a></a>"
/// gets an empty text child, since it parses like "<a/>" and saving would otherwise change its form.
/// The library's own traversal: it follows the links without a call per step, and needs no
/// recursion for deep files.
struct ElementChecker : pugi::xml_tree_walker
{
    const char *text = nullptr;
    qsizetype size = 0;
    pugi::xml_node duplicateIn;
    const char *duplicate = nullptr;

    bool for_each(pugi::xml_node &node) override
    {
        if (node.type() != pugi::node_element)
            return true;
        if (const pugi::xml_attribute first = node.first_attribute(); first && first.next_attribute()) {
            if (hasDuplicateAttribute(node, duplicate)) {
                duplicateIn = node;
                return false;
            }
        }
        // The new text child is visited next and passed over like any text.
        if (text && !node.first_child() && startTagIsOpen(text, size, node.offset_debug()))
            node.append_child(pugi::node_pcdata);
        return true;
    }
};

/// The element start tags of UTF-8 text that the parser accepted, read straight from the bytes:
/// much quicker than visiting the tree's nodes one library call at a time.
struct StartTagScan
{
    /// False when the text has a part the scan does not follow (a document type declaration);
    /// the tree is then walked instead.
    bool complete = false;
    /// The first element, in document order, with an attribute twice: its name's offset, or -1.
    qsizetype duplicateOffset = -1;
    QByteArray duplicateElement;
    QByteArray duplicateAttribute;
    /// Positions in document order (0 the first element) of elements written "<a></a>".
    std::vector<size_t> openAndEmpty;
};

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// The position after the first occurrence of pattern at or after from; null when none.
const char *after(const char *from, const char *end, std::string_view pattern)
{
    const std::string_view rest(from, size_t(end - from));
    const size_t found = rest.find(pattern);
    return found == std::string_view::npos ? nullptr : from + found + pattern.size();
}

/// Up to this many attributes of a tag are compared pairwise.
constexpr size_t kPairwiseAttributes = 16;

StartTagScan scanStartTags(const char *const begin, qsizetype size)
{
    StartTagScan scan;
    const char *const end = begin + size;
    const char *p = begin;
    size_t ordinal = 0;
    std::vector<std::string_view> names;
    std::unordered_set<std::string_view> seen;
    while (p < end) {
        const char *q = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
        if (!q || ++q >= end)
            break;
        if (*q == '/') {
            q = static_cast<const char *>(std::memchr(q, '>', size_t(end - q)));
        } else if (*q == '?') {
            q = after(q + 1, end, "?>");
        } else if (*q == '!') {
            const std::string_view rest(q, size_t(end - q));
            if (rest.substr(0, 3) == "!--")
                q = after(q + 3, end, "-->");
            else if (rest.substr(0, 8) == "![CDATA[")
                q = after(q + 8, end, "]]>");
            else
                return scan; // a document type declaration
        } else {
            const char *const name = q;
            while (q < end && !isXmlSpace(*q) && *q != '/' && *q != '>')
                ++q;
            const std::string_view elementName(name, size_t(q - name));
            names.clear();
            if (!seen.empty())
                seen = {}; // a fresh set: clearing keeps the buckets, which later tags would sweep
            bool open = false;
            while (true) {
                while (q < end && isXmlSpace(*q))
                    ++q;
                if (q >= end)
                    return scan;
                if (*q == '/' || *q == '>') {
                    open = *q == '>';
                    q = static_cast<const char *>(std::memchr(q, '>', size_t(end - q)));
                    break;
                }
                const char *const attribute = q;
                while (q < end && *q != '=' && !isXmlSpace(*q) && *q != '/' && *q != '>')
                    ++q;
                const std::string_view attributeName(attribute, size_t(q - attribute));
                while (q < end && isXmlSpace(*q))
                    ++q;
                if (q >= end || *q != '=')
                    return scan;
                ++q;
                while (q < end && isXmlSpace(*q))
                    ++q;
                if (q >= end || (*q != '"' && *q != '\''))
                    return scan;
                q = static_cast<const char *>(std::memchr(q + 1, *q, size_t(end - q - 1)));
                if (!q)
                    return scan;
                ++q;
                // Few attributes, as nearly always: compared pairwise; many: looked up in a set,
                // so that a hostile tag of a million attributes takes no longer than its bytes.
                bool repeated = false;
                if (names.size() < kPairwiseAttributes) {
                    repeated = std::find(names.begin(), names.end(), attributeName) != names.end();
                } else {
                    if (seen.empty())
                        seen.insert(names.begin(), names.end());
                    repeated = !seen.insert(attributeName).second;
                }
                if (repeated) {
                    scan.complete = true;
                    scan.duplicateOffset = name - begin;
                    scan.duplicateElement = QByteArray(elementName.data(), qsizetype(elementName.size()));
                    scan.duplicateAttribute = QByteArray(attributeName.data(), qsizetype(attributeName.size()));
                    return scan;
                }
                if (names.size() < kPairwiseAttributes)
                    names.push_back(attributeName);
            }
            if (!q)
                return scan;
            ++q;
            if (open && end - q >= 2 && q[0] == '<' && q[1] == '/')
                scan.openAndEmpty.push_back(ordinal);
            ++ordinal;
            p = q;
            continue;
        }
        if (!q)
            return scan;
        p = q;
    }
    scan.complete = true;
    return scan;
}

/// References the parser cannot turn into text: a character reference to no character (a
/// surrogate, beyond U+10FFFF) and an entity the document does not define. The parser writes the
/// first as bytes that are no UTF-8 and keeps the second as text, which saving escapes; both are
/// put back as the file had them when saving (the pairs: as saving writes it, as the file has it).
std::vector<std::pair<QByteArray, QByteArray>> unparsedReferences(const char *text, qsizetype size)
{
    std::vector<std::pair<QByteArray, QByteArray>> found;
    const char *const end = text + size;
    for (const char *p = text; (p = static_cast<const char *>(std::memchr(p, '&', size_t(end - p)))); ++p) {
        const char *q = p + 1;
        const size_t room = size_t(std::min<ptrdiff_t>(end - q, 64));
        const char *semicolon = static_cast<const char *>(std::memchr(q, ';', room));
        if (!semicolon || semicolon == q)
            continue;
        const std::string_view body(q, size_t(semicolon - q));
        QByteArray written;
        if (body[0] == '#') {
            const bool hex = body.size() > 1 && body[1] == 'x';
            const std::string_view digits = body.substr(hex ? 2 : 1);
            if (digits.empty() || digits.size() > 12)
                continue;
            unsigned long long code = 0;
            bool digitsOnly = true;
            for (const char c : digits) {
                const int value = c >= '0' && c <= '9' ? c - '0'
                    : hex && c >= 'a' && c <= 'f'      ? c - 'a' + 10
                    : hex && c >= 'A' && c <= 'F'      ? c - 'A' + 10
                                                       : -1;
                if (value < 0) {
                    digitsOnly = false;
                    break;
                }
                code = code * (hex ? 16 : 10) + unsigned(value);
            }
            if (!digitsOnly || code == 0 || (code < 0xD800 || (code > 0xDFFF && code <= 0x10FFFF)))
                continue;
            // What the parser makes of it, asked of the parser itself.
            const QByteArray probe = "<a b=\"" + QByteArray(p, qsizetype(semicolon + 1 - p)) + "\"/>";
            pugi::xml_document parsed;
            if (!parsed.load_buffer(probe.constData(), size_t(probe.size()), pugi::parse_default))
                continue;
            written = QByteArray(parsed.first_child().attribute("b").value());
            if (written.isEmpty() || written.contains('&'))
                continue;
        } else {
            if (body == "amp" || body == "lt" || body == "gt" || body == "quot" || body == "apos")
                continue;
            const bool name = std::all_of(body.begin(), body.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
                    || c == '-' || c == '.' || c == ':' || (unsigned char)c >= 0x80;
            });
            if (!name)
                continue;
            written = "&amp;" + QByteArray(body.data(), qsizetype(body.size())) + ';';
        }
        const QByteArray original(p, qsizetype(semicolon + 1 - p));
        if (std::none_of(found.begin(), found.end(), [&](const auto &pair) { return pair.first == written; }))
            found.emplace_back(written, original);
    }
    return found;
}

/// Gives the elements at the positions listed (document order, ascending) an empty text child,
/// so that they are saved as "<a></a>" again.
struct EmptyElementMarker : pugi::xml_tree_walker
{
    const std::vector<size_t> *positions = nullptr;
    size_t next = 0;
    size_t ordinal = 0;

    bool for_each(pugi::xml_node &node) override
    {
        if (node.type() != pugi::node_element)
            return true;
        if ((*positions)[next] == ordinal++) {
            node.append_child(pugi::node_pcdata);
            if (++next == positions->size())
                return false;
        }
        return true;
    }
};

bool isValidUtf8(const char *text)
{
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    while (*s) {
        const unsigned char c = *s;
        if (c < 0x80) {
            ++s;
            continue;
        }
        int extra = 0;
        unsigned int code = 0;
        unsigned int minimum = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
            minimum = 0x10000;
        } else {
            return false;
        }
        ++s;
        for (int k = 0; k < extra; ++k, ++s) {
            if ((*s & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (*s & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

/// True when no byte of the text has its high bit set; eight bytes a step.
bool isAscii(const char *text, size_t length)
{
    size_t k = 0;
    quint64 high = 0;
    for (; k + 8 <= length; k += 8) {
        quint64 word;
        std::memcpy(&word, text + k, sizeof word);
        high |= word;
    }
    for (; k < length; ++k)
        high |= static_cast<unsigned char>(text[k]);
    return (high & 0x8080808080808080ull) == 0;
}

/// The part of a tag after its namespace prefix.
const char *localPart(const char *name)
{
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool isElement(TXMLNode node)
{
    return node.type() == pugi::node_element;
}

pugi::xml_node firstElement(TXMLNode node)
{
    pugi::xml_node child = node.first_child();
    while (child && !isElement(child))
        child = child.next_sibling();
    return child;
}

pugi::xml_node nextElement(TXMLNode node)
{
    pugi::xml_node child = node.next_sibling();
    while (child && !isElement(child))
        child = child.next_sibling();
    return child;
}

QString fromUtf8(const char *text)
{
    return QString::fromUtf8(text);
}

/// CR LF and lone CR as LF, as an XML processor reports line ends.
QString normaliseLineEnds(QString text)
{
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// TXMLDocument

TXMLDocument::TXMLDocument() = default;

void TXMLDocument::LoadFromFile(const QString &fileName, qint64 sizeLimit)
{
    TReadFile file(fileName, sizeLimit);
    if (!file.isOpen())
        throw EFileError(QStringLiteral("Cannot open the file \"%1\": %2").arg(fileName, file.failure()));
    // Read straight into memory that the parser then owns and parses in place, so a large project
    // is neither copied nor held twice. A text with any problem, or in another encoding, is read
    // again and loaded as text, which names the problem.
    const qint64 size = file.size();
    if (size > 0) {
        // One byte more for the terminating zero the parser wants after the text, as it has when it
        // copies the text itself.
        if (auto *buffer = static_cast<char *>(pugi::get_memory_allocation_function()(size_t(size) + 1))) {
            if (file.readExactly(buffer, size)) {
                if (loadInPlace(buffer, size_t(size))) {
                    m_fileName = fileName;
                    return;
                }
            } else {
                pugi::get_memory_deallocation_function()(buffer);
            }
        }
    }
    QByteArray contents;
    if (!file.readAll(contents))
        throw EFileError(QStringLiteral("Cannot read the file \"%1\": %2").arg(fileName, file.failure()));
    LoadFromText(contents, fileName);
    m_fileName = fileName;
}

bool TXMLDocument::loadInPlace(char *buffer, size_t size)
{
    buffer[size] = '\0';
    // The start tags and references are read before the parser writes into the bytes.
    const StartTagScan scan = scanStartTags(buffer, qsizetype(size));
    std::vector<std::pair<QByteArray, QByteArray>> references = unparsedReferences(buffer, qsizetype(size));
    pugi::xml_document parsed;
    const pugi::xml_parse_result result =
        parsed.load_buffer_inplace_own(buffer, size + 1, kParseOptions, pugi::encoding_auto);
    if (!result || result.encoding != pugi::encoding_utf8 || !scan.complete || scan.duplicateOffset >= 0
        || !topLevelProblem(parsed).isEmpty())
        return false;
    if (!scan.openAndEmpty.empty()) {
        EmptyElementMarker marker;
        marker.positions = &scan.openAndEmpty;
        parsed.traverse(marker);
    }
    m_document = std::move(parsed);
    m_sizeHint = qsizetype(size);
    m_unparsedReferences = std::move(references);
    return true;
}

void TXMLDocument::LoadFromText(const QByteArray &text, const QString &sourceName)
{
    pugi::xml_document parsed;
    const pugi::xml_parse_result result =
        parsed.load_buffer(text.constData(), size_t(text.size()), kParseOptions, pugi::encoding_auto);
    if (!result) {
        throw EFileError(QStringLiteral("Cannot read %1 as XML: %2 at %3")
                             .arg(sourceLabel(sourceName), QString::fromLatin1(result.description()),
                                  positionText(text, qsizetype(result.offset), result.encoding == pugi::encoding_utf8)));
    }
    const QString problem = topLevelProblem(parsed);
    if (!problem.isEmpty())
        throw EFileError(QStringLiteral("Cannot read %1 as XML: %2").arg(sourceLabel(sourceName), problem));
    const auto duplicateError = [&](const char *attribute, const char *element, qsizetype offset) {
        return EFileError(QStringLiteral("Cannot read %1 as XML: the attribute \"%2\" appears twice in \"%3\" at %4")
                              .arg(sourceLabel(sourceName), QString::fromUtf8(attribute), QString::fromUtf8(element),
                                   positionText(text, offset, result.encoding == pugi::encoding_utf8)));
    };
    const StartTagScan scan =
        result.encoding == pugi::encoding_utf8 ? scanStartTags(text.constData(), text.size()) : StartTagScan();
    if (scan.complete) {
        if (scan.duplicateOffset >= 0)
            throw duplicateError(scan.duplicateAttribute.constData(), scan.duplicateElement.constData(),
                                 scan.duplicateOffset);
        if (!scan.openAndEmpty.empty()) {
            EmptyElementMarker marker;
            marker.positions = &scan.openAndEmpty;
            parsed.traverse(marker);
        }
    } else {
        ElementChecker checker;
        if (result.encoding == pugi::encoding_utf8) {
            checker.text = text.constData();
            checker.size = text.size();
        }
        parsed.traverse(checker);
        if (const pugi::xml_node element = checker.duplicateIn)
            throw duplicateError(checker.duplicate, element.name(), qsizetype(element.offset_debug()));
    }
    // The tree is UTF-8 now and is saved as such, so a declaration naming another encoding says so too.
    if (result.encoding != pugi::encoding_utf8) {
        for (pugi::xml_node child = parsed.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_declaration) {
                if (pugi::xml_attribute encoding = child.attribute("encoding"))
                    encoding.set_value("UTF-8");
                break;
            }
        }
    }
    m_document = std::move(parsed);
    m_sizeHint = text.size();
    m_unparsedReferences = result.encoding == pugi::encoding_utf8 ? unparsedReferences(text.constData(), text.size())
                                                                  : std::vector<std::pair<QByteArray, QByteArray>>();
}

QByteArray TXMLDocument::SaveToText() const
{
    QByteArray out;
    // Room for about what was read, so that a large document is not copied while it grows.
    out.reserve(m_sizeHint + m_sizeHint / 8);
    ByteArrayWriter writer(out);
    m_document.save(writer, "", kSaveOptions, pugi::encoding_utf8);
    for (const auto &[written, original] : m_unparsedReferences)
        out.replace(written, original);
    return out;
}

void TXMLDocument::SaveToFile(const QString &fileName) const
{
    QString error;
    if (!WriteFileAtomically(fileName, SaveToText(), &error))
        throw EFileError(QStringLiteral("Cannot write the file \"%1\": %2").arg(fileName, error));
}

namespace {
pugi::xml_node declarationOf(pugi::xml_document &document)
{
    for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_declaration)
            return child;
    return {};
}

/// Puts a declaration with version="1.0" at the top, followed by a line end.
pugi::xml_node addDeclaration(pugi::xml_document &document)
{
    pugi::xml_node declaration = document.prepend_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    document.insert_child_after(pugi::node_pcdata, declaration).set_value("\n");
    return declaration;
}
} // namespace

void TXMLDocument::SetEncoding(const QString &encoding)
{
    pugi::xml_node declaration = declarationOf(m_document);
    if (!declaration)
        declaration = addDeclaration(m_document);
    const QByteArray value = encoding.toUtf8();
    pugi::xml_attribute attribute = declaration.attribute("encoding");
    if (!attribute) {
        // encoding comes after version and before standalone
        const pugi::xml_attribute standalone = declaration.attribute("standalone");
        attribute = standalone ? declaration.insert_attribute_before("encoding", standalone)
                               : declaration.append_attribute("encoding");
    }
    attribute.set_value(value.constData());
}

void TXMLDocument::SetVersion(const QString &version)
{
    pugi::xml_node declaration = declarationOf(m_document);
    if (!declaration)
        declaration = addDeclaration(m_document);
    pugi::xml_attribute attribute = declaration.attribute("version");
    if (!attribute)
        attribute = declaration.prepend_attribute("version");
    attribute.set_value(version.toUtf8().constData());
}

TXMLNode TXMLDocument::DocumentElement() const
{
    return m_document.document_element();
}

TXMLNode TXMLDocument::CreateDocumentElement(const char *tag)
{
    m_unparsedReferences.clear();
    for (pugi::xml_node child = m_document.first_child(); child;) {
        const pugi::xml_node next = child.next_sibling();
        if (isElement(child))
            m_document.remove_child(child);
        child = next;
    }
    return m_document.append_child(tag);
}

// ---------------------------------------------------------------------------------------------
// Node operations

QString NodeName(TXMLNode node)
{
    return fromUtf8(node.name());
}

QString LocalName(TXMLNode node)
{
    return fromUtf8(localPart(node.name()));
}

std::string_view LocalNameOf(TXMLNode node)
{
    return localPart(node.name());
}

bool HasAttribute(TXMLNode node, const char *name)
{
    return bool(node.attribute(name));
}

void SetAttribute(TXMLNode node, const char *name, const QString &value)
{
    if (!node)
        return;
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        attribute = node.append_attribute(name);
    // A value that could not be read was shown as empty; writing back what was shown keeps the
    // file's own bytes.
    if (value.isEmpty() && !isValidUtf8(attribute.value()))
        return;
    // Saving writes every value again, nearly all of them short, ASCII and unchanged: those are
    // converted on the stack and compared, and the document is only touched for a new value.
    char ascii[128];
    const qsizetype length = value.size();
    if (length < qsizetype(sizeof ascii)) {
        const QChar *units = value.constData();
        char16_t high = 0;
        for (qsizetype k = 0; k < length; ++k) {
            high |= units[k].unicode();
            ascii[k] = char(units[k].unicode());
        }
        ascii[length] = '\0';
        if (high < 0x80) {
            if (std::strcmp(attribute.value(), ascii) != 0)
                attribute.set_value(ascii);
            return;
        }
    }
    const QByteArray utf8 = value.toUtf8();
    if (std::strcmp(attribute.value(), utf8.constData()) != 0)
        attribute.set_value(utf8.constData());
}

QString NodeText(TXMLNode node)
{
    // Nearly always one text child of ASCII without a CR: converted straight from the document.
    const pugi::xml_node first = node.first_child();
    if (first && first.type() == pugi::node_pcdata && !first.next_sibling()) {
        const char *value = first.value();
        const size_t length = std::strlen(value);
        if (length > 0 && isAscii(value, length) && !std::memchr(value, '\r', length))
            return QString::fromLatin1(value, qsizetype(length));
    }
    QByteArray text;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text.append(child.value());
    return normaliseLineEnds(QString::fromUtf8(text));
}

void SetNodeText(TXMLNode node, const QString &text)
{
    if (!node)
        return;
    if (!firstElement(node) && NodeText(node) == text)
        return;
    node.remove_children();
    // No child at all for the empty text, so that "<a/>" reads and writes back the same.
    if (!text.isEmpty())
        node.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
}

TXMLNode AddChild(TXMLNode node, const char *tag)
{
    return node.append_child(tag);
}

TXMLNode FindNode(TXMLNode node, const char *name)
{
    // The library's own search walks the siblings without a call per node; it also finds
    // processing instructions of that name, which are passed over here.
    pugi::xml_node child = node.child(name);
    while (child && !isElement(child))
        child = child.next_sibling(name);
    return child;
}

TChildNodes::TChildNodes(TXMLNode node, std::initializer_list<const char *> names) : m_node(node)
{
    for (const char *name : names) {
        if (m_count == MaxNames)
            break;
        m_names[m_count++] = name;
    }
    size_t missing = m_count;
    for (pugi::xml_node child = node.first_child(); child && missing > 0; child = child.next_sibling()) {
        if (!isElement(child))
            continue;
        const char *name = child.name();
        for (size_t i = 0; i < m_count; ++i) {
            // The first two characters, compared here, rule out nearly every other name.
            const char *wanted = m_names[i];
            if (name[0] != wanted[0] || (name[0] != '\0' && name[1] != wanted[1]))
                continue;
            if (!m_found[i] && std::strcmp(name, wanted) == 0) {
                m_found[i] = child;
                --missing;
                break;
            }
        }
    }
}

TXMLNode TChildNodes::Find(const char *name) const
{
    for (size_t i = 0; i < m_count; ++i)
        if (m_names[i] == name || (m_names[i][0] == name[0] && std::strcmp(m_names[i], name) == 0))
            return m_found[i];
    return FindNode(m_node, name);
}

int ChildCount(TXMLNode node)
{
    int count = 0;
    for (pugi::xml_node child = firstElement(node); child; child = nextElement(child))
        ++count;
    return count;
}

TXMLNode ChildAt(TXMLNode node, int index)
{
    if (index < 0)
        return {};
    pugi::xml_node child = firstElement(node);
    for (int k = 0; child && k < index; ++k)
        child = nextElement(child);
    return child;
}

int ChildIndex(TXMLNode node, TXMLNode child)
{
    if (!child || child.parent() != node)
        return -1;
    int index = 0;
    for (pugi::xml_node current = firstElement(node); current; current = nextElement(current), ++index)
        if (current == child)
            return index;
    return -1;
}

bool RemoveChild(TXMLNode node, TXMLNode child)
{
    if (!node || !child || child.parent() != node)
        return false;
    return node.remove_child(child);
}

void ClearChildren(TXMLNode node)
{
    node.remove_children();
}

void InsertChild(TXMLNode node, int index, TXMLNode child)
{
    if (!node || !child)
        return;
    const pugi::xml_node target = ChildAt(node, index);
    if (!target)
        node.append_move(child);
    else if (target != child)
        node.insert_move_before(child, target);
}

std::vector<TXMLNode> ChildElements(TXMLNode node)
{
    std::vector<TXMLNode> children;
    for (pugi::xml_node child = firstElement(node); child; child = nextElement(child))
        children.push_back(child);
    return children;
}

bool RemoveChildAt(TXMLNode node, int index)
{
    const pugi::xml_node child = ChildAt(node, index);
    return child && node.remove_child(child);
}

bool RemoveChildByName(TXMLNode node, const char *name)
{
    const pugi::xml_node child = FindNode(node, name);
    return child && node.remove_child(child);
}

bool ReplaceChild(TXMLNode node, TXMLNode newChild, TXMLNode oldChild)
{
    if (!node || !newChild || !oldChild || oldChild.parent() != node || newChild == oldChild)
        return false;
    if (!node.insert_move_before(newChild, oldChild))
        return false;
    return node.remove_child(oldChild);
}

TXMLNode FindChildByAttribute(TXMLNode node, const char *tag, const char *attribute, const QString &value)
{
    const QByteArray wanted = value.toUtf8();
    pugi::xml_node found;
    for (pugi::xml_node child = firstElement(node); child; child = nextElement(child)) {
        if (std::strcmp(localPart(child.name()), tag) != 0)
            continue;
        const pugi::xml_attribute candidate = child.attribute(attribute);
        if (candidate && std::strcmp(candidate.value(), wanted.constData()) == 0)
            found = child;
    }
    return found;
}

TXMLNode FindOrAddChild(TXMLNode node, const char *name)
{
    const pugi::xml_node child = FindNode(node, name);
    return child ? child : node.append_child(name);
}

TXMLNode FindOrAddNamedChild(TXMLNode node, const char *tag, const QString &name)
{
    pugi::xml_node child = FindChildByAttribute(node, tag, "Name", name);
    if (!child) {
        child = node.append_child(tag);
        SetAttribute(child, "Name", name);
    }
    return child;
}

QString ReadAttributeText(TXMLNode node, const char *attribute)
{
    bool unreadable = false;
    return ReadAttributeText(node, attribute, unreadable);
}

QString ReadAttributeText(TXMLNode node, const char *attribute, bool &unreadable)
{
    unreadable = false;
    const pugi::xml_attribute found = node.attribute(attribute);
    if (!found)
        return QString();
    // Nearly every value of a project is ASCII, which needs no decoding.
    const char *value = found.value();
    const size_t length = std::strlen(value);
    if (isAscii(value, length))
        return QString::fromLatin1(value, qsizetype(length));
    if (!isValidUtf8(value)) {
        ShowMessage(QStringLiteral("Problem converting ") + QString::fromLatin1(attribute)
                    + QStringLiteral(" from Node ") + NodeName(node));
        unreadable = true;
        return QString();
    }
    return QString::fromUtf8(value, qsizetype(length));
}

bool AsciiAttributeValue(TXMLNode node, const char *attribute, QLatin1StringView &value)
{
    return AsciiAttributeValue(node.attribute(attribute), value);
}

bool AsciiAttributeValue(pugi::xml_attribute attribute, QLatin1StringView &value)
{
    const char *text = attribute.value(); // "" for a missing one
    const size_t length = std::strlen(text);
    if (!isAscii(text, length))
        return false;
    value = QLatin1StringView(text, qsizetype(length));
    return true;
}

bool SwapNamedChildren(TXMLNode node, const char *tag, const char *attribute, const QString &firstValue,
                       const QString &secondValue)
{
    const pugi::xml_node a = FindChildByAttribute(node, tag, attribute, secondValue);
    const pugi::xml_node b = FindChildByAttribute(node, tag, attribute, firstValue);
    if (!a || !b || a == b)
        return false;
    // A placeholder keeps A's place, so the whitespace around both stays where it was.
    pugi::xml_node placeholder = node.insert_child_before(pugi::node_pcdata, a);
    if (!placeholder)
        return false;
    const bool moved = node.insert_move_before(a, b) && node.insert_move_before(b, placeholder);
    node.remove_child(placeholder);
    return moved;
}

namespace {

bool isIgnorable(pugi::xml_node node)
{
    switch (node.type()) {
    case pugi::node_comment:
    case pugi::node_pi:
        return true;
    case pugi::node_pcdata:
        return isWhitespaceOnly(node.value());
    default:
        return false;
    }
}

pugi::xml_node nextSignificant(pugi::xml_node node)
{
    while (node && isIgnorable(node))
        node = node.next_sibling();
    return node;
}

bool sameAttributes(pugi::xml_node a, pugi::xml_node b)
{
    size_t count = 0;
    for (pugi::xml_attribute attribute = a.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const pugi::xml_attribute other = b.attribute(attribute.name());
        if (!other || std::strcmp(attribute.value(), other.value()) != 0)
            return false;
        ++count;
    }
    for (pugi::xml_attribute attribute = b.first_attribute(); attribute; attribute = attribute.next_attribute())
        --count;
    return count == 0;
}

/// The whitespace that starts the line of node, with its line break ("\n\t\t"); empty when node
/// does not start a line of its own.
std::string lineIndent(pugi::xml_node node)
{
    const pugi::xml_node previous = node.previous_sibling();
    if (!previous || previous.type() != pugi::node_pcdata || !isWhitespaceOnly(previous.value()))
        return {};
    const std::string_view text(previous.value());
    const size_t lineStart = text.rfind('\n');
    if (lineStart == std::string_view::npos)
        return {};
    const bool crlf = lineStart > 0 && text[lineStart - 1] == '\r';
    return std::string(crlf ? "\r\n" : "\n") + std::string(text.substr(lineStart + 1));
}

void indentChildren(pugi::xml_node node, const std::string &indent, const std::string &unit)
{
    if (!node.first_child())
        return;
    const std::string childIndent = indent + unit;
    std::vector<pugi::xml_node> elements;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            elements.push_back(child);
    if (elements.empty())
        return;
    for (const pugi::xml_node &child : elements) {
        node.insert_child_before(pugi::node_pcdata, child).set_value(childIndent.c_str());
        indentChildren(child, childIndent, unit);
    }
    node.append_child(pugi::node_pcdata).set_value(indent.c_str());
}

} // namespace

bool SameElementContent(TXMLNode a, TXMLNode b)
{
    pugi::xml_node x = nextSignificant(a.first_child());
    pugi::xml_node y = nextSignificant(b.first_child());
    while (x && y) {
        if (x.type() != y.type())
            return false;
        if (x.type() == pugi::node_element) {
            if (std::strcmp(x.name(), y.name()) != 0 || !sameAttributes(x, y) || !SameElementContent(x, y))
                return false;
        } else if (std::strcmp(x.value(), y.value()) != 0) {
            return false;
        }
        x = nextSignificant(x.next_sibling());
        y = nextSignificant(y.next_sibling());
    }
    return !x && !y;
}

void ReplaceChildrenIfChanged(TXMLNode node, const std::function<void(TXMLNode)> &build)
{
    if (!node)
        return;
    // Saving calls this for every reference list: one scratch document keeps its memory from call
    // to call (a call made while building gets a fresh one).
    static pugi::xml_document sharedScratch;
    static bool sharedInUse = false;
    std::unique_ptr<pugi::xml_document> ownScratch;
    pugi::xml_document *scratchDocument = &sharedScratch;
    if (sharedInUse) {
        ownScratch = std::make_unique<pugi::xml_document>();
        scratchDocument = ownScratch.get();
    }
    struct Release
    {
        pugi::xml_document *document;
        bool *inUse;
        ~Release()
        {
            document->remove_children();
            if (inUse)
                *inUse = false;
        }
    } release{scratchDocument, ownScratch ? nullptr : &sharedInUse};
    if (!ownScratch)
        sharedInUse = true;
    const pugi::xml_node scratch = scratchDocument->append_child(node.name());
    build(scratch);
    // A value that could not be read was built as empty; in the same place it keeps the file's
    // bytes, as SetAttribute keeps them.
    pugi::xml_node old = firstElement(node);
    for (pugi::xml_node built = firstElement(scratch); built && old; built = nextElement(built), old = nextElement(old)) {
        if (std::strcmp(built.name(), old.name()) != 0)
            break;
        for (pugi::xml_attribute attribute = built.first_attribute(); attribute; attribute = attribute.next_attribute()) {
            const pugi::xml_attribute kept = old.attribute(attribute.name());
            if (!*attribute.value() && kept && !isValidUtf8(kept.value()))
                attribute.set_value(kept.value());
        }
    }
    if (SameElementContent(node, scratch))
        return;
    // Indentation: this element's own, and one step as between its parent and it.
    const std::string indent = lineIndent(node);
    std::string unit = "\t";
    if (!indent.empty()) {
        const std::string parentIndent = lineIndent(node.parent());
        if (!parentIndent.empty() && indent.size() > parentIndent.size() && indent.compare(0, parentIndent.size(), parentIndent) == 0)
            unit = indent.substr(parentIndent.size());
    }
    node.remove_children();
    for (pugi::xml_node child = scratch.first_child(); child; child = child.next_sibling())
        node.append_copy(child);
    if (!indent.empty())
        indentChildren(node, indent, unit);
}
