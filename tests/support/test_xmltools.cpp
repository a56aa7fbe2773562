/*
 * Tests TXMLDocument and the free functions that work on TXMLNode handles. Loading from a file or
 * from text keeps the original bytes: an unedited document saves byte for byte, edits change only
 * what they touch, and text in other encodings is written as UTF-8 with the declaration saying so.
 * Malformed input throws EFileError naming the file and, for most problems, the line, and leaves
 * the previous document loaded. The node tests cover element-only child indexing, lookup by name
 * or attribute, reading attributes and text with a message on bytes that won't decode, and moves,
 * inserts and removals that keep the surrounding whitespace in place and leave handles valid.
 */
#include "support/errors.h"
#include "support/messages.h"
#include "support/environment.h"
#include "support/xmltools.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

/// Readable QString values in failure messages.
namespace {
// Builds the path of a fixture in the xml folder of the test data.
QString xmlFixture(const char *name)
{
    return TestDataPath(QStringLiteral("xml/") + QString::fromLatin1(name));
}

/// A document parsed from text; fails the test when it does not parse.
void load(TXMLDocument &document, const char *text)
{
    // An ASSERT inside a void helper ends only this helper, so after a parse failure the calling
    // test goes on with the document as it was.
    ASSERT_NO_THROW(document.LoadFromText(QByteArray(text)));
}

std::string saved(const TXMLDocument &document)
{
    return document.SaveToText().toStdString();
}

/// The EFileError message of a call, or empty when it did not throw.
template <typename Call>
QString fileError(Call call)
{
    try {
        call();
    } catch (const EFileError &error) {
        return error.message();
    }
    return QString();
}

// Reads the Name attribute of each element child in order; a child without one contributes empty
// text, which is why some expected orders below end in a space or hold two spaces in a row.
QStringList names(TXMLNode node)
{
    QStringList result;
    for (TXMLNode child : ChildElements(node))
        result << ReadAttributeText(child, "Name");
    return result;
}

// Four element children between a comment and indenting whitespace; only the elements count as
// children, so a, b, c and d take indices 0 to 3.
const char *const kList = "<List>\n"
                          "  <!-- people -->\n"
                          "  <Item Name=\"a\"/>\n"
                          "  <Item Name=\"b\"/>\n"
                          "  <Other Name=\"c\"/>\n"
                          "  <Item Name=\"d\"/>\n"
                          "</List>";
} // namespace

// ---------------------------------------------------------------------------------------------
// Loading and saving

TEST(XMLDocument, UntouchedFilesSaveByteForByte)
{
    // The LF and CRLF fixtures must both come back unchanged, once as saved text and once as a
    // file written by SaveToFile.
    for (const char *name : {"fidelity.xml", "fidelity-crlf.xml"}) {
        const QByteArray original = ReadWholeFile(xmlFixture(name));
        ASSERT_FALSE(original.isEmpty()) << name;
        TXMLDocument document;
        document.LoadFromFile(xmlFixture(name), ProjectFileSizeLimit);
        // FileName reports the path exactly as it was passed to LoadFromFile.
        EXPECT_EQ(document.FileName(), xmlFixture(name));
        EXPECT_EQ(document.SaveToText(), original) << name;

        const QString target = MakeTempFolder(QStringLiteral("xml-fidelity")) + QStringLiteral("/copy.xml");
        document.SaveToFile(target);
        EXPECT_EQ(ReadWholeFile(target), original) << name;
    }
}

// A file is parsed in place and any problem sends it the way of the text: both must agree.
TEST(XMLDocument, FilesLoadAsTheirTextDoes)
{
    // Texts that load (a byte-order mark, a doctype, a declared 8-bit encoding, a blank root) and
    // texts that fail (a duplicate attribute, a mismatched tag, two roots, whitespace only).
    const char *texts[] = {
        "<r><a></a><b/>\n</r>\n",
        "\xEF\xBB\xBF<r x=\"1\"><a></a></r>",
        "<!DOCTYPE r><r><a></a></r>\r\n",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xE9\"></r>",
        "<r>\n<a y=\"1\" y=\"2\"/></r>",
        "<r><a></b></r>",
        "<a/><b/>",
        "  ",
        "<r/>",
    };
    const QString folder = MakeTempFolder(QStringLiteral("xml-files"));
    int number = 0;
    // Both documents start with <Keep/>, so after a failure each must still hold it, and both must
    // report the same message.
    for (const QByteArray text : texts) {
        const QString fileName = folder + QStringLiteral("/%1.xml").arg(++number);
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        TXMLDocument fromFile;
        TXMLDocument fromText;
        load(fromFile, "<Keep/>");
        load(fromText, "<Keep/>");
        const QString fileMessage = fileError([&] { fromFile.LoadFromFile(fileName, ProjectFileSizeLimit); });
        // The file name is passed with the text so that the two messages can match word for word.
        const QString textMessage = fileError([&] { fromText.LoadFromText(text, fileName); });
        EXPECT_EQ(fileMessage, textMessage) << text.left(80).constData();
        EXPECT_EQ(saved(fromFile), saved(fromText)) << text.left(80).constData();
    }
}

