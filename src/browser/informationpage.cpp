/*
 * Builds the HTML information page for one diagram element and writes it to a file. PageBuilder
 * picks a layout by the element's dynamic type and collects the lines; DisplayInformationHtml
 * wraps them in the document parts with the toggle script. Descriptions and links go into
 * collapsible blocks from ExpandableTextBlock. In the published form these use a button and a
 * hidden span; otherwise they use an image input whose ids come from a per-page counter and which
 * calls toggleMe. The chevron icons are drawn once and embedded as base64 PNG data, and
 * PageFileContents normalises line ends before WriteInformationPage stores the page.
 */
#include "browser/informationpage.h"

#include "quantification/quantification.h"
#include "model/conditions.h"
#include "model/operations.h"
#include "model/project.h"
#include "model/supportelements.h"
#include "settings/terms.h"
#include "support/environment.h"
#include "support/errors.h"
#include "support/strlib.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPolygon>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Fixed tags shared by every builder. Published pages use m_br instead of kBr.
const QString kP = QStringLiteral("<p>");
const QString kEndP = QStringLiteral("</p>");
const QString kBr = QStringLiteral("<br>");
const QString kB = QStringLiteral("<b>");
const QString kEndB = QStringLiteral("</b>");
const QString kI = QStringLiteral("<i>");
const QString kEndI = QStringLiteral("</i>");

