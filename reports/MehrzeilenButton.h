#pragma once

#include <QPushButton>

// A push button whose caption wraps onto several lines when the button is too narrow for it,
// as the buttons of the old program's windows did.
class MehrzeilenButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
