#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

// Keeps the program's windows on the screen: a window of its own that is shown is at most
// as large as the screen's free area (less the desktop's frame around it) and lies inside
// it; one the program did not place opens centred over the window it belongs to. Without
// this a window sized for a large screen reaches past the bottom of a small one.
class Bildschirmrand : public QObject {
    Q_OBJECT
public:
    // verfuegbar: the free area for a window (tests give a screen of their own); by default
    // the available geometry of the window's screen.
    explicit Bildschirmrand(QObject *parent = nullptr,
                            std::function<QRect(const QWidget *)> verfuegbar = {});

    // Room for a window's inside on a free area: the desktop's frame and title bar off.
    static QSize platz(const QRect &verfuegbar);
    // The window sized and placed within the free area.
    static void einpassen(QWidget *fenster, const QRect &verfuegbar);
    // wunsch, at most the room on the window's screen.
    static QSize begrenzt(const QWidget *fenster, const QSize &wunsch);

    static constexpr int kRahmenBreite = 24;
    static constexpr int kRahmenHoehe = 48;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<QRect(const QWidget *)> m_verfuegbar;
};
