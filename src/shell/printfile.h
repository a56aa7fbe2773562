#pragma once

#include <QString>
#include <memory>

class QPrinter;
class QTemporaryFile;

/// Printing to a PDF file goes the way of every file the program writes: the printer draws into a
/// draft, and place() hands the whole draft to WriteFileAtomically, so the file is the new one or
/// the old one as it was. Any other printer is left alone. The printer gets its file name back
/// when this goes.
class TPrintFileDraft
{
public:
    explicit TPrintFileDraft(QPrinter &printer);
    ~TPrintFileDraft();
    TPrintFileDraft(const TPrintFileDraft &) = delete;
    TPrintFileDraft &operator=(const TPrintFileDraft &) = delete;

    /// False, with an error box, when printing to a PDF file and no draft can be made: nothing may be printed then.
    bool ready() const;
    /// Writes the finished draft to the file asked for; false, with an error box naming the file, when
    /// that cannot be done. True at once for a printer that is no PDF file.
    bool place();

private:
    void showFailure(const QString &reason) const;

    QPrinter &m_printer;
    QString m_failure;
    QString m_target;
    std::unique_ptr<QTemporaryFile> m_draft;
};