// A chevron of three points drawn with a thick pen, kept as a two-colour palette image
// (transparent and the colour) so the PNG stays small.
QByteArray chevronPng(const QPolygon &points, QRgb color)
{
    // Antialiasing is off, so the stroke pixels come out fully opaque or fully transparent, and
    // the alpha threshold further down maps each pixel cleanly to palette index 1 or 0.
    constexpr int kSize = 24;
    QImage canvas(kSize, kSize, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor::fromRgb(color), 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawPolyline(points);
    }
    QImage icon(kSize, kSize, QImage::Format_Indexed8);
    icon.setColorCount(2);
    icon.setColor(0, qRgba(0, 0, 0, 0));
    icon.setColor(1, color);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            icon.setPixel(x, y, qAlpha(canvas.pixel(x, y)) > 127 ? 1 : 0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    return png;
}

// Holds both icons as PNG bytes and as ready-made src attributes. The expand chevron's middle
// point lies lowest, so it points down; the collapse chevron points up.
struct Icons
{
    QByteArray expandPng;
    QByteArray collapsePng;
    QString expandAttribute;
    QString collapseAttribute;

    // Returns the whole attribute, quotes included, ready to insert into a tag.
    static QString attribute(const QByteArray &png)
    {
        return QStringLiteral("src=\"data:image/x-png;base64,") + QString::fromLatin1(png.toBase64())
            + QLatin1Char('"');
    }

    Icons()
        : expandPng(chevronPng(QPolygon({QPoint(5, 8), QPoint(12, 15), QPoint(19, 8)}), qRgb(0x1f, 0x4e, 0xc8)))
        , collapsePng(chevronPng(QPolygon({QPoint(5, 16), QPoint(12, 9), QPoint(19, 16)}), qRgb(0x8b, 0x0a, 0x14)))
        , expandAttribute(attribute(expandPng))
        , collapseAttribute(attribute(collapsePng))
    {
    }
};

const Icons &icons()
{
    // Created on the first call and reused afterwards.
    static const Icons made;
    return made;
}

// Terms can come from the project file's terminology, so they are escaped like its names.
QString term(const QString &nativeTerm)
{
    return HtmlEscaped(Term(nativeTerm));
}

// The term is upper-cased before escaping, so entities such as "&amp;" are not turned into upper
// case.
QString upper(const QString &nativeTerm)
{
    return HtmlEscaped(QLocale().toUpper(Term(nativeTerm)));
}

QString number(Extended value)
{
    return displayValueText(value);
}

// A null element gives an empty name, so only the label before it is shown.
QString nameOf(const TAbstractElement *element)
{
    return element ? HtmlEscaped(element->Name()) : QString();
}

/// Builds the body of one page; the counter numbers the expandable blocks.
class PageBuilder
{
public:
    // Published pages use the self-closing break tag in every line this builder adds.
    explicit PageBuilder(const TPageContext &context)
        : m_context(context), m_br(context.Published ? QStringLiteral("<br/>") : kBr)
    {
    }

    // A null element, or one of none of these kinds, gives an empty list.
    QStringList build(const TAbstractElement *element)
    {
        if (const auto *barrier = dynamic_cast<const TBarrier *>(element))
            addBarrier(*barrier);
        else if (const auto *condition = dynamic_cast<const TCondition *>(element))
            addCondition(*condition);
        else if (const auto *branch = dynamic_cast<const TEventBranch *>(element))
            addOperation(*branch, term(QStringLiteral("Event Tree Branch")));
        else if (const auto *gate = dynamic_cast<const TGate *>(element))
            addOperation(*gate, gate->TypeOf() == gaOrGate ? QString(TextOrGate) : QString(TextAndGate));
        else if (const auto *measure = dynamic_cast<const TMeasure *>(element))
            addMeasure(*measure);
        return m_lines;
    }

private:
    void add(const QString &line) { m_lines.append(line); }

    // A null element, such as a measure without a management issue, gives no block.
    QString block(const QString &title, const TAbstractElement *element, const TLinks *links)
    {
        if (!element)
            return QString();
        return ExpandableTextBlock(title, *element, links, m_counter, m_context.ProjectDirectory, m_context.Published);
    }

    /// "<p>", the kind in italics, the name in bold.
    void addHeader(const QString &kind, const TAbstractElement &element)
    {
        add(kP);
        add(kI + kind + kEndI + m_br);
        add(m_br);
        add(upper(QStringLiteral("Name")) + QStringLiteral(": "));
        add(kB + nameOf(&element) + kEndB);
    }

    // The project comes from the context or else from the barrier's diagram. Without either, the
    // method is mcmNoEffect and only one failure value is shown, with no design and operational
    // split.
    void addBarrier(const TBarrier &barrier)
    {
        const TBarrierProject *project = m_context.Project;
        if (!project && barrier.ParentDiagram())
            project = barrier.ParentDiagram()->ParentProject();
        const MyManCalculationMethod method = project ? project->ManCalculationMethod() : mcmNoEffect;
        const QString caption = HtmlEscaped(FailureQuantText[FailureQuantification]);
        const QString description = upper(QStringLiteral("Description"));

        addHeader(term(QStringLiteral("Barrier")), barrier);
        add(m_br);
        if (method == mcmNoEffect) {
            add(caption + QStringLiteral(": ") + kB + number(FailureDisplayValue(barrier.PFD())) + kEndB);
        } else {
            add(caption + QLatin1Char(' ') + term(QStringLiteral("Design")) + QStringLiteral(": ") + kB
                + number(FailureDisplayValue(barrier.PFD())) + kEndB);
            add(m_br);
            add(term(QStringLiteral("Operational")) + QStringLiteral(": ")
                + number(FailureDisplayValue(barrier.OperationalPFD(project))));
        }
        add(block(description, &barrier, barrier.Links.get()));
        add(kEndP);

        const QString genericLabel = upper(QStringLiteral("Generic Barrier"));
        const TGenericBarrier *generic = barrier.GenericBarrier();
        if (generic) {
            add(kP);
            add(genericLabel + QStringLiteral(": "));
            add(nameOf(generic));
            add(block(genericLabel + QLatin1Char(' ') + description, generic, generic->Links.get()));
            add(kEndP);
        }

        const QString typeLabel = upper(QStringLiteral("Barrier Type"));
        add(kP);
        add(typeLabel + QStringLiteral(": "));
        add(nameOf(barrier.BarrierType()));
        add(block(typeLabel + QLatin1Char(' ') + description, barrier.BarrierType(), nullptr));
        add(kEndP);

        const QString commonLabel = upper(QStringLiteral("Common Element"));
        // A barrier without a common element list lists none. The elements are numbered from 1 in
        // their labels.
        const int commonCount = barrier.CommonElements ? barrier.CommonElements->Count() : 0;
        for (int i = 0; i < commonCount; ++i) {
            const TCommonElement *common = barrier.CommonElements->FGetCommonElement(i);
            const QString label = commonLabel + QLatin1Char(' ') + QString::number(i + 1);
            add(kP);
            add(label + QStringLiteral(": "));
            add(nameOf(common));
            add(block(label + QLatin1Char(' ') + description, common, nullptr));
            add(kEndP);
        }

        // The barrier's own measures are listed without their links, the generic barrier's with them.
        addMeasureList(upper(QStringLiteral("Measure")), barrier.Measures.get(), false);
        if (generic)
            addMeasureList(genericLabel + QLatin1Char(' ') + upper(QStringLiteral("Measure")), generic->Measures.get(),
                           true);
    }

    // A null list adds nothing. Items are numbered from 1. A null measure shows empty names and no
    // blocks, but its label lines still appear.
    void addMeasureList(const QString &labelStart, const TMeasuresList *measures, bool withLinks)
    {
        const QString description = upper(QStringLiteral("Description"));
        const QString issueLabel = upper(QStringLiteral("Management Issue"));
        const int count = measures ? measures->Count() : 0;
        for (int i = 0; i < count; ++i) {
            const TMeasure *measure = measures->FGetMeasure(i);
            const QString label = labelStart + QLatin1Char(' ') + QString::number(i + 1);
            add(kP);
            add(label + QStringLiteral(": "));
            add(nameOf(measure));
            add(block(label + QLatin1Char(' ') + description, measure,
                      withLinks && measure ? measure->Links.get() : nullptr));
            add(m_br);
            add(label + QLatin1Char(' ') + issueLabel + QStringLiteral(": "));
            add(nameOf(measure ? measure->ManagementIssue : nullptr));
            add(kEndP);
        }
    }

    // Boundary conditions are shown as intermediate ones. An unused condition gets an empty kind.
    static QString conditionKind(const TCondition &condition)
    {
        const bool event = condition.EventOrCondition() == eocEvent;
        switch (condition.TypeOf()) {
        case coInitial: return term(event ? QStringLiteral("Initial Event") : QStringLiteral("Initial Condition"));
        case coCritical: return term(event ? QStringLiteral("Critical Event") : QStringLiteral("Critical Condition"));
        case coConsequence: return term(QStringLiteral("Consequence"));
        case coBoundary:
        case coIntermediate:
            return term(event ? QStringLiteral("Intermediate Event") : QStringLiteral("Intermediate Condition"));
        case coUnused: break;
        }
        return QString();
    }

    void addCondition(const TCondition &condition)
    {
        addHeader(conditionKind(condition), condition);
        add(m_br);
        switch (condition.EventOrCondition()) {
        case eocEvent:
            add(HtmlEscaped(EventQuantText[EventQuantification]) + QStringLiteral(": "));
            add(kB + number(ConditionDisplayValue(condition)) + kEndB);
            break;
        case eocCondition:
            add(HtmlEscaped(ConditionQuantText[ConditionQuantification]) + QStringLiteral(": "));
            add(kB + number(ConditionDisplayValue(condition)) + kEndB);
            break;
        case eocUndetermined:
            add(TextUndeterminedConditionType);
            break;
        }
        add(block(upper(QStringLiteral("Description")), &condition, condition.Links.get()));
        add(kEndP);
        // Only initial conditions list their measures, in paragraphs after the condition's own
        // paragraph is closed.
        if (condition.TypeOf() == coInitial)
            addMeasureList(upper(QStringLiteral("Measure")), condition.Measures.get(), true);
    }

    void addOperation(const TBasicOperation &operation, const QString &kind)
    {
        addHeader(kind, operation);
        add(block(upper(QStringLiteral("Description")), &operation, nullptr));
        add(kEndP);
    }

    void addMeasure(const TMeasure &measure)
    {
        const QString description = upper(QStringLiteral("Description"));
        addHeader(term(QStringLiteral("Measure")), measure);
        add(block(description, &measure, measure.Links.get()));
        add(m_br);
        add(upper(QStringLiteral("Management Issue")) + QStringLiteral(": "));
        add(nameOf(measure.ManagementIssue));
        // The management issue's block has the same "Description" title and never any links.
        add(block(description, measure.ManagementIssue, nullptr));
        add(kEndP);
    }

    const TPageContext &m_context;
    const QString m_br;
    QStringList m_lines;
    // Shared by all blocks of the page, so their ids stay unique: the first block gets button0 and
    // para0, the second button1 and para1.
    int m_counter = 0;
};

} // namespace

