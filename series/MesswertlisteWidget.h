#pragma once

#include <QWidget>

class Messreihe;
class QAction;
class QListView;
class QMenu;
class QStringListModel;

// Content of the value list window: the entry lines and the menu "&Messdaten:", which the
// right mouse button opens in the list.
class MesswertlisteWidget : public QWidget {
    Q_OBJECT
public:
    explicit MesswertlisteWidget(Messreihe &reihe, QWidget *parent = nullptr);

    QListView *liste() const { return m_liste; }
    QMenu *menu() const { return m_menu; }
    QAction *deleteAction() const { return m_delete; }
    QAction *copyAction() const { return m_copy; }
    QAction *insertAction() const { return m_insert; }
    // Row of the selected entry, -1 when none is selected.
    int selectedRow() const;

public Q_SLOTS:
    // Shows the list in one batch.
    void aktualisieren();
    // Shows the one entry written at index (a reading of an online run); with auswaehlen it
    // becomes the selected entry, scrolled into view, and the list takes the focus, as the
    // keystroke Ctrl+End did for the loops.
    void eintragGesetzt(qsizetype index, bool auswaehlen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mnuCopy_Click();
    void mnuDelete_Click();
    void mnuInsert_Click();

    Messreihe &m_reihe;
    QListView *m_liste;
    QStringListModel *m_model;
    QMenu *m_menu;
    QAction *m_delete;
    QAction *m_copy;
    QAction *m_insert;
};
