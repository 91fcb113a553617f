#pragma once

#include <QUrl>
#include <QWidget>

class Desktop;
class DialogService;

// The maker's logo in the about box: a click opens the maker's home page in the user's web
// browser.
class UserControl1 : public QWidget {
    Q_OBJECT
public:
    UserControl1(Desktop &desktop, DialogService &dialogs, QWidget *parent = nullptr);

    // The maker's home page (a placeholder address of ours).
    static QUrl homepage();
    // The logo as a picture of the given size.
    static QPixmap logo(const QSize &size);

    void UserControl_Click();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Desktop &m_desktop;
    DialogService &m_dialogs;
};