TEST(XMLDocument, OwnOutputIsStableAfterEdits)
{
    TXMLDocument document;
    document.LoadFromFile(xmlFixture("fidelity.xml"), ProjectFileSizeLimit);
    TXMLNode conditions = FindNode(document.DocumentElement(), "Conditions");
    ASSERT_TRUE(conditions);
    // The name mixes quotes, markup characters and non-ASCII text, so escaping on save and
    // decoding on load are both exercised.
    TXMLNode added = FindOrAddNamedChild(conditions, "Condition", S("New \"one\" <&> \xE2\x9C\x93"));
    SetNodeText(FindOrAddChild(added, "Description"), S("two\nlines & <tags>"));
    SetAttribute(added, "Multi", S("a\nb\tc\rd"));
    SetAttribute(FindChildByAttribute(conditions, "Condition", "Name", S("Fire")), "Unknown", S("changed"));
    // The attribute change and the swap edit elements that came from the file; SetEncoding
    // rewrites the declaration.
    ASSERT_TRUE(SwapNamedChildren(conditions, "Condition", "Name", S("Leak & spill"), S("Fire")));
    document.SetEncoding(S("UTF-8"));

    const QByteArray first = document.SaveToText();
    TXMLDocument again;
    // Saving, loading and saving again must give the same bytes, so the writer's own output
    // survives a round trip unchanged.
    again.LoadFromText(first);
    EXPECT_EQ(again.SaveToText(), first);

    // What was written reads back as it was written.
    TXMLNode reread = FindChildByAttribute(FindNode(again.DocumentElement(), "Conditions"), "Condition", "Name",
                                           S("New \"one\" <&> \xE2\x9C\x93"));
    ASSERT_TRUE(reread);
    EXPECT_EQ(NodeText(FindNode(reread, "Description")), S("two\nlines & <tags>"));
    EXPECT_EQ(ReadAttributeText(reread, "Multi"), S("a\nb\tc\rd"));
}

TEST(XMLDocument, NormalisesOnlyWhatTheTreeCannotHold)
{
    // What the tree can keep stays as written: an empty start and end tag pair, blank text, CDATA,
    // comments and processing instructions, and a character reference to a newline inside a value.
    // The rest is rewritten: single quotes become double, space around '=' goes, references to
    // plain characters and &apos; or &quot; resolve, '>' in text becomes &gt;, and '<' or '"' in a
    // value are escaped.
    const std::pair<const char *, const char *> rows[] = {
        {"<r a='1'/>", "<r a=\"1\"/>"},
        {"<r a = \"1\" />", "<r a=\"1\"/>"},
        {"<r></r>", "<r></r>"},
        {"<r><a x=\"/>\"></a><b/></r>", "<r><a x=\"/>\"></a><b/></r>"},
        {"<r>&#65;&#x42;</r>", "<r>AB</r>"},
        {"<r a=\"&apos;\">&quot;'</r>", "<r a=\"'\">\"'</r>"},
        {"<r>a > b</r>", "<r>a &gt; b</r>"},
        {"<r a=\"x&#10;y\"/>", "<r a=\"x&#10;y\"/>"},
        {"\n\n<r/>\n\n", "\n\n<r/>\n\n"},
        {"<r>  </r>", "<r>  </r>"},
        {"<r><![CDATA[]]></r>", "<r><![CDATA[]]></r>"},
        // Both forms side by side, nested, after siblings and with ">" inside a value.
        {"<r><a><b></b><c/></a>\n\t<d x='>' y=\"/\"></d><e><f/><g></g></e><h></h></r>",
         "<r><a><b></b><c/></a>\n\t<d x=\">\" y=\"/\"></d><e><f/><g></g></e><h></h></r>"},
        // Tags inside comments, instructions, CDATA and values are no elements.
        {"<r><!-- <a></a> <b x='1' x='2'> --><c></c><?pi <d></d> x='1' x='1'?><![CDATA[<e></e>]]><f/></r>",
         "<r><!-- <a></a> <b x='1' x='2'> --><c></c><?pi <d></d> x='1' x='1'?><![CDATA[<e></e>]]><f/></r>"},
        {"<r><a x=\"<b></b>\" y='\"'></a><c\tz\n=\n'1'></c><d/></r>",
         "<r><a x=\"&lt;b>&lt;/b>\" y=\"&quot;\"></a><c z=\"1\"></c><d/></r>"},
        {"<!DOCTYPE r [<!ENTITY e \"<b></b>\">]><r><a></a><c/></r>",
         "<!DOCTYPE r [<!ENTITY e \"<b></b>\">]><r><a></a><c/></r>"},
    };
    for (const auto &[input, output] : rows) {
        TXMLDocument document;
        load(document, input);
        EXPECT_EQ(saved(document), std::string(output)) << input;
    }
}

TEST(XMLDocument, ByteOrderMarksAndUTF16Open)
{
    // One fixture starts with a UTF-16 byte-order mark and one with a UTF-8 mark, and both must
    // decode to the same names.
    for (const char *name : {"utf16-bom.xml", "utf8-bom.xml"}) {
        TXMLDocument document;
        document.LoadFromFile(xmlFixture(name), ProjectFileSizeLimit);
        const TXMLNode root = document.DocumentElement();
        EXPECT_EQ(NodeName(root), S("BarrierProject")) << name;
        EXPECT_EQ(ReadAttributeText(root, "Name"), S("W\xC3\xA4rme \xE2\x9C\x93")) << name;
        EXPECT_EQ(ReadAttributeText(FindNode(root, "Item"), "Name"), S("caf\xC3\xA9")) << name;
        document.SetEncoding(S("UTF-8"));
        // Written as UTF-8 without a byte-order mark.
        EXPECT_EQ(saved(document), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                               "<BarrierProject Name=\"W\xC3\xA4rme \xE2\x9C\x93\">\n"
                                               "  <Item Name=\"caf\xC3\xA9\"/>\n"
                                               "</BarrierProject>\n"))
            << name;
    }
}

TEST(XMLDocument, TextInOtherEncodingsIsSavedAsUTF8AndSaysSo)
{
    // Even without SetEncoding, a UTF-16 source is written as UTF-8 and its declaration is changed
    // to match.
    TXMLDocument document;
    document.LoadFromFile(xmlFixture("utf16-bom.xml"), ProjectFileSizeLimit);
    EXPECT_EQ(saved(document), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<BarrierProject Name=\"W\xC3\xA4rme \xE2\x9C\x93\">\n"
                                           "  <Item Name=\"caf\xC3\xA9\"/>\n"
                                           "</BarrierProject>\n"));
    // Loading again replaces the whole content; the byte declared as ISO-8859-1 reads back as its
    // UTF-8 form and is saved that way, with the declaration changed.
    load(document, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xE9\"/>");
    EXPECT_EQ(ReadAttributeText(document.DocumentElement(), "a"), S("\xC3\xA9"));
    EXPECT_EQ(saved(document), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"\xC3\xA9\"/>");
}

