#pragma once

#include <QApplication>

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
