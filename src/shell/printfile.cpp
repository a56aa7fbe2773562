/*
 * Redirects PDF printing to a temporary draft file and afterwards copies the draft to the
 * requested file in one atomic write. The constructor swaps the printer's file name, ready reports
 * whether a draft exists, place writes it out, and the destructor restores the name.
 */
#include "shell/printfile.h"

#include "support/environment.h"
#include "support/messages.h"

#include <QDir>
#include <QPrinter>
#include <QTemporaryFile>

TPrintFileDraft::TPrintFileDraft(QPrinter &printer) : m_printer(printer)
{
    // Only PDF output with a file name is redirected; otherwise m_target stays empty and every
    // method passes.
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    m_target = printer.outputFileName();
    m_draft = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/vantrix-print-XXXXXX.pdf"));
    // On failure the reason is kept and the draft dropped, so ready() reports it.
    if (!m_draft->open()) {
        m_failure = m_draft->errorString();
        m_draft.reset();
        return;
    }
    m_draft->close();
    printer.setOutputFileName(m_draft->fileName());
}

bool TPrintFileDraft::ready() const
{
    if (m_target.isEmpty() || m_draft)
        return true;
    showFailure(QStringLiteral("no temporary file for the drawing: %1").arg(m_failure));
    return false;
}

void TPrintFileDraft::showFailure(const QString &reason) const
{
    MessageDlg(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(m_target), reason), MessageKind::Error,
               mbOK);
}

TPrintFileDraft::~TPrintFileDraft()
{
    if (!m_target.isEmpty())
        m_printer.setOutputFileName(m_target);
}

bool TPrintFileDraft::place()
{
    if (m_target.isEmpty())
        return true;
    if (!m_draft)
        return false;
    // The target is checked before the draft is read.
    QString reason = NotAFileReason(m_target);
    QByteArray contents;
    if (reason.isEmpty() && !ReadFileContents(m_draft->fileName(), ProjectFileSizeLimit, contents, &reason))
        reason = QStringLiteral("the drawing cannot be read back: %1").arg(reason);
    if (reason.isEmpty() && WriteFileAtomically(m_target, contents, &reason))
        return true;
    showFailure(reason);
    return false;
}