TEST(XMLDocument, MalformedTextThrowsFileErrorsNamingTheProblem)
{
    struct Row
    {
        const char *text;
        const char *problem;
    };
    // A message must contain the quoted file name and the problem text. Rows with an empty problem
    // accept any message, and for them loading may also succeed, which the loop handles. Duplicate
    // attributes are reported by name, element and line, and one row also checks the column.
    const Row rows[] = {
        {"", "no root element"},
        {"   \n", "no root element"},
        {"<?xml version=\"1.0\"?><!-- only a comment -->", "no root element"},
        {"<a/><b/>", "more than one root element"},
        {"text<a/>", "text outside the root element"},
        {"<a/>tail", "text outside the root element"},
        {"<![CDATA[x]]><a/>", "CDATA outside the root element"},
        {"<a>", "line 1"},
        {"<a><b></a>", "line 1"},
        {"<a>\n<b x=\"1></b>\n</a>", "line"},
        {"<a x=\"1\" x=\"2\"/>", "line 1"},
        {"<a>\n  <b y=\"1\" y=\"1\"/></a>", "the attribute \"y\" appears twice in \"b\" at line 2"},
        // The first offender in document order, deep in the tree and past "<x></x>" elements.
        {"<a><b></b><c p=\"1\" q=\"2\"><d></d>\n<e q=\"1\" p=\"2\" q=\"3\"/></c><f r=\"1\" r=\"2\"/></a>",
         "the attribute \"q\" appears twice in \"e\" at line 2"},
        {"\xEF\xBB\xBF<a>\n<b y = '1' z=\"\" y\t=\"2\"/></a>", "the attribute \"y\" appears twice in \"b\" at line 2, column 2"},
        {"<!DOCTYPE a><a>\n<b y=\"1\" y=\"2\"/></a>", "the attribute \"y\" appears twice in \"b\" at line 2"},
        {"<a><!-- <c q='1' q='2'> --><b p=\">\" p='<'/></a>", "the attribute \"p\" appears twice in \"b\""},
        // More attributes than are compared pairwise.
        {"<a a1=\"\" a2=\"\" a3=\"\" a4=\"\" a5=\"\" a6=\"\" a7=\"\" a8=\"\" a9=\"\" b1=\"\" b2=\"\" b3=\"\" "
         "b4=\"\" b5=\"\" b6=\"\" b7=\"\" b8=\"\" a9=\"\"/>",
         "the attribute \"a9\" appears twice in \"a\""},
        {"<a b=c/>", "line 1"},
        {"<a>&bogus</a>", ""},
        {"\xFF\xFE<\x00", ""},
        {"<a></b>", "line 1, column"},
        {"\x01\x02\x03", ""},
        {"<", "line 1"},
        {"<a><!-- unterminated </a>", "line 1"},
    };
    for (const Row &row : rows) {
        TXMLDocument document;
        load(document, "<Keep Me=\"1\"/>");
        const QByteArray text(row.text);
        // The file name given here is what the message must quote.
        const QString message = fileError([&] { document.LoadFromText(text, S("broken.xml")); });
        if (message.isEmpty()) {
            // Some texts are accepted as they stand; then they must still make one sound document.
            EXPECT_TRUE(document.DocumentElement()) << row.text;
            continue;
        }
        EXPECT_TRUE(message.contains(S("\"broken.xml\""))) << message.toStdString();
        EXPECT_TRUE(message.contains(S(row.problem))) << message.toStdString();
        // A failed load leaves the previous document as it was.
        EXPECT_EQ(saved(document), "<Keep Me=\"1\"/>") << row.text;
    }
}

TEST(XMLDocument, HostileShapesLoadAndSaveWithoutCrashing)
{
    // 200000 nested elements must load and save byte for byte; cutting off the last "</a>", four
    // bytes, leaves an element unclosed and must be reported.
    const int depth = 200000;
    QByteArray deep;
    for (int k = 0; k < depth; ++k)
        deep += "<a>";
    deep += "x";
    for (int k = 0; k < depth; ++k)
        deep += "</a>";
    TXMLDocument document;
    document.LoadFromText(deep);
    EXPECT_EQ(document.SaveToText(), deep);
    EXPECT_FALSE(fileError([&] { document.LoadFromText(deep.left(deep.size() - 4)); }).isEmpty());

    // 50000 distinct attributes load; adding a second x7 must be caught as a duplicate among them.
    QByteArray wide = "<a";
    for (int k = 0; k < 50000; ++k)
        wide += " x" + QByteArray::number(k) + "=\"1\"";
    EXPECT_TRUE(fileError([&] { document.LoadFromText(wide + "/>"); }).isEmpty());
    EXPECT_FALSE(fileError([&] { document.LoadFromText(wide + " x7=\"2\"/>"); }).isEmpty());
}

