#pragma once

#include "Bibliothek.h"

#include <QAbstractTableModel>
#include <QHash>

// The series of the library as the window's table: only the IDs of the search are held, the
// rows are fetched a page at a time as the table shows them, so a library of 100000 series
// opens and filters as fast as one of ten.
class BibliotheksModell : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Spalte {
        Datum,
        Messdatum,
        Kunde,
        Titel,
        LosNr,
        Pruefer,
        Anzahl,
        Einheit,
        Mittel,
        Min,
        Max,
        Urteil,
        Herkunft,
        SpaltenAnzahl
    };

    explicit BibliotheksModell(Bibliothek &bibliothek, QObject *parent = nullptr);

    // A new search (text, dates, unit); the sorting stays.
    void setSuche(const Bibliothek::Suche &suche);
    const Bibliothek::Suche &suche() const { return m_suche; }
    void neuLaden();

    qint64 id(int zeile) const;
    // The row of a series, fetched if need be.
    const Bibliothek::Eintrag *eintrag(int zeile) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    static constexpr int kSeite = 200;

Q_SIGNALS:
    // Rows could not be read (a damaged library, a server gone): the library says why.
    void lesefehler();

private:
    void seiteLaden(int zeile) const;

    Bibliothek &m_bib;
    Bibliothek::Suche m_suche;
    QList<qint64> m_ids;
    mutable QHash<qint64, Bibliothek::Eintrag> m_zeilen;
};
