#pragma once

#include <QWidget>

class QLabel;
class QTimer;

/// The start-up window: title, subtitle and version; closes 4 seconds after it was created.
class TSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TSplash(QWidget *mainWindow);
    /// Shows the window centred on the main window.
    void showCentredOn(QWidget *mainWindow);
    QLabel *LabelTitel = nullptr;
    QLabel *LabelVersion = nullptr;
    QTimer *TimerSplash = nullptr;
};

/// The program's picture for the splash window and the about box: a small barrier diagram.
class QPixmap;
QPixmap VantrixPicture(int size);
