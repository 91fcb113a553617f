#pragma once

#include <QUrl>
#include <QWidget>

class Desktop;
class DialogService;
class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

// The help window: the manual in a browser with back and forward, the table of contents
// beside it and a search within the page. Links to outside addresses open in the user's
// web browser. A window of its own that stays open beside the program.
class Hilfefenster : public QWidget {
    Q_OBJECT
public:
    Hilfefenster(Desktop &desktop, DialogService &dialogs, QWidget *parent = nullptr);

    // "&Bedienungsanleitung": the start page.
    void zeigeStartseite();
    // Context help: the section of a help topic; the start page when the manual has none.
    void zeigeThema(int thema);
    // Opens an address of the manual.
    void oeffne(const QUrl &url);
    // Sizes the window to fit this screen area, the contents column as wide as its longest
    // entry (at most half the window), so every entry reads whole.
    void einpassen(const QRect &verfuegbar);

    // Searches the page for text from the cursor on, wrapping at the end (at the start
    // backwards); false when the page does not hold it.
    bool suchen(const QString &text, bool rueckwaerts = false);

    QUrl quelle() const;
    QTextBrowser *Anzeige = nullptr;
    QTreeWidget *Inhalt = nullptr;
    QToolButton *cmdZurueck = nullptr;
    QToolButton *cmdVor = nullptr;
    QToolButton *cmdStart = nullptr;
    QLineEdit *txtSuche = nullptr;
    QToolButton *cmdWeiter = nullptr;
    QLabel *lblSuche = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The page's pictures at most as wide as the view; they keep their proportions.
    void bilderEinpassen();
    QSplitter *m_teilung = nullptr;
    void linkGeklickt(const QUrl &url);
    void inhaltFolgen(const QUrl &url);
    void vorzeigen();
    void suchfeldMarkieren(bool gefunden);

    Desktop &m_desktop;
    DialogService &m_dialogs;
};
