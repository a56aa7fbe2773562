#pragma once

#include "model/projectfile.h"

#include <QMainWindow>

class QLabel;
class QScrollArea;

/// The viewer's main window.
class TVantraMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TVantraMainForm(QWidget *parent = nullptr);
    ~TVantraMainForm() override;
    /// Opens the project file and shows its first diagram.
    void OpenProjectFile(const QString &fileName);

private:
    QScrollArea *m_scroll = nullptr;
    QLabel *m_picture = nullptr;
    TOpenedProject m_project;
};
