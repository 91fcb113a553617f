#pragma once

#include <QListView>

// A list of one column whose rows all have the size of the last: row r lies at r times its
// height. Nothing is laid out per row, so adding a row to a list of ten thousand costs
// what it costs in a list of ten: the scroll bars change, and the rows on the screen are
// drawn again only where they changed. It scrolls row by row, as the list view does.
class Zeilenliste : public QListView {
    Q_OBJECT
public:
    explicit Zeilenliste(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void doItemsLayout() override;
    void reset() override;

    // Height of every row in pixels; 0 while the list is empty.
    int zeilenhoehe() const;

protected:
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;

private:
    int zeilen() const;
    QSize zeilengroesse() const;
    int zeilenbreite() const;
    // First and last row (inclusive) the viewport shows, partly or wholly.
    std::pair<int, int> sichtbar() const;
    // Rows shown wholly: one page.
    int seite() const;
    void nachAenderung();

    mutable QSize m_groesse; // of the last row; invalid until asked for again
};
