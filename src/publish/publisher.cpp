/*
 * Publishes a project as a folder of static web pages. For each diagram it writes a page holding
 * the SVG drawing, transparent clickable overlays and hidden information sections, plus a PNG
 * thumbnail. It also writes one page per analysis table, an index page, a search index script, the
 * shared script and style sheet, and a marker file. PublishProject checks the target, has
 * Publisher::build write every file into a hidden work folder beside the target, and then moves
 * that folder into place, exchanging it with an earlier publication when one exists. Publisher
 * collects all Find places first and gives every element a numeric id that anchors, section ids
 * and links share. Table cell colours are collected while pages are built, so the style sheet is
 * written last.
 */
#include "publish/publisher.h"

#include "publish/pageassets.h"
#include "publish/rownaming.h"

#include "analysis/listreport.h"
#include "analysis/riskevaluation.h"
#include "analysis/riskmatrixtable.h"
#include "browser/informationpage.h"
#include "graphics/diagrampicture.h"
#include "graphics/finder.h"
#include "graphics/graphelements.h"
#include "appearance/graphicsoptions.h"
#include "model/conditions.h"
#include "model/operations.h"
#include "model/project.h"
#include "support/environment.h"
#include "support/errors.h"
#include "support/filenames.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// build reserves these four names before any table or diagram gets a file name, so no page can
// overwrite them.
const QLatin1String kScriptFile("vantrix.js");
const QLatin1String kStyleFile("vantrix.css");
const QLatin1String kIndexFile("index.html");
const QLatin1String kSearchFile("search-index.js");

// Pages load only what the folder holds: no remote address, no inline script or style element.
const QLatin1String kSecurityPolicy("default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
                                    "base-uri 'none'; form-action 'none'");

/// Thumbnails on the index are at most this large.
constexpr int kThumbWidth = 240;
constexpr int kThumbHeight = 160;

QString esc(const QString &text)
{
    return HtmlEscaped(text);
}

/// Characters XML cannot hold (most control characters, U+FFFE, U+FFFF) as U+FFFD, so every page
/// also parses as XML; lone surrogates become U+FFFD when encoded.
QByteArray pageBytes(const QString &page)
{
    // The check works on UTF-16 units. Surrogate halves lie at or above 0xD800, so they pass
    // through unchanged here, and toUtf8 deals with any unpaired one.
    QString text = page;
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            c = QChar(0xFFFD);
    }
    return text.toUtf8();
}

/// The same for UTF-8 bytes that are already XML (the drawing), without decoding them.
QByteArray xmlSafeBytes(QByteArray bytes)
{
    // Scanning byte by byte is enough here. In UTF-8 every byte of a multi-byte sequence is at
    // least 0x80, so a byte below 0x20 is always a control character on its own.
    static const QByteArray replacement = QByteArrayLiteral("\xEF\xBF\xBD");
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes.at(i));
        // The replacement is three bytes long; adding 2 to i, plus the loop's own step, moves past
        // the inserted bytes so they are not scanned again.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            bytes.replace(i, 1, replacement);
            i += 2;
        } else if (c == 0xEF && i + 2 < bytes.size() && static_cast<unsigned char>(bytes.at(i + 1)) == 0xBF
                   && (static_cast<unsigned char>(bytes.at(i + 2)) & 0xFE) == 0xBE) {
            // U+FFFE and U+FFFF encode as EF BF BE and EF BF BF. Masking the third byte with 0xFE
            // matches both. Writing BD turns either one into EF BF BD, which is U+FFFD, without
            // changing the length.
            bytes[i + 2] = char(0xBD);
            i += 2;
        }
    }
    return bytes;
}

