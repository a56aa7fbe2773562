#pragma once

#include "support/progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

/// A progress window with Cancel for long work of the core. It shows only when the work takes
/// longer than half a second; each step lets the windows paint and answer, and Cancel asks the
/// work to stop (the core then throws EWorkCancelled).
class TProgressWindow
{
public:
    TProgressWindow(QWidget *parent, const QString &title);
    ~TProgressWindow();
    TProgressWindow(const TProgressWindow &) = delete;
    TProgressWindow &operator=(const TProgressWindow &) = delete;

    /// What the core calls after each step; valid while the window lives.
    ProgressCallback callback();
    /// Shown as the window's text before the step's own (a diagram's name), or alone.
    void setText(const QString &text) { m_text = text; }
    bool wasCancelled() const;
    /// Shows the window whatever the time taken, as tests look at it.
    void showNow();

private:
    bool step(const ProgressStep &step);

    QPointer<QProgressDialog> m_dialog;
    QString m_text;
    QElapsedTimer m_clock;
};
