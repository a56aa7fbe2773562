#pragma once

#include "settings/globaltexts.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

class TAbstractElement;
class TBarrierProject;
class TLink;
class TLinks;
class QUrl;

// The page that describes one element of a diagram: HTML text built from the model, written to
// "VANTRAINFO.html" in the application data folder, which the viewer's web view then loads.
// Every text that can come from the project file (names, descriptions, link targets, terms) is
// escaped, so a project file cannot put markup or script into the page.

/// Labels of the page that never follow a terminology.
inline constexpr QLatin1String TextOrGate = GlobalTexts::OrGate;
inline constexpr QLatin1String TextAndGate = GlobalTexts::AndGate;
inline constexpr QLatin1String TextUndeterminedConditionType("Undetermined Condition type");

/// The hint of the information frame.
inline constexpr QLatin1String InformationFrameHint("Click the blue arrow to expand the text");

/// The window name that links on the page open in.
inline constexpr QLatin1String LinkWindowName("VTLNew");

/// File name of the page in the application data folder.
inline constexpr QLatin1String InformationPageName("VANTRAINFO.html");

/// What a page needs besides the element.
struct TPageContext
{
    /// The open project; null takes a barrier's own project (through its diagram).
    const TBarrierProject *Project = nullptr;
    /// Folder of the open project file, against which relative links are resolved; empty
    /// resolves them against the process's current folder.
    QString ProjectDirectory;
    /// Markup added after the element's own lines (what a comparison says of it); escaped already.
    QStringList ExtraLines;
    /// For a published page: markup that also parses as XML, and blocks that the published page's
    /// own script opens (no script or event handler in the page).
    bool Published = false;
};

// Template pieces, made once.
QString DocumentOpening();
QString ToggleScript();
QString DocumentHead();
QString BodyOpening();
QString DocumentClosing();
/// src="data:image/x-png;base64,..." of the blue chevron pointing down.
QString ExpandIconAttribute();
/// The same for the dark red chevron pointing up.
QString CollapseIconAttribute();
/// The 24 x 24 palette PNG behind the attributes.
QByteArray ExpandIconPng();
QByteArray CollapseIconPng();

/// Text for an HTML text node or a double-quoted attribute value: & < > " ' as references.
QString HtmlEscaped(const QString &text);

/// Where the link leads: a full address or absolute path as it stands; any other target, also one
/// marked absolute, resolved against the project's folder (the current folder when it is empty).
QString LinkTarget(const TLink &link, const QString &projectDirectory);
/// An anchor to the link's target in the "VTLNew" window, then "<br>". A target that would run
/// script when followed (javascript:, vbscript:, data:) gets no href: the name shows, inert.
QString LinkMarkup(const TLink &link, const QString &projectDirectory, bool published = false);
/// What a link clicked on the page may open: the local path of a file: address, an http or https
/// address as it stands; empty for any other address, which is not to be opened.
QString PageLinkTarget(const QUrl &url);
/// Title (markup, already escaped), the expand button and a hidden span with the description and
/// the links; empty (and the counter unchanged) when there is neither a description nor a link.
/// Numbers the ids with counter. Published: a button and a hidden span, no ids and no script.
QString ExpandableTextBlock(const QString &title, const TAbstractElement &element, const TLinks *links,
                            int &counter, const QString &projectDirectory, bool published = false);
/// The body lines for a barrier, condition, event tree branch, gate or measure; empty for any
/// other element.
QStringList BuildInformationLines(const TAbstractElement *element, const TPageContext &context);

/// The empty page: no script, no content.
QString ClearInformationHtml();
/// The whole page of the element (an empty body for an element without a page).
QString DisplayInformationHtml(const TAbstractElement *element, const TPageContext &context);

/// The page as a file: the text's lines each ending in CR LF, UTF-8 with a byte-order mark.
QByteArray PageFileContents(const QString &html);
/// Full path of the page file in the application data folder.
QString InformationPageFileName();
/// Writes the page file atomically, replacing the old one; returns its path. Throws EFileError.
QString WriteInformationPage(const QString &html);
