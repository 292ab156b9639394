#pragma once

#include <QList>
#include <QString>

namespace quiv::grid {

// A user's arrangement of one grid, kept in a .ugd file of our own (JSON): per band the columns
// by key in display order with width, hidden flag and caption, and the sort column and order.
// Reading is forgiving: a missing or unreadable file, or an entry naming a column the grid does
// not have, is skipped column by column, never an error.
struct GridLayout
{
    struct Column
    {
        QString key;
        int width = -1; // pixels; -1 leaves the grid's own
        bool hidden = false;
        QString caption; // empty leaves the grid's own
    };
    struct Band
    {
        QList<Column> columns; // display order
        QString sortColumn;    // empty: unsorted
        bool sortDescending = false;
    };

    QList<Band> bands; // band 0 is the grid's top level

    bool isEmpty() const { return bands.isEmpty(); }

    QByteArray toJson() const;
    // Whatever can be read of the document; an empty layout when nothing can.
    static GridLayout fromJson(const QByteArray &json);

    // Replaces the file; false when it cannot be written.
    bool save(const QString &path) const;
    // An empty layout when the file is missing or unreadable.
    static GridLayout load(const QString &path);
};

} // namespace quiv::grid
