#pragma once

#include "MesDatei.h"

#include <QObject>
#include <QString>

#include <functional>

class Programmzustand;
class Shell;
class DialogService;
class Clipboard;
class DiagrammZeichner;

// The operations on the one measurement series: the line parser, the evaluation with its
// running statistics, the value list commands, the header dialog's buttons and the .mes
// file commands. Works on the program-wide state only; windows, message boxes, clipboard
// and diagrams are reached through their interfaces, so all of it runs headless.
class Messreihe : public QObject {
    Q_OBJECT
public:
    // A series holds at most this many values; DiagrammWerte ends at this index.
    static constexpr int kMaxWerte = 10000;

    // zeichner may be null: nothing is drawn then.
    Messreihe(Programmzustand &zustand, Shell &shell, DialogService &dialoge, Clipboard &clipboard,
              DiagrammZeichner *zeichner, QObject *parent = nullptr);

    Programmzustand &zustand() { return m_z; }
    void setZeichner(DiagrammZeichner *zeichner) { m_zeichner = zeichner; }

    // Line parser: parses Rohzeile; ListenEintrag holds the entry line of a value line.
    void Zeile_auswerten();
    void Messwert_lesen();

    // Evaluation.
    void Auswerten();
    void stat1_Delete();
    void stat1_Write();
    // The parsing pass of stat1_Write: every line through the parser into the list and the
    // statistics; returns the entry lines, each with CR LF.
    QString zeilenAuswerten(const QStringList &lines);
    // The same over Windows-1252 text, line by line as files are read.
    QString zeilenAuswerten(const QByteArray &text);
    void Reset_Statistic();
    // A .mes file's content as the series to evaluate next: marker, header, fields,
    // tolerances (saved with the series, so in its unit) and the value lines.
    void dateiinhaltSetzen(const MesDatei::Inhalt &in);
    void Statistik_Text();
    void Berechne_MinMax();
    void Linien_diagramm();
    // The text the evaluation puts on the clipboard.
    QString berichtText() const;
    // A report text: header, statistics and the given entry lines.
    QString bericht(const QString &eintraege) const;
    // Puts a report text on the clipboard and keeps it as Berichtstext, the text that
    // printing and the Word export take. Everything that writes a report text calls this.
    void berichtSetzen(const QString &text);

    // Value list.
    void stat1_Refresh();
    void mnuCopy_Click(int selected);
    void mnuDelete_Click(int selected);
    void mnuInsert_Click();
    bool insertEnabled() const { return m_insertEnabled; }
    // The value list closes (the user closed a child window or the program ends): asks the
    // save question for an unsaved series (Reihe_sichern), then discards the list and the
    // statistics text as unloading the windows does. False when the user wanted to save and
    // the save was cancelled or failed; the series is then kept and the windows, and the
    // program, should stay open.
    bool beforeCloseValueList();
    // Call before anything replaces the series: "&Öffnen", the imports, the online runs and
    // the ST display. A series that came from an instrument may exist nowhere else, so while
    // Ungespeichert is set this asks "Möchten Sie Ihre Messwerte speichern ?" (SPEICHERN,
    // Yes/No). Yes saves first (mnuSpeichern_Click); No gives the series up and clears
    // Ungespeichert. False when the save was cancelled or failed: the caller must stop and
    // leave the series as it is. True otherwise, also when nothing was unsaved.
    bool Reihe_sichern();

    // Header dialog buttons; the dialog hides itself.
    void cmdOK_Click();
    void cmdCancel_Click();

    // .mes files. Opening asks for the file first; cancelling it, or a file that cannot be
    // read, leaves the series as it is, and only then comes the save question.
    void mnuOpen_Click();
    // False when the dialog was cancelled or the file could not be written.
    bool mnuSpeichern_Click();
    // Opens a file as "&Öffnen" does after its dialog. False (with a message) when the file
    // cannot be read.
    bool oeffnen(const QString &path);

