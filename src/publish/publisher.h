#pragma once

#include "support/progress.h"

#include <QLatin1String>
#include <QString>
#include <functional>

class TBarrierProject;

// The project as a folder of static web pages that any browser opens from disk: an index, a page
// per diagram, the analysis tables, one script, one style sheet and the search index.

/// The file that marks a folder as an earlier publication, which a new one may replace.
inline constexpr QLatin1String PublicationMarkerName(".vantrix-publication");

struct PublishOptions
{
    /// The project file: named on the index when the project has no name, and never inside a
    /// folder that is replaced.
    QString projectFile;
    /// Folder against which relative links of the information pages are resolved.
    QString projectDirectory;
    /// The search also looks into descriptions (they go into the search index).
    bool descriptions = false;
};

enum class PublishResult { Done, Cancelled };

/// Writes the pages into a new folder beside folder and renames it into place when complete, so
/// folder is the whole new publication or as it was. An existing folder is replaced only when it
/// holds the marker of an earlier publication. Throws EFileError (nothing changed) when it cannot.
PublishResult PublishProject(TBarrierProject &project, const QString &folder, const PublishOptions &options,
                             const ProgressCallback &progress = {});
