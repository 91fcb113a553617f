#include "DialogService.h"

#include <QDir>
#include <QFileInfo>

void DialogService::Fehlermeldung(qint32 number, const QString &description,
                                  const QString &procedure)
{
    const QString text = QStringLiteral("Error: ") + QString::number(number) +
                         QStringLiteral("\r\n") + description + QStringLiteral("\r\n") +
                         QStringLiteral("ProcName: ") + procedure;
    message(text, QStringLiteral("Error! - ") + programTitle(), Icon::Exclamation, Buttons::Ok);
}

QString DialogService::saveFileInExistingFolder(const FileRequest &request)
{
    FileRequest again = request;
    for (;;) {
        const QString name = saveFile(again);
        if (name.isEmpty())
            return name;
        const QFileInfo info(name);
        if (info.absoluteDir().exists())
            return name;
        message(QDir::toNativeSeparators(info.absolutePath()) +
                    QStringLiteral("\r\nDer Pfad existiert nicht.\r\nÜberprüfen Sie, ob der "
                                   "richtige Pfad angegeben wurde."),
                request.title, Icon::Exclamation, Buttons::Ok);
        again.fileName = info.fileName();
    }
}