QString DocumentOpening()
{
    return QStringLiteral("<!DOCTYPE html><HTML>");
}

QString ToggleScript()
{
    // Built on the first call and reused. The unpublished blocks call toggleMe with the span id
    // first and the button id second.
    static const QString script =
        QStringLiteral("<script type=\"text/javascript\">function toggleMe(a,b){var e=document.getElementById(a);"
                       "var f=document.getElementById(b);if(!e)return true;if(e.style.display==\"none\")"
                       "{e.style.display=\"inline\";f.value=\"<\";f.src=")
        + CollapseIconAttribute() + QStringLiteral("}")
        + QStringLiteral("else{e.style.display=\"none\";f.value=\">\";f.src=") + ExpandIconAttribute()
        + QStringLiteral("}") + QStringLiteral("return true;}</script>");
    return script;
}

QString DocumentHead()
{
    return QStringLiteral("<head><META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                          "<BASEFONT face=\"tahoma,arial,helvetica,helv\" size=\"2\"></head>");
}

QString BodyOpening()
{
    return QStringLiteral("<body bgcolor=\"lightyellow\">");
}

QString DocumentClosing()
{
    return QStringLiteral("</Body></HTML>");
}

QString ExpandIconAttribute()
{
    return icons().expandAttribute;
}

QString CollapseIconAttribute()
{
    return icons().collapseAttribute;
}

