#pragma once

#include <QObject>

// Application-wide filter that feeds EscState from the key events of every window. When the
// program loses the focus Esc no longer counts as down (a press before still counts once).
class EscFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
