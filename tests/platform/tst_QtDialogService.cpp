/*
 * Checks the German dialogs that QtDialogService builds. For message boxes these are the button
 * texts, title, text and icon, checked without showing the box. For Qt's own file dialog they are
 * the accept and cancel texts, title and filter. The German Qt catalogue is installed once before
 * all rows, since every expected button text depends on it. A last test fills a temporary folder
 * and shows the file and folder dialogs, then checks that the dialog fits the usable screen area
 * and that every list column, header and the sidebar are wide enough for their content.
 */
#include "AbgeschnitteneTexte.h"
#include "Bildschirmrand.h"
#include "QtDialogService.h"
#include "Uebersetzung.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {
QString shown(const QAbstractButton *b)
{
    return b ? QString(b->text()).remove(QLatin1Char('&')) : QStringLiteral("<none>");
}
} // namespace

// The message boxes and file dialogs as the user sees them: German buttons, the program
// title where the caller gives none.
class tst_QtDialogService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void messageBox_data();
    void messageBox();
    void fileDialog_data();
    void fileDialog();
    void fileDialogShowsColumns_data();
    void fileDialogShowsColumns();
};

void tst_QtDialogService::initTestCase()
{
    QVERIFY2(Uebersetzung::installieren(),
             "qtbase_de.qm missing (scripts/deps.sh installs qt6-translations-l10n)");
}

// Each row pairs the service's button set and icon with the German texts expected for the standard
// buttons, in the order Yes, No, Ok, Cancel, and with the QMessageBox icon it must map to;
// Exclamation maps to Warning.
void tst_QtDialogService::messageBox_data()
{
    QTest::addColumn<DialogService::Buttons>("buttons");
    QTest::addColumn<DialogService::Icon>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("texts"); // Yes, No, Ok, Cancel as far as shown
    QTest::addColumn<int>("expectedIcon");
    using B = DialogService::Buttons;
    using I = DialogService::Icon;
    QTest::newRow("question") << B::YesNo << I::Question << QStringLiteral("SPEICHERN")
                              << QStringList{"Ja", "Nein"} << int(QMessageBox::Question);
    QTest::newRow("warning") << B::Ok << I::Exclamation << QString() << QStringList{"OK"}
                             << int(QMessageBox::Warning);
    QTest::newRow("ok-cancel") << B::OkCancel << I::Information << QString()
                               << QStringList{"OK", "Abbrechen"} << int(QMessageBox::Information);
    QTest::newRow("yes-no-cancel")
        << B::YesNoCancel << I::Critical << QStringLiteral("LÖSCHEN")
        << QStringList{"Ja", "Nein", "Abbrechen"} << int(QMessageBox::Critical);
}

void tst_QtDialogService::messageBox()
{
    QFETCH(DialogService::Buttons, buttons);
    QFETCH(DialogService::Icon, icon);
    QFETCH(QString, title);
    QFETCH(QStringList, texts);
    QFETCH(int, expectedIcon);
    QtDialogService service;
    // The text uses CRLF line ends, which the box must show as plain \n.
    const auto box = service.messageBox(QStringLiteral("Zeile 1\r\nZeile 2"), title, icon, buttons);
    QStringList seen;
    // Buttons are collected in a fixed order, so the list compares with texts whatever the box's
    // own layout; the count check then rules out extra buttons.
    for (QMessageBox::StandardButton b :
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel})
        if (box->button(b))
            seen << shown(box->button(b));
    QCOMPARE(seen, texts);
    QCOMPARE(box->buttons().size(), texts.size());
    // An empty title falls back to the program's own window title.
    QCOMPARE(box->windowTitle(), title.isEmpty() ? QStringLiteral("Quira - 8") : title);
    QCOMPARE(box->text(), QStringLiteral("Zeile 1\nZeile 2"));
    QCOMPARE(int(box->icon()), expectedIcon);
}

void tst_QtDialogService::fileDialog_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("accept");
    QTest::newRow("open") << int(QFileDialog::AcceptOpen) << QStringLiteral("Öffnen");
    QTest::newRow("save") << int(QFileDialog::AcceptSave) << QStringLiteral("Speichern");
}

