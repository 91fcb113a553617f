#pragma once

#include "Berichtsdokument.h"

#include <QWidget>

class Clipboard;
class Desktop;
class DialogService;
class Messreihe;
class QPlainTextEdit;
class QPushButton;

// The preview of the Word export, "Word öffnen+Messdaten einfügen": the report text of the
// series in an editable text box. Command1 appends the box's text to the window's document,
// an OpenDocument text in "dokumente" of the program folder, and opens it with the desktop's
// word processor; "Ende" only hides the window, so later clicks go on in the same document
// until the window itself is closed.
class WordForm1 : public QWidget {
    Q_OBJECT
public:
    WordForm1(Messreihe &reihe, DialogService &dialoge, Clipboard &clipboard, Desktop &desktop,
              QWidget *parent = nullptr);

    QPlainTextEdit *Vorschau1;
    QPushButton *Command1;
    QPushButton *Command2;

    // The main window's entry "Messdaten+Statistik in Microsoft Word übernehmen": evaluates
    // the series again and shows its report text here.
    void mnuWord_Click();
    void Command1_Click();
    void Command2_Click();

    // The document file the window writes into; empty before the first Command1.
    QString dokumentPfad() const { return m_dokument.pfad(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    int px(int twips, bool waagrecht) const;

    Messreihe &m_reihe;
    DialogService &m_dialoge;
    Clipboard &m_clipboard;
    Desktop &m_desktop;
    Berichtsdokument m_dokument;
};
