#include "MesswertlisteWidget.h"

#include "Messreihe.h"
#include "Programmzustand.h"
#include "Zeilenliste.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QStringListModel>
#include <QVBoxLayout>

MesswertlisteWidget::MesswertlisteWidget(Messreihe &reihe, QWidget *parent)
    : QWidget(parent), m_reihe(reihe), m_liste(new Zeilenliste(this)),
      m_model(new QStringListModel(this)), m_menu(new QMenu(QStringLiteral("&Messdaten:"), this))
{
    setObjectName(QStringLiteral("stat1"));
    setWindowTitle(QStringLiteral("Messdaten"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_liste);

    m_liste->setObjectName(QStringLiteral("stat1Mess"));
    m_liste->setProperty("helpTopic", 22);
    m_liste->setModel(m_model);
    m_liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_liste->setSelectionMode(QAbstractItemView::SingleSelection);
    m_liste->setUniformItemSizes(true);
    // The menu opens on the press of the right button, as the list always did.
    m_liste->setContextMenuPolicy(Qt::PreventContextMenu);
    m_liste->viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    m_liste->viewport()->installEventFilter(this);

    m_menu->setObjectName(QStringLiteral("mnuData"));
    m_menu->menuAction()->setProperty("helpTopic", 22); // F1 in the context menu
    const auto action = [this](const QString &name, const QString &text, QKeySequence key) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        m_menu->addAction(a);
        return a;
    };
    m_delete = action(QStringLiteral("mnuDelete"), QStringLiteral("Messwert löschen"),
                      QKeySequence(Qt::Key_Delete));
    m_copy = action(QStringLiteral("mnuCopy"), QStringLiteral("Messwert kopieren"),
                    QKeySequence(Qt::CTRL | Qt::Key_C));
    m_insert = action(QStringLiteral("mnuInsert"), QStringLiteral("Messwert einfügen"),
                      QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    m_insert->setEnabled(reihe.insertEnabled());

    connect(m_delete, &QAction::triggered, this, &MesswertlisteWidget::mnuDelete_Click);
    connect(m_copy, &QAction::triggered, this, &MesswertlisteWidget::mnuCopy_Click);
    connect(m_insert, &QAction::triggered, this, &MesswertlisteWidget::mnuInsert_Click);
    connect(&reihe, &Messreihe::insertEnabledChanged, m_insert, &QAction::setEnabled);
    connect(&reihe, &Messreihe::listChanged, this, &MesswertlisteWidget::aktualisieren);
    connect(&reihe, &Messreihe::listEntrySet, this, &MesswertlisteWidget::eintragGesetzt);
    aktualisieren();
}

bool MesswertlisteWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_liste->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::RightButton) {
            m_menu->popup(me->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int MesswertlisteWidget::selectedRow() const
{
    const QModelIndexList rows = m_liste->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void MesswertlisteWidget::aktualisieren()
{
    const Programmzustand &z = m_reihe.zustand();
    if (m_model->stringList() != z.stat1Mess)
        m_model->setStringList(z.stat1Mess);
    m_liste->setToolTip(z.stat1MessToolTip);
}

void MesswertlisteWidget::eintragGesetzt(qsizetype index, bool auswaehlen)
{
    const QStringList &eintraege = m_reihe.zustand().stat1Mess;
    if (index < 0 || index >= eintraege.size())
        return;
    const int zeile = int(index);
    const int zeilen = m_model->rowCount();
    if (zeile < zeilen) {
        m_model->setData(m_model->index(zeile), eintraege.at(index));
    } else if (zeile == zeilen) {
        m_model->insertRows(zeile, 1);
        m_model->setData(m_model->index(zeile), eintraege.at(index));
    } else {
        aktualisieren(); // rows in between that the list never showed
    }
    if (!auswaehlen)
        return;
    const QModelIndex i = m_model->index(zeile);
    m_liste->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    m_liste->scrollTo(i);
    m_liste->setFocus();
}

void MesswertlisteWidget::mnuCopy_Click()
{
    m_reihe.mnuCopy_Click(selectedRow());
}

void MesswertlisteWidget::mnuDelete_Click()
{
    const int row = selectedRow();
    m_reihe.mnuDelete_Click(row);
    if (row >= 0 && window())
        window()->activateWindow();
}

void MesswertlisteWidget::mnuInsert_Click()
{
    m_reihe.mnuInsert_Click();
    m_liste->setFocus();
}
