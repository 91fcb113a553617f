#include "DialogService.h"

void DialogService::Fehlermeldung(qint32 number, const QString &description,
                                  const QString &procedure)
{
    const QString text = QStringLiteral("Error: ") + QString::number(number) +
                         QStringLiteral("\r\n") + description + QStringLiteral("\r\n") +
                         QStringLiteral("ProcName: ") + procedure;
    message(text, QStringLiteral("Error! - ") + programTitle(), Icon::Exclamation, Buttons::Ok);
}
