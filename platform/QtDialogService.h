#pragma once

#include "DialogService.h"

#include <QFileDialog>
#include <memory>

class QMessageBox;
class QWidget;

// The dialog service on Qt's message boxes and common dialogs.
class QtDialogService : public DialogService {
public:
    explicit QtDialogService(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    Answer message(const QString &text, const QString &title, Icon icon, Buttons buttons) override;
    QString openFile(const FileRequest &request) override;
    QString saveFile(const FileRequest &request) override;
    QString chooseFolder(const FileRequest &request) override;
    std::optional<quint32> chooseColor(quint32 initial) override;
    bool choosePrinter(QPrinter &printer) override;

    // The boxes and dialogs as they are shown, before their modal loop; tests look at them.
    std::unique_ptr<QMessageBox> messageBox(const QString &text, const QString &title, Icon icon,
                                            Buttons buttons) const;
    std::unique_ptr<QFileDialog> fileDialog(const FileRequest &request,
                                            QFileDialog::AcceptMode mode) const;
    std::unique_ptr<QFileDialog> folderDialog(const FileRequest &request) const;

private:
    // Qt's own file dialog at a size that shows its columns and places, within the screen.
    void einrichten(QFileDialog &dlg) const;
    QWidget *m_parent;
};
