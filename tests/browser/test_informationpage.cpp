/*
 * Tests for the information page, which turns one project element (barrier, gate, event tree
 * branch, condition or measure) into HTML. BuildInformationLines returns the page as a list of
 * lines for an element and a TPageContext. DisplayInformationHtml wraps those lines in the fixed
 * document pieces, and WriteInformationPage stores a page as a file. The fixture loads one project
 * file under a US English locale and points the context at it; most tests then read pages by
 * element name. Link helpers decide which targets get an href or open at all, and a published
 * context switches the markup to well-formed XML without inline script.
 */
#include "browser/informationpage.h"

#include "quantification/quantification.h"
#include "model/projectfile.h"
#include "model/supportelements.h"
#include "settings/terms.h"
#include "support/environment.h"
#include "support/errors.h"
#include "support/messages.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QUrl>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Also used as the context's ProjectDirectory, so the expected href of every relative link in
// these pages is this folder plus "/docs/" and the file name.
const QString kFixtureFolder = TestDataPath(QStringLiteral("browser"));

/// An expandable block as the page must show it; inner is what the hidden span holds.
QString block(const QString &title, int n, const QString &inner)
{
    // Expected markup of one block. n is the block's index within a single page, counting from 0,
    // and feeds both ids handed to toggleMe; for example n=2 gives "button2" and "para2". The span
    // starts collapsed (display:none) and the button starts with value ">" and the expand icon.
    const QString id = QString::number(n);
    return S("<br>") + title + S(" <input id=\"button") + id + S("\" type=\"image\" align=\"texttop\" ")
        + ExpandIconAttribute() + S(" width=\"12\" height=\"12\" alt=\"\" onclick=\"return toggleMe('para") + id
        + S("','button") + id + S("')\" value=\">\"><span id=\"para") + id + S("\" style=\"display:none\">") + inner
        + S("</span>");
}

QString link(const QString &href, const QString &name)
{
    // Every link opens in the "VTLNew" window and ends in its own <br>, so several links stack one
    // per line inside a block.
    return S("<a href=\"") + href + S("\" target=\"VTLNew\">") + name + S("</a><br>");
}

void expectLines(const QStringList &actual, const QStringList &expected)
{
    for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        SCOPED_TRACE(testing::Message() << "line " << i + 1);
        EXPECT_EQ(i < actual.size() ? actual.at(i) : S("<missing>"), i < expected.size() ? expected.at(i) : S("<none>"));
    }
}

class InformationPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Numbers on the pages follow the default locale. The Turkish test changes it and expects
        // "0,012" where this locale gives "0.012".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Records messages raised while loading, so any warning from the fixture file fails the
        // setup and prints its texts.
        MessageRecorder quiet;
        m_opened = LoadProjectFile(TestDataPath(QStringLiteral("browser/page_elements.vtlx")));
        ASSERT_TRUE(m_opened.Loaded);
        ASSERT_TRUE(quiet.texts().isEmpty()) << quiet.texts().join(QLatin1Char('\n')).toStdString();
        m_context.Project = m_opened.Project.get();
        m_context.ProjectDirectory = kFixtureFolder;
    }
    TBarrierProject &project() { return *m_opened.Project; }
    TBarrierDiagram &diagram() { return *project().GetDiagram(0); }
    TBasicOperation *operation(const char *name) { return diagram().DiagramBarriers.GetFromName(S(name)); }
    TCondition *condition(const char *name)
    {
        return project().AllConditions.GetCondition(project().AllConditions.GetIndex(S(name)));
    }
    TMeasure *measure(const char *name) { return project().AllMeasures.GetMeasure(project().AllMeasures.GetIndex(S(name))); }
    // Reads m_context at call time, so a test that edits the context first sees its change in
    // every page built afterwards.
    QStringList lines(const TAbstractElement *element) { return BuildInformationLines(element, m_context); }

    TOpenedProject m_opened;
    TPageContext m_context;
};

} // namespace

