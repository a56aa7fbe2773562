#pragma once

#include <QByteArray>

// The one script and the one style sheet every published page loads.

/// vantrix.js: the element panel, zoom, the description toggles and the search; file text reaches
/// it only from the search index and goes into text nodes.
QByteArray PublishedScript();
/// vantrix.css without the table colours.
QByteArray PublishedStyleSheet();
