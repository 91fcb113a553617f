#pragma once

#include "TransferFenster.h"

#include <QList>
#include <QStringList>

// The transfer window as an import sees it; records the prompts and the progress values.
class FensterStandIn : public TransferFenster {
public:
    QString text;
    bool hinweisSichtbar = false;
    int thema = 1;
    int maximum = 0;
    int wert = 0;
    bool fortschrittSichtbar = false;
    bool bild = false;
    bool shown = false;
    QStringList hinweise; // every prompt shown, in order
    QList<int> themen;    // the help topic at each prompt
    QList<int> werte;     // every change of the progress value

    void setHinweis(const QString &t) override
    {
        text = t;
        if (!t.isEmpty()) {
            hinweise << t;
            themen << thema;
        }
    }
    QString hinweis() const override { return text; }
    void setHinweisSichtbar(bool s) override { hinweisSichtbar = s; }
    int hilfethema() const override { return thema; }
    void setHilfethema(int t) override
    {
        thema = t;
        if (!themen.isEmpty() && !text.isEmpty())
            themen.last() = t;
    }
    void setFortschrittMaximum(int m) override { maximum = m; }
    void setFortschritt(int w) override
    {
        if (w != wert)
            werte << w;
        wert = w;
    }
    void setFortschrittSichtbar(bool s) override { fortschrittSichtbar = s; }
    void setBildSichtbar(bool s) override { bild = s; }
    void zeigen() override { shown = true; }
    void verbergen() override { shown = false; }
};