    // Others that change the list or the statistics text directly (the online runs) call
    // this so the windows follow.
    void aktualisiereAnzeigen();
    // One entry line written at index, as the online runs add their readings: the value list
    // adds or changes just that row instead of showing the whole list again, so the work
    // does not grow with the series. With auswaehlen the row becomes the selected one and
    // is scrolled into view.
    void listenEintragSetzen(qsizetype index, const QString &entry, bool auswaehlen = false);
    // The statistics window shows the statistics text as it now stands.
    void statistikAnzeigen() { Q_EMIT statisticsChanged(); }
    // "Messwert einfügen" of the value list (the delete message of an online run enables it).
    void setInsertEnabled(bool enabled);

    // A note for the user (a reading refused, the library out of reach): a message box, or
    // while a run goes on the run's own place for notes, so that no box halts it.
    void hinweisen(const QString &text);
    // Set by a run for its length, emptied at its end.
    void setLaufhinweise(std::function<void(const QString &)> ziel)
    {
        m_laufhinweise = std::move(ziel);
    }

Q_SIGNALS:
    void listChanged();
    void statisticsChanged();
    void headerChanged();
    void insertEnabledChanged(bool enabled);
    // listenEintragSetzen() wrote the entry at index.
    void listEntrySet(qsizetype index, bool select);
    // A file was opened (its bytes as read) or saved (the bytes written), after the
    // evaluation: the series library keeps every series.
    void geoeffnet(const QString &path, const QByteArray &bytes);
    void gespeichert(const QString &path, const QByteArray &bytes);
    // The evaluation has written the series text to "dummy.mes" and evaluates it next (from
    // memory; the file is only for others to read).
    void temporaerdateiGeschrieben(const QString &path);

private:
    void setListEntry(qsizetype index, const QString &entry);
    void eintraegePlatz(QString &eintraege, qsizetype zeilen);
    void beginneStapel();
    void beendeStapel();
    void eineZeileAuswerten(const QString &line, QString &eintraege);
    void resetDiagramState();
    void refuseBeyondLimit();
    void refuseOtherUnit(const QString &einheit, const QString &reihenEinheit);
    // The series' unit is known (its first value): tolerances set for another unit are
    // kept or cleared as the user answers.
    void toleranzenZurReihe();
    bool speichern(const QString &path);
    // A file to open, whole; false (with a message naming it) when it is not a regular file
    // of at most MesDatei::kMaxBytes or cannot be read.
    bool lesen(const QString &path, QByteArray &bytes);
    // Mean and standard deviation of n values from their sum and sum of squares.
    void mittelUndStreuung(qint64 n, double summe, double quadratsumme);
    void schreibeStatistikText(const QString &einheit, const QString &tolmin,
                               const QString &tolmax);
    // A tolerance field: numeric or not, and its number; cached per field.
    bool toleranz(const QString &text, int slot, double &wert) const;

    Programmzustand &m_z;
    Shell &m_shell;
    DialogService &m_dialoge;
    Clipboard &m_clipboard;
    DiagrammZeichner *m_zeichner;
    std::function<void(const QString &)> m_laufhinweise;

    bool m_insertEnabled = false;
    // Set once the series holds the most values it can; further values are refused and
    // the user is told once, until the next reset.
    bool m_limitReached = false;
    bool m_lastRefused = false;
    // Zeile_auswerten found the value number in Rohzeile before Messwert_lesen.
    bool m_nummerGefunden = false;
    // A value in a unit the series cannot take was refused; the user is told once a series.
    bool m_otherUnitRefused = false;

    struct Toleranz {
        bool gueltig = false;
        QString text;
        bool numerisch = false;
        double wert = 0;
    };
    mutable Toleranz m_tolCache[2];
    // During an evaluation the statistics text is written once, after the last value.
    bool m_stapel = false;
    bool m_stapelOffen = false;
    QString m_stapelEinheit, m_stapelTolmin, m_stapelTolmax;
    qint64 m_stapelAnzahl = 0;
    double m_stapelSumme = 0, m_stapelQuadratsumme = 0;
};
