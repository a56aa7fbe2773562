#pragma once

#include <QDialog>

class QLabel;

/// "About": product name, version and the link to the maker's information page.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);
    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *Comments = nullptr;

    /// Opens the maker's information page, or says why it cannot.
    void CommentsClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_doubleClicked = false;
};
