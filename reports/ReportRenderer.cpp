#include "reports/ReportRenderer.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>

namespace quiv::reports {

QString formatCell(const Variant &value, const ReportColumn &column)
{
    if (value.isNull() || value.isEmpty())
        return {};
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    switch (column.format) {
    case ColumnFormat::Text:
        if (value.type() == Variant::Type::Date) {
            const QDateTime d = value.toDate();
            return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("MM/dd/yyyy"))
                                           : d.toString(QStringLiteral("MM/dd/yyyy HH:mm"));
        }
        return value.toString();
    case ColumnFormat::Integer:
        return value.isNumeric() ? en.toString(qint64(std::llround(value.toDouble())))
                                 : value.toString();
    case ColumnFormat::Number:
        return value.isNumeric() ? en.toString(value.toDouble(), 'f', column.decimals)
                                 : value.toString();
    case ColumnFormat::Money:
        return value.isNumeric() ? en.toString(value.toDouble(), 'f', 2) : value.toString();
    case ColumnFormat::Date:
        return value.type() == Variant::Type::Date
                   ? value.toDate().toString(QStringLiteral("MM/dd/yyyy"))
                   : value.toString();
    case ColumnFormat::DateTime:
        return value.type() == Variant::Type::Date
                   ? value.toDate().toString(QStringLiteral("MM/dd/yyyy HH:mm"))
                   : value.toString();
    case ColumnFormat::Check:
        return value.toDouble() != 0 || value.toBool() ? QStringLiteral("Yes") : QString();
    }
    return value.toString();
}

ReportRenderer::ReportRenderer(const ReportDefinition &definition, const Recordset &rows,
                               const QString &userName, const QDateTime &printed)
    : m_def(definition), m_rows(rows), m_user(userName), m_printed(printed)
{
    for (const ReportColumn &c : m_def.columns)
        m_fieldIndex.append(m_rows.isOpen() ? m_rows.fieldIndex(c.field) : -1);
    buildBands();
}

QString ReportRenderer::cellText(int row, int column) const
{
    const int f = m_fieldIndex.value(column, -1);
    if (f < 0)
        return {};
    return formatCell(m_rows.value(row, f), m_def.columns[column]);
}

void ReportRenderer::buildBands()
{
    const int n = m_rows.isOpen() ? m_rows.RecordCount() : 0;
    const int levels = int(m_def.groups.size());
    QList<int> groupField;
    for (const ReportGroup &g : m_def.groups)
        groupField.append(m_rows.isOpen() ? m_rows.fieldIndex(g.field) : -1);
    QList<bool> totalled;
    for (const ReportColumn &c : m_def.columns)
        totalled.append(m_def.totals.contains(c.field, Qt::CaseInsensitive));
    const int cols = int(m_def.columns.size());

    auto value = [&](int row, int level) {
        return groupField[level] < 0 ? QString() : m_rows.value(row, groupField[level]).toString();
    };
    auto sumOf = [&](int from, int to) {
        QList<double> sums(cols, 0.0);
        for (int r = from; r < to; ++r)
            for (int c = 0; c < cols; ++c)
                if (totalled[c] && m_fieldIndex[c] >= 0)
                    sums[c] += m_rows.value(r, m_fieldIndex[c]).toDouble();
        return sums;
    };

    if (n == 0) {
        m_bands.append({Band::Empty, -1, 0, QStringLiteral("No records."), {}});
        return;
    }
    QList<int> start(levels, 0);
    for (int r = 0; r < n; ++r) {
        // Which level changes here: every group below it starts afresh.
        int changed = levels;
        for (int l = 0; l < levels; ++l)
            if (r == 0 || value(r, l) != value(r - 1, l)) {
                changed = l;
                break;
            }
        if (r > 0 && changed < levels)
            for (int l = levels - 1; l >= changed; --l)
                if (!m_def.totals.isEmpty())
                    m_bands.append({Band::GroupTotal, -1, l,
                                    QStringLiteral("Total ") + value(r - 1, l),
                                    sumOf(start[l], r)});
        for (int l = changed; l < levels; ++l) {
            start[l] = r;
            const QString caption = m_def.groups[l].caption;
            m_bands.append(
                {Band::GroupHeader,
                 -1,
                 l,
                 (caption.isEmpty() ? QString() : caption + QStringLiteral(": ")) + value(r, l),
                 {}});
        }
        m_bands.append({Band::Row, r, levels, {}, {}});
    }
    if (!m_def.totals.isEmpty()) {
        for (int l = levels - 1; l >= 0; --l)
            m_bands.append({Band::GroupTotal, -1, l, QStringLiteral("Total ") + value(n - 1, l),
                            sumOf(start[l], n)});
        m_bands.append({Band::ReportTotal, -1, 0, QStringLiteral("Report Total"), sumOf(0, n)});
    }
}

