#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// One answer rule of a scripted instrument: when the program sends the request (or opens the
// port, or a trigger comes), an answer goes back. The simulator counts each rule's
// occurrences on its own (own match position, non-overlapping, every occurrence even several
// in one read) and asks replyTo() what occurrence n gets.
//
//   SimRule::onRequest("$lima0i$\r\n").send(printout).delay(300)
//   SimRule::onRequest("G").send("\x01").send("\x01").send(QByteArray(1, 0)).every()
//   SimRule::onRequest("$lim10\n\r").from(3).send("\r\n")     // wakes on the third call
//   SimRule::onRequest(QByteArray(1, char(0xB4))).send("\x06").every().withhold(100)
//
// Rules may also be read from an answer-script file (SimScript).
struct SimRule {
    enum class On {
        Request, // the program sent `request`
        Open,    // the program opened the port
        Trigger  // trigger() was called (a key on the instrument), `trigger` or any
    };
    enum class FaultKind {
        Withhold, // nothing is sent
        Cut,      // only the first `value` bytes are sent
        Corrupt,  // the byte at index `value` is sent inverted
        Late      // sent `value` ms later than the rule's delay
    };
    struct Fault {
        FaultKind kind;
        int occurrence; // 1-based; 0: every occurrence
        int value;
    };
    struct Reply {
        QByteArray bytes;
        int delayMs = 0;
    };

    On on = On::Request;
    QByteArray request;        // On::Request
    QString trigger;           // On::Trigger: only this trigger; empty: any
    QList<QByteArray> answers; // in turn, the first again after the last
    int first = 1;             // occurrences before this one are not answered
    int count = 1;             // occurrences answered from `first` on; 0: every one
    int delayMs = 0;           // from the end of the request to the first byte of the answer
    // Set: the answer waits until this trigger (empty: any) comes, then goes out after its
    // delay; as a request sent at once and answered once the user presses a key.
    std::optional<QString> holdUntil;
    QList<Fault> faults;

    static SimRule onRequest(const QByteArray &request);
    static SimRule onOpen();
    static SimRule onTrigger(const QString &name = QString());

    // Builders; each returns the rule.
    SimRule &send(const QByteArray &answer); // the next answer in turn
    SimRule &every();                        // answer every occurrence
    SimRule &times(int n);
    SimRule &from(int occurrence);
    SimRule &delay(int ms);
    SimRule &holdFor(const QString &trigger = QString());
    SimRule &withhold(int occurrence);
    SimRule &cut(int occurrence, int bytes);
    SimRule &corrupt(int occurrence, int at);
    SimRule &late(int occurrence, int ms);

    // What occurrence n (1-based) gets; nothing when it is not answered or withheld.
    std::optional<Reply> replyTo(int occurrence) const;
};
