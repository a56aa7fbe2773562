/*
 * Publishes the hostile_markup fixture into temporary folders and checks the output as XML: every
 * page must parse with pugixml, carry no active content and link only to files that exist. The
 * helpers in the anonymous namespace share the work: publish opens the fixture and writes the
 * pages, filesIn lists what was written, parsePage loads one page, and expectInert and collect
 * walk its element tree recursively. Later tests read single diagram and table pages. Others drive
 * PublishProject directly against prepared targets, a progress callback that cancels, and a full
 * file system, then check what is left on disk.
 */
#include "publish/publisher.h"

#include "appearance/graphicsoptions.h"
#include "options/options.h"
#include "support/environment.h"
#include "support/errors.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Holds the project that one publish call opened, together with the pages folder it published
// into.
struct Published
{
    TOpenedProject opened;
    QString folder;
};

// Opens fixture from the test data, publishes it into a pages subfolder of a fresh temp folder and
// returns both; descriptions goes straight into the publish options. Load and publish are checked
// with EXPECT, so a failure is reported and the test goes on.
Published publish(const char *fixture, const QString &folderName, bool descriptions = false)
{
    Published result;
    const QString file = TestDataPath(QString::fromUtf8(fixture));
    result.opened = OpenProjectWithOptions(file);
    EXPECT_TRUE(result.opened.Loaded) << fixture;
    result.folder = MakeTempFolder(folderName) + QStringLiteral("/pages");
    PublishOptions options;
    options.projectFile = file;
    options.projectDirectory = QFileInfo(file).absolutePath();
    options.descriptions = descriptions;
    EXPECT_EQ(PublishProject(*result.opened.Project, result.folder, options), PublishResult::Done);
    return result;
}

// Sorted names of the plain files in folder, hidden ones included, without subfolders or the dot
// entries; sorting keeps failure messages in a stable order.
QStringList filesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

/// An address that a click could run as script: its scheme, as browsers read it, is not one of ours.
bool runsSomething(const QString &address)
{
    // Drops every character at or below U+0020 (spaces, tabs, newlines, control characters) and
    // lowercases the rest, so " Java\tScript:x" compacts to "javascript:x" and still counts as
    // having a scheme.
    QString compact;
    for (const QChar c : address)
        if (c.unicode() > 0x20)
            compact += c.toLower();
    const qsizetype colon = compact.indexOf(QLatin1Char(':'));
    const qsizetype slash = compact.indexOf(QLatin1Char('/'));
    // No colon means a relative address, and a slash before the first colon means the colon lies
    // in a path, as in "./a:b.html"; neither has a scheme.
    if (colon < 0 || (slash >= 0 && slash < colon))
        return false;
    const QString scheme = compact.left(colon);
    // Only http, https and file pass; "javascript:alert(9)" yields scheme "javascript" and returns
    // true, as any other scheme would.
    return scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("file");
}

/// Every way file text could become active in a page: script elements other than our two files,
/// event handler attributes, style elements or attributes, links that run script.
void expectInert(const pugi::xml_node &node, const QString &page)
{
    for (const pugi::xml_node child : node.children()) {
        // Text, comments and other non-element nodes are skipped, since only elements carry
        // attributes.
        if (child.type() != pugi::node_element)
            continue;
        const QString name = QString::fromUtf8(child.name());
        if (name == QLatin1String("script")) {
            const QString source = QString::fromUtf8(child.attribute("src").value());
            // A script element may only be an empty reference to one of the two published script
            // files, so inline code fails the emptiness check and any other source fails the
            // first.
            EXPECT_TRUE(source == QLatin1String("vantrix.js") || source == QLatin1String("search-index.js")) << page.toStdString() << source.toStdString();
            EXPECT_TRUE(child.first_child().empty()) << page.toStdString();
        }
        EXPECT_NE(name, QLatin1String("style")) << page.toStdString();
        EXPECT_NE(name, QLatin1String("iframe")) << page.toStdString();
        for (const pugi::xml_attribute attribute : child.attributes()) {
            const QString attributeName = QString::fromUtf8(attribute.name()).toLower();
            // Any attribute whose lowercased name starts with "on" counts as an event handler, so
            // "ONCLICK" is caught as well.
            EXPECT_FALSE(attributeName.startsWith(QLatin1String("on"))) << page.toStdString() << attributeName.toStdString();
            EXPECT_NE(attributeName, QLatin1String("style")) << page.toStdString();
            // Only these three attributes are read as addresses; others such as data-info are left
            // unchecked.
            if (attributeName == QLatin1String("href") || attributeName == QLatin1String("src")
                || attributeName == QLatin1String("xlink:href")) {
                EXPECT_FALSE(runsSomething(QString::fromUtf8(attribute.value()))) << page.toStdString() << attribute.value();
            }
        }
        // Recurses into every element, so content nested at any depth below the root is checked.
        expectInert(child, page);
    }
}

