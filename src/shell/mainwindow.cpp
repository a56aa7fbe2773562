#include "shell/mainwindow.h"

#include <QFileInfo>
#include <QLabel>

TVantraMainForm::TVantraMainForm(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Vantrix - No Project"));
    m_label = new QLabel(QStringLiteral("No project open"), this);
    m_label->setAlignment(Qt::AlignCenter);
    setCentralWidget(m_label);
    resize(900, 600);
}

void TVantraMainForm::OpenProjectFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    setWindowTitle(QStringLiteral("Vantrix - ") + info.completeBaseName());
    m_label->setText(info.exists() ? info.fileName()
                                   : QStringLiteral("The file %1 does not exist").arg(fileName));
}