TEST_F(InformationPageTest, BlockHasTheExactMarkup)
{
    // An OR gate page has seven lines: p, kind, br, NAME label, name, description, /p. Index 5 is
    // therefore the description block.
    const QStringList page = lines(operation("Either"));
    ASSERT_EQ(page.size(), 7);
    // Spells the block markup out literally, which anchors the block() helper that the other tests
    // use for their expected pages.
    EXPECT_EQ(page.at(5), S("<br>DESCRIPTION <input id=\"button0\" type=\"image\" align=\"texttop\" ")
                              + ExpandIconAttribute()
                              + S(" width=\"12\" height=\"12\" alt=\"\" onclick=\"return toggleMe('para0','button0')\" "
                                  "value=\">\"><span id=\"para0\" style=\"display:none\"><br>Any path<br></span>"));
}

TEST_F(InformationPageTest, PublishedFormIsTheSamePageAsXmlWithoutScript)
{
    // The published pages show the same lines; only the line breaks close and the blocks open
    // through a button that the page's own script serves.
    TPageContext published = m_context;
    // A copy of the context, so the viewer pages built through lines() keep using the unpublished
    // form.
    published.Published = true;
    // Covers a barrier, both gate kinds, a branch, a condition whose name holds markup characters,
    // and a measure.
    const std::vector<const TAbstractElement *> elements = {operation("Temperature trip"), operation("Either"),
                                                            operation("Ignition"), condition("Runaway"),
                                                            condition("Release <A> & B"), measure("Proof test")};
    for (const TAbstractElement *element : elements) {
        SCOPED_TRACE(element->Name().toStdString());
        const QStringList viewer = lines(element);
        const QStringList page = BuildInformationLines(element, published);
        // Equal line counts let each published line be checked against the viewer line at the same
        // index.
        ASSERT_EQ(page.size(), viewer.size());
        // Wrapping the lines in one div gives a single root. pugixml then rejects an unclosed
        // <br>, a stray "&" or an unquoted attribute anywhere on the page.
        const QByteArray xml = (S("<div>") + page.join(QLatin1Char('\n')) + S("</div>")).toUtf8();
        pugi::xml_document document;
        EXPECT_TRUE(document.load_buffer(xml.constData(), size_t(xml.size()))) << xml.constData();
        // Joined with no separator, so a forbidden string that only appears across a line join
        // would also be caught.
        for (const char *absent : {"onclick", "<input", "style=", "id=", "<br>"})
            EXPECT_FALSE(page.join(QString()).contains(S(absent))) << absent;
        for (qsizetype i = 0; i < viewer.size(); ++i) {
            // Lines holding a toggle button differ in more than their line breaks; their published
            // form is checked literally below.
            if (viewer.at(i).contains(S("<input")))
                continue;
            EXPECT_EQ(page.at(i), QString(viewer.at(i)).replace(S("<br>"), S("<br/>")));
        }
    }
    // The published block replaces the image input with a real button that starts with
    // aria-expanded false, and replaces the styled span with one marked hidden.
    EXPECT_EQ(BuildInformationLines(operation("Either"), published).at(5),
              S("<br/>DESCRIPTION <button type=\"button\" class=\"more\" aria-expanded=\"false\" aria-label=\"Show the "
                "text\">+</button><span class=\"more-text\" hidden=\"hidden\"><br/>Any path<br/></span>"));
}

