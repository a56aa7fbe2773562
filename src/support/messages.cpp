/*
 * Routes every message-box request through one process-wide handler. MessageDlg fixes up the
 * buttons and the default, then calls the installed handler, or StdErrMessageHandler when none is
 * set. SetMessageHandler swaps the handler and returns the old one. MessageRecorder uses that to
 * install a recording, scripted handler for its lifetime and put the old one back at its end, so
 * nested recorders must end in reverse order of creation.
 */
#include "support/messages.h"

#include <algorithm>
#include <cstdio>

namespace {
MessageHandler &currentHandler()
{
    // A function-local static, so the handler exists before its first use from any file.
    static MessageHandler handler;
    return handler;
}

MessageButton firstButton(MessageButtons buttons)
{
    // Lowest set bit from mbOK up to mbNoToAll, e.g. mbYes|mbNo gives mbYes; with none of those
    // bits set, mbOK.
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

QString TerminalSafeText(const QString &text)
{
    const auto isControl = [](char16_t c) {
        return (c < 0x20 && c != u'\n' && c != u'\t') || (c >= 0x7F && c <= 0x9F);
    };
    // When nothing needs escaping the text is returned as it is, without building a new string.
    if (std::none_of(text.cbegin(), text.cend(), [&](QChar c) { return isControl(c.unicode()); }))
        return text;
    QString safe;
    safe.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A CR right before LF is dropped so CR LF prints as one line end; a lone CR is escaped as
        // \x0D.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        if (!isControl(c))
            safe += QChar(c);
        else if (c < 0x80)
            safe += QString::asprintf("\\x%02X", unsigned(c));
        else
            safe += QString::asprintf("\\u%04X", unsigned(c));
    }
    return safe;
}

MessageButton StdErrMessageHandler(const MessageRequest &request)
{
    std::fprintf(stderr, "%s: %s\n", kindLabel(request.kind), TerminalSafeText(request.text).toLocal8Bit().constData());
    return request.defaultButton;
}

MessageButton MessageDlg(const QString &text, MessageKind kind, MessageButtons buttons,
                         int helpContext, MessageButton defaultButton)
{
    MessageRequest request;
    request.kind = kind;
    request.text = text;
    // mbNone becomes an OK button, and a default that is mbNone or not offered becomes the lowest
    // button offered: buttons mbYes|mbNo with default mbCancel answer mbYes.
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
    // The lambda captures this, so the destructor must restore the previous handler; answers come
    // from the script in order, then each request's default.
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
