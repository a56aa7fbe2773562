/*
 * Answers the program's message requests with Qt message boxes and holds small helpers shared by
 * the shell's windows. The application object installs messageBoxHandler when it is built, so each
 * later request is turned into a box by MessageBoxFor, run modally, and its pressed Qt button is
 * mapped back to a MessageButton through kButtons. notify wraps event delivery, so an error thrown
 * inside any event handler ends in an error box and not in the event loop.
 */
#include "shell/application.h"

#include "shell/helpviewer.h"
#include "support/errors.h"
#include "support/messages.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

namespace {

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Confirmation: return QMessageBox::Question;
    case MessageKind::Plain: break;
    }
    return QMessageBox::NoIcon;
}

// Plain requests, and any value outside the enumeration, get the application's own name as title.
QString titleOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QStringLiteral("Information");
    case MessageKind::Warning: return QStringLiteral("Warning");
    case MessageKind::Error: return QStringLiteral("Error");
    case MessageKind::Confirmation: return QStringLiteral("Confirm");
    case MessageKind::Plain: break;
    }
    return QStringLiteral("Vantrix");
}

struct ButtonMap
{
    MessageButton ours;
    QMessageBox::StandardButton theirs;
};

// This table is used in both directions: to build a box's buttons and to read the answer back.
// When reading, mbAll and mbYesToAll share YesToAll, so the first of them that the request asked
// for is returned.
constexpr ButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes},       {mbNo, QMessageBox::No},
    {mbOK, QMessageBox::Ok},         {mbCancel, QMessageBox::Cancel},
    {mbAbort, QMessageBox::Abort},   {mbRetry, QMessageBox::Retry},
    {mbIgnore, QMessageBox::Ignore}, {mbAll, QMessageBox::YesToAll},
    {mbYesToAll, QMessageBox::YesToAll}, {mbNoToAll, QMessageBox::NoToAll},
};

MessageButton messageBoxHandler(const MessageRequest &request)
{
    const std::unique_ptr<QMessageBox> box = MessageBoxFor(request);
    const auto answer = QMessageBox::StandardButton(box->exec());
    // Help appears only when the request has a help context. Pressing it shows that help and then
    // answers as if the default button had been chosen, or OK when no default is set.
    if (answer == QMessageBox::Help) {
        ShowHelpContext(request.helpContext);
        return request.defaultButton != mbNone ? request.defaultButton : mbOK;
    }
    // Only buttons the request offered count; any other answer falls through to the fallbacks
    // below.
    for (const ButtonMap &map : kButtons)
        if (answer == map.theirs && (request.buttons & map.ours))
            return map.ours;
    // Closed with Escape or the window's close button.
    if (request.buttons & mbCancel)
        return mbCancel;
    if (request.buttons & mbNo)
        return mbNo;
    // With neither Cancel nor No offered, the request's default is the answer, and that may be
    // mbNone.
    return request.defaultButton;
}

} // namespace

std::unique_ptr<QMessageBox> MessageBoxFor(const MessageRequest &request)
{
    auto box = std::make_unique<QMessageBox>(iconOf(request.kind), titleOf(request.kind), QString());
    box->setTextFormat(Qt::PlainText);
    box->setText(request.text);
    QMessageBox::StandardButtons buttons;
    for (const ButtonMap &map : kButtons)
        if (request.buttons & map.ours)
            buttons |= map.theirs;
    if (request.helpContext != 0)
        buttons |= QMessageBox::Help;
    box->setStandardButtons(buttons);
    // No default is set when defaultButton matches no entry.
    for (const ButtonMap &map : kButtons)
        if (request.defaultButton == map.ours)
            box->setDefaultButton(map.theirs);
    return box;
}

QString PlainToolTip(const QString &text)
{
    // Text that cannot be taken for markup passes unchanged. Other text is converted to markup
    // that shows its characters as typed.
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void SetSaveFilters(QFileDialog &dialog, const QList<std::pair<QString, QString>> &filters)
{
    QStringList names;
    for (const auto &[filter, suffix] : filters)
        names << filter;
    dialog.setNameFilters(names);
    // With an empty list, the default suffix is left untouched.
    if (!filters.isEmpty())
        dialog.setDefaultSuffix(filters.constFirst().second);
    // The dialog is the connection's context, so the connection ends with the dialog. The lambda
    // holds its own copy of the filters.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString &chosen) {
        for (const auto &[filter, suffix] : filters)
            if (filter == chosen)
                dialog.setDefaultSuffix(suffix);
    });
}

void SetApplicationNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("vantrix"));
    QCoreApplication::setOrganizationName(QStringLiteral("vantrix"));
}

VantrixApplication::VantrixApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    SetApplicationNames();
    SetMessageHandler(messageBoxHandler);
}

bool VantrixApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EVantrixError &error) {
        ShowErrorBox(error.message());
    } catch (const std::exception &error) {
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
    }
    // Reached only after an error has been shown; false reports the event as not handled.
    return false;
}

void ShowErrorBox(const QString &text)
{
    MessageDlg(text, MessageKind::Error, mbOK);
}

bool AskColor(QWidget *parent, QColor &color)
{
    const QColor chosen = QColorDialog::getColor(color, parent);
    // getColor returns an invalid colour when the dialog is cancelled.
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}
