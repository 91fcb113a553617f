#include "QtDialogService.h"

#include "Bildschirmrand.h"

#include <QColorDialog>
#include <QHeaderView>
#include <QListView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QSplitter>
#include <QTreeView>

namespace {
QColor fromWindows(quint32 bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

quint32 toWindows(const QColor &c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}
} // namespace

std::unique_ptr<QMessageBox> QtDialogService::messageBox(const QString &text, const QString &title,
                                                         Icon icon, Buttons buttons) const
{
    auto box = std::make_unique<QMessageBox>(m_parent);
    box->setWindowTitle(title.isEmpty() ? programTitle() : title);
    box->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    switch (icon) {
    case Icon::None:
        box->setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box->setIcon(QMessageBox::Information);
        break;
    case Icon::Exclamation:
        box->setIcon(QMessageBox::Warning);
        break;
    case Icon::Question:
        box->setIcon(QMessageBox::Question);
        break;
    case Icon::Critical:
        box->setIcon(QMessageBox::Critical);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::OkCancel:
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNoCancel:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    return box;
}

DialogService::Answer QtDialogService::message(const QString &text, const QString &title, Icon icon,
                                               Buttons buttons)
{
    const std::unique_ptr<QMessageBox> box = messageBox(text, title, icon, buttons);
    switch (box->exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return Answer::Ok;
    }
}

void QtDialogService::einrichten(QFileDialog &dlg) const
{
    // Qt's own dialog (the desktop's brings its own sizes) opens too small for its columns:
    // type and date were cut, and the places beside them.
    const QFontMetrics fm(dlg.font());
    dlg.resize(Bildschirmrand::begrenzt(m_parent ? m_parent : &dlg,
                                        QSize(fm.averageCharWidth() * 130, fm.lineSpacing() * 32)));
    if (auto *liste = dlg.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *kopf = liste->header();
        kopf->setStretchLastSection(false);
        kopf->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int i = 1; i < kopf->count(); ++i)
            kopf->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    }
    auto *orte = dlg.findChild<QListView *>(QStringLiteral("sidebar"));
    auto *teilung = dlg.findChild<QSplitter *>(QStringLiteral("splitter"));
    if (orte && teilung && teilung->count() == 2) {
        const int breite = orte->sizeHintForColumn(0) + 2 * orte->frameWidth() + fm.height() + 8;
        teilung->setSizes({breite, qMax(breite, dlg.width() - breite)});
    }
}

std::unique_ptr<QFileDialog> QtDialogService::fileDialog(const FileRequest &request,
                                                         QFileDialog::AcceptMode mode) const
{
    auto dlg =
        std::make_unique<QFileDialog>(m_parent, request.title, request.directory, request.filter);
    dlg->setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) {
        dlg->setFileMode(QFileDialog::ExistingFile);
    } else {
        dlg->setDefaultSuffix(request.defaultSuffix);
        dlg->setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    }
    if (!request.fileName.isEmpty())
        dlg->selectFile(request.fileName);
    einrichten(*dlg);
    return dlg;
}

QString QtDialogService::openFile(const FileRequest &request)
{
    const std::unique_ptr<QFileDialog> dlg = fileDialog(request, QFileDialog::AcceptOpen);
    if (dlg->exec() != QDialog::Accepted || dlg->selectedFiles().isEmpty())
        return QString();
    return dlg->selectedFiles().first();
}

QString QtDialogService::saveFile(const FileRequest &request)
{
    const std::unique_ptr<QFileDialog> dlg = fileDialog(request, QFileDialog::AcceptSave);
    if (dlg->exec() != QDialog::Accepted || dlg->selectedFiles().isEmpty())
        return QString();
    return dlg->selectedFiles().first();
}

std::unique_ptr<QFileDialog> QtDialogService::folderDialog(const FileRequest &request) const
{
    auto dlg = std::make_unique<QFileDialog>(m_parent, request.title, request.directory);
    dlg->setFileMode(QFileDialog::Directory);
    dlg->setOption(QFileDialog::ShowDirsOnly);
    einrichten(*dlg);
    return dlg;
}

QString QtDialogService::chooseFolder(const FileRequest &request)
{
    const std::unique_ptr<QFileDialog> dlg = folderDialog(request);
    if (dlg->exec() != QDialog::Accepted || dlg->selectedFiles().isEmpty())
        return QString();
    return dlg->selectedFiles().first();
}

std::optional<quint32> QtDialogService::chooseColor(quint32 initial)
{
    const QColor c = QColorDialog::getColor(fromWindows(initial), m_parent);
    if (!c.isValid())
        return std::nullopt;
    return toWindows(c);
}

bool QtDialogService::choosePrinter(QPrinter &printer)
{
    QPrintDialog dlg(&printer, m_parent);
    return dlg.exec() == QDialog::Accepted;
}
