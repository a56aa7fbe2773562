#include "shell/aboutbox.h"

#include "shell/makerweb.h"
#include "shell/splash.h"
#include "support/version.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(374, 302);

    auto *panel = new QFrame;
    panel->setFrameShape(QFrame::StyledPanel);
    auto *icon = new QLabel;
    icon->setPixmap(VantrixPicture(64));
    ProductName = new QLabel(QStringLiteral("Vantrix"));
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setFont(QFont(QStringLiteral("Verdana"), 16, QFont::Bold));
    QPalette red = ProductName->palette();
    red.setColor(QPalette::WindowText, QColor(153, 0, 0));
    ProductName->setPalette(red);
    Version = new QLabel(QStringLiteral("Version") + QStringLiteral(" ") + VersionText());
    Version->setObjectName(QStringLiteral("Version"));
    Comments = new QLabel;
    Comments->setObjectName(QStringLiteral("Comments"));
    if (MakerServer().isEmpty()) {
        Comments->setText(QStringLiteral("vantrel on the web"));
        Comments->setEnabled(false);
        Comments->setToolTip(QStringLiteral("No web address is set"));
    } else {
        Comments->setText(QStringLiteral("<a href=\"#\">vantrel on the web</a>"));
        Comments->setTextFormat(Qt::RichText);
        Comments->setCursor(Qt::PointingHandCursor);
        connect(Comments, &QLabel::linkActivated, this, [] { OpenMakerPage(QStringLiteral("/go.php?to=info")); });
    }

    auto *text = new QVBoxLayout;
    text->addWidget(ProductName);
    text->addWidget(Version);
    text->addWidget(new QLabel(QStringLiteral("Safety Barrier Diagram Analysis")));
    text->addStretch(1);
    text->addWidget(Comments);
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(icon, 0, Qt::AlignTop);
    panelLayout->addLayout(text, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addWidget(buttons);
}
