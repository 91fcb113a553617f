#include "SimScript.h"

#include "Win1252.h"

#include <QFile>
#include <QStringDecoder>

namespace {
struct Token {
    bool isString = false;
    QString word;     // a word, lower case
    QByteArray bytes; // a string
    int line = 0;
};

int hexDigit(QChar c)
{
    return int(QStringLiteral("0123456789abcdef").indexOf(c.toLower()));
}

// Splits the text into words and strings; false with error.
bool tokenize(const QString &text, QList<Token> &out, QString &error)
{
    int line = 1;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('#')) {
            while (i < text.size() && text[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('"')) {
            Token t{true, {}, {}, line};
            ++i;
            for (;;) {
                if (i >= text.size() || text[i] == QLatin1Char('\n')) {
                    error = QStringLiteral("line %1: string not closed").arg(line);
                    return false;
                }
                const QChar s = text[i++];
                if (s == QLatin1Char('"'))
                    break;
                if (s != QLatin1Char('\\')) {
                    const QByteArray b = Win1252::encode(QString(s));
                    if (b == "?" && s != QLatin1Char('?')) {
                        error = QStringLiteral("line %1: character %2 has no Windows-1252 code")
                                    .arg(line)
                                    .arg(QString(s));
                        return false;
                    }
                    t.bytes += b;
                    continue;
                }
                const QChar e = i < text.size() ? text[i++] : QChar();
                switch (e.toLatin1()) {
                case 'r':
                    t.bytes += '\r';
                    break;
                case 'n':
                    t.bytes += '\n';
                    break;
                case 't':
                    t.bytes += '\t';
                    break;
                case '0':
                    t.bytes += '\0';
                    break;
                case '\\':
                case '"':
                    t.bytes += e.toLatin1();
                    break;
                case 'x': {
                    const int hi = i < text.size() ? hexDigit(text[i]) : -1;
                    const int lo = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
                    if (hi < 0 || lo < 0) {
                        error = QStringLiteral("line %1: \\x needs two hex digits").arg(line);
                        return false;
                    }
                    t.bytes += char(hi * 16 + lo);
                    i += 2;
                    break;
                }
                default:
                    error = QStringLiteral("line %1: unknown escape \\%2").arg(line).arg(e);
                    return false;
                }
            }
            out.append(t);
        } else {
            Token t{false, {}, {}, line};
            while (i < text.size() && !text[i].isSpace() && text[i] != QLatin1Char('"') &&
                   text[i] != QLatin1Char('#'))
                t.word += text[i++];
            t.word = t.word.toLower();
            out.append(t);
        }
    }
    return true;
}

class Parser {
public:
    Parser(const QList<Token> &tokens) : m_t(tokens) {}

    bool run(QList<SimRule> &rules, QString &error)
    {
        while (m_i < m_t.size()) {
            SimRule rule;
            if (!ruleHead(rule) || !options(rule)) {
                error = m_error;
                return false;
            }
            rules.append(rule);
        }
        return true;
    }

private:
    bool fail(const QString &what)
    {
        const int line = m_i < m_t.size() ? m_t[m_i].line : (m_t.isEmpty() ? 1 : m_t.last().line);
        m_error = QStringLiteral("line %1: %2").arg(line).arg(what);
        return false;
    }
    bool atWord(const char *w) const
    {
        return m_i < m_t.size() && !m_t[m_i].isString && m_t[m_i].word == QLatin1String(w);
    }
    bool atString() const { return m_i < m_t.size() && m_t[m_i].isString; }

    bool ruleHead(SimRule &rule)
    {
        if (!atWord("on"))
            return fail(QStringLiteral("a rule begins with \"on\""));
        ++m_i;
        if (atString()) {
            rule.on = SimRule::On::Request;
            rule.request = m_t[m_i++].bytes;
            if (rule.request.isEmpty())
                return fail(QStringLiteral("empty request"));
        } else if (atWord("open")) {
            rule.on = SimRule::On::Open;
            ++m_i;
        } else if (atWord("trigger")) {
            rule.on = SimRule::On::Trigger;
            ++m_i;
            if (atString())
                rule.trigger = Win1252::decode(m_t[m_i++].bytes);
        } else {
            return fail(QStringLiteral("\"on\" needs a request string, open or trigger"));
        }
        return true;
    }

