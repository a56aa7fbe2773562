#pragma once

#include <QWidget>

class TAbstractElement;
class QWebEngineView;

/// The information frame: shows the page of the element clicked in the diagram.
class TElementBrowserFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TElementBrowserFrame(QWidget *parent = nullptr);
    ~TElementBrowserFrame() override;

    /// Writes and shows the empty page.
    void ClearInformation();
    /// Writes and shows the element's page; a null element shows the empty page.
    void DisplayInformation(TAbstractElement *element);
    /// The web view; tests wait on its loadFinished.
    QWebEngineView *view() const;

private:
    QWebEngineView *m_view = nullptr;
};
