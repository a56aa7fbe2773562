#include "support/messages.h"

#include <cstdio>

namespace {
MessageHandler &currentHandler()
{
    static MessageHandler handler;
    return handler;
}

MessageButton firstButton(MessageButtons buttons)
{
    for (unsigned bit = 1; bit != 0 && bit <= mbNoToAll; bit <<= 1)
        if (buttons & bit)
            return MessageButton(bit);
    return mbOK;
}

const char *kindLabel(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return "Information";
    case MessageKind::Warning: return "Warning";
    case MessageKind::Error: return "Error";
    case MessageKind::Confirmation: return "Confirm";
    case MessageKind::Plain: break;
    }
    return "Message";
}
} // namespace

MessageHandler SetMessageHandler(MessageHandler handler)
{
    MessageHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

MessageButton StdErrMessageHandler(const MessageRequest &request)
{
    std::fprintf(stderr, "%s: %s\n", kindLabel(request.kind), request.text.toLocal8Bit().constData());
    return request.defaultButton;
}

MessageButton MessageDlg(const QString &text, MessageKind kind, MessageButtons buttons,
                         int helpContext, MessageButton defaultButton)
{
    MessageRequest request;
    request.kind = kind;
    request.text = text;
    request.buttons = buttons == mbNone ? MessageButtons(mbOK) : buttons;
    request.defaultButton = (defaultButton != mbNone && (request.buttons & defaultButton))
                                ? defaultButton
                                : firstButton(request.buttons);
    request.helpContext = helpContext;
    const MessageHandler &handler = currentHandler();
    return handler ? handler(request) : StdErrMessageHandler(request);
}

void ShowMessage(const QString &text)
{
    MessageDlg(text, MessageKind::Plain, mbOK);
}

MessageRecorder::MessageRecorder()
{
    m_previous = SetMessageHandler([this](const MessageRequest &request) {
        m_requests.push_back(request);
        if (m_next < m_answers.size())
            return m_answers[m_next++];
        return request.defaultButton;
    });
}

MessageRecorder::~MessageRecorder()
{
    SetMessageHandler(std::move(m_previous));
}

QStringList MessageRecorder::texts() const
{
    QStringList result;
    for (const MessageRequest &request : m_requests)
        result << request.text;
    return result;
}
