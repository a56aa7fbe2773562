#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

/// Kinds of message box the core may ask for.
enum class MessageKind { Plain, Information, Warning, Error, Confirmation };

/// Buttons of a message box; also the answer given back.
enum MessageButton : unsigned {
    mbNone = 0,
    mbOK = 1u << 0,
    mbCancel = 1u << 1,
    mbYes = 1u << 2,
    mbNo = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbYesToAll = 1u << 8,
    mbNoToAll = 1u << 9,
};
using MessageButtons = unsigned;

struct MessageRequest
{
    MessageKind kind = MessageKind::Plain;
    QString text;
    MessageButtons buttons = mbOK;
    MessageButton defaultButton = mbOK;
    int helpContext = 0;
};

/// Answers a message request; installed by the front end (dialog box, standard error, test script).
using MessageHandler = std::function<MessageButton(const MessageRequest &)>;

/// Installs the handler and returns the previous one. An empty handler restores the default,
/// which prints to standard error and answers with the default button.
MessageHandler SetMessageHandler(MessageHandler handler);

/// Asks for a message box and returns the button that closed it.
MessageButton MessageDlg(const QString &text, MessageKind kind, MessageButtons buttons,
                         int helpContext = 0, MessageButton defaultButton = mbNone);

/// A plain box with an OK button.
void ShowMessage(const QString &text);

/// The handler used when none is installed: the text on standard error (TerminalSafeText), the
/// default answer.
MessageButton StdErrMessageHandler(const MessageRequest &request);

/// Text for a terminal: names in messages come from files, and a control character in them would
/// act on the terminal (retitle it, clear it, write the clipboard). Control characters other than
/// line end and tab are shown as \xHH (C0 and DEL) or \uHHHH (C1); CR LF counts as a line end.
QString TerminalSafeText(const QString &text);

/// Records every request while alive and answers from a script (then with the default button);
/// restores the previous handler when it goes.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    /// Answers to give, in order, before falling back to each request's default button.
    void script(std::vector<MessageButton> answers) { m_answers = std::move(answers); m_next = 0; }
    const std::vector<MessageRequest> &requests() const { return m_requests; }
    QStringList texts() const;
    int count() const { return int(m_requests.size()); }
    void clear() { m_requests.clear(); }

private:
    MessageHandler m_previous;
    std::vector<MessageRequest> m_requests;
    std::vector<MessageButton> m_answers;
    size_t m_next = 0;
};
