#pragma once

#include <QMdiSubWindow>
#include <functional>

// One of the four child windows. Closing it by its close box closes all four, so the close
// is handed to the main window instead of destroying the window.
class ChildWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    ChildWindow(const QString &name, const QString &caption, QWidget *parent = nullptr);
    void setCloseHandler(std::function<void()> handler) { m_onClose = std::move(handler); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<void()> m_onClose;
};
