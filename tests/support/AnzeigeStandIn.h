#pragma once

#include "OnlineAnzeige.h"

#include <QStringList>

#include <functional>

// The online window as the online runs see it: what it shows, every value shown in order, and
// its help topic. beiWert runs after each value shown.
class AnzeigeStandIn : public OnlineAnzeige {
public:
    bool shown = false;
    int thema = 0;
    QString wert, einheit;
    QStringList werte;
    std::function<void()> beiWert;
    void zeigen() override { shown = true; }
    void verbergen() override { shown = false; }
    bool sichtbar() const override { return shown; }
    void setWert(const QString &w) override
    {
        wert = w;
        if (w.isEmpty())
            return;
        werte << w;
        if (beiWert)
            beiWert();
    }
    void setEinheit(const QString &e) override { einheit = e; }
    void setHilfethema(int t) override { thema = t; }
    QStringList hinweise;
    void hinweis(const QString &text) override { hinweise << text; }
    void hinweiseLeeren() override { hinweise.clear(); }
};