/// A relative address of a file in the folder: "./" and the name percent-encoded, so no name can
/// read as a scheme ("javascript:") or carry a query or fragment.
QString fileHref(const QString &fileName)
{
    // toPercentEncoding keeps only letters, digits and "-._~", so a name "a b#.html" becomes
    // "./a%20b%23.html". A "/" or ":" in a name is encoded too.
    return QStringLiteral("./") + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

QString colorHex(TColor color)
{
    // The lowest byte comes first in the result. A value of 0x00FF8000 has bytes 00, 80 and FF
    // from low to high, and so gives "0080ff", which serves both as a class suffix and as a CSS
    // colour.
    const quint32 value = quint32(color);
    return QStringLiteral("%1%2%3")
        .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

/// The kind a graph element draws its model element as.
FindKind kindOf(const TGraphElement &element, const TBarrierDiagram &diagram)
{
    // The specific graph element classes are tried first. Anything else draws a condition, which
    // is the critical event when it stands for the diagram's critical event and intermediate
    // otherwise.
    if (dynamic_cast<const TBarrierElement *>(&element))
        return FindKind::Barrier;
    if (dynamic_cast<const TGateElement *>(&element))
        return FindKind::Gate;
    if (dynamic_cast<const TEventBranchElement *>(&element))
        return FindKind::EventBranch;
    if (dynamic_cast<const TInitialElement *>(&element))
        return FindKind::InitialCondition;
    if (dynamic_cast<const TConsequenceElement *>(&element))
        return FindKind::Consequence;
    if (dynamic_cast<const TMeasureElement *>(&element))
        return FindKind::Measure;
    return element.ObjectElement() == diagram.CriticalEvent() ? FindKind::CriticalEvent
                                                              : FindKind::IntermediateCondition;
}

// name is relative to the folder being written; build hands each file to the write callback, which
// prefixes the work folder.
struct PageFile
{
    QString name;
    QByteArray contents;
};

class Publisher
{
public:
    Publisher(TBarrierProject &project, const PublishOptions &options)
        : m_project(project), m_options(options), m_finder(project)
    {
    }

    /// Every file of the publication, written through write; false when progress asked to stop.
    bool build(const std::function<void(const PageFile &)> &write, const ProgressCallback &progress,
               const QString &folder);

private:
    struct Table
    {
        QString file;
        QString title;
        AnalysisTable table;
        TableRowNaming naming;
    };

    // Ids are numbered from 1 in the order elements are first asked for. build asks for every Find
    // place before any page is made, so within one publication the ids follow Find's order and one
    // element keeps one id on all pages.
    int elementId(const TAbstractElement *element)
    {
        const auto found = m_ids.constFind(element);
        if (found != m_ids.constEnd())
            return *found;
        const int id = int(m_ids.size()) + 1;
        m_ids.insert(element, id);
        return id;
    }

    /// The id of the link that shows the place on its diagram's page; measures hidden from the
    /// pictures are shown by their owner.
    QString anchorOf(const FindHit &hit)
    {
        // When measures are hidden from the pictures, the link sits on the owner, so the anchor is
        // the owner's "e<id>". Otherwise the key includes the owner, so a measure with id 7 under
        // owner 3 gets "e7-3", and the same measure under another owner gets a different anchor.
        if (hit.kind == FindKind::Measure && hit.owner) {
            if (!ShowMeasuresInGraph)
                return QStringLiteral("e%1").arg(elementId(hit.owner));
            return QStringLiteral("e%1-%2").arg(elementId(hit.element)).arg(elementId(hit.owner));
        }
        return QStringLiteral("e%1").arg(elementId(hit.element));
    }

    QString hrefOf(const FindHit &hit)
    {
        // Places that are on no diagram, with diagram -1, have no page and get an empty address;
        // callers then write no link. m_pageFiles is filled in build before any page or index is
        // produced.
        if (hit.diagram < 0 || hit.diagram >= int(m_pageFiles.size()))
            return {};
        const QString page = fileHref(m_pageFiles[size_t(hit.diagram)]);
        return hit.kind == FindKind::Diagram ? page : page + QLatin1Char('#') + anchorOf(hit);
    }

    QString pageStart(const QString &title, const QString &bodyClass);
    QString pageEnd() { return QStringLiteral("</main>\n</body>\n</html>\n"); }
    QString tableHtml(const Table &table, bool rowHeadings);
    QString cellClasses(const TableCell &cell, const RangeFormat *format);
    QByteArray diagramPage(int index);
    QString informationSection(const TAbstractElement *element, int diagram, const QString &sectionId);
    QString indexPage();
    QByteArray thumbnail(TBarrierDiagram &diagram, QSize &size);
    QByteArray searchIndex();
    QByteArray styleSheet();

    TBarrierProject &m_project;
    const PublishOptions &m_options;
    TProjectFinder m_finder;
    std::vector<FindHit> m_places;
    QHash<const TAbstractElement *, int> m_ids;
    /// Diagrams each element is placed in, first place first.
    QHash<const TAbstractElement *, std::vector<FindHit>> m_placesOf;
    std::vector<QString> m_pageFiles;
    std::vector<QString> m_thumbFiles;
    std::vector<QSize> m_thumbSizes;
    std::vector<Table> m_tables;
    std::set<QString> m_fills;
    std::set<QString> m_textColors;
    QString m_projectTitle;
};

QString Publisher::pageStart(const QString &title, const QString &bodyClass)
{
    // The search index script is listed before the main script. Deferred scripts run in document
    // order before DOMContentLoaded, so window.vantrixSearchIndex is set by the time the main
    // script's handler reads it.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
                                  "<meta charset=\"utf-8\"/>\n<meta http-equiv=\"Content-Security-Policy\" content=\"")
        + kSecurityPolicy
        + QStringLiteral("\"/>\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>")
        + esc(title) + QStringLiteral("</title>\n<link rel=\"stylesheet\" href=\"") + kStyleFile
        + QStringLiteral("\"/>\n<script src=\"") + kSearchFile + QStringLiteral("\" defer=\"defer\"></script>\n<script src=\"")
        + kScriptFile + QStringLiteral("\" defer=\"defer\"></script>\n</head>\n<body class=\"") + bodyClass
        + QStringLiteral("\">\n<header class=\"top\">\n<a class=\"home\" href=\"./") + kIndexFile + QStringLiteral("\">")
        + esc(m_projectTitle)
        + QStringLiteral("</a>\n<form id=\"search\" class=\"search\" role=\"search\">\n"
                         "<label for=\"search-text\">Search</label>\n"
                         "<input type=\"search\" id=\"search-text\" autocomplete=\"off\" placeholder=\"Name\"/>\n");
    // The checkbox exists only when descriptions are published, which is also the only time index
    // entries carry a folded description; the script accepts a missing checkbox.
    if (m_options.descriptions)
        html += QStringLiteral("<label><input type=\"checkbox\" id=\"search-descriptions\"/> Descriptions too</label>\n");
    html += QStringLiteral("<span id=\"hits-status\" role=\"status\"></span>\n</form>\n"
                           "<div id=\"hits-area\"><ul id=\"hits\" aria-label=\"Search results\"></ul></div>\n</header>\n<main>\n");
    return html;
}

// Bold and fill come from the cell first and then from the range format; the text colour comes
// only from the cell. Each colour used is recorded in m_fills or m_textColors, so styleSheet sees
// only the colours of pages already built.
QString Publisher::cellClasses(const TableCell &cell, const RangeFormat *format)
{
    QStringList classes;
    if (cell.bold || (format && format->bold))
        classes << QStringLiteral("bold");
    if (cell.isNumber())
        classes << QStringLiteral("number");
    std::optional<TColor> fill = cell.fill;
    if (!fill && format)
        fill = format->fill;
    if (fill) {
        const QString hex = colorHex(*fill);
        m_fills.insert(hex);
        classes << QStringLiteral("f-") + hex;
    }
    if (cell.textColor) {
        const QString hex = colorHex(*cell.textColor);
        m_textColors.insert(hex);
        classes << QStringLiteral("t-") + hex;
    }
    return classes.isEmpty() ? QString() : QStringLiteral(" class=\"") + classes.join(QLatin1Char(' ')) + QLatin1Char('"');
}

QString Publisher::tableHtml(const Table &table, bool rowHeadings)
{
    const AnalysisTable &t = table.table;
    const int columns = t.columnCount();
    // The places a row can stand for, by name and diagram, in the order the tables list them.
    std::map<std::pair<QString, QString>, std::vector<FindHit>> placesByName;
    // Every place of a kind this table lists is filed under (name, "") and, when the table has a
    // diagram column, also under (name, diagram name). textAt returns an empty string for column
    // -1, so rows of a table without a diagram column look up the first key.
    if (table.naming.nameColumn >= 0) {
        for (const FindHit &hit : m_places) {
            if (hit.diagram < 0
                || std::find(table.naming.kinds.begin(), table.naming.kinds.end(), hit.kind) == table.naming.kinds.end())
                continue;
            const QString name = hit.element->Name();
            placesByName[{name, QString()}].push_back(hit);
            if (table.naming.diagramColumn >= 0)
                placesByName[{name, m_project.GetDiagram(hit.diagram)->Name()}].push_back(hit);
        }
    }
    // Counts the rows per (name, diagram) key, so the nth row with a key links to the nth place
    // filed under it. With two "Pump" rows and three "Pump" places, the rows link to places 0 and
    // 1, and the third place gets no row link.
    std::map<std::pair<QString, QString>, int> seen;
    const auto textAt = [&](int row, int column) {
        if (column < 0)
            return QString();
        const TableCell &cell = t.cell(row, column);
        return cell.isText() ? cell.text : QString();
    };
    const auto formatOf = [&](int row, int column) -> const RangeFormat * {
        const RangeFormat *found = nullptr;
        // The loop does not stop at the first match, so where ranges overlap the last matching
        // format in rangeFormats wins.
        for (const RangeFormat &format : t.rangeFormats)
            if (format.range.contains(row, column))
                found = &format;
        return found;
    };
    const auto cellText = [](const TableCell &cell) {
        return esc(cell.displayText()).replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    };

    QString html = QStringLiteral("<table>\n<caption>") + esc(table.title) + QStringLiteral("</caption>\n<thead>\n");
    // Heading rows take classes from the cell alone; range formats apply only to body rows.
    for (int row = 0; row < t.headingRowCount && row < int(t.rows.size()); ++row) {
        html += QStringLiteral("<tr>");
        for (int column = 0; column < columns; ++column)
            html += QStringLiteral("<th scope=\"col\"") + cellClasses(t.cell(row, column), nullptr) + QLatin1Char('>')
                + cellText(t.cell(row, column)) + QStringLiteral("</th>");
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</thead>\n<tbody>\n");
    for (int row = t.headingRowCount; row < int(t.rows.size()); ++row) {
        // A row whose cells are all empty is skipped before seen is counted, so it does not shift
        // which place the later rows link to.
        bool empty = true;
        for (int column = 0; column < columns && empty; ++column)
            empty = t.cell(row, column).isEmpty();
        if (empty)
            continue;
        // The row's link: the occurrence-th place of that name (in that diagram) among the rows.
        QString href;
        if (table.naming.nameColumn >= 0) {
            const QString name = textAt(row, table.naming.nameColumn);
            const std::pair<QString, QString> key{name, textAt(row, table.naming.diagramColumn)};
            // The count also grows for names with no place, which keeps the order in step with the
            // rows as they appear.
            const int occurrence = seen[key]++;
            const auto found = placesByName.find(key);
            if (!name.isEmpty() && found != placesByName.end() && occurrence < int(found->second.size()))
                href = hrefOf(found->second[size_t(occurrence)]);
        }
        html += QStringLiteral("<tr>");
        for (int column = 0; column < columns; ++column) {
            const TableCell &cell = t.cell(row, column);
            // Only the first column becomes a row heading, and only when asked; the index page
            // asks for this on the risk matrix.
            const bool heading = rowHeadings && column == 0;
            QString text = cellText(cell);
            // href is escaped here because it goes into an attribute; text was already escaped by
            // cellText.
            if (column == table.naming.nameColumn && !href.isEmpty())
                text = QStringLiteral("<a href=\"") + esc(href) + QStringLiteral("\">") + text + QStringLiteral("</a>");
            html += (heading ? QStringLiteral("<th scope=\"row\"") : QStringLiteral("<td"))
                + cellClasses(cell, formatOf(row, column)) + QLatin1Char('>') + text
                + (heading ? QStringLiteral("</th>") : QStringLiteral("</td>"));
        }
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</tbody>\n</table>\n");
}

// Every section starts hidden. The script shows one section at a time, the one named by the
// data-info of the chosen link.
QString Publisher::informationSection(const TAbstractElement *element, int diagram, const QString &sectionId)
{
    TPageContext context;
    context.Project = &m_project;
    context.ProjectDirectory = m_options.projectDirectory;
    context.Published = true;
    QString html = QStringLiteral("<section id=\"") + sectionId + QStringLiteral("\" class=\"info\" hidden=\"hidden\">\n<h3>")
        + esc(element->Name()) + QStringLiteral("</h3>\n");
    for (const QString &line : BuildInformationLines(element, context))
        html += line + QLatin1Char('\n');
    const auto places = m_placesOf.constFind(element);
    // The "Shown in" list appears only for elements with more than one place. Repeats in one
    // diagram are listed once through listed, and the current diagram is named without a link.
    if (places != m_placesOf.constEnd() && places->size() > 1) {
        html += QStringLiteral("<p class=\"shown-in\">Shown in:<br/>");
        std::set<int> listed;
        for (const FindHit &hit : *places) {
            if (!listed.insert(hit.diagram).second)
                continue;
            const QString name = esc(m_project.GetDiagram(hit.diagram)->Name());
            if (hit.diagram == diagram)
                html += name + QStringLiteral(" (this diagram)<br/>");
            else
                html += QStringLiteral("<a href=\"") + esc(hrefOf(hit)) + QStringLiteral("\">") + name + QStringLiteral("</a><br/>");
        }
        html += QStringLiteral("</p>\n");
    }
    return html + QStringLiteral("</section>\n");
}

QByteArray Publisher::diagramPage(int index)
{
    TBarrierDiagram &diagram = *m_project.GetDiagram(index);
    TGraphElements graph(&diagram);
    TDiagramScale scale;
    scale.SetPixelPerAbsUnit(1);
    QSize size;
    QByteArray svg = DiagramSvg(diagram, graph, scale, &size);
    // The generator's drawing without its document wrapper, inside our own svg element; kept as
    // bytes, which spares decoding and encoding a picture of a megabyte or more.
    const qsizetype open = svg.indexOf("<svg");
    // Takes everything after the end of the first "<svg" start tag up to the last "</svg>"; "<svg
    // a='1'><g/></svg>" yields "<g/>". When either tag is missing, the drawing is empty.
    const qsizetype bodyStart = open < 0 ? -1 : svg.indexOf('>', open);
    const qsizetype bodyEnd = svg.lastIndexOf("</svg>");
    QByteArray drawing = bodyStart < 0 || bodyEnd < bodyStart ? QByteArray() : svg.mid(bodyStart + 1, bodyEnd - bodyStart - 1);
    // The full document is no longer needed once its body is copied, and it can be large.
    svg.clear();
    // The generator's title and description would be the tooltip of the whole picture.
    for (const QByteArray tag : {QByteArrayLiteral("title"), QByteArrayLiteral("desc")}) {
        // Only the first title and desc are removed. The length covers the closing tag: "</" plus
        // the tag plus ">" is tag.size() + 3, so 8 characters for "</title>".
        const qsizetype start = drawing.indexOf('<' + tag + '>');
        const qsizetype end = drawing.indexOf("</" + tag + '>');
        if (start >= 0 && end > start)
            drawing.remove(start, end + tag.size() + 3 - start);
    }

    // The links over the elements, in reading order: left to right, then top to bottom.
    struct Spot
    {
        TGraphElement *element;
        FindKind kind;
    };
    std::vector<Spot> spots;
    // Only elements that stand for a model element and have a positive size get a link; connectors
    // and empty shapes get none.
    graph.forEachElement([&](TGraphElement *element) {
        if (element->ObjectElement() && element->ElWidth() > 0 && element->ElHeight() > 0)
            spots.push_back({element, kindOf(*element, diagram)});
    });
    // Orders by left edge and then by top edge. The stable sort keeps the graph's own order for
    // equal positions, so the anchors and their numbering are the same on every run.
    std::stable_sort(spots.begin(), spots.end(), [](const Spot &a, const Spot &b) {
        return std::pair(a.element->left(), a.element->top()) < std::pair(b.element->left(), b.element->top());
    });

    const QString name = esc(diagram.Name());
    QString html = pageStart(diagram.Name() + QStringLiteral(" \u2013 ") + m_projectTitle, QStringLiteral("diagram-page"));
    html += QStringLiteral("<h1>") + name + QStringLiteral("</h1>\n");
    html += QStringLiteral("<div class=\"toolbar\" role=\"toolbar\" aria-label=\"Zoom\">"
                           "<button type=\"button\" id=\"zoom-out\" aria-label=\"Zoom out\">\u2212</button>"
                           "<span id=\"zoom-level\">100%</span>"
                           "<button type=\"button\" id=\"zoom-in\" aria-label=\"Zoom in\">+</button>"
                           "<button type=\"button\" id=\"zoom-reset\">100%</button>"
                           "<button type=\"button\" id=\"zoom-fit\">Fit</button></div>\n");
    // The scale is one pixel per unit, so the viewBox equals the drawing's size. setZoom in the
    // script computes width and height from that viewBox.
    html += QStringLiteral("<div class=\"layout\">\n<div id=\"picture\">\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                           "role=\"group\" aria-label=\"")
        + name + QStringLiteral("\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n").arg(size.width()).arg(size.height());
    html += QStringLiteral("<g aria-hidden=\"true\">");
    // The head is turned into bytes here and the drawing bytes are appended without decoding. html
    // is then restarted for the rest of the page, which is encoded and appended at the end.
    QByteArray page = pageBytes(html);
    page += xmlSafeBytes(std::move(drawing));
    html = QStringLiteral("</g>\n<g class=\"hot\">\n");
    QString sections;
    QSet<QString> anchors;
    QSet<const TAbstractElement *> described;
    for (const Spot &spot : spots) {
        TAbstractElement *element = spot.element->ObjectElement();
        const auto *measure = dynamic_cast<const TMeasureElement *>(spot.element);
        FindHit hit{element, measure ? measure->Owner() : nullptr, index, spot.kind};
        // The kind Find gives the place, so that the label and the search say the same.
        for (const FindHit &place : m_placesOf.value(element))
            if (place.diagram == index && place.owner == hit.owner) {
                // Uses the kind that Find gives the place with the same diagram and owner, so the
                // link's label and the search list name the element the same way.
                hit.kind = place.kind;
                break;
            }
        QString anchor = anchorOf(hit);
        // A second spot with the same anchor gets "-2", a third "-3", and so on; with measures
        // hidden, two spots of owner 3 give "e3" and "e3-2". Table links and search links use
        // anchorOf without a suffix, which is the first spot in sorted order.
        for (int n = 2; anchors.contains(anchor); ++n)
            anchor = anchorOf(hit) + QStringLiteral("-%1").arg(n);
        anchors.insert(anchor);
        // One section per element on this page, shared by all its spots and written only once.
        const QString sectionId = QStringLiteral("i%1").arg(elementId(element));
        if (!described.contains(element)) {
            described.insert(element);
            sections += informationSection(element, index, sectionId);
        }
        const QString label = esc(FindKindText(hit) + QStringLiteral(": ") + element->Name());
        // Each link's href is its own id, so a click changes the hash and the script's hashchange
        // handler shows the section that data-info names.
        html += QStringLiteral("<a id=\"%1\" href=\"#%1\" data-info=\"%2\" aria-label=\"").arg(anchor, sectionId) + label
            + QStringLiteral("\"><rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"/></a>\n")
                  .arg(spot.element->left())
                  .arg(spot.element->top())
                  .arg(spot.element->ElWidth())
                  .arg(spot.element->ElHeight());
    }
    html += QStringLiteral("</g>\n</svg>\n</div>\n<aside id=\"panel\" aria-labelledby=\"panel-title\" tabindex=\"-1\">\n"
                           "<h2 id=\"panel-title\">Information</h2>\n"
                           "<p id=\"panel-hint\">Choose an element of the diagram to read about it here.</p>\n");
    html += sections + QStringLiteral("</aside>\n</div>\n") + pageEnd();
    return page + pageBytes(html);
}

// The diagram is measured at scale 1 first. The zoom never enlarges: a 960 by 320 picture gives
// min(1, 0.25, 0.5) = 0.25 and a 240 by 80 thumbnail. boundedTo keeps rounding from going past the
// limits.
QByteArray Publisher::thumbnail(TBarrierDiagram &diagram, QSize &size)
{
    TGraphElements graph(&diagram);
    TDiagramScale scale;
    scale.SetPixelPerAbsUnit(1);
    const QSize whole = PlaceDiagramPicture(diagram, scale);
    if (whole.isEmpty())
        return {};
    const double zoom = std::min({1.0, double(kThumbWidth) / whole.width(), double(kThumbHeight) / whole.height()});
    scale.SetPixelPerAbsUnit(zoom);
    size = PlaceDiagramPicture(diagram, scale).boundedTo(QSize(kThumbWidth, kThumbHeight));
    // An empty result makes build drop this thumbnail's file name, so the index page shows the
    // diagram without an image.
    if (size.isEmpty())
        return {};
    QImage picture;
    DrawDiagramRect(graph, scale, QRect(QPoint(0, 0), size), picture);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

QString Publisher::indexPage()
{
    // Called after every diagram, so the thumbnail names and sizes are final; its risk matrix
    // cells add colours, so styleSheet has to come after it.
    QString html = pageStart(m_projectTitle, QStringLiteral("index-page"));
    html += QStringLiteral("<h1>") + esc(m_projectTitle) + QStringLiteral("</h1>\n");
    const QString description = m_project.Description();
    if (!description.isEmpty())
        html += QStringLiteral("<p class=\"description\">") + esc(description).replace(QLatin1Char('\n'), QStringLiteral("<br/>"))
            + QStringLiteral("</p>\n");
    html += QStringLiteral("<h2>Diagrams</h2>\n<ul class=\"diagrams\">\n");
    for (int i = 0; i < m_project.Count(); ++i) {
        html += QStringLiteral("<li><a href=\"") + esc(fileHref(m_pageFiles[size_t(i)])) + QStringLiteral("\">");
        if (!m_thumbFiles[size_t(i)].isEmpty())
            html += QStringLiteral("<img src=\"") + esc(fileHref(m_thumbFiles[size_t(i)]))
                + QStringLiteral("\" alt=\"\" width=\"%1\" height=\"%2\"/>")
                      .arg(m_thumbSizes[size_t(i)].width())
                      .arg(m_thumbSizes[size_t(i)].height());
        html += esc(m_project.GetDiagram(i)->Name()) + QStringLiteral("</a></li>\n");
    }
    html += QStringLiteral("</ul>\n<h2>Risk matrix</h2>\n");
    // The matrix has no file of its own and empty row naming, so its rows carry no links, and its
    // first column becomes row headings.
    const QString unavailable = RiskMatrixUnavailableReason();
    if (unavailable.isEmpty())
        html += tableHtml({QString(), QStringLiteral("Risk matrix with the consequences in its cells"),
                           BuildRiskMatrixTable(&m_project, true), {}},
                          true);
    else
        html += QStringLiteral("<p>") + esc(unavailable) + QStringLiteral("</p>\n");
    html += QStringLiteral("<h2>Tables</h2>\n<nav class=\"tables\" aria-label=\"Tables\">\n<ul>\n");
    for (const Table &table : m_tables)
        html += QStringLiteral("<li><a href=\"") + esc(fileHref(table.file)) + QStringLiteral("\">") + esc(table.title)
            + QStringLiteral("</a></li>\n");
    html += QStringLiteral("</ul>\n</nav>\n");
    return html + pageEnd();
}

QByteArray Publisher::searchIndex()
{
    // Compact, for a project of tens of thousands of places: an entry is [name, kind, diagram,
    // anchor, folded name, folded description], kinds and diagrams by their place in their lists,
    // the folded name left empty where it is the ASCII name in lower case.
    QStringList kinds;
    QJsonArray entries;
    for (const FindHit &hit : m_places) {
        const QString name = hit.element->Name();
        const QString kind = FindKindText(hit);
        qsizetype kindIndex = kinds.indexOf(kind);
        if (kindIndex < 0) {
            kindIndex = kinds.size();
            kinds << kind;
        }
        const QString folded = NormalizedForFind(name);
        // A name that is all ASCII and whose folded form is its lower-case form stores an empty
        // folded name; the script then uses the name's lower-case form in its place. Any other
        // name stores its folded form, because a browser's lower-casing of non-ASCII text can
        // differ from NormalizedForFind.
        const bool plain = folded == name.toLower() && std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
        QJsonArray entry{name, int(kindIndex), hit.diagram};
        const QString href = hrefOf(hit);
        // The anchor is the part of the address after "#"; diagram places and places without a
        // page store an empty anchor.
        const qsizetype hash = href.indexOf(QLatin1Char('#'));
        entry.append(hash < 0 ? QString() : href.mid(hash + 1));
        entry.append(plain ? QString() : folded);
        // The description is appended only when it is not empty, so an entry has five or six
        // elements; the script treats a missing sixth element as no match.
        if (m_options.descriptions) {
            const QString description = NormalizedForFind(hit.element->Description());
            if (!description.isEmpty())
                entry.append(description);
        }
        entries.append(entry);
    }
    QJsonArray diagrams;
    QJsonArray pages;
    for (int i = 0; i < m_project.Count(); ++i) {
        diagrams.append(m_project.GetDiagram(i)->Name());
        pages.append(fileHref(m_pageFiles[size_t(i)]));
    }
    QJsonObject index;
    index.insert(QStringLiteral("kinds"), QJsonArray::fromStringList(kinds));
    index.insert(QStringLiteral("diagrams"), diagrams);
    index.insert(QStringLiteral("pages"), pages);
    index.insert(QStringLiteral("entries"), entries);
    QByteArray json = QJsonDocument(index).toJson(QJsonDocument::Compact);
    // Nothing inside the value can end the script or open markup.
    json.replace('<', "\\u003c").replace('>', "\\u003e").replace('&', "\\u0026");
    return QByteArrayLiteral("window.vantrixSearchIndex = ") + json + QByteArrayLiteral(";\n");
}

QByteArray Publisher::styleSheet()
{
    // The sets are ordered, so the appended rules come sorted by hexadecimal colour and the same
    // project always gives the same sheet.
    QByteArray css = PublishedStyleSheet();
    for (const QString &hex : m_fills)
        css += QStringLiteral(".f-%1 { background: #%1; }\n").arg(hex).toLatin1();
    for (const QString &hex : m_textColors)
        css += QStringLiteral(".t-%1 { color: #%1; }\n").arg(hex).toLatin1();
    return css;
}

bool Publisher::build(const std::function<void(const PageFile &)> &write, const ProgressCallback &progress,
                      const QString &folder)
{
    // Without a project name, the project file's name is used; with neither, the title is
    // "Project".
    m_projectTitle = m_project.Name().isEmpty() ? QFileInfo(m_options.projectFile).fileName() : m_project.Name();
    if (m_projectTitle.isEmpty())
        m_projectTitle = QStringLiteral("Project");
    // Ids and the per-element place lists are built here in full, before any page needs them.
    m_places = m_finder.AllPlaces();
    for (const FindHit &hit : m_places) {
        elementId(hit.element);
        if (hit.diagram >= 0)
            m_placesOf[hit.element].push_back(hit);
    }

    // File names: the fixed ones first, so that no diagram takes them.
    UniqueFileNames pages(folder, QStringLiteral(".html"));
    // Fixed names and table names are reserved before the diagram names are chosen, so a diagram
    // named "index" or like a table gets another unique name.
    for (const QLatin1String fixed : {kIndexFile, kScriptFile, kStyleFile, kSearchFile})
        pages.reserve(fixed);
    const auto addTable = [&](const QString &file, const QString &title, AnalysisTable table, TableRowNaming naming) {
        pages.reserve(file);
        m_tables.push_back({file, title, std::move(table), std::move(naming)});
    };
    addTable(QStringLiteral("risk-evaluation-consequences.html"), RiskEvaluationCaption(coConsequence),
             BuildRiskEvaluationTable(m_project, coConsequence), RiskEvaluationRowNaming(coConsequence));
    addTable(QStringLiteral("risk-evaluation-critical-events.html"), RiskEvaluationCaption(coCritical),
             BuildRiskEvaluationTable(m_project, coCritical), RiskEvaluationRowNaming(coCritical));
    for (const ReportKind kind : AllReportKinds()) {
        // Each report is prepared before its table is built from it.
        PrepareReport(m_project, kind);
        addTable(QStringLiteral("report-") + ReportKindCommandName(kind) + QStringLiteral(".html"),
                 QStringLiteral("List report: ") + ReportKindCaption(kind), BuildReportTable(m_project, kind),
                 ReportRowNaming(kind));
    }
    UniqueFileNames thumbs(folder, QStringLiteral(".png"));
    for (int i = 0; i < m_project.Count(); ++i) {
        // Pages and thumbnails take their names from separate generators, so a diagram's .html and
        // .png names can differ.
        m_pageFiles.push_back(pages.next(m_project.GetDiagram(i)->Name()));
        m_thumbFiles.push_back(thumbs.next(m_project.GetDiagram(i)->Name()));
    }
    m_thumbSizes.resize(m_thumbFiles.size());

    // One step per diagram and per table, plus one for the index and fixed files; with 3 diagrams
    // and 10 tables the steps count from 1 to 14.
    const int total = m_project.Count() + int(m_tables.size()) + 1;
    int done = 0;
    // Without a callback, building never stops early; a false answer makes build return false, and
    // PublishProject then discards the work folder.
    const auto step = [&] { return !progress || progress(ProgressStep{++done, total, {}}); };
    for (int i = 0; i < m_project.Count(); ++i) {
        // The page comes before the thumbnail; the thumbnail call also fills this diagram's size
        // in m_thumbSizes.
        write({m_pageFiles[size_t(i)], diagramPage(i)});
        const QByteArray png = thumbnail(*m_project.GetDiagram(i), m_thumbSizes[size_t(i)]);
        if (png.isEmpty())
            m_thumbFiles[size_t(i)].clear();
        else
            write({m_thumbFiles[size_t(i)], png});
        if (!step())
            return false;
    }
    for (const Table &table : m_tables) {
        QString html = pageStart(table.title + QStringLiteral(" \u2013 ") + m_projectTitle, QStringLiteral("table-page"));
        html += QStringLiteral("<h1>") + esc(table.title) + QStringLiteral("</h1>\n") + tableHtml(table, false) + pageEnd();
        write({table.file, pageBytes(html)});
        if (!step())
            return false;
    }
    // The index comes after all thumbnails and tables, since it uses their names and sizes. The
    // style sheet comes last because the table and index pages fill the colour sets it turns into
    // rules.
    write({kIndexFile, pageBytes(indexPage())});
    write({kSearchFile, searchIndex()});
    write({kScriptFile, PublishedScript()});
    write({kStyleFile, styleSheet()});
    // refusalReason accepts an existing folder as a target only when it holds this marker, so
    // writing it here lets the next publication replace this one.
    write({PublicationMarkerName, QByteArrayLiteral("Web pages of a safety barrier project; the next publication replaces this folder.\n")});
    return step();
}

// Reads errno, so it must be called right after the failing call, before anything else can change
// errno.
QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

/// A new empty folder beside target, readable as the user's new folders are.
QString makeWorkFolder(const QString &target)
{
    // The folder is hidden and sits in the target's parent, so the final rename stays within one
    // folder and on one file system.
    const QFileInfo info(target);
    QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                           + QStringLiteral(".publishing-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        throw EFileError(QStringLiteral("Cannot write %1: %2").arg(target, systemReason()));
    // mkdtemp creates the folder with mode 0700. umask can only be read by setting it, so it is
    // set and restored, and the folder then gets the mode a new folder would have: 0755 under a
    // mask of 022.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(pattern.constData(), 0777 & ~mask);
    return QFile::decodeName(pattern);
}

/// Why target must not be replaced; empty when it does not exist or holds an earlier publication.
QString refusalReason(const QString &target, const QString &projectFile)
{
    // lstat does not follow links, so a symbolic link at the target counts as something that is
    // not a folder.
    struct stat status{};
    if (::lstat(QFile::encodeName(target).constData(), &status) != 0)
        return errno == ENOENT ? QString() : systemReason();
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("it exists and is not a folder");
    // The marker's presence is the only sign of an earlier publication; any other existing folder
    // is refused so that its content is never replaced.
    if (!QFileInfo(QDir(target).filePath(PublicationMarkerName)).isFile())
        return QStringLiteral("the folder exists and holds no earlier publication (no %1 file); choose a name that "
                              "does not exist yet")
            .arg(PublicationMarkerName);
    // Both paths are canonical, so links cannot hide a project file inside the folder. That folder
    // would be removed once it is replaced.
    const QString folder = QFileInfo(target).canonicalFilePath() + QLatin1Char('/');
    if (!projectFile.isEmpty() && QFileInfo(projectFile).canonicalFilePath().startsWith(folder))
        return QStringLiteral("the project file is inside it");
    return {};
}

} // namespace

PublishResult PublishProject(TBarrierProject &project, const QString &folder, const PublishOptions &options,
                             const ProgressCallback &progress)
{
    // A relative or unclean folder name is turned into one absolute path, which every later check
    // and rename uses.
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString refusal = refusalReason(target, options.projectFile);
    if (!refusal.isEmpty())
        throw EFileError(QStringLiteral("Cannot publish into %1: %2").arg(target, refusal));
    // Creates the parent folders, since the work folder is made in the target's parent.
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        throw EFileError(QStringLiteral("Cannot create the folder %1").arg(QFileInfo(target).absolutePath()));

    const QString work = makeWorkFolder(target);
    // Used when the build is cancelled, when it fails, and after a swap, when the work path holds
    // the old publication.
    const auto discard = [&] { QDir(work).removeRecursively(); };
    try {
        Publisher publisher(project, options);
        // Any failure to write a file throws from here. The catch at the end removes the work
        // folder and rethrows.
        const bool complete = publisher.build(
            [&](const PageFile &file) {
                QString error;
                const QString path = work + QLatin1Char('/') + file.name;
                if (!WriteFileAtomically(path, file.contents, &error))
                    throw EFileError(QStringLiteral("Cannot write %1: %2").arg(path, error));
            },
            progress, work);
        if (!complete) {
            discard();
            return PublishResult::Cancelled;
        }
        const QByteArray from = QFile::encodeName(work);
        const QByteArray to = QFile::encodeName(target);
        // Checked again: the folder may have changed while the pages were made.
        const QString late = refusalReason(target, options.projectFile);
        if (!late.isEmpty())
            throw EFileError(QStringLiteral("Cannot publish into %1: %2").arg(target, late));
        // When RENAME_EXCHANGE succeeds, the work path holds the old publication and the discard
        // below removes it. When the exchange fails, the old folder is moved aside and the new one
        // is moved in.
        if (QFileInfo::exists(target)) {
            // The two folders trade places in one step; the old one then goes.
            if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0) {
                // The aside folder is new and empty, so renaming the old publication onto it
                // replaces it.
                const QString aside = makeWorkFolder(target);
                if (::rename(to.constData(), QFile::encodeName(aside).constData()) != 0) {
                    const QString reason = systemReason();
                    QDir(aside).removeRecursively();
                    throw EFileError(QStringLiteral("Cannot replace %1: %2").arg(target, reason));
                }
                if (::rename(from.constData(), to.constData()) != 0) {
                    // The old publication is moved back before the error is thrown, so the target
                    // holds it again when that rename succeeds.
                    const QString reason = systemReason();
                    ::rename(QFile::encodeName(aside).constData(), to.constData());
                    throw EFileError(QStringLiteral("Cannot replace %1: %2").arg(target, reason));
                }
                QDir(aside).removeRecursively();
                return PublishResult::Done;
            }
        } else if (::rename(from.constData(), to.constData()) != 0) {
            throw EFileError(QStringLiteral("Cannot write %1: %2").arg(target, systemReason()));
        }
        // After a plain rename the work path no longer exists, so discard finds nothing to remove;
        // after an exchange it removes the old publication.
        discard();
        return PublishResult::Done;
    } catch (...) {
        // Any exception, including one from the write callback or from a late refusal, first
        // removes the work folder.
        discard();
        throw;
    }
}
