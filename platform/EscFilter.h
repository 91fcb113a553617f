#pragma once

#include <QObject>

// Application-wide filter that feeds EscState from the key events of every window.
class EscFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
