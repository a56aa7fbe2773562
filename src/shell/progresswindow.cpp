#include "shell/progresswindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>

#include <algorithm>

namespace {

// Work shorter than this shows no window.
constexpr int kShowAfterMs = 500;
// The bar counts in these steps, whatever the work counts in.
constexpr int kBarSteps = 1000;

} // namespace

TProgressWindow::TProgressWindow(QWidget *parent, const QString &title)
{
    m_dialog = new QProgressDialog(parent);
    m_dialog->setWindowTitle(title);
    // Diagram names come from files: plain text.
    auto *label = new QLabel(m_dialog);
    label->setTextFormat(Qt::PlainText);
    m_dialog->setLabel(label);
    m_dialog->setCancelButtonText(QStringLiteral("Cancel"));
    m_dialog->setRange(0, kBarSteps);
    m_dialog->setMinimumDuration(kShowAfterMs);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_clock.start();
    // The dialog that asked for the file goes before the work starts.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TProgressWindow::~TProgressWindow()
{
    delete m_dialog;
}

ProgressCallback TProgressWindow::callback()
{
    return [this](const ProgressStep &progress) { return step(progress); };
}

bool TProgressWindow::wasCancelled() const
{
    return m_dialog && m_dialog->wasCanceled();
}

void TProgressWindow::showNow()
{
    if (m_dialog)
        m_dialog->show();
}

bool TProgressWindow::step(const ProgressStep &progress)
{
    if (!m_dialog)
        return false;
    QString label = m_text;
    if (!progress.What.isEmpty())
        label = label.isEmpty() ? progress.What : label + QStringLiteral("\n") + progress.What;
    if (m_dialog->labelText() != label)
        m_dialog->setLabelText(label);
    const int value = progress.Total > 0 ? int(std::min<qint64>(kBarSteps, progress.Done * kBarSteps / progress.Total)) : 0;
    if (!m_dialog->isVisible() && m_clock.elapsed() >= kShowAfterMs)
        m_dialog->show();
    m_dialog->setValue(value);
    QApplication::processEvents();
    return !m_dialog->wasCanceled();
}
