#pragma once

// The drawing operations the evaluation calls on the diagrams. The diagrams implement it;
// tests without windows can pass a stand-in that does nothing.
class DiagrammZeichner {
public:
    virtual ~DiagrammZeichner() = default;
    // Appends DiagrammNr/DiagrammWert of the state to the line diagram.
    virtual void Zeichne_Linie() = 0;
    // Adds the tolerance lines, fills the bar diagram and lets both graphs redraw.
    virtual void Zeichne_Toleranz() = 0;
    // Empties both diagrams before a new series.
    virtual void Reset_Diagramm() = 0;
};