    bool number(int &out)
    {
        bool ok = false;
        if (m_i < m_t.size() && !m_t[m_i].isString)
            out = m_t[m_i].word.toInt(&ok);
        if (!ok || out < 0)
            return fail(QStringLiteral("number expected"));
        ++m_i;
        return true;
    }
    bool occurrence(int &out)
    {
        if (atWord("*")) {
            ++m_i;
            out = 0;
            return true;
        }
        if (!number(out))
            return false;
        if (out == 0)
            return fail(QStringLiteral("occurrences count from 1 (or * for every one)"));
        return true;
    }
    bool strings(QByteArray &out)
    {
        if (!atString())
            return fail(QStringLiteral("string expected"));
        while (atString())
            out += m_t[m_i++].bytes;
        return true;
    }

    bool options(SimRule &rule)
    {
        while (m_i < m_t.size() && !atWord("on")) {
            if (m_t[m_i].isString)
                return fail(QStringLiteral("string without \"send\" or \"then\""));
            const QString w = m_t[m_i++].word;
            int n = 0, v = 0;
            QByteArray answer;
            if (w == QLatin1String("send") || w == QLatin1String("then")) {
                if (w == QLatin1String("then") && rule.answers.isEmpty())
                    return fail(QStringLiteral("\"then\" before \"send\""));
                if (!strings(answer))
                    return false;
                rule.send(answer);
            } else if (w == QLatin1String("delay")) {
                if (!number(v))
                    return false;
                rule.delay(v);
            } else if (w == QLatin1String("from")) {
                if (!number(n))
                    return false;
                if (n == 0)
                    return fail(QStringLiteral("occurrences count from 1"));
                rule.from(n);
            } else if (w == QLatin1String("times")) {
                if (!number(v))
                    return false;
                if (v == 0)
                    return fail(QStringLiteral("times needs at least 1 (repeat for every one)"));
                rule.times(v);
            } else if (w == QLatin1String("repeat")) {
                rule.every();
            } else if (w == QLatin1String("hold")) {
                rule.holdFor(atString() ? Win1252::decode(m_t[m_i++].bytes) : QString());
            } else if (w == QLatin1String("withhold")) {
                if (!occurrence(n))
                    return false;
                rule.withhold(n);
            } else if (w == QLatin1String("cut") || w == QLatin1String("corrupt") ||
                       w == QLatin1String("late")) {
                if (!occurrence(n) || !number(v))
                    return false;
                if (w == QLatin1String("cut"))
                    rule.cut(n, v);
                else if (w == QLatin1String("corrupt"))
                    rule.corrupt(n, v);
                else
                    rule.late(n, v);
            } else {
                --m_i;
                return fail(QStringLiteral("unknown word \"%1\"").arg(w));
            }
        }
        return true;
    }

    const QList<Token> &m_t;
    qsizetype m_i = 0;
    QString m_error;
};
} // namespace

bool SimScript::parse(const QString &text)
{
    m_rules.clear();
    m_error.clear();
    QList<Token> tokens;
    QList<SimRule> rules;
    if (!tokenize(text, tokens, m_error) || !Parser(tokens).run(rules, m_error))
        return false;
    m_rules = rules;
    return true;
}

bool SimScript::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_rules.clear();
        m_error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = Win1252::decode(bytes);
    if (parse(text))
        return true;
    m_error = path + QStringLiteral(", ") + m_error;
    return false;
}

QString SimScript::quote(const QByteArray &bytes)
{
    QString out = QStringLiteral("\"");
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        default:
            if (c >= 0x20 && c < 0x7F)
                out += QLatin1Char(char(c));
            else
                out += QStringLiteral("\\x") +
                       QString::number(c, 16).rightJustified(2, QLatin1Char('0')).toUpper();
        }
    }
    return out + QLatin1Char('"');
}
