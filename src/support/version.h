#pragma once

#include <QString>

/// The version text shown in the about box and compared by the update check.
inline QString VersionText() { return QStringLiteral("2.1.0800"); }
