/*
 * Lays a table of texts out over the pages of a paged paint device and paints it there, splitting
 * it both across and down when it is too large for one page. Column widths come first, measured
 * from the texts in the device's own font metrics; row heights, the columns of each page and the
 * rows of each page follow from them. Counting the pages and painting them go through the same
 * calculation, so they agree as long as the device's page layout stays the same. setUpPage may
 * turn the page and so belongs before either.
 */
#include "grid/ListPrint.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quiv::grid {
namespace {

// Legible on paper whatever the screen's type size.
constexpr qreal kPointSize = 8;
// Enough for the longest remark a record keeps at the narrowest width a long text gets; a
// longer one is cut there rather than run off the page.
constexpr int kMaxLines = 8;

// Layout flags of a cell's text.
int cellFlags(bool right)
{
    // Measuring and painting both take their flags from here, so a text wraps when painted as it
    // did when its height was worked out.
    return Qt::TextWordWrap | Qt::AlignTop | (right ? Qt::AlignRight : Qt::AlignLeft);
}

qreal longestWord(const QFontMetricsF &metrics, const QString &text)
{
    qreal widest = 0;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// Height of a text wrapped into a width, up to `lines` lines (0: every line).
qreal wrappedHeight(const QFontMetricsF &metrics, const QString &text, qreal width, int lines)
{
    const qreal height =
        metrics.boundingRect(QRectF(0, 0, width, 1e9), cellFlags(false), text).height();
    const qreal line = metrics.lineSpacing();
    // An empty text still counts as one line. With a line spacing of 10 and a limit of 8, a text
    // 120 high is given 80.
    return std::max(line, lines > 0 ? std::min(height, lines * line) : height);
}

} // namespace

// Everything the pages are built from, in device pixels. It holds for one device and page layout,
// so it is worked out anew for each call rather than kept.
struct ListPrint::Geometry
{
    QSizeF area;        // the printable part of the page
    qreal pad = 0;      // on each side of a cell's text
    qreal titleHeight = 0;
    qreal footerHeight = 0;
    qreal headerHeight = 0;
    QList<qreal> widths;
    QList<qreal> rowHeights;
    QList<QList<int>> bands;       // the columns of each page across
    QList<QPair<int, int>> blocks; // the first row and row count of each page down
};

ListPrint::ListPrint(PrintedList list)
    : m_list(std::move(list))
{
    m_font.setPointSizeF(kPointSize);
    // Copied once the size is set, so that both fonts have the same size.
    m_headerFont = m_font;
    m_headerFont.setBold(true);
}

QList<qreal> ListPrint::columnWidths(QPagedPaintDevice &device) const
{
    const QFontMetricsF cell(m_font, &device);
    const QFontMetricsF header(m_headerFont, &device);
    const qreal pad = cell.averageCharWidth() / 2;
    // No column takes more than a third of the page width, padding included: on a page 900 wide
    // with a pad of 3, the text gets at most 294 and the column 300. Longer texts wrap.
    const qreal widest =
        device.pageLayout().paintRectPixels(device.logicalDpiX()).width() / 3.0 - 2 * pad;
    QList<qreal> widths;
    // The captions decide how many columns there are. A row may be shorter, and cells beyond the
    // last caption are left out.
    for (qsizetype c = 0; c < m_list.captions.size(); ++c) {
        // A header wraps at its blanks rather than widen a column of short values.
        qreal width = longestWord(header, m_list.captions[c]);
        for (const QStringList &row : m_list.rows)
            if (c < row.size())
                width = std::max(width, cell.horizontalAdvance(row[c]));
        // Rounded up so that the widest text is not wrapped for want of a fraction of a pixel.
        widths.append(std::min(std::ceil(width), widest) + 2 * pad);
    }
    return widths;
}

// Turns the page to landscape when the columns together are wider than the printable area. A page
// already in landscape stays so, even if the columns would fit upright. The widths are measured
// again later, since their limit depends on the page width.
void ListPrint::setUpPage(QPagedPaintDevice &device) const
{
    const QPageLayout layout = device.pageLayout();
    if (layout.orientation() == QPageLayout::Landscape)
        return;
    const QList<qreal> widths = columnWidths(device);
    const qreal total = std::accumulate(widths.cbegin(), widths.cend(), qreal(0));
    if (total > layout.paintRectPixels(device.logicalDpiX()).width())
        device.setPageOrientation(QPageLayout::Landscape);
}

ListPrint::Geometry ListPrint::geometry(QPagedPaintDevice &device) const
{
    Geometry g;
    g.area = device.pageLayout().paintRectPixels(device.logicalDpiX()).size().toSizeF();
    const QFontMetricsF cell(m_font, &device);
    const QFontMetricsF header(m_headerFont, &device);
    g.pad = cell.averageCharWidth() / 2;
    g.widths = columnWidths(device);
    g.titleHeight = m_list.title.isEmpty() ? 0 : header.lineSpacing() * 1.5;
    g.footerHeight = cell.lineSpacing() * 1.5;

    const qsizetype columns = g.widths.size();
    for (qsizetype c = 0; c < columns; ++c)
        g.headerHeight = std::max(g.headerHeight, wrappedHeight(header, m_list.captions[c],
                                                                g.widths[c] - 2 * g.pad, 0));
    // The pad added to header and row heights is split when a cell is painted: half above the
    // text, half left below it.
    g.headerHeight += g.pad;
    for (const QStringList &row : m_list.rows) {
        qreal height = 0;
        for (qsizetype c = 0; c < columns && c < row.size(); ++c)
            height = std::max(height,
                              wrappedHeight(cell, row[c], g.widths[c] - 2 * g.pad, kMaxLines));
        g.rowHeights.append(std::max(height, cell.lineSpacing()) + g.pad);
    }

    // Across: as many columns as fit, the first one again on each further page when it is
    // narrow enough to leave room for the others.
    const bool repeatFirst = columns > 0 && g.widths[0] <= g.area.width() / 4;
    for (int c = 0; c < columns;) {
        QList<int> band;
        qreal used = 0;
        if (!g.bands.isEmpty() && repeatFirst) {
            band.append(0);
            used = g.widths[0];
        }
        // A page takes at least one column besides the repeated one, whatever its width, so the
        // loop always moves on. With an area 900 wide and columns of 200, 300, 300 and 300, the
        // first is repeated (200 is within 225) and the pages across hold columns 0, 1, 2 and then
        // 0, 3.
        const qsizetype fixed = band.size();
        while (c < columns && (band.size() == fixed || used + g.widths[c] <= g.area.width())) {
            band.append(c);
            used += g.widths[c];
            ++c;
        }
        g.bands.append(band);
    }
    if (g.bands.isEmpty())
        g.bands.append(QList<int>());

    // Down: as many rows as fit under the headers, one at least.
    const qreal room = g.area.height() - g.titleHeight - g.footerHeight - g.headerHeight;
    // With room for 100 and rows 40, 40, 40 and 150 high, the blocks are rows 0 to 1, row 2 and
    // row 3. The last is taken although it is too high, as otherwise the loop would not end.
    for (int r = 0; r < g.rowHeights.size();) {
        const int first = r;
        qreal used = 0;
        while (r < g.rowHeights.size() && (r == first || used + g.rowHeights[r] <= room))
            used += g.rowHeights[r++];
        g.blocks.append({first, r - first});
    }
    // Without rows there is still one block, so an empty list gives a page with its title, headers
    // and footer.
    if (g.blocks.isEmpty())
        g.blocks.append({0, 0});
    return g;
}

// All pages across for one block of rows come before the next block: 2 blocks and 3 bands give 6
// pages, the first 3 showing the same rows.
QList<PrintedPage> ListPrint::pagesOf(const Geometry &g)
{
    QList<PrintedPage> pages;
    for (const auto &[first, count] : g.blocks)
        for (const QList<int> &band : g.bands)
            pages.append({first, count, band});
    return pages;
}

QList<PrintedPage> ListPrint::pages(QPagedPaintDevice &device) const
{
    return pagesOf(geometry(device));
}

// Returns false when the painter cannot start on the device or cannot finish.
bool ListPrint::print(QPagedPaintDevice &device) const
{
    const Geometry g = geometry(device);
    const QList<PrintedPage> pages = pagesOf(g);

    QPainter painter;
    if (!painter.begin(&device))
        return false;
    QPen line(Qt::gray);
    // A two-hundredth of an inch at any resolution, for instance 6 pixels at 1200 dots per inch.
    line.setWidthF(device.logicalDpiX() / 200.0);
    const auto drawCell = [&](const QRectF &rect, const QString &text, bool right) {
        painter.save();
        // Cuts off the lines beyond the row's limited height. The clip is undone before the border
        // is drawn, which would otherwise lose the half of its line outside the cell.
        painter.setClipRect(rect);
        painter.drawText(rect.adjusted(g.pad, g.pad / 2, -g.pad, 0), cellFlags(right), text);
        painter.restore();
        painter.setPen(line);
        painter.drawRect(rect);
        // The next text is drawn with the current pen, so the grey of the border must not stay
        // set.
        painter.setPen(Qt::black);
    };

    for (qsizetype p = 0; p < pages.size(); ++p) {
        // Starting the painter has already opened the first page.
        if (p > 0)
            device.newPage();
        const PrintedPage &page = pages[p];
        qreal y = 0;
        if (!m_list.title.isEmpty()) {
            painter.setFont(m_headerFont);
            painter.drawText(QRectF(0, 0, g.area.width(), g.titleHeight),
                             Qt::AlignLeft | Qt::AlignTop, m_list.title);
            y = g.titleHeight;
        }

        painter.setFont(m_headerFont);
        qreal x = 0;
        for (int c : page.columns) {
            const QRectF rect(x, y, g.widths[c], g.headerHeight);
            painter.fillRect(rect, QColor(0xE8, 0xE8, 0xE8));
            drawCell(rect, m_list.captions[c], m_list.rightAligned.value(c));
            x += g.widths[c];
        }
        y += g.headerHeight;

        painter.setFont(m_font);
        for (int r = page.firstRow; r < page.firstRow + page.rowCount; ++r) {
            const QStringList &row = m_list.rows[r];
            x = 0;
            for (int c : page.columns) {
                // A cell the row lacks comes out as an empty text, so its border is still drawn.
                drawCell(QRectF(x, y, g.widths[c], g.rowHeights[r]), row.value(c),
                         m_list.rightAligned.value(c));
                x += g.widths[c];
            }
            y += g.rowHeights[r];
        }

        painter.drawText(QRectF(0, g.area.height() - g.footerHeight, g.area.width(),
                                g.footerHeight),
                         Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size()));
    }
    return painter.end();
}

} // namespace quiv::grid
