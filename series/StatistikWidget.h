#pragma once

#include <QWidget>

class Messreihe;
class QPlainTextEdit;

// Content of the statistics window: the statistics text of the series.
class StatistikWidget : public QWidget {
    Q_OBJECT
public:
    explicit StatistikWidget(Messreihe &reihe, QWidget *parent = nullptr);

    QPlainTextEdit *textBox() const { return m_text; }

public Q_SLOTS:
    void aktualisieren();

private:
    Messreihe &m_reihe;
    QPlainTextEdit *m_text;
};
