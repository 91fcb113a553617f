#pragma once

#include "DiagrammZeichner.h"

// Diagrams that count how often the tolerance drawing ran.
class ZeichnerStandIn : public DiagrammZeichner {
public:
    int toleranz = 0;
    void Zeichne_Linie() override {}
    void Zeichne_Toleranz() override { ++toleranz; }
    void Reset_Diagramm() override {}
};