TEST_F(InformationPageTest, BarrierWithManagementEffects)
{
    // Relative links are resolved against the project folder, while the absolute /srv link below
    // is kept as written.
    const QString docs = kFixtureFolder + S("/docs/");
    const QString design = S("Probability of Failure on Demand (PFD) Design: <b>0.012</b>");
    // Block numbers run from 0 to 4 across all sections of one page. A section with no description
    // or links gets an empty line where its block would be, and the href text escapes "&" and
    // quotes.
    expectLines(lines(operation("Temperature trip")),
                {S("<p>"), S("<i>Barrier</i><br>"), S("<br>"), S("NAME: "), S("<b>Temperature trip</b>"), S("<br>"),
                 design, S("<br>"), S("Operational: 0.01251"),
                 block(S("DESCRIPTION"), 0,
                       S("<br>Closes the feed<br>") + link(S("/srv/docs/datasheet.pdf"), S("Datasheet"))),
                 S("</p>"),
                 // generic barrier with both kinds of link
                 S("<p>"), S("GENERIC BARRIER: "), S("Trip function"),
                 block(S("GENERIC BARRIER DESCRIPTION"), 1,
                       S("<br>Sensor, logic and valve<br>")
                           + link(S("https://example.org/sis?a=1&amp;b=&quot;2&quot;"), S("Philosophy &amp; scope"))
                           + link(docs + S("manual.pdf"), S("Manual"))),
                 S("</p>"),
                 S("<p>"), S("BARRIER TYPE: "), S("Technical"), block(S("BARRIER TYPE DESCRIPTION"), 2, S("<br>Hardware<br>")),
                 S("</p>"),
                 S("<p>"), S("COMMON ELEMENT 1: "), S("Air supply"),
                 block(S("COMMON ELEMENT 1 DESCRIPTION"), 3, S("<br>Air to the valves<br>")), S("</p>"),
                 S("<p>"), S("COMMON ELEMENT 2: "), S("Logic solver"), S(""), S("</p>"),
                 // the barrier's own measure: its links are not listed, so no block at all
                 S("<p>"), S("MEASURE 1: "), S("Briefing"), S(""), S("<br>"), S("MEASURE 1 MANAGEMENT ISSUE: "),
                 S("Training"), S("</p>"),
                 // the generic barrier's measures with their links
                 S("<p>"), S("GENERIC BARRIER MEASURE 1: "), S("Proof test"),
                 block(S("GENERIC BARRIER MEASURE 1 DESCRIPTION"), 4,
                       S("<br>Yearly test<br>of every loop<br>") + link(docs + S("proof test.pdf"), S("Procedure"))),
                 S("<br>"), S("GENERIC BARRIER MEASURE 1 MANAGEMENT ISSUE: "), S("Upkeep"), S("</p>"),
                 S("<p>"), S("GENERIC BARRIER MEASURE 2: "), S("Drill"), S(""), S("<br>"),
                 S("GENERIC BARRIER MEASURE 2 MANAGEMENT ISSUE: "), S("Training"), S("</p>")});
}

TEST_F(InformationPageTest, BarrierWithoutManagementEffectsShowsOneValue)
{
    // With this method the page shows a single value line with no "Design" or "Operational" parts.
    // The description block moves from index 9 to 7, and the first paragraph closes at index 8.
    project().SetManCalculationMethod(mcmNoEffect);
    const QStringList page = lines(operation("Temperature trip"));
    ASSERT_GE(page.size(), 9);
    EXPECT_EQ(page.at(6), S("Probability of Failure on Demand (PFD): <b>0.012</b>"));
    EXPECT_TRUE(page.at(7).startsWith(S("<br>DESCRIPTION <input id=\"button0\""))) << page.at(7).toStdString();
    EXPECT_EQ(page.at(8), S("</p>"));
}

TEST_F(InformationPageTest, PlainBarrierHasTypeButNoGenericSection)
{
    // Without a context project the barrier's own project decides; the failure scale is the one in force.
    m_context.Project = nullptr;
    // The quantification setting is global, so it decides the label and the integer values shown
    // on this page.
    FailureQuantification = faqOrvak;
    // A barrier without a generic barrier gets no generic, common element or measure sections,
    // only its type.
    expectLines(lines(operation("Relief valve")),
                {S("<p>"), S("<i>Barrier</i><br>"), S("<br>"), S("NAME: "), S("<b>Relief valve</b>"), S("<br>"),
                 S("Barrier Points (KR207 system, 0-10) Design: <b>2</b>"), S("<br>"), S("Operational: 2"), S(""),
                 S("</p>"), S("<p>"), S("BARRIER TYPE: "), S("Human"), S(""), S("</p>")});
}

