/*
 * Builds a fixed-size About dialog with the product name, the version and a label styled as a
 * link. An event filter installed on that label turns its left clicks into actions. A single
 * click, or the first click of a double click, leads to exactly one call of CommentsClick. That
 * call opens the maker's information page or explains in a message why it cannot.
 */
#include "shell/aboutbox.h"

#include "shell/makerweb.h"
#include "shell/splash.h"
#include "support/messages.h"
#include "support/version.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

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
    // The palette is copied from the label before one colour is changed, so every other role keeps
    // its default.
    QPalette red = ProductName->palette();
    red.setColor(QPalette::WindowText, QColor(153, 0, 0));
    ProductName->setPalette(red);
    Version = new QLabel(QStringLiteral("Version") + QStringLiteral(" ") + VersionText());
    Version->setObjectName(QStringLiteral("Version"));
    // A link: blue, underlined, the hand over it; a click or double click anywhere on it opens
    // the page.
    Comments = new QLabel(QStringLiteral("vantrel on the web"));
    Comments->setObjectName(QStringLiteral("Comments"));
    // Plain text means the label never treats its text as rich text or a link, so the filter alone
    // handles the clicks.
    Comments->setTextFormat(Qt::PlainText);
    QFont underlined = Comments->font();
    underlined.setUnderline(true);
    Comments->setFont(underlined);
    QPalette blue = Comments->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Comments->setPalette(blue);
    Comments->setCursor(Qt::PointingHandCursor);
    // The dialog receives the label's events first; eventFilter tells them apart by comparing
    // watched with Comments.
    Comments->installEventFilter(this);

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

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // Events of any other object go to the base filter untouched.
    if (watched != Comments)
        return QDialog::eventFilter(watched, event);
    // A press starts a new click, so a flag left over from an earlier double click cannot swallow
    // it.
    if (event->type() == QEvent::MouseButtonPress)
        m_doubleClicked = false;
    // Only left-button releases and double clicks count; presses and other buttons go on to the
    // base class.
    const bool left = (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    if (!left)
        return QDialog::eventFilter(watched, event);
    // The first click of a double click opened the page already; its second release does nothing.
    if (event->type() == QEvent::MouseButtonDblClick)
        m_doubleClicked = true;
    else if (!std::exchange(m_doubleClicked, false))
        CommentsClick();
    // Handled events are consumed, so the label itself never sees them.
    return true;
}

void TAboutBox::CommentsClick()
{
    // An empty server address is reported in a message instead of attempting to open the page.
    if (MakerServer().isEmpty()) {
        MessageDlg(QStringLiteral("No address of the maker's web site is set (the entry \"UpdateServer\" of the "
                                  "program settings), so the page cannot be opened."),
                   MessageKind::Information, mbOK);
        return;
    }
    // A false result from OpenMakerPage is reported as a warning; success shows nothing.
    if (!OpenMakerPage(QStringLiteral("/go.php?to=info")))
        MessageDlg(QStringLiteral("The maker's web page could not be opened."), MessageKind::Warning, mbOK);
}
