/*
 * Builds the start-up window: a frameless, always-on-top window with a painted picture, a title, a
 * subtitle and the version on white. A single-shot timer calls close four seconds after
 * construction, and because the widget deletes itself on close, it goes away with no further call;
 * showCentredOn only places and shows it.
 */
#include "shell/splash.h"

#include "support/version.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QColor kDarkRed(153, 0, 0);
}

// Draws on a 64 by 64 grid scaled to size, so every coordinate below is in grid units; at size 120
// the scale is 1.875 and the line from 8 to 56 spans pixels 15 to 105.
QPixmap VantrixPicture(int size)
{
    // A bow-tie: a cause on the left, a barrier, the critical event, a barrier, a consequence.
    QPixmap picture(size, size);
    // The pixmap starts transparent so the area outside the shapes stays see-through.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);
    painter.setPen(QPen(QColor(40, 40, 40), 1.5));
    // The line is drawn first, so the circle, bars and diamond painted after it cover it.
    painter.drawLine(QPointF(8, 32), QPointF(56, 32));
    painter.setBrush(QColor(70, 130, 200));
    painter.drawEllipse(QPointF(8, 32), 6, 6);
    painter.setBrush(QColor(240, 200, 60));
    painter.drawRect(QRectF(18, 22, 6, 20));
    painter.drawRect(QRectF(40, 22, 6, 20));
    painter.setBrush(kDarkRed);
    painter.drawEllipse(QPointF(32, 32), 7, 7);
    painter.setBrush(QColor(230, 120, 40));
    QPainterPath diamond;
    diamond.moveTo(56, 25);
    diamond.lineTo(63, 32);
    diamond.lineTo(56, 39);
    diamond.lineTo(49, 32);
    diamond.closeSubpath();
    painter.drawPath(diamond);
    return picture;
}

TSplash::TSplash(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Splash"));
    // The timer's close then also frees the widget, so nothing else has to delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(400, 300);
    // Without auto-fill, the white Window colour set below would not be painted behind the labels.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);

    auto *layout = new QVBoxLayout(this);
    auto *picture = new QLabel;
    picture->setPixmap(VantrixPicture(120));
    picture->setAlignment(Qt::AlignCenter);
    LabelTitel = new QLabel(QStringLiteral("Vantrix"));
    LabelTitel->setObjectName(QStringLiteral("LabelTitel"));
    QFont title(QStringLiteral("Verdana"), 26, QFont::Bold);
    LabelTitel->setFont(title);
    QPalette red = LabelTitel->palette();
    red.setColor(QPalette::WindowText, kDarkRed);
    LabelTitel->setPalette(red);
    LabelTitel->setAlignment(Qt::AlignCenter);
    auto *subtitle = new QLabel(QStringLiteral("Safety Barrier Diagram Analysis"));
    subtitle->setAlignment(Qt::AlignCenter);
    LabelVersion = new QLabel(QStringLiteral("Version") + QStringLiteral(" ") + VersionText());
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    LabelVersion->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    layout->addWidget(LabelTitel);
    layout->addWidget(subtitle);
    layout->addWidget(LabelVersion);

    TimerSplash = new QTimer(this);
    TimerSplash->setSingleShot(true);
    TimerSplash->setInterval(4000);
    connect(TimerSplash, &QTimer::timeout, this, &QWidget::close);
    TimerSplash->start();
}

void TSplash::showCentredOn(QWidget *mainWindow)
{
    const QRect frame = mainWindow->frameGeometry();
    // Puts the window's centre on the frame's centre: a frame centred at about (640, 400) puts the
    // 400 by 300 window at (440, 250).
    move(frame.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
}