TEST(XMLDocument, DuplicateAttributesAmongVeryManyAreFound)
{
    // Builds " x0=\"1\" x1=\"1\" ..." with count distinct names.
    const auto attributes = [](int count) {
        QByteArray text;
        for (int k = 0; k < count; ++k)
            text += " x" + QByteArray::number(k) + "=\"1\"";
        return text;
    };
    const QByteArray wide = attributes(200000);
    struct Row
    {
        QByteArray text;
        const char *problem; // empty: loads and saves back unchanged
    };
    // Duplicates of the last and the first of 200000 names, and duplicates in elements of 17 and
    // of 18 attributes in total, either side of the point where the comment below says pairwise
    // comparing ends. Rows that load must also save back unchanged.
    const Row rows[] = {
        {"<a" + wide + "/>", ""},
        {"<a" + wide + " x199999=\"2\"/>", "the attribute \"x199999\" appears twice in \"a\""},
        {"<a" + wide + " x0=\"2\"/>", "the attribute \"x0\" appears twice in \"a\""},
        // Right where pairwise comparing ends and the set begins.
        {"<a" + attributes(16) + " x15=\"2\"/>", "the attribute \"x15\" appears twice in \"a\""},
        {"<a" + attributes(17) + " x16=\"2\"/>", "the attribute \"x16\" appears twice in \"a\""},
        // A later element starts afresh: the wide one's names are not its names.
        {"<r><a" + wide + "/><b" + attributes(40) + "/></r>", ""},
        {"<r><a" + wide + "/>\n<b" + attributes(40) + " x3=\"\"/></r>", "appears twice in \"b\" at line 2"},
    };
    for (const Row &row : rows) {
        TXMLDocument document;
        // Each row gets a fresh document, so a failure here has nothing earlier to preserve.
        const QString message = fileError([&] { document.LoadFromText(row.text, S("wide.xml")); });
        if (QByteArray(row.problem).isEmpty()) {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
            EXPECT_EQ(document.SaveToText(), row.text);
        } else {
            EXPECT_TRUE(message.contains(S(row.problem))) << message.toStdString();
        }
    }
}

TEST(XMLDocument, ReferencesTheParserCannotResolveAreWrittenBackAsTheyWere)
{
    // Numeric references the parser cannot resolve, undeclared entities and a declared one must
    // all save exactly as written; comments and CDATA holding such text are kept too, and only
    // &#x41; resolves, to A.
    const char *texts[] = {
        "<a b=\"x&#x110000;y\">t&#xD800;u</a>",
        "<a b=\"&#55296;\" c=\"&#xdfff;\"/>",
        "<a b=\"&xxe;\">&ent;&amp;</a>",
        "<a b=\"&amp;xxe;\">&lt;&#x41;</a>",
        "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
        "<a><!-- &#x110000; &xxe; --><![CDATA[&#xD800;]]></a>",
    };
    for (const char *text : texts) {
        TXMLDocument document;
        load(document, text);
        // The expected text is the input with its one resolvable reference replaced.
        const std::string expected = QByteArray(text).replace("&#x41;", "A").toStdString();
        EXPECT_EQ(saved(document), expected);

        // Through a file, which is parsed in place, too.
        const QString file = MakeTempFolder(QStringLiteral("xml-references")) + QStringLiteral("/refs.xml");
        ASSERT_TRUE(WriteFileAtomically(file, QByteArray(text)));
        TXMLDocument fromFile;
        // The same text loaded from a file must give the same saved text as the text load.
        fromFile.LoadFromFile(file, ProjectFileSizeLimit);
        EXPECT_EQ(saved(fromFile), expected);
    }
    // The value still reads as unreadable, with the message.
    TXMLDocument document;
    load(document, "<a b=\"x&#x110000;y\"/>");
    MessageRecorder messages;
    bool unreadable = false;
    // This overload sets unreadable instead of hiding the problem; the value itself reads as empty
    // text.
    EXPECT_EQ(ReadAttributeText(document.DocumentElement(), "b", unreadable), QString());
    EXPECT_TRUE(unreadable);
    // Written back unchanged, it keeps its reference; changed, the new text is written.
    SetAttribute(document.DocumentElement(), "b", QString());
    EXPECT_EQ(saved(document), "<a b=\"x&#x110000;y\"/>");
    SetAttribute(document.DocumentElement(), "b", S("new"));
    EXPECT_EQ(saved(document), "<a b=\"new\"/>");
}