bool ReportRenderer::render(QPagedPaintDevice *device)
{
    QPainter p;
    if (!p.begin(device))
        return false;
    const QRectF page(QPointF(0, 0), QSizeF(device->width(), device->height()));
    const double dpi = device->logicalDpiY();

    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(8.5);
    QFont bold = body;
    bold.setBold(true);
    QFont title = body;
    title.setPointSizeF(14);
    title.setBold(true);
    QFont small = body;
    small.setPointSizeF(7);

    p.setFont(body);
    const double line = QFontMetricsF(body, device).height() * 1.25;
    const double titleHeight = QFontMetricsF(title, device).height() * 1.4;
    const double gap = dpi * 0.08;

    // Column positions: the relative widths stretched or shrunk to the page width.
    double total = 0;
    for (const ReportColumn &c : m_def.columns)
        total += c.width;
    QList<QRectF> colRects;
    double x = 0;
    for (const ReportColumn &c : m_def.columns) {
        const double w = page.width() * c.width / total;
        colRects.append(QRectF(x, 0, w, line));
        x += w;
    }
    const double pad = dpi * 0.03;

    const bool hasHeaderFields = !m_def.header.isEmpty();
    const double headTop = titleHeight + (hasHeaderFields ? line : 0) + gap;
    const double bodyTop = headTop + line * 1.3;
    const double footTop = page.height() - line;
    const int perPage = qMax(1, int((footTop - gap - bodyTop) / line));

    // Pages: bands in order, a group heading never left alone at a page's foot.
    QList<QList<int>> pages;
    QList<int> current;
    for (int i = 0; i < m_bands.size(); ++i) {
        if (current.size() >= perPage
            || (current.size() == perPage - 1 && m_bands[i].kind == Band::GroupHeader)) {
            pages.append(current);
            current.clear();
        }
        current.append(i);
    }
    pages.append(current);
    m_pages = int(pages.size());

    auto text = [&](const QRectF &r, const QString &s, Qt::Alignment a, const QFont &f) {
        p.setFont(f);
        const QRectF inner = r.adjusted(pad, 0, -pad, 0);
        const QString shown = QFontMetricsF(f, device).elidedText(s, Qt::ElideRight, inner.width());
        p.drawText(inner, int(a | Qt::AlignVCenter), shown);
    };

    for (int pg = 0; pg < pages.size(); ++pg) {
        if (pg > 0)
            device->newPage();
        // Title and header fields, from the page's first record.
        text(QRectF(0, 0, page.width(), titleHeight), m_def.title, Qt::AlignLeft, title);
        int firstRow = 0;
        for (int b : pages[pg])
            if (m_bands[b].row >= 0) {
                firstRow = m_bands[b].row;
                break;
            }
        if (hasHeaderFields) {
            QStringList parts;
            for (const HeaderField &h : m_def.header) {
                const int f = m_rows.isOpen() ? m_rows.fieldIndex(h.field) : -1;
                const QString v = f >= 0 && firstRow < m_rows.RecordCount()
                                      ? formatCell(m_rows.value(firstRow, f), ReportColumn{})
                                      : QString();
                parts.append(h.label + QStringLiteral(": ") + v);
            }
            text(QRectF(0, titleHeight, page.width(), line), parts.join(QStringLiteral("    ")),
                 Qt::AlignLeft, body);
        }
        // Column captions with a rule under them.
        for (int c = 0; c < m_def.columns.size(); ++c)
            text(colRects[c].translated(0, headTop), m_def.columns[c].caption,
                 m_def.columns[c].align, bold);
        p.drawLine(QPointF(0, headTop + line * 1.1), QPointF(page.width(), headTop + line * 1.1));

        double y = bodyTop;
        for (int b : pages[pg]) {
            const Band &band = m_bands[b];
            switch (band.kind) {
            case Band::Row:
                for (int c = 0; c < m_def.columns.size(); ++c)
                    text(colRects[c].translated(0, y), cellText(band.row, c),
                         m_def.columns[c].align, body);
                break;
            case Band::GroupHeader:
                text(QRectF(band.level * dpi * 0.15, y, page.width(), line), band.text,
                     Qt::AlignLeft, bold);
                break;
            case Band::GroupTotal:
            case Band::ReportTotal: {
                p.setPen(QPen(Qt::black, dpi / 144.0));
                bool labelled = false;
                for (int c = 0; c < m_def.columns.size(); ++c) {
                    if (!m_def.totals.contains(m_def.columns[c].field, Qt::CaseInsensitive))
                        continue;
                    ReportColumn col = m_def.columns[c];
                    if (col.format == ColumnFormat::Text || col.format == ColumnFormat::Check)
                        col.format = ColumnFormat::Number;
                    text(colRects[c].translated(0, y), formatCell(Variant(band.sums[c]), col),
                         Qt::AlignRight, bold);
                    p.drawLine(QPointF(colRects[c].left() + pad, y),
                               QPointF(colRects[c].right() - pad, y));
                    if (!labelled && c > 0) {
                        text(QRectF(0, y, colRects[c].left(), line), band.text, Qt::AlignLeft,
                             bold);
                        labelled = true;
                    }
                }
                break;
            }
            case Band::Empty:
                text(QRectF(0, y, page.width(), line), band.text, Qt::AlignLeft, body);
                break;
            }
            y += line;
        }

        // Foot: when and by whom, and the page.
        p.drawLine(QPointF(0, footTop - gap / 2), QPointF(page.width(), footTop - gap / 2));
        const QString printed =
            QStringLiteral("Printed %1 by %2")
                .arg(m_printed.toString(QStringLiteral("MM/dd/yyyy HH:mm")), m_user);
        text(QRectF(0, footTop, page.width() / 2, line), printed, Qt::AlignLeft, small);
        text(QRectF(page.width() / 2, footTop, page.width() / 2, line),
             QStringLiteral("Page %1 of %2").arg(pg + 1).arg(pages.size()), Qt::AlignRight, small);
    }
    p.end();
    return true;
}

} // namespace quiv::reports
