// The grid's own cell painting against Qt's general item painting: every cell of a list must
// look exactly as the general path paints it (text, alignment, eliding, colours, marks,
// selection, focus, check boxes).
#include "grid/GridView.h"
#include "tests/fixtures/GeneralItemPainting.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace quiv;
using namespace quiv::grid;

namespace {

// A list of every kind of cell: text short and too long for its column, money, weights, counts,
// flags, dates with and without a time, missing values, text with a tab and over two lines.
Recordset everyKind()
{
    QList<QList<Variant>> rows;
    const QDateTime noon(QDate(2026, 3, 9), QTime(12, 30));
    rows.append({1, "Bethel Pantry", Variant::currencyFromScaled(12345000), 1234.5, 5000, true,
                 QDate(2026, 1, 2), "short"});
    rows.append({22, "A name far too long to be shown whole in its narrow column",
                 Variant::currencyFromScaled(-2500), 0.25, 12, false, noon, "x"});
    rows.append({333, Variant::null(), Variant::null(), Variant::null(), Variant::null(),
                 Variant::null(), Variant::null(), Variant::null()});
    rows.append({4444, "Émile's Table", Variant::currencyFromScaled(0), 99999.99, 3, true,
                 QDate(2025, 12, 31), "tab\there"});
    rows.append({55555, "two\nlines", Variant::currencyFromScaled(10000), 1.0, 1, false,
                 noon.addDays(1), "W"});
    for (int i = 0; i < 30; ++i)
        rows.append({100 + i, QStringLiteral("Item %1 of the pantry list").arg(i),
                     Variant::currencyFromScaled(qint64(i) * 123457), i * 12.75, i * 40, i % 2 == 0,
                     QDate(2026, 1, 1).addDays(i), QStringLiteral("R%1").arg(i % 7)});
    return Recordset::fromRows({QStringLiteral("AgencyID"), QStringLiteral("AgencyName"),
                                QStringLiteral("Balance"), QStringLiteral("TotalWeight"),
                                QStringLiteral("Cases"), QStringLiteral("Inactive"),
                                QStringLiteral("OrderDate"), QStringLiteral("Memo")},
                               rows);
}

QImage shot(GridView &view)
{
    // Scroll bars come and go with the layout that follows a change.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The first pixel that differs, as "pixel x,y", or empty when none does.
std::string firstDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return {};
}

struct Look
{
    const char *what;
    std::function<void(GridView &)> arrange;
};

TEST(GridPaint, EveryCellLooksAsTheGeneralPaintingShowsIt)
{
    const Look looks[] = {
        {"as bound", [](GridView &) {}},
        {"narrow columns elide their text, figures too",
         [](GridView &v) {
             for (int c = 0; c < v.columnCount(); ++c)
                 v.setColumnWidth(c, 20 + 9 * c);
         }},
        {"a selected row and the current cell with the focus",
         [](GridView &v) {
             v.setFocus();
             v.setActiveRow(1);
         }},
        {"several rows selected",
         [](GridView &v) {
             v.setActiveRow(3);
             v.selectionModel()->select(v.model()->index(6, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
         }},
        {"a marked row, selected and not, and a row in its own text colour",
         [](GridView &v) {
             v.setActiveRow(2);
             v.markRow(2);
             v.markRow(8, QColor(0xC0, 0xE0, 0xFF));
             v.recordsetModel()->setRowForeground(v.sourceRow(8), Qt::red);
             v.recordsetModel()->setRowForeground(v.sourceRow(10), Qt::darkGreen);
         }},
        {"a check column, ticked and not",
         [](GridView &v) {
             const int tick = v.addCheckColumn(QStringLiteral("Pick"), QStringLiteral("Pick"));
             v.setCellValue(0, tick, Variant(true));
             v.setActiveRow(0);
         }},
        {"a disabled grid", [](GridView &v) { v.setEnabled(false); }},
        {"a style sheet on the grid",
         [](GridView &v) {
             v.setStyleSheet(QStringLiteral("QTableView { background: rgb(200, 255, 255); }"));
             v.setActiveRow(4);
         }},
        {"sorted, the columns moved",
         [](GridView &v) {
             v.sortByColumn(2, Qt::DescendingOrder);
             v.horizontalHeader()->moveSection(1, 6);
         }},
    };
    for (const char *styleName : {"Fusion", "Windows"}) {
        const std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(styleName)));
        ASSERT_TRUE(style) << styleName;
        for (const Look &look : looks) {
            SCOPED_TRACE(std::string(styleName) + ": " + look.what);
            QWidget window;
            window.resize(900, 500);
            GridView view(&window);
            view.setStyle(style.get());
            view.resize(900, 500);
            view.setRecordset(everyKind());
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            look.arrange(view);
            const QImage own = shot(view);
            QAbstractItemDelegate *mine = view.itemDelegate();
            test::GeneralItemPainting general;
            view.setItemDelegate(&general);
            const QImage reference = shot(view);
            view.setItemDelegate(mine);
            EXPECT_EQ(firstDifference(own, reference), "");
            // The look does not hang on the order of painting: painted again, the same.
            EXPECT_EQ(firstDifference(shot(view), reference), "");
        }
    }
}

} // namespace
