#pragma once

#include <QApplication>

#include <QList>

#include <memory>
#include <utility>

class QColor;
class QFileDialog;
class QMessageBox;
struct MessageRequest;

/// The viewer's application: answers the core's message requests with message boxes and shows
/// an error that escapes an event handler in an error box instead of ending the program.
class VantrixApplication : public QApplication
{
    Q_OBJECT
public:
    VantrixApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

/// Shows an error box for an operation that was abandoned.
void ShowErrorBox(const QString &text);

/// The message box that answers a request: its text always plain, never markup, since names
/// from files go into it.
std::unique_ptr<QMessageBox> MessageBoxFor(const MessageRequest &request);

/// A tool tip that shows the text as it is: tool tips take text that looks like markup as markup.
QString PlainToolTip(const QString &text);

/// The application's names. No display name: the platform would append it to every window title.
void SetApplicationNames();

/// The colour dialog opened on color; false when the user cancelled, color then unchanged.
bool AskColor(QWidget *parent, QColor &color);

/// Name filters of a save dialog, each with the ending a name typed without one gets while that
/// filter is chosen; the first filter is chosen at the start.
void SetSaveFilters(QFileDialog &dialog, const QList<std::pair<QString, QString>> &filters);
