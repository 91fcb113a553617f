#include "Zeilenliste.h"

#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

Zeilenliste::Zeilenliste(QWidget *parent) : QListView(parent)
{
    setUniformItemSizes(true);
    setVerticalScrollMode(ScrollPerItem);
}

void Zeilenliste::setModel(QAbstractItemModel *model)
{
    m_groesse = QSize();
    QListView::setModel(model);
}

int Zeilenliste::zeilen() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

QSize Zeilenliste::zeilengroesse() const
{
    if (!m_groesse.isValid() && zeilen() > 0) {
        // The last row is likely the widest, as in the list view.
        const QModelIndex letzte = model()->index(zeilen() - 1, modelColumn(), rootIndex());
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        m_groesse = itemDelegateForIndex(letzte)->sizeHint(option, letzte);
    }
    return m_groesse;
}

int Zeilenliste::zeilenhoehe() const
{
    return zeilen() > 0 ? std::max(1, zeilengroesse().height()) : 0;
}

int Zeilenliste::zeilenbreite() const
{
    return std::max(viewport()->width(), zeilengroesse().width());
}

int Zeilenliste::seite() const
{
    const int h = zeilenhoehe();
    return h > 0 ? std::max(1, viewport()->height() / h) : 1;
}

std::pair<int, int> Zeilenliste::sichtbar() const
{
    const int h = zeilenhoehe();
    if (h == 0)
        return {0, -1};
    const int erste = verticalScrollBar()->value();
    const int letzte = erste + (viewport()->height() + h - 1) / h;
    return {erste, std::min(letzte, zeilen() - 1)};
}

QRect Zeilenliste::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != modelColumn())
        return QRect();
    const int h = zeilenhoehe();
    return QRect(-horizontalOffset(), index.row() * h - verticalOffset(), zeilenbreite(), h);
}

QModelIndex Zeilenliste::indexAt(const QPoint &point) const
{
    const int h = zeilenhoehe();
    if (h == 0 || point.x() + horizontalOffset() >= zeilenbreite())
        return QModelIndex();
    const int y = point.y() + verticalOffset();
    const int zeile = y < 0 ? -1 : y / h;
    if (zeile < 0 || zeile >= zeilen())
        return QModelIndex();
    return model()->index(zeile, modelColumn(), rootIndex());
}

void Zeilenliste::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.parent() != rootIndex())
        return;
    const int zeile = index.row();
    const int seiteZeilen = seite();
    int oben = verticalScrollBar()->value();
    switch (hint) {
    case EnsureVisible:
        if (zeile < oben)
            oben = zeile;
        else if (zeile >= oben + seiteZeilen)
            oben = zeile - seiteZeilen + 1;
        break;
    case PositionAtTop:
        oben = zeile;
        break;
    case PositionAtBottom:
        oben = zeile - seiteZeilen + 1;
        break;
    case PositionAtCenter:
        oben = zeile - (seiteZeilen - 1) / 2;
        break;
    }
    // A row added below the range scrolls only once the bars know of it.
    if (oben > verticalScrollBar()->maximum())
        updateGeometries();
    verticalScrollBar()->setValue(oben);
}

void Zeilenliste::doItemsLayout()
{
    // Nothing to lay out: the bars and the rows on the screen.
    QAbstractItemView::doItemsLayout();
}

void Zeilenliste::reset()
{
    m_groesse = QSize();
    QListView::reset();
}

void Zeilenliste::nachAenderung()
{
    m_groesse = QSize();
    scheduleDelayedItemsLayout();
}

void Zeilenliste::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex())
        return;
    if (end == zeilen() - 1)
        m_groesse = QSize();
    updateGeometries();
    // The rows from the first new one down move or appear; above it nothing changes.
    const QRect neu = visualRect(model()->index(start, modelColumn(), rootIndex()));
    const QRect bereich(0, neu.top(), viewport()->width(), viewport()->height() - neu.top());
    if (bereich.intersects(viewport()->rect()))
        viewport()->update(bereich);
}

void Zeilenliste::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    if (parent == rootIndex())
        nachAenderung();
}

