#pragma once

#include "DiagrammZeichner.h"

#include <QObject>
#include <QPointer>
#include <QString>

class BarGraphSeries;
class DialogService;
class Graph;
class LineGraphSeries;
class Programmzustand;
class Shell;
class frmBar;
class frmLine;

// The line and the bar diagram of the current series, drawn from the program state, with the
// colour and bitmap entries of the menu. Both windows are created hidden on first use; the
// main window places them.
class Diagramme : public QObject, public DiagrammZeichner {
    Q_OBJECT
public:
    Diagramme(Programmzustand &state, DialogService &dialogs, Shell &shell,
              QObject *parent = nullptr);
    ~Diagramme() override;

    void Zeichne_Linie() override;
    void Zeichne_Toleranz() override;
    void Reset_Diagramm() override;

    // The child windows were closed: as after unloading them, both graphs are empty and
    // back to their design-time settings and colours when they are shown again.
    void Form_Unload();

    frmLine *lineWindow();
    frmBar *barWindow();

    // The series that receives the next point, and the bar series created last.
    QPointer<LineGraphSeries> LinienReihe;
    QPointer<BarGraphSeries> BalkenReihe;
    // The bar step of the last completed series.
    int Balkenschritt() const { return m_balkenschritt; }

    // Menu entries. The caller only calls them while a child window is active.
    void mnuColorSub_Click(int index);
    void mnuFileSavePictureLine_Click();
    void mnuFileSavePictureBar_Click();

    // Series name and vertical axis title of a unit; false for an empty or unknown unit.
    static bool Einheitentabelle(const QString &einheit, QString *reihe, QString *achse);
    // Decimal places of the vertical labels for the unit and the vertical range.
    static int Nachkommastellen(const QString &einheit, qint32 min, qint32 max);

Q_SIGNALS:
    // A window was created; the main window takes it into its child-window area.
    void windowCreated(QWidget *window);
    // The check mark of the line diagram's window switch is to be set.
    void lineSwitchChecked();

private:
    void Balken_Einstellungen(int decimals);
    bool Balken_Werte();
    void SavePicture(Graph *graph);
    // The title of both graphs; made anew only when the lot number has changed, since every
    // value of a series passes here.
    const QString &titel();

    Programmzustand &m_state;
    DialogService &m_dialogs;
    Shell &m_shell;
    QPointer<frmLine> m_line;
    QPointer<frmBar> m_bar;
    // The bar series that holds the measured values, as opposed to a tolerance bar.
    QPointer<BarGraphSeries> m_messwertBalken;
    int m_balkenschritt = 1;
    QString m_titel;
    QString m_titelLos;
    bool m_titelGemacht = false;
};
