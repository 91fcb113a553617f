#include "Texteingabe1Dialog.h"

#include "Messreihe.h"
#include "Programmzustand.h"
#include "TwipsLayout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include <algorithm>

namespace {
// The length limit holds for typing only: text the program sets may be longer, and the
// user can still shorten it.
class TippLimit : public QValidator {
public:
    TippLimit(int limit, QObject *parent) : QValidator(parent), m_limit(limit) {}
    void programmText(const QString &text) { m_erlaubt = text.size(); }
    State validate(QString &input, int &) const override
    {
        if (input.size() <= m_limit)
            return Acceptable;
        if (input.size() > m_erlaubt)
            return Invalid;
        m_erlaubt = input.size();
        return Acceptable;
    }

private:
    int m_limit;
    mutable qsizetype m_erlaubt = 0;
};

// A tolerance is kept in four characters (the measurement file has no room for more), so
// only a number that fits them is typed: digits with at most one decimal comma or point.
// "120," while typing stays open; O.K. writes it as "120". Longer text the program set
// (from a file or a gauge) may still be shortened.
class ToleranzLimit : public TippLimit {
public:
    using TippLimit::TippLimit;
    State validate(QString &input, int &pos) const override
    {
        if (input.size() > kZeichen)
            return TippLimit::validate(input, pos);
        int trenner = 0;
        for (const QChar c : std::as_const(input)) {
            if (c == QLatin1Char(',') || c == QLatin1Char('.'))
                ++trenner;
            else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        }
        if (trenner > 1)
            return Invalid;
        if (trenner == 1 && (input.size() == 1 || input.back() == QLatin1Char(',') ||
                             input.back() == QLatin1Char('.')))
            return Intermediate;
        return Acceptable;
    }
    void fixup(QString &input) const override
    {
        if (input.size() <= kZeichen &&
            (input.endsWith(QLatin1Char(',')) || input.endsWith(QLatin1Char('.'))))
            input.chop(1);
    }
    static constexpr int kZeichen = 4;
};
} // namespace

Texteingabe1Dialog::Texteingabe1Dialog(Messreihe &reihe, QWidget *parent)
    : QDialog(parent), m_reihe(reihe)
{
    setObjectName(QStringLiteral("frmTexteingabe1"));
    setWindowTitle(QStringLiteral("Daten-Formularfeld"));
    setModal(false);

    const Programmzustand &z = reihe.zustand();
    static const char16_t *const captions[6] = {u"Kunde  :", u"Titel  :", u"Los-Nr.:",
                                                u"Prüfer :", u"Datum  :", u"Firma  :"};
    static const int labelLeft[6] = {120, 108, 120, 120, 120, 120};
    static const int labelTop[6] = {240, 600, 1080, 1560, 2040, 2520};
    static const int editTop[6] = {120, 525, 960, 1440, 1920, 2400};

    // Design positions in twips; where the desktop's font is wider than the original's, the
    // controls grow so that no caption and no field of full length is cut.
    TwipsLayout layout;
    const auto label = [this, &layout](const QString &name, const QString &text, QRect r) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        layout.add(l, r);
        return l;
    };
    const auto edit = [this, &layout](const QString &name, int maxLength, QRect r, QChar typical,
                                      TippLimit *limit = nullptr) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        if (!limit)
            limit = new TippLimit(maxLength, e);
        limit->setParent(e);
        e->setValidator(limit);
        layout.add(e, r, QString(maxLength, typical));
        return e;
    };
    const auto toleranz = [&edit](const QString &name, QRect r) {
        QLineEdit *e = edit(name, ToleranzLimit::kZeichen, r, u'0',
                            new ToleranzLimit(ToleranzLimit::kZeichen, nullptr));
        e->setToolTip(QStringLiteral("Eine Zahl mit höchstens 4 Zeichen, z. B. 12,5 oder 120: so "
                                     "viel Platz hat die Toleranz in der Messdatei.\nLeer: keine "
                                     "Toleranz."));
        return e;
    };

    for (int i = 0; i < 6; ++i) {
        label(QStringLiteral("lblÜberschrift%1").arg(i + 1), QString::fromUtf16(captions[i]),
              QRect(labelLeft[i], labelTop[i], 1080, 276));
        m_eingabe[i] = edit(QStringLiteral("txtEingabe%1").arg(i + 1), 20,
                            QRect(1320, editTop[i], 2325, 345), u'n');
    }
    label(QStringLiteral("lblTolmin1"), QStringLiteral("Min.Toleranz:"),
          QRect(120, 3240, 1080, 276));
    m_tolmin = toleranz(QStringLiteral("txtTolmin"), QRect(1320, 3120, 492, 345));
    m_micron[1] = label(QStringLiteral("lblmicron1_1"), z.lblmicron, QRect(1920, 3240, 1920, 276));
    label(QStringLiteral("lblTolmax1"), QStringLiteral("Max.Toleranz:"),
          QRect(120, 3600, 1080, 276));
    m_tolmax = toleranz(QStringLiteral("txtTolmax"), QRect(1320, 3480, 492, 345));
    m_micron[0] = label(QStringLiteral("lblmicron1_0"), z.lblmicron, QRect(1920, 3600, 1800, 276));

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    layout.add(m_ok, QRect(240, 4200, 1140, 390));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    layout.add(m_cancel, QRect(2520, 4200, 1140, 390));
    m_cancel->setAutoDefault(false);
    const QSize size = layout.apply(QSize(3960, 4860));
    setFixedSize(std::max(size.width(), TwipsLayout::captionWidth(this)), size.height());
    connect(m_ok, &QPushButton::clicked, this, &Texteingabe1Dialog::cmdOK_Click);
    connect(m_cancel, &QPushButton::clicked, this, &Texteingabe1Dialog::cmdCancel_Click);

    QWidget *order[10] = {m_eingabe[0], m_eingabe[1], m_eingabe[2], m_eingabe[3], m_eingabe[4],
                          m_eingabe[5], m_tolmin,     m_tolmax,     m_ok,         m_cancel};
    for (int i = 0; i + 1 < 10; ++i)
        setTabOrder(order[i], order[i + 1]);

    // The program changes the header (a file, a gauge's date): fields the user is not
    // editing follow it.
    connect(&reihe, &Messreihe::headerChanged, this, [this] { laden(false); });
    laden(true);
}