// Appends the value of attribute from every element below node, depth first in document order,
// empty values included; node itself is not looked at.
void collect(const pugi::xml_node &node, const char *attribute, QStringList &values)
{
    for (const pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (const pugi::xml_attribute found = child.attribute(attribute))
            values << QString::fromUtf8(found.value());
        collect(child, attribute, values);
    }
}

// The document is filled in place through a reference because pugi::xml_document cannot be copied;
// ok tells callers whether parsing succeeded.
struct ParsedPage
{
    pugi::xml_document document;
    bool ok = false;
};

void parsePage(const QString &fileName, ParsedPage &page)
{
    const QByteArray bytes = ReadWholeFile(fileName);
    const pugi::xml_parse_result result = page.document.load_buffer(bytes.constData(), size_t(bytes.size()));
    // A page that is not well-formed XML, for instance from an unescaped '<' or '&' in a hostile
    // name, fails here with pugixml's description and byte offset.
    EXPECT_TRUE(result) << fileName.toStdString() << ": " << result.description() << " at " << result.offset;
    page.ok = bool(result);
}

} // namespace

TEST(Publisher, HostilePagesParseAsXmlAndStayInert)
{
    const Published published = publish("publish/hostile_markup.vtlx", QStringLiteral("publish-hostile"));
    const QStringList files = filesIn(published.folder);
    // The diagram named "../index" stays inside the folder and leaves index.html to the index.
    EXPECT_TRUE(files.contains(QStringLiteral("index.html")));
    EXPECT_TRUE(files.contains(QStringLiteral("_._index.html"))) << files.join(QLatin1Char(' ')).toStdString();
    // A name that reads as a script address is kept as a plain file name; only links to it are
    // percent-encoded, as the table test shows.
    EXPECT_TRUE(files.contains(QStringLiteral("javascript:alert(9).html")));
    EXPECT_TRUE(files.contains(PublicationMarkerName));
    // No subfolders may be created, so every page, script and marker sits at the top level.
    EXPECT_EQ(QDir(published.folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    // Counts tied to the fixture: ten report tables and two risk-evaluation tables.
    EXPECT_EQ(files.filter(QStringLiteral("report-")).size(), 10);
    EXPECT_EQ(files.filter(QStringLiteral("risk-evaluation-")).size(), 2);

    int pages = 0;
    for (const QString &file : files) {
        if (!file.endsWith(QLatin1String(".html")))
            continue;
        ++pages;
        ParsedPage page;
        parsePage(QDir(published.folder).filePath(file), page);
        // A page that failed to parse has already been reported, and the remaining checks would
        // only add noise.
        if (!page.ok)
            continue;
        const pugi::xml_node html = page.document.child("html");
        ASSERT_TRUE(html) << file.toStdString();
        EXPECT_FALSE(html.child("head").child("title").text().empty()) << file.toStdString();
        EXPECT_TRUE(html.child("body").find_node([](const pugi::xml_node &n) { return QByteArray(n.name()) == "h1"; }))
            << file.toStdString();
        const pugi::xml_node policy = html.child("head").find_child_by_attribute("meta", "http-equiv", "Content-Security-Policy");
        // Checked as a substring only, so the policy's other directives may vary.
        EXPECT_TRUE(QByteArray(policy.attribute("content").value()).contains("script-src 'self'")) << file.toStdString();
        expectInert(html, file);
        // Every link in the folder leads to a file that is there.
        QStringList links;
        collect(html, "href", links);
        collect(html, "src", links);
        for (const QString &link : links) {
            // Only links of the form "./name" are checked against the folder; fragment-only links
            // and other addresses are skipped.
            if (!link.startsWith(QLatin1String("./")))
                continue;
            // Strips "./" and any "#fragment", then undoes percent-encoding:
            // "./javascript%3Aalert%289%29.html#e1" becomes "javascript:alert(9).html".
            const QString target = QUrl::fromPercentEncoding(link.mid(2).section(QLatin1Char('#'), 0, 0).toUtf8());
            EXPECT_TRUE(files.contains(target)) << file.toStdString() << " links to " << link.toStdString();
        }
    }
    // One index page, two diagram pages and twelve table pages, the 10 + 2 tables counted above.
    EXPECT_EQ(pages, 1 + 2 + 12);

    // The search index: one JSON value whose text cannot end the script or open markup.
    const QByteArray script = ReadWholeFile(QDir(published.folder).filePath(QStringLiteral("search-index.js")));
    const QByteArray start = "window.vantrixSearchIndex = ";
    ASSERT_TRUE(script.startsWith(start));
    // With no '<', '>' or '&' anywhere in the file, its text cannot close the script element or
    // start markup, whatever the names hold.
    EXPECT_FALSE(script.contains('<'));
    EXPECT_FALSE(script.contains('>'));
    EXPECT_FALSE(script.contains('&'));
    QJsonParseError error;
    // Drops the assignment prefix and the last two bytes, which the test treats as the end of the
    // statement, leaving only the JSON value to parse.
    const QJsonDocument index = QJsonDocument::fromJson(script.mid(start.size()).chopped(2), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // More than five entries: a loose lower bound that still fails on an empty index.
    EXPECT_TRUE(index.object().value(QStringLiteral("entries")).toArray().size() > 5);
}

TEST(Publisher, DiagramPageLinksEveryElementInReadingOrderWithItsPanelAndOtherDiagrams)
{
    // Reads the page of the diagram named "javascript:alert(9)" and checks its clickable layer,
    // the g element of class "hot".
    const Published published = publish("publish/hostile_markup.vtlx", QStringLiteral("publish-diagram"));
    ParsedPage page;
    parsePage(QDir(published.folder).filePath(QStringLiteral("javascript:alert(9).html")), page);
    ASSERT_TRUE(page.ok);
    const pugi::xml_node body = page.document.child("html").child("body");
    const pugi::xml_node hot = body.find_node([](const pugi::xml_node &n) {
        return QByteArray(n.name()) == "g" && QByteArray(n.attribute("class").value()) == "hot";
    });
    ASSERT_TRUE(hot);
    QStringList labels;
    // Each element link points at its own id as the fragment and names its panel section in
    // data-info.
    for (const pugi::xml_node link : hot.children("a")) {
        labels << QString::fromUtf8(link.attribute("aria-label").value());
        const QString href = QString::fromUtf8(link.attribute("href").value());
        EXPECT_EQ(href, QLatin1Char('#') + QString::fromUtf8(link.attribute("id").value()));
        // The panel holds the element's page, built as the viewer builds it.
        const pugi::xml_node section = body.find_node([&](const pugi::xml_node &n) {
            // The section may be anywhere in the body; it is matched by an id equal to the link's
            // data-info.
            return QByteArray(n.name()) == "section" && QByteArray(n.attribute("id").value()) == link.attribute("data-info").value();
        });
        EXPECT_TRUE(section) << href.toStdString();
    }
    // Left to right as the diagram reads; kind and name in each label, the markup only as text.
    EXPECT_EQ(labels, QStringList({S("Initial Event: <script>alert(1)</script>"), S("Barrier: Trip <i>fast</i>"),
                                   S("Intermediate Event: Ärger  Öl"), S("Barrier: Bund\uFFFD\uFFFD"), S("Consequence: Spill")}));

    // The condition shown in both diagrams links to its place in the other one.
    const pugi::xml_node shared = body.find_node([](const pugi::xml_node &n) {
        // Matched by its heading text, so the heading must keep both spaces of the name.
        return QByteArray(n.name()) == "section" && QByteArray(n.child("h3").text().get()) == "Ärger  Öl";
    });
    ASSERT_TRUE(shared);
    QStringList links;
    collect(shared, "href", links);
    // Exactly one link, to the other diagram and not back to this one.
    ASSERT_EQ(links.size(), 1);
    // Starts with the other diagram's file and an element fragment; the id after "e" is not fixed
    // by the test.
    EXPECT_TRUE(links.first().startsWith(QLatin1String("./_._index.html#e"))) << links.first().toStdString();

    // The description of the initial event is text, and its javascript: link has no address.
    const pugi::xml_node first = body.find_node([](const pugi::xml_node &n) {
        return QByteArray(n.name()) == "section" && QByteArray(n.child("h3").text().get()) == "<script>alert(1)</script>";
    });
    ASSERT_TRUE(first);
    const pugi::xml_node runMe = first.find_node([](const pugi::xml_node &n) { return QByteArray(n.name()) == "a"; });
    EXPECT_EQ(QByteArray(runMe.text().get()), "Click \"me\"");
    // The anchor has no href attribute at all, not an empty one, so a click on it goes nowhere.
    EXPECT_FALSE(runMe.attribute("href"));
}

TEST(Publisher, TableRowsLinkToTheirPlacedElements)
{
    // Checks one row per table page: the row's name cell holds the hostile name as exact text, its
    // href starts with the expected page and fragment, and the table has a caption and scoped
    // header cells.
    const Published published = publish("publish/hostile_markup.vtlx", QStringLiteral("publish-tables"));
    struct Row
    {
        const char *file;
        const char *name;
        const char *linkStart; ///< empty: the row links nowhere
    };
    // Names carry quote, ampersand and angle-bracket attempts; each must reach its cell as exact
    // text.
    const Row rows[] = {
        {"risk-evaluation-consequences.html", "x' onmouseover='alert(4)", "./_._index.html#e"},
        {"risk-evaluation-critical-events.html", "Release \"A\" & B", "./_._index.html#e"},
        {"report-barriers.html", "Trip <i>fast</i>", "./javascript%3Aalert%289%29.html#e"},
        {"report-conditions.html", "Ärger  Öl", "./javascript%3Aalert%289%29.html#e"},
        {"report-diagrams.html", "../index", "./_._index.html"},
        {"report-management-issues.html", "Upkeep \"><script>alert(5)</script>", ""},
    };
    for (const Row &row : rows) {
        ParsedPage page;
        parsePage(QDir(published.folder).filePath(QString::fromUtf8(row.file)), page);
        ASSERT_TRUE(page.ok) << row.file;
        const pugi::xml_node table = page.document.child("html").child("body").find_node(
            [](const pugi::xml_node &n) { return QByteArray(n.name()) == "table"; });
        ASSERT_TRUE(table) << row.file;
        EXPECT_TRUE(table.child("thead").child("tr").child("th").attribute("scope")) << row.file;
        EXPECT_FALSE(table.child("caption").text().empty()) << row.file;
        const pugi::xml_node cell = table.child("tbody").find_node([&](const pugi::xml_node &n) {
            // Matches a td or an a whose own text is the whole name; a td that wraps a link has no
            // text of its own, so the a is found and its href read.
            return (QByteArray(n.name()) == "td" || QByteArray(n.name()) == "a") && QByteArray(n.text().get()) == row.name;
        });
        ASSERT_TRUE(cell) << row.file << ": " << row.name;
        const QString href = QString::fromUtf8(cell.attribute("href").value());
        // An empty linkStart means the cell must have no href; a missing attribute reads as an
        // empty value.
        if (*row.linkStart)
            EXPECT_TRUE(href.startsWith(QString::fromUtf8(row.linkStart))) << row.file << ": " << href.toStdString();
        else
            EXPECT_TRUE(href.isEmpty()) << row.file << ": " << href.toStdString();
    }
}

// Publishes into six prepared targets: only a new folder or an earlier publication may be
// replaced, while every other target must throw EFileError and be left as it was.
TEST(Publisher, ReplacesOnlyAnEarlierPublication)
{
    const QString file = TestDataPath(QStringLiteral("publish/hostile_markup.vtlx"));
    TOpenedProject opened = OpenProjectWithOptions(file);
    ASSERT_TRUE(opened.Loaded);
    PublishOptions options;
    options.projectFile = file;

    struct Case
    {
        const char *what;
        // Builds the target's state before publishing; it gets the target path, which need not
        // exist yet.
        std::function<void(const QString &target)> prepare;
        bool published;
    };
    const Case cases[] = {
        {"a new folder", [](const QString &) {}, true},
        {"an earlier publication",
         [&](const QString &target) {
             // A real earlier publication, plus a stale page that the new publication must remove.
             PublishProject(*opened.Project, target, options);
             WriteFileAtomically(target + QStringLiteral("/stale.html"), "old");
         },
         true},
        {"an empty folder", [](const QString &target) { QDir().mkpath(target); }, false},
        {"a folder of other files",
         [](const QString &target) { WriteFileAtomically(target + QStringLiteral("/notes.txt"), "mine"); }, false},
        {"a file", [](const QString &target) { WriteFileAtomically(target, "mine"); }, false},
        {"a link to an earlier publication",
         [&](const QString &target) {
             // The link leads to a real publication, yet publishing through it is refused and it
             // must stay a link.
             PublishProject(*opened.Project, target + QStringLiteral("-real"), options);
             QFile::link(target + QStringLiteral("-real"), target);
         },
         false},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString parent = MakeTempFolder(QStringLiteral("publish-replace-%1").arg(++n));
        const QString target = parent + QStringLiteral("/site");
        c.prepare(target);
        QStringList before = QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Kept so the plain-file case can prove that the file's content is untouched.
        const QByteArray fileBefore = ReadWholeFile(target);
        // Refusal arrives as a thrown EFileError, so the outcome picks the branch and each branch
        // checks it against published.
        try {
            EXPECT_EQ(PublishProject(*opened.Project, target, options), PublishResult::Done) << c.what;
            EXPECT_TRUE(c.published) << c.what;
            EXPECT_TRUE(QFileInfo(target + QStringLiteral("/index.html")).isFile()) << c.what;
            EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/stale.html"))) << c.what;
        } catch (const EFileError &error) {
            EXPECT_FALSE(c.published) << c.what << ": " << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(target)) << error.message().toStdString();
            EXPECT_EQ(ReadWholeFile(target), fileBefore) << c.what;
            // After a refusal no index.html may appear in the target, except through the link,
            // which still reaches the real publication's index.
            EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/index.html")) && !QFileInfo(target).isSymLink())
                << c.what;
        }
        // Nothing of the work is left beside the folder.
        QStringList after = QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // A successful publish adds "site" if it was missing; apart from that the listing must
        // match what prepare left, so no temporary or backup entry survives beside the target.
        if (!before.contains(QStringLiteral("site")))
            before << QStringLiteral("site");
        before.sort();
        after.sort();
        EXPECT_EQ(after, before) << c.what;
    }
}

TEST(Publisher, RefusesAFolderThatHoldsTheProjectAndStopsWhenAsked)
{
    // First, a target that holds the project file itself is refused even though it carries the
    // publication marker, and the project file survives. Then a progress callback that returns
    // false cancels publishing into a new folder.
    const QString parent = MakeTempFolder(QStringLiteral("publish-inside"));
    const QString target = parent + QStringLiteral("/site");
    QDir().mkpath(target);
    const QString file = target + QStringLiteral("/plant.vtlx");
    QFile::copy(TestDataPath(QStringLiteral("publish/hostile_markup.vtlx")), file);
    // The marker makes the folder look like an earlier publication, so only the project file
    // inside it can cause the refusal.
    WriteFileAtomically(target + QLatin1Char('/') + PublicationMarkerName, "x");
    TOpenedProject opened = OpenProjectWithOptions(file);
    ASSERT_TRUE(opened.Loaded);
    PublishOptions options;
    options.projectFile = file;
    EXPECT_THROW(PublishProject(*opened.Project, target, options), EFileError);
    EXPECT_TRUE(QFileInfo(file).isFile());

    // Asked to stop after the first step: the old folder stays, nothing is left beside it.
    const QString other = parent + QStringLiteral("/other");
    int calls = 0;
    // The callback stops publishing by returning false; it must be called once, at Done 1 of more
    // than two steps.
    EXPECT_EQ(PublishProject(*opened.Project, other, options,
                             [&](const ProgressStep &step) {
                                 ++calls;
                                 EXPECT_EQ(step.Done, 1);
                                 EXPECT_GT(step.Total, 2);
                                 return false;
                             }),
              PublishResult::Cancelled);
    EXPECT_EQ(calls, 1);
    // Only "site" remains: neither "other" nor any temporary entry exists.
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({S("site")}));
}

TEST(Publisher, FullDiskLeavesTheEarlierPublication)
{
    const QString file = TestDataPath(QStringLiteral("publish/hostile_markup.vtlx"));
    TOpenedProject opened = OpenProjectWithOptions(file);
    ASSERT_TRUE(opened.Loaded);
    FullFileSystem full(QStringLiteral("publish-full"), QStringLiteral("keep.txt"), "kept");
    // Runs only where FullFileSystem could provide a full folder; otherwise the test is skipped
    // with its reason.
    if (full.folder().isEmpty())
        GTEST_SKIP() << full.refusal().toStdString();
    const QStringList before = QDir(full.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    PublishOptions options;
    options.projectFile = file;
    const QString target = full.folder() + QStringLiteral("/site");
    // Running out of space throws EFileError, and the folder's listing stays as it was, with no
    // partial "site".
    EXPECT_THROW(PublishProject(*opened.Project, target, options), EFileError);
    EXPECT_EQ(QDir(full.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

TEST(Publisher, MeasuresShownInThePicturesAreLinksOfTheirOwn)
{
    // Sets the global option that draws measures in the pictures before publishing reads it.
    ShowMeasuresInGraph = true;
    const Published published = publish("publish/hostile_markup.vtlx", QStringLiteral("publish-measures"));
    ParsedPage page;
    parsePage(QDir(published.folder).filePath(QStringLiteral("javascript:alert(9).html")), page);
    ASSERT_TRUE(page.ok);
    const pugi::xml_node measure = page.document.child("html").child("body").find_node([](const pugi::xml_node &n) {
        return QByteArray(n.name()) == "a" && QByteArray(n.attribute("aria-label").value()) == "Measure: Drill <b>";
    });
    ASSERT_TRUE(measure);
    // Its own id (the measure beside its owner), and a panel section of its own.
    const QString id = QString::fromUtf8(measure.attribute("id").value());
    EXPECT_TRUE(id.contains(QLatin1Char('-'))) << id.toStdString();
    EXPECT_TRUE(page.document.find_node([&](const pugi::xml_node &n) {
        return QByteArray(n.name()) == "section" && QByteArray(n.attribute("id").value()) == measure.attribute("data-info").value();
    }));
    // The search leads to it.
    const QByteArray index = ReadWholeFile(QDir(published.folder).filePath(QStringLiteral("search-index.js")));
    // The id appears quoted in the search index, so a search hit can lead to this link.
    EXPECT_TRUE(index.contains("\"" + id.toUtf8() + "\"")) << id.toStdString();
}
