#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// Context help: F1 anywhere in the program opens the manual at the help topic of what has
// the focus, found by walking up from the focused control to its windows (in an open menu,
// the highlighted entry's topic, else the menu's). When nothing there carries a topic, a
// shown context window counts (the transfer window's prompt box); else the start page
// opens. F1 in a modal dialog without a topic of its own is left alone; in the help window
// itself it does nothing.
class Kontexthilfe : public QObject {
    Q_OBJECT
public:
    // zeigen(topic) opens the help window at a topic, zeigen(0) at the start page.
    explicit Kontexthilfe(std::function<void(int)> zeigen, QObject *parent = nullptr);

    // Its topic counts while it is shown and the focus carries none.
    void addKontext(QWidget *widget);
    // Where F1 is not context help (the help window).
    void ausnehmen(QWidget *window);

    // The topic at an object: its own, else its parents'; in a menu, the highlighted entry's
    // or the menu's own. 0: none.
    static int thema(const QObject *object);
    // The topic that F1 opens when pressed at an object, with the context windows.
    int themaBeiF1(const QObject *object) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool istF1(const QEvent *event) const;

    std::function<void(int)> m_zeigen;
    QList<QPointer<QWidget>> m_kontext;
    QList<QPointer<QWidget>> m_ausgenommen;
};
