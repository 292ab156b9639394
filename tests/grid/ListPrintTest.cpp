// The printed list: readable however many columns and rows the list shows.
#include "grid/GridView.h"
#include "grid/ListPrint.h"

#include <QFile>
#include <QHeaderView>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quiv;
using namespace quiv::grid;

namespace {

PrintedList listOf(int columns, int rows)
{
    PrintedList list;
    list.title = QStringLiteral("Active Donors");
    for (int c = 0; c < columns; ++c) {
        list.captions.append(c == 0 ? QStringLiteral("Donor Ref")
                                    : QStringLiteral("Column Number %1").arg(c));
        list.rightAligned.append(c % 3 == 2);
    }
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row.append(c % 5 == 4 ? QStringLiteral("A remark long enough to be wrapped within "
                                                   "its column on the printed page, row %1")
                                        .arg(r)
                                  : QStringLiteral("D%1-%2").arg(r).arg(c));
        list.rows.append(row);
    }
    return list;
}

int pdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(file.readAll());
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

TEST(ListPrint, EveryCellOnceOnPagesItFits)
{
    struct Case
    {
        const char *name;
        int columns, rows;
        bool landscape;  // turned for the columns
        bool across;     // more than one page across
        bool down;       // more than one page down
    };
    const Case cases[] = {
        {"narrow", 3, 5, false, false, false},
        {"long", 3, 300, false, false, true},
        {"wide", 45, 60, true, true, true},
        {"wide and empty", 45, 0, true, true, false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        QPdfWriter pdf(path);
        pdf.setPageSize(QPageSize(QPageSize::Letter));
        pdf.setPageOrientation(QPageLayout::Portrait);
        const ListPrint print(listOf(c.columns, c.rows));
        print.setUpPage(pdf);
        EXPECT_EQ(pdf.pageLayout().orientation() == QPageLayout::Landscape, c.landscape);

        const qreal width = pdf.pageLayout().paintRectPixels(pdf.logicalDpiX()).width();
        const QList<qreal> widths = print.columnWidths(pdf);
        const QList<PrintedPage> pages = print.pages(pdf);
        ASSERT_FALSE(pages.isEmpty());
        QList<int> shown(c.columns * std::max(c.rows, 1), 0);
        QList<int> headed(c.columns, 0);
        for (const PrintedPage &page : pages) {
            qreal used = 0;
            for (int column : page.columns)
                used += widths[column];
            EXPECT_LE(used, width);
            for (int column : page.columns) {
                ++headed[column];
                for (int r = page.firstRow; r < page.firstRow + page.rowCount; ++r)
                    ++shown[r * c.columns + column];
            }
            // The rows can be told on every page: the first column leads each.
            EXPECT_EQ(page.columns.first(), 0);
        }
        // The pages across of the first rows; every further run of rows has as many.
        const int across = int(std::count_if(pages.cbegin(), pages.cend(), [](const auto &p) {
            return p.firstRow == 0;
        }));
        EXPECT_EQ(across > 1, c.across);
        for (int column = 1; column < c.columns; ++column)
            EXPECT_EQ(headed[column], pages.size() / across) << "column " << column;
        for (int r = 0; r < c.rows; ++r)
            for (int column = 1; column < c.columns; ++column)
                ASSERT_EQ(shown[r * c.columns + column], 1) << r << ", " << column;
        EXPECT_EQ(pages.size() / across > 1, c.down);

        ASSERT_TRUE(print.print(pdf));
        EXPECT_EQ(pdfPages(path), pages.size());
    }
}

// What the grid gives the print: its window's caption, its shown columns in screen order.
TEST(ListPrint, GridGivesItsShownColumnsInScreenOrder)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Active Donors"));
    auto *grid = new GridView(&window);
    (new QVBoxLayout(&window))->addWidget(grid);
    grid->setRecordset(Recordset::fromRows(
        {QStringLiteral("DonorID"), QStringLiteral("DonorRef"), QStringLiteral("DonorName"),
         QStringLiteral("City")},
        {{7, "D7", "Corner Market", "Salem"}, {8, "D8", "Bakery", "Keizer"}}));
    grid->hideIdColumns();
    grid->horizontalHeader()->moveSection(3, 1);
    const PrintedList list = grid->printedList();
    EXPECT_EQ(list.title, QStringLiteral("Active Donors"));
    EXPECT_EQ(list.captions, QStringList({QStringLiteral("City"), QStringLiteral("Donor Ref"),
                                          QStringLiteral("Donor Name")}));
    ASSERT_EQ(list.rows.size(), 2);
    EXPECT_EQ(list.rows[1], QStringList({QStringLiteral("Keizer"), QStringLiteral("D8"),
                                         QStringLiteral("Bakery")}));
}

} // namespace
