#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

namespace quiv::grid {

// What a printed list shows: the grid's shown columns in their screen order and its rows as
// they are sorted and filtered, as text.
struct PrintedList
{
    QString title;
    QStringList captions;
    QList<bool> rightAligned; // figures, per column
    QList<QStringList> rows;
};

// One printed page: a run of rows under a run of columns (indexes into the list's columns).
struct PrintedPage
{
    int firstRow = 0;
    int rowCount = 0;
    QList<int> columns;
};

// The printed form of a list. Columns keep a legible type size: those that do not fit the page
// width go on further pages, with the first column repeated there so that each row can still
// be told; the column headers head every page, and every page carries its number. A long text
// wraps within its column.
class ListPrint
{
public:
    explicit ListPrint(PrintedList list);

    const PrintedList &list() const { return m_list; }

    // Turns the page to landscape when the columns are wider than the page is as it stands.
    void setUpPage(QPagedPaintDevice &device) const;

    // The pages as they come out on the device's page: rows first, then the further columns
    // of the same rows.
    QList<PrintedPage> pages(QPagedPaintDevice &device) const;

    // Prints every page; false when the device could not be painted on.
    bool print(QPagedPaintDevice &device) const;

    // The width each column takes on the device (its padding included).
    QList<qreal> columnWidths(QPagedPaintDevice &device) const;

private:
    struct Geometry;
    Geometry geometry(QPagedPaintDevice &device) const;
    static QList<PrintedPage> pagesOf(const Geometry &g);

    PrintedList m_list;
    QFont m_font;
    QFont m_headerFont;
};

} // namespace quiv::grid