void tst_QtDialogService::fileDialog()
{
    QFETCH(int, mode);
    QFETCH(QString, accept);
    QtDialogService service;
    DialogService::FileRequest request;
    request.title = QStringLiteral("Messdaten");
    request.directory = QDir::tempPath();
    request.filter = QStringLiteral("Messdatenfiles (*.mes)");
    const auto dlg = service.fileDialog(request, QFileDialog::AcceptMode(mode));
    auto *box = dlg->findChild<QDialogButtonBox *>();
    QVERIFY2(box, "Qt's own file dialog, not the desktop's");
    // The accept button has the Open or Save role depending on the mode, and its text must be Qt's
    // German one.
    const auto role =
        mode == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save;
    QCOMPARE(shown(box->button(role)), accept);
    QCOMPARE(shown(box->button(QDialogButtonBox::Cancel)), QStringLiteral("Abbrechen"));
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Messdaten"));
    QCOMPARE(dlg->nameFilters(), QStringList{QStringLiteral("Messdatenfiles (*.mes)")});
}

void tst_QtDialogService::fileDialogShowsColumns_data()
{
    QTest::addColumn<bool>("ordner");
    QTest::newRow("file") << false;
    QTest::newRow("folder") << true;
}

// Qt's own file dialog opens wide enough for its columns and places, within the screen.
void tst_QtDialogService::fileDialogShowsColumns()
{
    QFETCH(bool, ordner);
    QTemporaryDir tmp;
    // Two long names and one short one are created as files or, with the .mes ending chopped, as
    // folders, so the listing has exactly three rows.
    for (const char *name : {"Brueckentraeger_B12.mes", "Aluminiumprofil_NFE.mes", "a.mes"}) {
        if (ordner) {
            QVERIFY(QDir(tmp.path()).mkdir(QString::fromLatin1(name).chopped(4)));
            continue;
        }
        QFile f(tmp.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1: 10,0 \xb5m\r\n");
    }
    QtDialogService service;
    DialogService::FileRequest request;
    request.title = QStringLiteral("Öffnen");
    request.directory = tmp.path();
    request.filter = QStringLiteral("Messdatenfiles (*.mes)");
    const auto dlg = ordner ? service.folderDialog(request)
                            : service.fileDialog(request, QFileDialog::AcceptOpen);
    // This is checked before show(): the initial size must already fit inside the area that
    // Bildschirmrand::platz leaves of the screen.
    QVERIFY(dlg->size().width() <=
            Bildschirmrand::platz(dlg->screen()->availableGeometry()).width());
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    auto *liste = dlg->findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(liste);
    // The dialog's model lists the folder asynchronously, so this polls until all three entries
    // are present before any width is measured.
    QTRY_COMPARE(liste->model()->rowCount(liste->rootIndex()), 3);
    QCoreApplication::processEvents();
    // The dialog is handed to AbgeschnitteneTexte::savePng under a name taken from the row tag.
    AbgeschnitteneTexte::savePng(dlg.get(),
                                 QStringLiteral("Dateidialog-") + QTest::currentDataTag());
    QHeaderView *kopf = liste->header();
    for (int i = 0; i < kopf->count(); ++i) {
        const QString text = liste->model()->headerData(i, Qt::Horizontal).toString();
        // QTreeView declares sizeHintForColumn protected; the cast reaches the public
        // QAbstractItemView declaration, and the virtual call still runs QTreeView's version.
        QVERIFY2(kopf->sectionSize(i) >=
                     static_cast<QAbstractItemView *>(liste)->sizeHintForColumn(i),
                 qPrintable(text));
        QVERIFY2(kopf->sectionSize(i) >= kopf->fontMetrics().horizontalAdvance(text),
                 qPrintable(text));
    }
    // Every column in view.
    QVERIFY(kopf->sectionViewportPosition(kopf->count() - 1) +
                kopf->sectionSize(kopf->count() - 1) <=
            liste->viewport()->width());
    auto *orte = dlg->findChild<QListView *>(QStringLiteral("sidebar"));
    QVERIFY(orte);
    // The places sidebar must show its widest entry without cutting it.
    QVERIFY(orte->viewport()->width() >= orte->sizeHintForColumn(0));
}

QTEST_MAIN(tst_QtDialogService)
#include "tst_QtDialogService.moc"