void Zeilenliste::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                              const QList<int> &roles)
{
    // The last row gives every row its size.
    if (topLeft.isValid() && topLeft.parent() == rootIndex() && bottomRight.row() == zeilen() - 1) {
        const int hoehe = zeilenhoehe();
        const int breite = zeilenbreite();
        m_groesse = QSize();
        updateGeometries();
        // Rows narrower than the viewport are drawn across it whatever their text.
        if (zeilenhoehe() != hoehe || zeilenbreite() != breite)
            viewport()->update();
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void Zeilenliste::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        nachAenderung();
    QListView::changeEvent(event);
}

void Zeilenliste::resizeEvent(QResizeEvent *event)
{
    // Past the list view's own, which would lay out every row again for the new width.
    QAbstractItemView::resizeEvent(event);
}

void Zeilenliste::scrollContentsBy(int dx, int dy)
{
    // The vertical bar counts rows. What is on the screen moves; only the uncovered strip
    // is drawn again.
    viewport()->scroll(isRightToLeft() ? -dx : dx, dy * zeilenhoehe());
}

int Zeilenliste::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int Zeilenliste::verticalOffset() const
{
    return verticalScrollBar()->value() * zeilenhoehe();
}

void Zeilenliste::updateGeometries()
{
    const int n = zeilen();
    const int h = zeilenhoehe();
    QScrollBar *v = verticalScrollBar();
    if (h > 0 && n * qint64(h) > viewport()->height()) {
        const int seiteZeilen = seite();
        v->setSingleStep(1);
        v->setPageStep(seiteZeilen);
        v->setRange(0, n - seiteZeilen);
    } else {
        v->setRange(0, 0);
    }
    QScrollBar *w = horizontalScrollBar();
    const int breite = zeilengroesse().width();
    w->setSingleStep(std::max(1, breite));
    w->setPageStep(viewport()->width());
    w->setRange(0, std::max(0, breite - viewport()->width()));
    QAbstractItemView::updateGeometries();
}

QModelIndex Zeilenliste::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int n = zeilen();
    if (n == 0)
        return QModelIndex();
    const QModelIndex aktuell = currentIndex();
    if (!aktuell.isValid())
        return model()->index(0, modelColumn(), rootIndex());
    int zeile = aktuell.row();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        --zeile;
        break;
    case MoveDown:
    case MoveNext:
        ++zeile;
        break;
    case MovePageUp:
        zeile -= std::max(1, seite() - 1);
        break;
    case MovePageDown:
        zeile += std::max(1, seite() - 1);
        break;
    case MoveHome:
        zeile = 0;
        break;
    case MoveEnd:
        zeile = n - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return model()->index(std::clamp(zeile, 0, n - 1), modelColumn(), rootIndex());
}

void Zeilenliste::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    const QRect r = rect.normalized();
    const QModelIndex oben = indexAt(QPoint(r.left(), r.top()));
    const QModelIndex unten = r.height() <= 1 ? oben : indexAt(QPoint(r.left(), r.bottom()));
    QItemSelection auswahl;
    if (oben.isValid() && unten.isValid())
        auswahl.select(oben, unten);
    selectionModel()->select(auswahl, command);
}

QRegion Zeilenliste::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const auto [erste, letzte] = sichtbar();
    for (const QItemSelectionRange &r : selection) {
        if (!r.isValid() || r.parent() != rootIndex())
            continue;
        const int von = std::max(r.top(), erste);
        const int bis = std::min(r.bottom(), letzte);
        if (von > bis)
            continue;
        const QRect a = visualRect(model()->index(von, modelColumn(), rootIndex()));
        const QRect b = visualRect(model()->index(bis, modelColumn(), rootIndex()));
        region += a.united(b);
    }
    return region;
}

void Zeilenliste::paintEvent(QPaintEvent *event)
{
    if (!model() || !itemDelegate())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    const int h = zeilenhoehe();
    if (h == 0)
        return;
    const QRect bereich = event->rect();
    const int erste = std::max(0, (bereich.top() + verticalOffset()) / h);
    const int letzte = std::min(zeilen() - 1, (bereich.bottom() + verticalOffset()) / h);
    const QModelIndex aktuell = currentIndex();
    const bool fokus = (hasFocus() || viewport()->hasFocus()) && aktuell.isValid();
    const QModelIndex maus = viewport()->underMouse()
                                 ? indexAt(viewport()->mapFromGlobal(QCursor::pos()))
                                 : QModelIndex();
    const QStyle::State zustand = option.state;
    const bool aktiv = zustand & QStyle::State_Enabled;
    QItemSelectionModel *auswahl = selectionModel();
    for (int zeile = erste; zeile <= letzte; ++zeile) {
        const QModelIndex index = model()->index(zeile, modelColumn(), rootIndex());
        option.rect = visualRect(index);
        option.state = zustand;
        if (auswahl && auswahl->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (aktiv) {
            const bool frei = model()->flags(index) & Qt::ItemIsEnabled;
            if (!frei)
                option.state &= ~QStyle::State_Enabled;
            option.palette.setCurrentColorGroup(frei ? QPalette::Normal : QPalette::Disabled);
        }
        if (fokus && index == aktuell) {
            option.state |= QStyle::State_HasFocus;
            if (state() == EditingState)
                option.state |= QStyle::State_Editing;
        }
        option.state.setFlag(QStyle::State_MouseOver, index == maus);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}
