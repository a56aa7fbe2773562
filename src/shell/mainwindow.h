#pragma once

#include <QMainWindow>

class QLabel;

/// The viewer's main window.
class TVantraMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TVantraMainForm(QWidget *parent = nullptr);
    /// Opens the project file; shows its name in the window.
    void OpenProjectFile(const QString &fileName);

private:
    QLabel *m_label = nullptr;
};
