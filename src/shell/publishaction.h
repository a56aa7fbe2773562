#pragma once

#include "publish/publisher.h"

#include <QString>

class QWidget;
class TBarrierProject;

/// File, "Publish as Web Pages...": publishes into folder behind a progress window with Cancel;
/// when done the desktop's browser opens the index. An error is shown in a message box. Returns
/// what became of the work (Cancelled also after an error).
PublishResult PublishWebPages(QWidget *parent, TBarrierProject &project, const QString &projectFile,
                              const QString &folder);