TEST_F(InformationPageTest, ConditionsOfEveryKind)
{
    struct Row
    {
        const char *name;
        QStringList expected;
    };
    // Events show a frequency label and conditions a probability label. In the probability label
    // the "<" is escaped as &lt;.
    const QString event = S("Expected Frequency of Occurrence per Hour: ");
    const QString probability = S("Probability or Time fraction (&lt;1): ");
    // The six opening lines every condition page shares. An empty kind yields "<i></i><br>".
    const auto head = [](const char *kind, const QString &name) {
        return QStringList{S("<p>"), S("<i>") + S(kind) + S("</i><br>"), S("<br>"), S("NAME: "), S("<b>") + name + S("</b>"),
                           S("<br>")};
    };
    // Block numbering restarts at 0 on every page: "Runaway" uses blocks 0 and 1, and the rest use
    // only 0.
    const std::vector<Row> rows = {
        {"Runaway",
         head("Initial Event", S("Runaway"))
             + QStringList{event, S("<b>0.00001</b>"),
                           block(S("DESCRIPTION"), 0, S("<br>Cooling lost<br>") + link(S("https://example.org/report"), S("Report"))),
                           S("</p>"),
                           // measures of an initial condition list their links
                           S("<p>"), S("MEASURE 1: "), S("Drill"), S(""), S("<br>"), S("MEASURE 1 MANAGEMENT ISSUE: "),
                           S("Training"), S("</p>"),
                           S("<p>"), S("MEASURE 2: "), S("Briefing"),
                           block(S("MEASURE 2 DESCRIPTION"), 1, S("<br><br>") + link(S("https://example.org/slides"), S("Slides"))),
                           S("<br>"), S("MEASURE 2 MANAGEMENT ISSUE: "), S("Training"), S("</p>")}},
        {"Corrosion", head("Initial Condition", S("Corrosion")) + QStringList{probability, S("<b>0.02</b>"), S(""), S("</p>")}},
        {"Pressure", head("Intermediate Event", S("Pressure")) + QStringList{event, S("<b>2E-7</b>"), S(""), S("</p>")}},
        {"Thin wall",
         head("Intermediate Condition", S("Thin wall")) + QStringList{probability, S("<b>0.002</b>"), S(""), S("</p>")}},
        {"Release <A> & B",
         head("Critical Event", S("Release &lt;A&gt; &amp; B"))
             + QStringList{event, S("<b>1E-9</b>"),
                           block(S("DESCRIPTION"), 0, S("<br>Line one<br>Line &lt;two&gt; &amp; &#39;three&#39;<br>")),
                           S("</p>")}},
        {"Flash fire", head("Consequence", S("Flash fire")) + QStringList{event, S("<b>5E-10</b>"), S(""), S("</p>")}},
        {"Drift", head("Intermediate Event", S("Drift")) + QStringList{event, S("<b>4E-10</b>"), S(""), S("</p>")}},
        {"Spare",
         head("", S("Spare"))
             + QStringList{probability, S("<b>0.1</b>"), block(S("DESCRIPTION"), 0, S("<br>Kept for later<br>")), S("</p>")}},
        {"Unsettled",
         head("Intermediate Condition", S("Unsettled")) + QStringList{S("Undetermined Condition type"), S(""), S("</p>")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TCondition *found = condition(row.name);
        ASSERT_NE(found, nullptr);
        expectLines(lines(found), row.expected);
    }
}

TEST_F(InformationPageTest, ConditionKindFollowsBothTypes)
{
    struct Row
    {
        ConditionType type;
        const char *asEvent;
        const char *asCondition;
    };
    TCondition *subject = condition("Thin wall");
    for (const Row &row : {Row{coInitial, "Initial Event", "Initial Condition"},
                           Row{coCritical, "Critical Event", "Critical Condition"},
                           Row{coConsequence, "Consequence", "Consequence"},
                           Row{coBoundary, "Intermediate Event", "Intermediate Condition"},
                           Row{coIntermediate, "Intermediate Event", "Intermediate Condition"},
                           Row{coUnused, "", ""}}) {
        // The same element is changed in place for all eighteen combinations, and its page is
        // rebuilt after each change.
        subject->SetTypeOf(row.type);
        for (const EventOrConditionType eoc : {eocEvent, eocCondition, eocUndetermined}) {
            subject->SetEventOrCondition(eoc);
            const QStringList page = lines(subject);
            ASSERT_GE(page.size(), 2);
            // On failure, the message names the condition type and the event-or-condition value as
            // a number.
            EXPECT_EQ(page.at(1), S("<i>") + S(eoc == eocEvent ? row.asEvent : row.asCondition) + S("</i><br>"))
                << ConditionTypeToText(row.type).toStdString() << ' ' << int(eoc);
        }
    }
}

TEST_F(InformationPageTest, GatesAndEventTreeBranch)
{
    // Gates and branches have only the seven base lines, with a description block or an empty line
    // at index 5.
    const auto page = [](const char *kind, const char *name, const QString &description) {
        return QStringList{S("<p>"), S("<i>") + S(kind) + S("</i><br>"), S("<br>"), S("NAME: "),
                           S("<b>") + S(name) + S("</b>"), description, S("</p>")};
    };
    // "Both" has no description, so index 5 is an empty line rather than a block.
    expectLines(lines(operation("Both")), page("AND Gate", "Both", S("")));
    expectLines(lines(operation("Either")), page("OR Gate", "Either", block(S("DESCRIPTION"), 0, S("<br>Any path<br>"))));
    // The branch's own links are not listed.
    expectLines(lines(operation("Ignition")),
                page("Event Tree Branch", "Ignition", block(S("DESCRIPTION"), 0, S("<br>From the QRA<br>"))));
}

TEST_F(InformationPageTest, Measures)
{
    const QString docs = kFixtureFolder + S("/docs/");
    // A measure's own page lists its links in block 0, followed by the management issue with its
    // own description in block 1.
    expectLines(lines(measure("Proof test")),
                {S("<p>"), S("<i>Measure</i><br>"), S("<br>"), S("NAME: "), S("<b>Proof test</b>"),
                 block(S("DESCRIPTION"), 0,
                       S("<br>Yearly test<br>of every loop<br>") + link(docs + S("proof test.pdf"), S("Procedure"))),
                 S("<br>"), S("MANAGEMENT ISSUE: "), S("Upkeep"), block(S("DESCRIPTION"), 1, S("<br>Audit of the upkeep<br>")),
                 S("</p>")});
    // Without descriptions both block positions are empty lines, and the page keeps the same
    // eleven-line shape.
    expectLines(lines(measure("Drill")), {S("<p>"), S("<i>Measure</i><br>"), S("<br>"), S("NAME: "), S("<b>Drill</b>"), S(""),
                                          S("<br>"), S("MANAGEMENT ISSUE: "), S("Training"), S(""), S("</p>")});
}

TEST_F(InformationPageTest, ElementsWithoutAPageGiveNoLines)
{
    // Null, a generic barrier, a common element and the diagram itself all give no lines.
    // DisplayInformationHtml then shows only the empty frame.
    EXPECT_TRUE(lines(nullptr).isEmpty());
    EXPECT_TRUE(lines(project().AllGenericBarriers.GetBarrier(0)).isEmpty());
    EXPECT_TRUE(lines(project().AllCommonElements.GetCommonElement(0)).isEmpty());
    EXPECT_TRUE(lines(&diagram()).isEmpty());
}

TEST_F(InformationPageTest, MissingBarrierTypeAndIssueLeaveEmptyNames)
{
    auto *barrier = static_cast<TBarrier *>(operation("Relief valve"));
    // Without a type the section keeps its label, and both the name and the block position become
    // empty lines.
    barrier->SetBarrierType(nullptr);
    const QStringList barrierPage = lines(barrier);
    ASSERT_GE(barrierPage.size(), 4);
    EXPECT_EQ(barrierPage.mid(barrierPage.size() - 4), (QStringList{S("BARRIER TYPE: "), S(""), S(""), S("</p>")}));

    measure("Drill")->ManagementIssue = nullptr;
    const QStringList measurePage = lines(measure("Drill"));
    // From index 7 on, the Drill page holds the issue label, the empty name, the empty block
    // position and the closing tag.
    EXPECT_EQ(measurePage.mid(7), (QStringList{S("MANAGEMENT ISSUE: "), S(""), S(""), S("</p>")}));
}

TEST_F(InformationPageTest, RelativeLinkWithoutProjectFolderUsesCurrentFolder)
{
    // With no project folder, relative link targets resolve against the process's current
    // directory.
    m_context.ProjectDirectory.clear();
    const QStringList page = lines(measure("Proof test"));
    ASSERT_GE(page.size(), 6);
    EXPECT_TRUE(page.at(5).contains(S("<a href=\"") + QDir::currentPath() + S("/docs/proof test.pdf\"")))
        << page.at(5).toStdString();
}

TEST_F(InformationPageTest, ProjectTextCannotInjectMarkup)
{
    TBasicOperation *gate = operation("Either");
    gate->SetName(S("<script>alert(1)</script>"));
    gate->SetDescription(S("<img src=x onerror=alert(2)>\n\"quoted\""));
    TMeasure *subject = measure("Proof test");
    // The measure's first link, made absolute but given a target with no scheme, so it is treated
    // as a path below the project folder.
    TLink *hostile = subject->Links->GetLink(0);
    hostile->SetAbs(true);
    hostile->SetAbsReference(S("x\" onmouseover=\"alert(3)"));
    hostile->SetName(S("</a><script>alert(4)</script>"));
    // A terminology from a project file is as untrusted as its names.
    SetTermText(TermIndexOfNative(S("Name")), S("<b onclick=alert(5)>"));

    const QString html = DisplayInformationHtml(gate, m_context) + DisplayInformationHtml(subject, m_context);
    // Checked case-sensitively. "<B ONCLICK" catches a term that was upper-cased but not escaped.
    for (const char *forbidden : {"<script>alert", "<img", "onmouseover=\"", "<b onclick", "<B ONCLICK"})
        EXPECT_FALSE(html.contains(S(forbidden), Qt::CaseSensitive)) << forbidden;
    EXPECT_TRUE(html.contains(S("<b>&lt;script&gt;alert(1)&lt;/script&gt;</b>")));
    EXPECT_TRUE(html.contains(S("<br>&lt;img src=x onerror=alert(2)&gt;<br>&quot;quoted&quot;<br>")));
    // Not a full address: found in the project's folder, still as one escaped attribute.
    EXPECT_TRUE(html.contains(S("<a href=\"") + QDir::cleanPath(m_context.ProjectDirectory)
                              + S("/x&quot; onmouseover=&quot;alert(3)\" target=\"VTLNew\">")));
    // The term is upper-cased before it is escaped. The entity stays "&lt;" while the letters
    // become "B ONCLICK"; escaping first would have produced "&LT;".
    EXPECT_TRUE(html.contains(S("&lt;B ONCLICK=ALERT(5)&gt;: ")));
}

TEST_F(InformationPageTest, CustomTermsUpperCaseAndNumbersFollowLocale)
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // Custom term texts become the labels. The kind label "Bariyer" keeps its case, while field
    // labels such as NAME are upper-cased under the default locale.
    SetTermText(TermIndexOfNative(S("Barrier")), S("Bariyer"));
    SetTermText(TermIndexOfNative(S("Description")), S("Tanim"));
    SetTermText(TermIndexOfNative(S("Name")), S("isim"));
    // Rebuilds the quantification texts after the term changes. The value label still reads in
    // English, and only its number takes the comma.
    RefreshQuantificationTexts();
    project().SetManCalculationMethod(mcmNoEffect);
    const QStringList page = lines(operation("Temperature trip"));
    ASSERT_GE(page.size(), 8);
    EXPECT_EQ(page.at(1), S("<i>Bariyer</i><br>"));
    // The Turkish rule gives a dotted capital I.
    EXPECT_EQ(page.at(3), S("\u0130S\u0130M: "));
    EXPECT_EQ(page.at(6), S("Probability of Failure on Demand (PFD): <b>0,012</b>"));
    EXPECT_TRUE(page.at(7).startsWith(S("<br>TAN\u0130M <input"))) << page.at(7).toStdString();
}

TEST_F(InformationPageTest, PagesAreAssembledFromThePieces)
{
    // The page shown when nothing is selected: a fixed document with an empty body.
    EXPECT_EQ(ClearInformationHtml(),
              S("<!DOCTYPE html><HTML><head><META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                "<BASEFONT face=\"tahoma,arial,helvetica,helv\" size=\"2\"></head><body bgcolor=\"lightyellow\">"
                "</Body></HTML>"));
    // toggleMe swaps the span between "none" and "inline" and flips the button's value and icon to
    // match. It returns true when the span id is missing, so the click goes on as usual.
    EXPECT_EQ(ToggleScript(),
              S("<script type=\"text/javascript\">function toggleMe(a,b){var e=document.getElementById(a);"
                "var f=document.getElementById(b);if(!e)return true;if(e.style.display==\"none\"){e.style.display="
                "\"inline\";f.value=\"<\";f.src=")
                  + CollapseIconAttribute() + S("}else{e.style.display=\"none\";f.value=\">\";f.src=")
                  + ExpandIconAttribute() + S("}return true;}</script>"));
    const QString page = DisplayInformationHtml(operation("Both"), m_context);
    // The lines are joined with CRLF, and the last one is followed by CRLF too. The empty
    // description line becomes the "\r\n\r\n" before "</p>".
    EXPECT_EQ(page, DocumentOpening() + ToggleScript() + DocumentHead() + BodyOpening()
                        + S("<p>\r\n<i>AND Gate</i><br>\r\n<br>\r\nNAME: \r\n<b>Both</b>\r\n\r\n</p>\r\n")
                        + DocumentClosing());
    // A null element still yields the full frame with the script, just with an empty body.
    EXPECT_EQ(DisplayInformationHtml(nullptr, m_context),
              DocumentOpening() + ToggleScript() + DocumentHead() + BodyOpening() + DocumentClosing());
}

TEST(InformationPageIcons, ChevronsAreSmallPalettePngs)
{
    struct Row
    {
        QByteArray png;
        QString attribute;
        bool pointsDown;
    };
    for (const Row &row : {Row{ExpandIconPng(), ExpandIconAttribute(), true},
                           Row{CollapseIconPng(), CollapseIconAttribute(), false}}) {
        SCOPED_TRACE(row.pointsDown ? "expand" : "collapse");
        // The attribute embeds the PNG bytes as a base64 data URI, so the page needs no separate
        // image file.
        EXPECT_EQ(row.attribute, S("src=\"data:image/x-png;base64,") + QString::fromLatin1(row.png.toBase64()) + S("\""));
        // QBuffer takes a non-const pointer; the image reader here only reads from it.
        QBuffer buffer(const_cast<QByteArray *>(&row.png));
        QImageReader reader(&buffer, "PNG");
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(24, 24));
        EXPECT_EQ(image.format(), QImage::Format_Indexed8);
        // The top-left corner must be fully transparent, so the icon sits on the page background.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        // The tip of the chevron is the painted pixel furthest down (or up), in the middle column.
        int tipRow = -1;
        int tipColumn = -1;
        QRgb color = 0;
        // For the expand icon, every lower opaque pixel replaces the last one, ending on the
        // bottom-most one. For the collapse icon the condition only allows the first hit, which is
        // the top-most opaque pixel in the leftmost painted column of that row.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (qAlpha(image.pixel(x, y)) == 255 && (tipRow < 0 || (row.pointsDown ? y > tipRow : false))) {
                    tipRow = y;
                    tipColumn = x;
                    color = image.pixel(x, y);
                }
        ASSERT_GE(tipRow, 0);
        // The tip must lie within two columns of the centre of the 24-pixel width.
        EXPECT_NEAR(tipColumn, 12, 2);
        // The tip colour tells the icons apart: the expand tip must be mostly blue, the collapse
        // tip mostly red.
        if (row.pointsDown)
            EXPECT_GT(qBlue(color), 2 * qRed(color));
        else
            EXPECT_GT(qRed(color), 2 * qBlue(color));
    }
}

