#pragma once

#include "DialogService.h"

#include <QStringList>

// Dialogs without a display: message texts are collected, questions answered No, file,
// colour and printer dialogs cancelled.
class HeadlessDialogService : public DialogService {
public:
    QStringList messages;

    Answer message(const QString &text, const QString &title, Icon icon, Buttons buttons) override;
    QString openFile(const FileRequest &) override { return QString(); }
    QString saveFile(const FileRequest &) override { return QString(); }
    std::optional<quint32> chooseColor(quint32) override { return std::nullopt; }
    bool choosePrinter(QPrinter &) override { return false; }
};