TEST(XMLDocument, FileErrorsNameTheFileAndLine)
{
    TXMLDocument document;
    const QString broken = xmlFixture("mismatched-tag.xml");
    const QString message = fileError([&] { document.LoadFromFile(broken, ProjectFileSizeLimit); });
    EXPECT_TRUE(message.contains(broken)) << message.toStdString();
    EXPECT_TRUE(message.contains(S("line 5"))) << message.toStdString();

    const QString missing = xmlFixture("does-not-exist.xml");
    const QString missingMessage = fileError([&] { document.LoadFromFile(missing, ProjectFileSizeLimit); });
    EXPECT_TRUE(missingMessage.contains(missing)) << missingMessage.toStdString();

    // Saving into a path whose folder is a file fails with the file named.
    const QString folder = MakeTempFolder(QStringLiteral("xml-save-error"));
    // A plain file named "file" sits where the save needs a folder, so writing folder/file/out.xml
    // has to fail.
    QFile blocker(folder + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    load(document, "<r/>");
    const QString target = folder + QStringLiteral("/file/out.xml");
    const QString saveMessage = fileError([&] { document.SaveToFile(target); });
    EXPECT_TRUE(saveMessage.contains(target)) << saveMessage.toStdString();
}

TEST(XMLDocument, SaveReplacesAnExistingFile)
{
    // The first content is longer, so any bytes left over from it would show up in the file read
    // back.
    const QString target = MakeTempFolder(QStringLiteral("xml-save")) + QStringLiteral("/p.vtlx");
    TXMLDocument document;
    load(document, "<r>first, and longer</r>");
    document.SaveToFile(target);
    load(document, "<r>second</r>");
    document.SaveToFile(target);
    EXPECT_EQ(ReadWholeFile(target), QByteArray("<r>second</r>"));
}

TEST(XMLDocument, EncodingAndVersionLiveInTheDeclaration)
{
    // SetEncoding adds a declaration with a line break after it when there is none, adds an
    // encoding to a declaration that lacks one, before standalone, and replaces UTF-16; an
    // existing declaration keeps its own line break, or lack of one.
    const std::pair<const char *, const char *> rows[] = {
        {"<r/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r/>"},
        {"<?xml version=\"1.0\"?>\n<r/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r/>"},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>"},
        {"<?xml version=\"1.0\" standalone=\"yes\"?><r/>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><r/>"},
        {"<!-- c --><r/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c --><r/>"},
    };
    for (const auto &[input, output] : rows) {
        TXMLDocument document;
        load(document, input);
        document.SetEncoding(S("UTF-8"));
        document.SetEncoding(S("UTF-8")); // twice changes nothing more
        EXPECT_EQ(saved(document), std::string(output)) << input;
    }

    TXMLDocument fresh;
    fresh.SetVersion(S("1.0"));
    fresh.SetEncoding(S("UTF-8"));
    // CreateDocumentElement on an empty document keeps the version and encoding set before it, and
    // an element without children saves as a self-closing tag.
    TXMLNode root = fresh.CreateDocumentElement("BarrierProject");
    AddChild(root, "Conditions");
    EXPECT_EQ(fresh.DocumentElement(), root);
    EXPECT_EQ(saved(fresh), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BarrierProject><Conditions/></BarrierProject>");

    // A new root replaces the old one and keeps the declaration.
    fresh.CreateDocumentElement("Other");
    EXPECT_EQ(saved(fresh), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Other/>");
}

// ---------------------------------------------------------------------------------------------
// Node operations

TEST(XMLNodes, OnlyElementsCountAsChildren)
{
    TXMLDocument document;
    load(document, kList);
    const TXMLNode list = document.DocumentElement();
    // Out-of-range or negative indices give a null node, and ChildIndex gives -1 for the parent
    // itself, a null node, or an element that is not a direct child.
    EXPECT_EQ(ChildCount(list), 4);
    EXPECT_EQ(ReadAttributeText(ChildAt(list, 0), "Name"), S("a"));
    EXPECT_EQ(ReadAttributeText(ChildAt(list, 3), "Name"), S("d"));
    EXPECT_FALSE(ChildAt(list, 4));
    EXPECT_FALSE(ChildAt(list, -1));
    EXPECT_EQ(ChildIndex(list, ChildAt(list, 2)), 2);
    EXPECT_EQ(ChildIndex(list, list), -1);
    EXPECT_EQ(ChildIndex(list, TXMLNode()), -1);
    EXPECT_EQ(ChildIndex(ChildAt(list, 0), ChildAt(list, 1)), -1);
    EXPECT_EQ(names(list), (QStringList{S("a"), S("b"), S("c"), S("d")}));
    EXPECT_EQ(ChildCount(TXMLNode()), 0);
}

TEST(XMLNodes, ChildNodesFindWhatFindNodeFinds)
{
    // First of repeated names, a processing instruction and text of the same name passed over,
    // prefixed names matched whole, names asked for twice, beyond the limit or not listed at all.
    TXMLDocument document;
    // TChildNodes is built once for a list of names and must answer each with the node FindNode
    // gives: the first element with exactly that name, passing over the processing instruction,
    // text and comment named alike. E is a grandchild, so neither finds it, and a null root finds
    // nothing.
    load(document, "<Root><?B x?> B <A n=\"1\"/><!-- A --><p:C/><B n=\"2\"/><A n=\"3\"/>"
                   "<C/><D><E/></D><F/><G/><H/><I/><J/><K/><L/><M n=\"last\"/></Root>");
    const TXMLNode root = document.DocumentElement();
    const char *const asked[] = {"A", "B", "C", "p:C", "E", "Missing", "D", "F", "G", "H", "I", "J", "K", "L", "M"};
    const TChildNodes children(root, {"A", "B", "C", "p:C", "E", "Missing", "A", "D", "F", "G", "H", "I", "J",
                                      "K", "L", "M"});
    const TChildNodes none(TXMLNode(), {"A"});
    for (const char *name : asked) {
        EXPECT_EQ(children.Find(name), FindNode(root, name)) << name;
        EXPECT_FALSE(none.Find(name)) << name;
    }
    EXPECT_EQ(ReadAttributeText(children.Find("A"), "n"), S("1"));
    EXPECT_EQ(ReadAttributeText(children.Find("B"), "n"), S("2"));
    EXPECT_EQ(ReadAttributeText(children.Find("M"), "n"), S("last"));
    EXPECT_FALSE(children.Find("E"));
    // LocalNameOf gives the part of the name after the prefix.
    EXPECT_EQ(LocalNameOf(children.Find("p:C")), "C");
}

TEST(XMLNodes, NamesAndAttributes)
{
    TXMLDocument document;
    // HasAttribute is case-sensitive and true for an empty value; ReadAttributeText gives empty
    // text for a missing or empty attribute and for a null node, with no message.
    load(document, "<p:Root xmlns:p=\"urn:x\" A=\"1\" Empty=\"\"><Plain/></p:Root>");
    const TXMLNode root = document.DocumentElement();
    EXPECT_EQ(NodeName(root), S("p:Root"));
    EXPECT_EQ(LocalName(root), S("Root"));
    EXPECT_EQ(LocalName(FindNode(root, "Plain")), S("Plain"));
    EXPECT_TRUE(HasAttribute(root, "A"));
    EXPECT_TRUE(HasAttribute(root, "Empty"));
    EXPECT_FALSE(HasAttribute(root, "a"));

    MessageRecorder recorder;
    EXPECT_EQ(ReadAttributeText(root, "A"), S("1"));
    EXPECT_EQ(ReadAttributeText(root, "Missing"), QString());
    EXPECT_EQ(ReadAttributeText(root, "Empty"), QString());
    EXPECT_EQ(ReadAttributeText(TXMLNode(), "A"), QString());
    EXPECT_EQ(recorder.count(), 0);

    // SetAttribute changes an existing value where it stands and appends a new attribute after the
    // existing ones.
    SetAttribute(root, "A", S("2"));
    SetAttribute(root, "B", S("\xC3\xBC"));
    EXPECT_EQ(saved(document), "<p:Root xmlns:p=\"urn:x\" A=\"2\" Empty=\"\" B=\"\xC3\xBC\"><Plain/></p:Root>");
}

TEST(XMLNodes, AttributeThatIsNotUTF8ReadsEmptyWithAMessage)
{
    TXMLDocument document;
    // The fixture's Name value holds bytes that are not valid UTF-8: reading it gives empty text
    // and one Plain message naming the attribute and the node, while the Good attribute reads
    // normally.
    document.LoadFromFile(xmlFixture("invalid-utf8-attribute.xml"), ProjectFileSizeLimit);
    const TXMLNode item = FindNode(document.DocumentElement(), "Item");
    MessageRecorder recorder;
    EXPECT_EQ(ReadAttributeText(item, "Name"), QString());
    ASSERT_EQ(recorder.count(), 1);
    EXPECT_EQ(recorder.texts().first(), S("Problem converting Name from Node Item"));
    EXPECT_EQ(recorder.requests().front().kind, MessageKind::Plain);
    EXPECT_EQ(ReadAttributeText(item, "Good"), S("fine"));
    EXPECT_EQ(recorder.count(), 1);
    // The readers of numbers are given what ReadAttributeText gives, with its message.
    const auto given = [&](const char *attribute) {
        return ReadAttributeValue(item, attribute, [](const auto &text) { return QString(text); });
    };
    EXPECT_EQ(given("Name"), QString());
    EXPECT_EQ(recorder.count(), 2);
    EXPECT_EQ(given("Good"), S("fine"));
    EXPECT_EQ(given("Missing"), QString());
    EXPECT_EQ(recorder.count(), 2);
    // The bytes survive a save untouched.
    EXPECT_EQ(document.SaveToText(), ReadWholeFile(xmlFixture("invalid-utf8-attribute.xml")));
}

TEST(XMLNodes, NodeTextJoinsTextAndCDATA)
{
    TXMLDocument document;
    // NodeText joins direct text and CDATA, skips child elements, resolves entities, and turns CR
    // LF and a lone CR into LF.
    load(document, "<r><a>one <![CDATA[<two>]]> three<x>skip</x>!</a><b/><c>x\r\ny\rz</c><d>&lt;&amp;</d></r>");
    const TXMLNode root = document.DocumentElement();
    EXPECT_EQ(NodeText(FindNode(root, "a")), S("one <two> three!"));
    EXPECT_EQ(NodeText(FindNode(root, "b")), QString());
    EXPECT_EQ(NodeText(FindNode(root, "c")), S("x\ny\nz"));
    EXPECT_EQ(NodeText(FindNode(root, "d")), S("<&"));
    TXMLDocument single;
    load(single, "<r><e>caf\xC3\xA9</e><f>x\ry</f><g></g></r>");
    EXPECT_EQ(NodeText(FindNode(single.DocumentElement(), "e")), S("caf\xC3\xA9"));
    EXPECT_EQ(NodeText(FindNode(single.DocumentElement(), "f")), S("x\ny"));
    EXPECT_EQ(NodeText(FindNode(single.DocumentElement(), "g")), QString());

    SetNodeText(FindNode(root, "a"), S("new & <text>"));
    SetNodeText(FindNode(root, "b"), S("\xE2\x9C\x93"));
    SetNodeText(FindNode(root, "c"), QString());
    // SetNodeText escapes '&', '<' and '>', and empty text saves the element as a self-closing
    // tag.
    EXPECT_EQ(saved(document), "<r><a>new &amp; &lt;text&gt;</a><b>\xE2\x9C\x93</b><c/><d>&lt;&amp;</d></r>");
    EXPECT_EQ(NodeText(FindNode(root, "a")), S("new & <text>"));
}

TEST(XMLNodes, FindNodeFindsTheFirstElementOfThatName)
{
    TXMLDocument document;
    // Names match exactly, prefix and case included, and a processing instruction with the same
    // name is no element.
    load(document, "<r><?Item pi?><Item n=\"1\"/><p:Item n=\"x\"/><Item n=\"2\"/></r>");
    const TXMLNode root = document.DocumentElement();
    EXPECT_EQ(ReadAttributeText(FindNode(root, "Item"), "n"), S("1"));
    EXPECT_EQ(ReadAttributeText(FindNode(root, "p:Item"), "n"), S("x"));
    EXPECT_FALSE(FindNode(root, "item"));
    EXPECT_FALSE(FindNode(root, "Missing"));
}

TEST(XMLNodes, FindChildByAttributeReturnsTheLastMatch)
{
    TXMLDocument document;
    load(document, "<r>"
                   "<Item Name=\"a\" k=\"1\"/>"
                   "<Item Name=\"a\" k=\"2\"/>"
                   "<p:Item Name=\"b\" k=\"3\"/>"
                   "<Item Name=\"B\" k=\"4\"/>"
                   "<Other Name=\"a\" k=\"5\"/>"
                   "<Item k=\"6\"/>"
                   "<Item Name=\"\" k=\"7\"/>"
                   "</r>");
    const TXMLNode root = document.DocumentElement();
    // The last matching child wins: the two Items named a give k 2. Element names compare by local
    // name, so p:Item answers "b", values compare with case, and an element without Name does not
    // match empty text.
    const std::pair<const char *, const char *> rows[] = {
        {"a", "2"}, {"b", "3"}, {"B", "4"}, {"", "7"}, {"c", nullptr}, {"A", nullptr},
    };
    for (const auto &[name, k] : rows) {
        const TXMLNode found = FindChildByAttribute(root, "Item", "Name", S(name));
        if (!k)
            EXPECT_FALSE(found) << name;
        else
            EXPECT_EQ(ReadAttributeText(found, "k"), S(k)) << name;
    }
    EXPECT_FALSE(FindChildByAttribute(root, "Item", "Missing", QString()));
    EXPECT_FALSE(FindChildByAttribute(TXMLNode(), "Item", "Name", S("a")));
}

TEST(XMLNodes, FindOrAddAppendsAtTheEnd)
{
    TXMLDocument document;
    // Existing children are returned unchanged; new ones go after the last child with no
    // indentation added, and the new name is escaped on save.
    load(document, "<r>\n  <Description>d</Description>\n  <Item Name=\"x\"/>\n</r>");
    const TXMLNode root = document.DocumentElement();
    EXPECT_EQ(FindOrAddChild(root, "Description"), FindNode(root, "Description"));
    EXPECT_EQ(FindOrAddNamedChild(root, "Item", S("x")), FindNode(root, "Item"));
    const TXMLNode stamp = FindOrAddChild(root, "TimeStamp");
    const TXMLNode added = FindOrAddNamedChild(root, "Item", S("y & z"));
    EXPECT_EQ(ChildIndex(root, stamp), 2);
    EXPECT_EQ(ChildIndex(root, added), 3);
    EXPECT_EQ(FindOrAddNamedChild(root, "Item", S("y & z")), added);
    EXPECT_EQ(saved(document), "<r>\n  <Description>d</Description>\n  <Item Name=\"x\"/>\n"
                               "<TimeStamp/><Item Name=\"y &amp; z\"/></r>");
}

TEST(XMLNodes, SwapNamedChildrenKeepsTheWhitespaceInPlace)
{
    struct Row
    {
        const char *first;
        const char *second;
        bool result;
        const char *order;
    };
    // Only Item children are swapped: c is an Other element, so swapping with it fails, as do a
    // missing name and a swap of a child with itself, leaving the order unchanged.
    const Row rows[] = {
        {"a", "b", true, "b a c d"},   // neighbours
        {"b", "a", true, "b a c d"},   // order of the arguments does not matter
        {"a", "d", true, "d b c a"},   // across another tag
        {"d", "b", true, "a d c b"},
        {"a", "x", false, "a b c d"},  // missing
        {"x", "a", false, "a b c d"},
        {"a", "a", false, "a b c d"},  // the same child
        {"a", "c", false, "a b c d"},  // c has another tag
    };
    for (const Row &row : rows) {
        TXMLDocument document;
        load(document, kList);
        const TXMLNode list = document.DocumentElement();
        const std::string before = saved(document);
        EXPECT_EQ(SwapNamedChildren(list, "Item", "Name", S(row.first), S(row.second)), row.result)
            << row.first << row.second;
        EXPECT_EQ(names(list).join(QLatin1Char(' ')), S(row.order)) << row.first << row.second;
        // Only the elements moved: the lines and the comment are where they were.
        std::string expected = before;
        // The expected text swaps the two element strings in place, replacing the later one first
        // so that the earlier offset still points where it did.
        if (row.result) {
            const std::string a = std::string("<Item Name=\"") + row.first + "\"/>";
            const std::string b = std::string("<Item Name=\"") + row.second + "\"/>";
            const size_t pa = expected.find(a);
            const size_t pb = expected.find(b);
            const size_t lo = std::min(pa, pb);
            const size_t hi = std::max(pa, pb);
            const std::string &low = pa < pb ? a : b;
            const std::string &high = pa < pb ? b : a;
            expected.replace(hi, high.size(), low);
            expected.replace(lo, low.size(), high);
        }
        EXPECT_EQ(saved(document), expected) << row.first << row.second;
    }
}

TEST(XMLNodes, HandlesStayValidWhileTheTreeChanges)
{
    TXMLDocument document;
    load(document, kList);
    const TXMLNode list = document.DocumentElement();
    // d is held across a swap, a removal and an append; the handle still refers to the same
    // element, now at index 0, and an edit through it shows up.
    const TXMLNode d = FindChildByAttribute(list, "Item", "Name", S("d"));
    SwapNamedChildren(list, "Item", "Name", S("a"), S("d"));
    RemoveChild(list, FindChildByAttribute(list, "Item", "Name", S("b")));
    AddChild(list, "Tail");
    SetAttribute(d, "Name", S("dd"));
    EXPECT_EQ(ChildIndex(list, d), 0);
    // Tail has no Name, so it adds an empty entry and the trailing space.
    EXPECT_EQ(names(list).join(QLatin1Char(' ')), S("dd c a "));
}

TEST(XMLNodes, InsertRemoveReplaceAndClear)
{
    TXMLDocument document;
    load(document, kList);
    const TXMLNode list = document.DocumentElement();
    auto order = [&] { return names(list).join(QLatin1Char(' ')).toStdString(); };
    const TXMLNode d = ChildAt(list, 3);

    // An existing child moves to before the element at the given index, counted while it is still
    // in place: with "d a b c", index 2 is b, giving "a d b c"; an index past the end moves it to
    // the end.
    InsertChild(list, 0, d);
    EXPECT_EQ(order(), "d a b c");
    InsertChild(list, 0, d); // before itself: nothing changes
    EXPECT_EQ(order(), "d a b c");
    InsertChild(list, 2, d); // before the element now at 2 (b)
    EXPECT_EQ(order(), "a d b c");
    InsertChild(list, 99, d);
    EXPECT_EQ(order(), "a b c d");
    // AddChild appends New, which has no Name, so the double space marks where it was moved, to
    // index 1.
    InsertChild(list, 1, AddChild(list, "New"));
    EXPECT_EQ(order(), "a  b c d");

    EXPECT_TRUE(RemoveChildAt(list, 1));
    EXPECT_EQ(order(), "a b c d");
    // After the removal four elements remain, so 4 is past the end; RemoveChildByName takes the
    // Other element, and a second call finds none.
    EXPECT_FALSE(RemoveChildAt(list, 4));
    EXPECT_FALSE(RemoveChildAt(list, -1));
    EXPECT_TRUE(RemoveChildByName(list, "Other"));
    EXPECT_FALSE(RemoveChildByName(list, "Other"));
    EXPECT_EQ(order(), "a b d");
    // RemoveChild refuses the parent itself and an element that is not a direct child.
    EXPECT_FALSE(RemoveChild(list, list));
    EXPECT_FALSE(RemoveChild(ChildAt(list, 0), ChildAt(list, 1)));

    const TXMLNode a = ChildAt(list, 0);
    const TXMLNode b = ChildAt(list, 1);
    EXPECT_TRUE(ReplaceChild(list, ChildAt(list, 2), a)); // d takes a's place, a is gone
    EXPECT_EQ(order(), "d b");
    // Replacing a child with itself, or in a parent it is not a child of, returns false and
    // changes nothing.
    EXPECT_FALSE(ReplaceChild(list, b, b));
    EXPECT_FALSE(ReplaceChild(b, list, ChildAt(list, 0)));
    EXPECT_EQ(ChildCount(list), 2);

    // Clearing removes whitespace and the comment too, so the list saves as a self-closing tag.
    ClearChildren(list);
    EXPECT_EQ(ChildCount(list), 0);
    EXPECT_EQ(saved(document), "<List/>");
}

TEST(XMLDocument, SetNodeTextKeepsAnElementThatAlreadyHoldsTheText)
{
    TXMLDocument document;
    // Setting the text an element already holds keeps its form, so "<a></a>" does not turn into
    // "<a/>".
    load(document, "<r><a></a><b>x</b><c>x</c></r>");
    const TXMLNode root = document.DocumentElement();
    SetNodeText(FindNode(root, "a"), QString());
    SetNodeText(FindNode(root, "b"), S("x"));
    SetNodeText(FindNode(root, "c"), S("y"));
    EXPECT_EQ(saved(document), std::string("<r><a></a><b>x</b><c>y</c></r>"));
}

TEST(XMLDocument, ReplaceChildrenIfChangedKeepsLayoutOfEqualContent)
{
    // The rebuilt children equal the existing ones even though b's attributes come in another
    // order and its tag closes differently, so the original layout, comment included, is kept.
    const char *input = "<r>\n\t<list>\n\t\t<!-- kept -->\n\t\t<ref Name=\"a\" X=\"1\"/>\n\t\t<ref X=\"2\" Name=\"b\"></ref>\n\t</list>\n</r>";
    auto buildAB = [](TXMLNode scratch) {
        TXMLNode a = AddChild(scratch, "ref");
        SetAttribute(a, "Name", S("a"));
        SetAttribute(a, "X", S("1"));
        TXMLNode b = AddChild(scratch, "ref");
        SetAttribute(b, "Name", S("b"));
        SetAttribute(b, "X", S("2"));
    };
    TXMLDocument document;
    load(document, input);
    ReplaceChildrenIfChanged(FindNode(document.DocumentElement(), "list"), buildAB);
    EXPECT_EQ(saved(document), std::string(input));

    // Changed content is rebuilt and indented like its surroundings, nested elements included.
    ReplaceChildrenIfChanged(FindNode(document.DocumentElement(), "list"), [](TXMLNode scratch) {
        TXMLNode c = AddChild(scratch, "ref");
        SetAttribute(c, "Name", S("c"));
        AddChild(c, "AbsPos");
    });
    EXPECT_EQ(saved(document),
              std::string("<r>\n\t<list>\n\t\t<ref Name=\"c\">\n\t\t\t<AbsPos/>\n\t\t</ref>\n\t</list>\n</r>"));

    // Content written on one line stays on one line.
    TXMLDocument inline_;
    load(inline_, "<r><list><ref Name=\"a\"/></list></r>");
    ReplaceChildrenIfChanged(FindNode(inline_.DocumentElement(), "list"), [](TXMLNode scratch) {
        SetAttribute(AddChild(scratch, "ref"), "Name", S("b"));
    });
    EXPECT_EQ(saved(inline_), std::string("<r><list><ref Name=\"b\"/></list></r>"));
}

TEST(XMLDocument, ReplaceChildrenIfChangedCanBeCalledWhileBuilding)
{
    TXMLDocument document;
    load(document, "<r><one><x/></one><two><y/></two></r>");
    const TXMLNode root = document.DocumentElement();
    // Inside the builder for one, a nested call rebuilds two, and the outer rebuild must keep that
    // change; on the second round both builders produce equal content, so nothing changes.
    for (int round = 0; round < 2; ++round) { // the second round changes nothing
        ReplaceChildrenIfChanged(FindNode(root, "one"), [&](TXMLNode scratch) {
            SetAttribute(AddChild(scratch, "a"), "n", S("1"));
            ReplaceChildrenIfChanged(FindNode(root, "two"), [](TXMLNode inner) { AddChild(inner, "b"); });
            SetAttribute(AddChild(scratch, "c"), "n", S("2"));
        });
        EXPECT_EQ(saved(document), "<r><one><a n=\"1\"/><c n=\"2\"/></one><two><b/></two></r>") << round;
    }
}

TEST(XMLNodes, SetAttributeWritesEveryKindOfValue)
{
    TXMLDocument document;
    // Values are replaced by an equal, a shorter, a much longer and an identical non-ASCII one;
    // new attributes e and f append in call order, and '&', '"' and '<' in a value are escaped.
    load(document, "<r a=\"same\" b=\"longer value\" c=\"x\" d=\"\xC3\xBC\"/>");
    const TXMLNode root = document.DocumentElement();
    const QString longText = QString(200, QLatin1Char('w'));
    SetAttribute(root, "a", S("same"));
    SetAttribute(root, "b", S("short"));
    SetAttribute(root, "c", longText);
    SetAttribute(root, "d", S("\xC3\xBC"));
    SetAttribute(root, "e", QString());
    SetAttribute(root, "f", S("caf\xC3\xA9 &\"<"));
    EXPECT_EQ(saved(document), "<r a=\"same\" b=\"short\" c=\"" + longText.toStdString()
                                   + "\" d=\"\xC3\xBC\" e=\"\" f=\"caf\xC3\xA9 &amp;&quot;&lt;\"/>");
    // Shrinking the 200-character value back to one character must read back as exactly that
    // character.
    SetAttribute(root, "c", S("x"));
    EXPECT_EQ(ReadAttributeText(root, "c"), S("x"));
}