TEST(InformationPageFile, LinesEndInCrLfAfterAByteOrderMark)
{
    struct Row
    {
        const char *html;
        const char *file;
    };
    // CR, LF and CRLF all become CRLF, and a final CRLF is added only when missing. Empty input
    // gets no line end. Non-ASCII bytes pass through unchanged.
    for (const Row &row : {Row{"", ""}, Row{"a", "a\r\n"}, Row{"a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd\r\n"},
                           Row{"x\r\n", "x\r\n"}, Row{"\n\n", "\r\n\r\n"}, Row{"\xC3\xA6", "\xC3\xA6\r\n"}}) {
        // Every file starts with the three-byte UTF-8 byte order mark, even when empty.
        EXPECT_EQ(PageFileContents(S(row.html)), QByteArray("\xEF\xBB\xBF") + row.file) << row.html;
    }
}

TEST(InformationPageFile, WrittenToTheApplicationDataFolder)
{
    // Returns the full path of the written file; the same name is used on every call.
    const QString written = WriteInformationPage(S("<p>\n\xC3\xA6</p>"));
    EXPECT_EQ(QFileInfo(written).fileName(), S("VANTRAINFO.html"));
    EXPECT_EQ(QFileInfo(written).absolutePath(), QFileInfo(AppDataFolder()).absoluteFilePath());
    EXPECT_EQ(ReadWholeFile(written), QByteArray("\xEF\xBB\xBF<p>\r\n\xC3\xA6</p>\r\n"));
    // The second write replaces the file's contents rather than adding to them.
    WriteInformationPage(S("second"));
    EXPECT_EQ(ReadWholeFile(written), QByteArray("\xEF\xBB\xBFsecond\r\n"));
}

