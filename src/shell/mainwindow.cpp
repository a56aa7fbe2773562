#include "shell/mainwindow.h"

#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "settings/options.h"
#include "support/errors.h"
#include "support/messages.h"

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>

TVantraMainForm::TVantraMainForm(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Vantrix - No Project"));
    m_picture = new QLabel(QStringLiteral("No project open"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_picture);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    setCentralWidget(m_scroll);
    resize(1100, 700);
}

TVantraMainForm::~TVantraMainForm()
{
    GraphElements.reset(); // it points into the project
}

void TVantraMainForm::OpenProjectFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    try {
        GraphElements.reset();
        m_project = OpenProjectWithOptions(fileName);
    } catch (const EVantrixError &error) {
        MessageDlg(error.message(), MessageKind::Error, mbOK);
        return;
    }
    setWindowTitle(QStringLiteral("Vantrix - ") + info.fileName());
    if (!m_project.Loaded || m_project.Project->Count() == 0) {
        m_picture->setText(QStringLiteral("(No Diagram)"));
        return;
    }
    TBarrierDiagram *diagram = m_project.Project->GetDiagram(0);
    GraphElements = std::make_unique<TGraphElements>(diagram);
    try {
        DrawDiagramPicture(*diagram, *GraphElements, DiagramScale);
    } catch (const EBitmapTooLarge &error) {
        MessageDlg(error.message(), MessageKind::Warning, mbOK, 50001);
        return;
    }
    m_picture->setPixmap(QPixmap::fromImage(DiagramBitmap));
    m_scroll->setWidgetResizable(false);
    m_picture->adjustSize();
}