QByteArray ExpandIconPng()
{
    return icons().expandPng;
}

QByteArray CollapseIconPng()
{
    return icons().collapsePng;
}

// Escapes the five characters that matter in text and in both attribute quote styles. For example,
// a<b & 'c' becomes a&lt;b &amp; &#39;c&#39;.
QString HtmlEscaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': result += QLatin1String("&amp;"); break;
        case '<': result += QLatin1String("&lt;"); break;
        case '>': result += QLatin1String("&gt;"); break;
        case '"': result += QLatin1String("&quot;"); break;
        case '\'': result += QLatin1String("&#39;"); break;
        default: result += c;
        }
    }
    return result;
}

namespace {

// Browsers drop blanks and control characters inside an address's scheme, so "java script:" runs too.
bool runsScript(const QString &target)
{
    // The scheme is everything before the first colon, lower-cased, skipping blanks and control
    // characters; with no colon it is the whole text. For example, " Java\tScript:x" gives
    // "javascript".
    QString scheme;
    for (const QChar c : target) {
        if (c == QLatin1Char(':'))
            break;
        if (c.unicode() > 0x20)
            scheme += c.toLower();
    }
    return scheme == QLatin1String("javascript") || scheme == QLatin1String("vbscript")
        || scheme == QLatin1String("data");
}

// An absolute path, or an address with a scheme of two letters or more (one letter is a drive);
// blanks and control characters in the scheme count as browsers count them, as nothing.
bool isFullAddress(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return true;
    const qsizetype colon = target.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    QString scheme;
    for (const QChar c : QStringView(target).left(colon))
        if (c.unicode() > 0x20)
            scheme += c;
    static const QRegularExpression schemeName(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+$"));
    return schemeName.match(scheme).hasMatch();
}

} // namespace

QString LinkTarget(const TLink &link, const QString &projectDirectory)
{
    // Resolved against the project's folder without changing the process's current folder.
    const QString target = link.Target(projectDirectory);
    // An empty target stays empty, and full addresses are returned unchanged.
    if (target.isEmpty() || isFullAddress(target))
        return target;
    // A bare name marked absolute would otherwise be looked for beside the page file.
    const QDir folder(projectDirectory.isEmpty() ? QDir::currentPath() : projectDirectory);
    // cleanPath removes "." and ".." parts. For example, folder /p and target ../a.pdf give
    // /a.pdf.
    return QDir::cleanPath(folder.absoluteFilePath(target));
}

QString LinkMarkup(const TLink &link, const QString &projectDirectory, bool published)
{
    const QString target = LinkTarget(link, projectDirectory);
    // A target with a script scheme loses its href, so only the link's name is shown and nothing
    // can be followed.
    const QString href = runsScript(target) ? QString() : QStringLiteral("href=\"") + HtmlEscaped(target) + QStringLiteral("\" ");
    return QStringLiteral("<a ") + href + QStringLiteral("target=\"") + LinkWindowName + QStringLiteral("\">")
        + HtmlEscaped(link.Name()) + QStringLiteral("</a>") + (published ? QStringLiteral("<br/>") : kBr);
}

// http and https addresses pass through fully encoded. Other schemes than file give an empty
// result.
QString PageLinkTarget(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.toString(QUrl::FullyEncoded);
    if (scheme != QLatin1String("file"))
        return QString();
    // The page writes plain paths into its links, so a "#" or "?" in a file name arrives as a
    // fragment or query; the whole name is meant when such a file exists.
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return QString();
    QString whole = path;
    if (url.hasQuery())
        whole += QLatin1Char('?') + url.query(QUrl::FullyDecoded);
    if (url.hasFragment())
        whole += QLatin1Char('#') + url.fragment(QUrl::FullyDecoded);
    // For example, a file /d/a#1.pdf arrives as path /d/a with fragment 1.pdf. The whole name is
    // returned only if such a file exists; otherwise the bare path is returned.
    return whole != path && QFileInfo::exists(whole) ? whole : path;
}

QString ExpandableTextBlock(const QString &title, const TAbstractElement &element, const TLinks *links,
                            int &counter, const QString &projectDirectory, bool published)
{
    // With neither a description nor a link there is nothing to expand, and the counter is left
    // unchanged.
    if (element.Description().isEmpty() && (!links || links->Count() == 0))
        return QString();
    // The published form uses no ids and no script. The counter is still advanced, so both forms
    // number the blocks the same way.
    if (published) {
        const QString br = QStringLiteral("<br/>");
        QString result = br + title + QStringLiteral(" <button type=\"button\" class=\"more\" aria-expanded=\"false\" aria-label=\"Show the text\">+</button>"
                                                     "<span class=\"more-text\" hidden=\"hidden\">")
            + br + ReplaceAllText(HtmlEscaped(element.Description()), QStringLiteral("\n"), br) + br;
        const int linkCount = links ? links->Count() : 0;
        for (int i = 0; i < linkCount; ++i)
            if (const TLink *link = links->GetLink(i))
                result += LinkMarkup(*link, projectDirectory, true);
        ++counter;
        return result + QStringLiteral("</span>");
    }
    // The ids use the counter before it is incremented at the end of this function.
    const QString n = QString::number(counter);
    const QString buttonId = QStringLiteral("button") + n;
    const QString spanId = QStringLiteral("para") + n;
    // Escaping comes before the newline replacement, so the inserted break tags are not escaped
    // themselves.
    const QString description = ReplaceAllText(HtmlEscaped(element.Description()), QStringLiteral("\n"), kBr);
    QString result = kBr + title + QLatin1Char(' ') + QStringLiteral("<input id=\"") + buttonId
        + QStringLiteral("\" type=\"image\" align=\"texttop\" ") + ExpandIconAttribute()
        + QStringLiteral(" width=\"12\" height=\"12\" alt=\"\" onclick=\"return toggleMe('") + spanId
        + QStringLiteral("','") + buttonId + QStringLiteral("')\" value=\">\">") + QStringLiteral("<span id=\"")
        + spanId + QStringLiteral("\" style=\"display:none\">") + kBr + description + kBr;
    const int linkCount = links ? links->Count() : 0;
    for (int i = 0; i < linkCount; ++i)
        if (const TLink *link = links->GetLink(i))
            result += LinkMarkup(*link, projectDirectory);
    result += QStringLiteral("</span>");
    ++counter;
    return result;
}

QStringList BuildInformationLines(const TAbstractElement *element, const TPageContext &context)
{
    return PageBuilder(context).build(element);
}

// A blank page, without the toggle script.
QString ClearInformationHtml()
{
    return DocumentOpening() + DocumentHead() + BodyOpening() + DocumentClosing();
}

QString DisplayInformationHtml(const TAbstractElement *element, const TPageContext &context)
{
    // The script comes before the head, and the context's extra lines follow the element's lines,
    // each ended by CR LF.
    QString html = DocumentOpening() + ToggleScript() + DocumentHead() + BodyOpening();
    for (const QString &line : BuildInformationLines(element, context))
        html += line + QStringLiteral("\r\n");
    for (const QString &line : context.ExtraLines)
        html += line + QStringLiteral("\r\n");
    html += DocumentClosing();
    return html;
}

// For example, "a\r\nb\nc" becomes "a\r\nb\r\nc\r\n", and "a\n" becomes "a\r\n" with no extra
// empty line. "\r\r" gives two line breaks.
QByteArray PageFileContents(const QString &html)
{
    QString text;
    text.reserve(html.size() + 64);
    // Every CR, LF or CR LF ends a line; each line is written with CR LF.
    qsizetype start = 0;
    const qsizetype size = html.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = html.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        text += QStringView(html).mid(start, i - start);
        text += QStringLiteral("\r\n");
        if (c == QLatin1Char('\r') && i + 1 < size && html.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A last line without a line break gets one; a break at the very end makes no empty line.
    if (start < size) {
        text += QStringView(html).mid(start);
        text += QStringLiteral("\r\n");
    }
    // The text is encoded as UTF-8 and prefixed with the UTF-8 byte order mark.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QString InformationPageFileName()
{
    return AppDataFolder() + QLatin1Char('/') + InformationPageName;
}

// Writes to the fixed page file in the application data folder. On failure it throws EFileError
// with the reason WriteFileAtomically reported; on success it returns the file's path.
QString WriteInformationPage(const QString &html)
{
    const QString fileName = InformationPageFileName();
    QString error;
    if (!WriteFileAtomically(fileName, PageFileContents(html), &error))
        throw EFileError(QStringLiteral("The information page %1 could not be written: %2").arg(fileName, error));
    return fileName;
}