TEST(InformationPageFile, UnwritableFolderThrowsFileError)
{
    const QString folder = MakeBlockedAppDataFolder(S("page_unwritable"));
    ASSERT_FALSE(folder.isEmpty());
    // Redirects the application data folder to the blocked folder only while this object lives.
    const AppDataScope appData(folder);
    // A folder that cannot be written makes the write throw EFileError rather than return a path.
    EXPECT_THROW(WriteInformationPage(S("x")), EFileError);
}

TEST(InformationPageLinks, ScriptAddressesGetNoHref)
{
    struct Row
    {
        const char *target;
        const char *markup;
    };
    // Script and data schemes keep the link text and target window but lose the href entirely.
    // This holds for mixed case, a leading space and an embedded tab too; https and mailto targets
    // are kept.
    for (const Row &row :
         {Row{"https://example.org/a?b=1", "<a href=\"https://example.org/a?b=1\" target=\"VTLNew\">n</a><br>"},
          Row{"mailto:someone@example.org", "<a href=\"mailto:someone@example.org\" target=\"VTLNew\">n</a><br>"},
          Row{"javascript:alert(1)", "<a target=\"VTLNew\">n</a><br>"},
          Row{" JaVa\tScript:alert(1)", "<a target=\"VTLNew\">n</a><br>"},
          Row{"vbscript:msgbox", "<a target=\"VTLNew\">n</a><br>"},
          Row{"data:text/html,<script>alert(1)</script>", "<a target=\"VTLNew\">n</a><br>"}}) {
        TLink link;
        link.SetName(S("n"));
        link.SetAbs(true);
        link.SetAbsReference(S(row.target));
        EXPECT_EQ(LinkMarkup(link, QString()), S(row.markup)) << row.target;
    }
}