QList<QLineEdit *> Texteingabe1Dialog::felder() const
{
    return {m_eingabe[0], m_eingabe[1], m_eingabe[2], m_eingabe[3],
            m_eingabe[4], m_eingabe[5], m_tolmin,     m_tolmax};
}

QList<QString *> Texteingabe1Dialog::zustandsfelder() const
{
    Programmzustand &z = m_reihe.zustand();
    return {&z.txtEingabe1, &z.txtEingabe2, &z.txtEingabe3, &z.txtEingabe4,
            &z.txtEingabe5, &z.txtEingabe6, &z.txtTolmin,   &z.txtTolmax};
}

void Texteingabe1Dialog::ausZustandLaden()
{
    laden(true);
}

void Texteingabe1Dialog::laden(bool auchBearbeitete)
{
    const Programmzustand &z = m_reihe.zustand();
    const QList<QLineEdit *> edits = felder();
    const QList<QString *> werte = zustandsfelder();
    for (qsizetype i = 0; i < edits.size(); ++i) {
        QLineEdit *e = edits[i];
        const QString &text = *werte[i];
        if (!auchBearbeitete && e->isModified())
            continue;
        if (e->text() == text) {
            e->setModified(false);
            continue;
        }
        // Text set by the program is taken as it comes, beyond the typing limit too.
        if (auto *limit = dynamic_cast<TippLimit *>(const_cast<QValidator *>(e->validator())))
            limit->programmText(text);
        e->setText(text);
    }
    m_micron[0]->setText(z.lblmicron);
    m_micron[1]->setText(z.lblmicron);
}

void Texteingabe1Dialog::showEvent(QShowEvent *event)
{
    // Hidden by the program (a new evaluation closes the windows) rather than cancelled,
    // what the user typed is still there to confirm.
    laden(false);
    QDialog::showEvent(event);
}

void Texteingabe1Dialog::cmdOK_Click()
{
    // Only now does what was typed reach the series, its reports and its windows.
    const QList<QLineEdit *> edits = felder();
    const QList<QString *> werte = zustandsfelder();
    for (QLineEdit *e : {m_tolmin, m_tolmax}) {
        // "120," becomes "120".
        QString text = e->text();
        int pos = 0;
        if (e->validator()->validate(text, pos) == QValidator::Intermediate) {
            e->validator()->fixup(text);
            e->setText(text);
        }
    }
    for (qsizetype i = 0; i < edits.size(); ++i)
        *werte[i] = edits[i]->text();
    hide();
    m_reihe.cmdOK_Click();
    laden(true);
}

void Texteingabe1Dialog::cmdCancel_Click()
{
    m_reihe.cmdCancel_Click();
    hide();
    // Every field as the header stands: nothing typed since the form opened is kept.
    laden(true);
}

void Texteingabe1Dialog::reject()
{
    cmdCancel_Click();
}
