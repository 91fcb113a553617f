#include "Kommandozeilenbericht.h"

#include "Clipboard.h"
#include "DialogService.h"
#include "Messreihe.h"
#include "Programmzustand.h"
#include "Shell.h"

namespace {
// No windows: message boxes are collected, questions answered No, dialogs cancelled.
class StilleDialoge : public DialogService {
public:
    QStringList meldungen;
    Answer message(const QString &text, const QString &, Icon, Buttons buttons) override
    {
        meldungen.append(text);
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
    QString openFile(const FileRequest &) override { return QString(); }
    QString saveFile(const FileRequest &) override { return QString(); }
    std::optional<quint32> chooseColor(quint32) override { return std::nullopt; }
    bool choosePrinter(QPrinter &) override { return false; }
};

class TextClipboard : public Clipboard {
public:
    QString inhalt;
    void clear() override { inhalt.clear(); }
    void setText(const QString &text) override { inhalt = text; }
    QString text() const override { return inhalt; }
};

class OhneFenster : public Shell {
public:
    void Open_Form() override {}
    void Close_Form() override {}
    void MenueGesperrt() override {}
    void MenueFrei() override {}
    void UpdateMenu() override {}
    void DisplayMessage(const QString &, bool) override {}
    void yield() override {}
};
} // namespace

Kommandozeilenbericht::Ergebnis Kommandozeilenbericht::erstellen(const QString &path)
{
    Programmzustand zustand;
    OhneFenster shell;
    StilleDialoge dialoge;
    TextClipboard clipboard;
    Messreihe reihe(zustand, shell, dialoge, clipboard, nullptr);

    Ergebnis e;
    if (!reihe.oeffnen(path)) {
        e.exitCode = 1;
    } else {
        e.text = clipboard.inhalt;
        e.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        e.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    for (QString m : dialoge.meldungen) {
        m.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        e.meldungen.append(m);
    }
    return e;
}