TEST(InformationPageLinks, OnlyFilesAndWebAddressesOpen)
{
    const QString folder = MakeTempFolder(S("page_links"));
    // A real file whose name contains "#", so the case where the file exists can be checked.
    QFile hashed(folder + S("/report #2.pdf"));
    ASSERT_TRUE(hashed.open(QIODevice::WriteOnly));
    hashed.close();
    struct Row
    {
        QUrl url;
        QString target;
    };
    // http and https come back as normalised URL strings with the scheme lower-cased. File URLs
    // become local paths with percent escapes decoded. A "#" stays part of the name when that file
    // exists and is otherwise dropped with what follows it. Every other scheme, and a bare Windows
    // path, gives an empty string.
    for (const Row &row : {Row{QUrl(S("https://example.org/a?b=1&c=%20")), S("https://example.org/a?b=1&c=%20")},
                           Row{QUrl(S("HTTP://example.org/")), S("http://example.org/")},
                           Row{QUrl(S("file:///srv/docs/a%20b.pdf")), S("/srv/docs/a b.pdf")},
                           // a "#" in a file name that exists, and in one that does not
                           Row{QUrl(S("file://") + folder + S("/report%20#2.pdf")),
                               folder + S("/report #2.pdf")},
                           Row{QUrl(S("file:///srv/docs/a.pdf#page=3")), S("/srv/docs/a.pdf")},
                           Row{QUrl(S("mailto:someone@example.org")), QString()},
                           Row{QUrl(S("javascript:alert(1)")), QString()},
                           Row{QUrl(S("ftp://example.org/f")), QString()},
                           Row{QUrl(S("c:\\docs\\a.pdf")), QString()},
                           Row{QUrl(S("about:blank")), QString()}}) {
        EXPECT_EQ(PageLinkTarget(row.url), row.target) << row.url.toString().toStdString();
    }
}
