/*
 * Turns a report's rows into pages and draws them on a paged device. The constructor looks up the
 * fields and has buildBands() flatten the rows into a list of headings, captions, rows and totals
 * that does not depend on the device. For each render(), layOut() has columnWidths() choose the
 * type size and column widths, measures the bands and places them on pages, and render() then
 * draws the finished pages. The fonts are shared state: columnWidths() must have set them before
 * anything is measured, and drawing uses the same ones.
 */
#include "reports/ReportRenderer.h"
#include "platform/text/TextFormats.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace quiv::reports {

// Null and empty values show as nothing. In the number and date formats a value of another kind
// falls back to its own text, so unexpected data stays visible on the page.
QString formatCell(const Variant &value, const ReportColumn &column)
{
    if (value.isNull() || value.isEmpty())
        return {};
    // A fixed locale, so that the grouping sign does not follow the workstation's settings.
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    switch (column.format) {
    case ColumnFormat::Text:
        // Midnight is taken to mean a date without a time: 03/05/2024 00:00 shows as "03/05/2024",
        // while 14:05 on that day keeps its time. Header fields come through here too, as
        // startPage() formats them with a default column.
        if (value.type() == Variant::Type::Date) {
            const QDateTime d = value.toDate();
            return d.time() == QTime(0, 0) ? text::paddedDate(d) : text::paddedDateAndMinute(d);
        }
        return value.toString();
    // Rounded to the nearest whole number, halves away from zero: 1234.5 shows as "1,235".
    case ColumnFormat::Integer:
        return value.isNumeric() ? en.toString(qint64(std::llround(value.toDouble())))
                                 : value.toString();
    case ColumnFormat::Key:
        return value.isNumeric() ? QString::number(qint64(std::llround(value.toDouble())))
                                 : value.toString();
    case ColumnFormat::Number:
        return value.isNumeric() ? text::groupedNumber(value.toDouble(), column.decimals)
                                 : value.toString();
    case ColumnFormat::Money:
        return value.isNumeric() ? text::groupedNumber(value.toDouble(), 2) : value.toString();
    case ColumnFormat::Date:
        return value.type() == Variant::Type::Date ? text::paddedDate(value.toDate())
                                                   : value.toString();
    case ColumnFormat::DateTime:
        return value.type() == Variant::Type::Date ? text::paddedDateAndMinute(value.toDate())
                                                   : value.toString();
    case ColumnFormat::Check:
        return value.toDouble() != 0 || value.toBool() ? QStringLiteral("Yes") : QString();
    }
    return value.toString();
}

// Dates, keys and checks count as figures too. Such a column is made wide enough for its values
// and its cells stay on one line; Text columns are the ones that give way and wrap.
bool isFigureColumn(const ReportColumn &column) { return column.format != ColumnFormat::Text; }

ReportRenderer::ReportRenderer(const ReportDefinition &definition, const Recordset &rows,
                               const QString &userName, const QDateTime &printed)
    : m_def(definition), m_rows(rows), m_user(userName), m_printed(printed)
{
    // A recordset that is not open gives -1 for each field, which cellText() and groupValue() read
    // as an empty text. Both index lists must be filled before buildBands(), which uses them.
    for (const ReportColumn &c : m_def.columns)
        m_fieldIndex.append(m_rows.isOpen() ? m_rows.fieldIndex(c.field) : -1);
    for (const ReportGroup &g : m_def.groups)
        m_groupField.append(m_rows.isOpen() ? m_rows.fieldIndex(g.field) : -1);
    buildBands();
}

QString ReportRenderer::cellText(int row, int column) const
{
    const int f = m_fieldIndex.value(column, -1);
    if (f < 0)
        return {};
    return formatCell(m_rows.value(row, f), m_def.columns[column]);
}

// With groups A/1, A/1, A/2, B/1 the list runs: heading A, heading 1, two rows, total 1, heading
// 2, a row, total 2, total A, heading B, heading 1, a row, and the closing totals. The last value
// of a band is the record whose group values are in force there, which startPage() needs to repeat
// headings.
void ReportRenderer::buildBands()
{
    const int n = m_rows.isOpen() ? m_rows.RecordCount() : 0;
    const int levels = int(m_def.groups.size());
    QList<bool> totalled;
    for (const ReportColumn &c : m_def.columns)
        totalled.append(m_def.totals.contains(c.field, Qt::CaseInsensitive));
    const int cols = int(m_def.columns.size());

    // Adds up the rows from `from` up to but not including `to`. Columns without a total stay at
    // 0, so the list always has one entry per column and can be read by column number.
    auto sumOf = [&](int from, int to) {
        QList<double> sums(cols, 0.0);
        for (int r = from; r < to; ++r)
            for (int c = 0; c < cols; ++c)
                if (totalled[c] && m_fieldIndex[c] >= 0)
                    sums[c] += m_rows.value(r, m_fieldIndex[c]).toDouble();
        return sums;
    };

    // One band in place of the rows, so that an empty report still prints a page that says so. It
    // gets no headings and no totals.
    if (n == 0) {
        m_bands.append({Band::Empty, -1, 0, QStringLiteral("No records."), {}});
        return;
    }
    QList<int> start(levels, 0);
    for (int r = 0; r < n; ++r) {
        // Which level changes here: every group below it starts afresh.
        int changed = levels;
        // The outermost level that differs decides. The levels inside it start afresh even if
        // their own value is the same, as site 1 of agency B is not site 1 of agency A.
        for (int l = 0; l < levels; ++l)
            if (r == 0 || groupValue(r, l) != groupValue(r - 1, l)) {
                changed = l;
                break;
            }
        // Ended groups are closed from the inside out, before start[] is moved below, since the
        // sums still need the old starting rows. Their context is the previous row, the last one
        // that belongs to them.
        if (r > 0 && changed < levels)
            for (int l = levels - 1; l >= changed; --l)
                if (!m_def.totals.isEmpty())
                    m_bands.append({Band::GroupTotal, -1, l,
                                    QStringLiteral("Total ") + groupValue(r - 1, l),
                                    sumOf(start[l], r), r - 1});
        for (int l = changed; l < levels; ++l) {
            start[l] = r;
            m_bands.append({Band::GroupHeader, -1, l, headingText(r, l), {}, r});
        }
        // One set of captions after all the headings that open here. A report without groups never
        // gets this band; startPage() puts the captions on its pages.
        if (m_def.columnsUnderGroups && changed < levels)
            m_bands.append({Band::Captions, -1, levels, {}, {}, r});
        m_bands.append({Band::Row, r, levels, {}, {}, r});
    }
    // No later row closes the groups still open at the end, so they are closed here, again from
    // the inside out.
    if (!m_def.totals.isEmpty()) {
        for (int l = levels - 1; l >= 0; --l)
            m_bands.append({Band::GroupTotal, -1, l,
                            QStringLiteral("Total ") + groupValue(n - 1, l), sumOf(start[l], n),
                            n - 1});
        if (m_def.reportTotal)
            m_bands.append(
                {Band::ReportTotal, -1, 0, QStringLiteral("Report Total"), sumOf(0, n), n - 1});
    }
}

// The unformatted text, used for comparing rows as well as for headings and total labels. A field
// that is not in the result gives the same empty text for each row, so its level opens once and
// never changes by itself.
QString ReportRenderer::groupValue(int row, int level) const
{
    const int f = m_groupField.value(level, -1);
    return f < 0 ? QString() : m_rows.value(row, f).toString();
}

QString ReportRenderer::headingText(int row, int level) const
{
    const QString caption = m_def.groups[level].caption;
    return (caption.isEmpty() ? QString() : caption + QStringLiteral(": "))
           + groupValue(row, level);
}

bool ReportRenderer::totalled(int column) const
{
    return m_def.totals.contains(m_def.columns[column].field, Qt::CaseInsensitive);
}

// A sum is a number even where the column shows something else: in the Date or Check format it
// would not read as a figure. Those columns and Text ones switch to Number with their own
// decimals, so 1234.5 shows as "1,234.50" at the default of 2. The change is made on a copy of the
// column.
QString ReportRenderer::totalText(const Band &band, int column) const
{
    ReportColumn col = m_def.columns[column];
    if (col.format == ColumnFormat::Text || col.format == ColumnFormat::Check
        || col.format == ColumnFormat::Date || col.format == ColumnFormat::DateTime)
        col.format = ColumnFormat::Number;
    return formatCell(Variant(band.sums.value(column)), col);
}

// Called once for each size columnWidths() tries; the last call stays in force for layOut() and
// render().
void ReportRenderer::setFonts(double scale)
{
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(8.5 * scale);
    // Letters drawn one by one, never joined into a ligature ("fi" as one sign), so that a
    // reader of the PDF finds and copies "Springfield" as it was written.
    body.setStyleStrategy(QFont::PreferNoShaping);
    QFont bold = body;
    bold.setBold(true);
    QFont title = body;
    title.setPointSizeF(14 * scale);
    title.setBold(true);
    QFont small = body;
    small.setPointSizeF(7 * scale);
    m_fonts[Piece::Body] = body;
    m_fonts[Piece::Bold] = bold;
    m_fonts[Piece::Title] = title;
    m_fonts[Piece::Small] = small;
}

QFont ReportRenderer::font(Piece::Font kind) const { return m_fonts[kind]; }

namespace {

// A text broken into lines no wider than `width`: at blanks where it can, inside a word where
// a word alone is wider. An empty text is one empty line.
QStringList wrapText(const QString &text, const QFont &font, double width,
                     const QPaintDevice *device)
{
    QString s = text;
    // The pair is replaced first; otherwise "\r\n" would turn into two separators and leave a
    // blank line. The line separator is the character at which QTextLayout starts a new line.
    s.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator))
        .replace(QLatin1Char('\n'), QChar::LineSeparator)
        .replace(QLatin1Char('\r'), QChar::LineSeparator);
    if (s.isEmpty())
        return {QString()};
    QTextLayout layout(s, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        // A column narrower than its own padding asks for a width of zero or less, so the line is
        // given at least 1.
        l.setLineWidth(qMax(1.0, width));
        // Drops the blank or separator at the break, which would otherwise shift right-aligned and
        // centered lines.
        lines << s.mid(l.textStart(), l.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.isEmpty() ? QStringList{QString()} : lines;
}

} // namespace

// Column widths: the relative widths stretched or shrunk to the page, but a column of
// figures at least as wide as its widest value or total and each word of its heading. Text
// columns share the rest and wrap; when even their narrowest share does not fit, the type is
// made smaller.
QList<double> ReportRenderer::columnWidths(QPagedPaintDevice *device, double pad)
{
    const double pageWidth = device->width();
    const int cols = int(m_def.columns.size());
    double relative = 0;
    for (const ReportColumn &c : m_def.columns)
        relative += c.width;
    // Without columns the sum is 0, and it is divided by below.
    if (relative <= 0)
        relative = 1;
    const int n = m_rows.isOpen() ? m_rows.RecordCount() : 0;
    QList<double> widths(cols, 0.0);
    // From full size downwards, the first size at which the columns fit is kept. The tests against
    // 0.56 single out the last size, 0.55, which is taken whether they fit or not.
    for (const double scale : {1.0, 0.92, 0.85, 0.78, 0.7, 0.62, 0.55}) {
        setFonts(scale);
        const QFontMetricsF body(m_fonts[Piece::Body], device);
        const QFontMetricsF bold(m_fonts[Piece::Bold], device);
        const double textMinimum = body.horizontalAdvance(QStringLiteral("MMMM")) + 2 * pad;
        double fixed = 0;
        int textColumns = 0;
        for (int c = 0; c < cols; ++c) {
            // The column's share of the page by its relative width: widths 10, 30 and 10 on a page
            // of 1000 give 200, 600 and 200.
            const double natural = pageWidth * m_def.columns[c].width / relative;
            if (!isFigureColumn(m_def.columns[c])) {
                widths[c] = natural;
                ++textColumns;
                continue;
            }
            double widest = 0;
            for (int r = 0; r < n; ++r)
                widest = qMax(widest, body.horizontalAdvance(cellText(r, c)));
            // Totals are measured as well, and in bold as they are drawn, because a sum can be
            // wider than any value above it: 999 and 999 make 1,998.
            if (totalled(c))
                for (const Band &b : std::as_const(m_bands))
                    if (b.kind == Band::GroupTotal || b.kind == Band::ReportTotal)
                        widest = qMax(widest, bold.horizontalAdvance(totalText(b, c)));
            // Nor narrower than a word of its heading, which would break inside that word.
            for (const QString &word :
                 m_def.columns[c].caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                widest = qMax(widest, bold.horizontalAdvance(word));
            widths[c] = qMax(natural, std::ceil(widest + 2 * pad + 1));
            fixed += widths[c];
        }
        const double left = pageWidth - fixed;
        // With figures only, spare room is handed out by width so that the columns end at the
        // page's edge: 100 and 300 on a page of 500 gain 25 and 75 and become 125 and 375.
        if (textColumns == 0) {
            if (left < 0 && scale > 0.56)
                continue;
            // Figures only: what is left over goes to them in proportion.
            if (left > 0 && fixed > 0)
                for (double &w : widths)
                    w += left * w / fixed;
            break;
        }
        if (left < textColumns * textMinimum && scale > 0.56)
            continue;
        // The text columns' share, none narrower than the minimum.
        QList<bool> pinned(cols, false);
        double share = qMax(0.0, left);
        // Each pass divides `share` among the columns not yet pinned and starts over once one
        // falls below the minimum, as that leaves less for the others. With 300 to share, a
        // minimum of 80 and natural widths 50, 150 and 200, the first would get 37.5; it is pinned
        // at 80, and the others divide 220 into about 94 and 126. A repeat always follows a new
        // pin, so the loop ends.
        for (bool again = true; again;) {
            again = false;
            double free = 0;
            for (int c = 0; c < cols; ++c)
                if (!isFigureColumn(m_def.columns[c]) && !pinned[c])
                    free += pageWidth * m_def.columns[c].width / relative;
            for (int c = 0; c < cols; ++c) {
                if (isFigureColumn(m_def.columns[c]) || pinned[c])
                    continue;
                const double natural = pageWidth * m_def.columns[c].width / relative;
                widths[c] = free > 0 ? share * natural / free : share / textColumns;
                if (widths[c] < textMinimum) {
                    widths[c] = textMinimum;
                    pinned[c] = true;
                    share -= textMinimum;
                    again = true;
                    break;
                }
            }
            if (share <= 0)
                break;
        }
        break;
    }
    return widths;
}

QList<ReportRenderer::Page> ReportRenderer::layOut(QPagedPaintDevice *device)
{
    const QRectF page(QPointF(0, 0), QSizeF(device->width(), device->height()));
    // Distances are fractions of an inch, so they look the same at any resolution: at 600 dpi
    // `pad` is 18 units and `gap` is 48.
    const double dpi = device->logicalDpiY();
    const double pad = dpi * 0.03;
    const double gap = dpi * 0.08;
    const int cols = int(m_def.columns.size());

    // Must come before the metrics below, because it also settles the type size in m_fonts.
    const QList<double> widths = columnWidths(device, pad);
    const int n = m_rows.isOpen() ? m_rows.RecordCount() : 0;
    QList<double> xs;
    double x = 0;
    for (int c = 0; c < cols; ++c) {
        xs.append(x);
        x += widths[c];
    }

    const QFontMetricsF bodyMetrics(m_fonts[Piece::Body], device);
    const double line = bodyMetrics.height() * 1.25;
    const double titleLine = QFontMetricsF(m_fonts[Piece::Title], device).height() * 1.4;
    // The last line of the page is kept for the foot, and the bands end one gap above it.
    const double footTop = page.height() - line;
    const double bodyLimit = footTop - gap;

    auto wrap = [&](const QString &s, Piece::Font f, double width) {
        return wrapText(s, m_fonts[f], width, device);
    };
    // Lines of text one under the other from `top`; returns the height they take.
    auto stack = [&](QList<Piece> &out, const QStringList &lines, double left, double top,
                     double width, Qt::Alignment align, Piece::Font f, double height) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            out.append({QRectF(left, top + i * height, width, height), lines[i], align, f});
        return lines.size() * height;
    };

    // A band's texts and rules from the top of its space, and its height.
    struct Laid
    {
        QList<Piece> texts;
        QList<QLineF> rules;
        QList<QLineF> totalRules;
        double height = 0;
    };
    // The column captions, ruled off under them.
    auto layCaptions = [&] {
        Laid out;
        // The caption with the most lines sets the height, never less than one line. The rule lies
        // a tenth of a line below the text and leaves two tenths free beneath it.
        double captions = line;
        for (int c = 0; c < cols; ++c)
            captions = qMax(captions,
                            stack(out.texts,
                                  wrap(m_def.columns[c].caption, Piece::Bold, widths[c] - 2 * pad),
                                  xs[c] + pad, 0, widths[c] - 2 * pad, m_def.columns[c].align,
                                  Piece::Bold, line));
        out.rules.append(QLineF(0, captions + line * 0.1, page.width(), captions + line * 0.1));
        out.height = captions + line * 0.3;
        return out;
    };
    auto layHeading = [&](const QString &text, int level) {
        Laid out;
        const double indent = level * dpi * 0.15;
        out.height =
            stack(out.texts, wrap(text, Piece::Bold, page.width() - indent - 2 * pad), indent + pad,
                  0, page.width() - indent - 2 * pad, Qt::AlignLeft, Piece::Bold, line);
        return out;
    };
    // Measures a band from a top of 0 and does not touch the page, so the page loop can ask for
    // the height of bands still to come. place() shifts the result to its position.
    auto layBand = [&](const Band &band) {
        Laid out;
        switch (band.kind) {
        case Band::Captions:
            out = layCaptions();
            break;
        case Band::Row:
            for (int c = 0; c < cols; ++c) {
                const QString text = cellText(band.row, c);
                const double inner = widths[c] - 2 * pad;
                // Figures are not wrapped, since a number broken over two lines would be misread;
                // columnWidths() has measured these same texts.
                const QStringList lines = isFigureColumn(m_def.columns[c])
                                              ? QStringList{text}
                                              : wrap(text, Piece::Body, inner);
                out.height = qMax(out.height, stack(out.texts, lines, xs[c] + pad, 0, inner,
                                                    m_def.columns[c].align, Piece::Body, line));
            }
            break;
        case Band::GroupHeader:
            out = layHeading(band.text, band.level);
            break;
        case Band::GroupTotal:
        case Band::ReportTotal: {
            int first = -1;
            // The label goes into the space left of the first totalled column. `first` stays -1
            // when no column has a total, and then, as with 0, the label takes a line of its own.
            for (int c = 0; c < cols && first < 0; ++c)
                if (totalled(c))
                    first = c;
            double top = 0;
            double labelHeight = 0;
            if (first > 0) {
                const double inner = xs[first] - 2 * pad;
                labelHeight = stack(out.texts, wrap(band.text, Piece::Bold, inner), pad, 0, inner,
                                    Qt::AlignLeft, Piece::Bold, line);
            } else {
                // No room before the figures: the label has a line of its own above them.
                top = stack(out.texts, wrap(band.text, Piece::Bold, page.width() - 2 * pad), pad, 0,
                            page.width() - 2 * pad, Qt::AlignLeft, Piece::Bold, line);
            }
            // Sums stand at the right whatever the column's own alignment, each with a short rule
            // above it.
            for (int c = 0; c < cols; ++c) {
                if (!totalled(c))
                    continue;
                out.texts.append({QRectF(xs[c] + pad, top, widths[c] - 2 * pad, line),
                                  totalText(band, c), Qt::AlignRight, Piece::Bold});
                out.totalRules.append(QLineF(xs[c] + pad, top, xs[c] + widths[c] - pad, top));
            }
            // A label wrapped in a narrow space can be taller than the line of figures.
            out.height = qMax(labelHeight, top + line);
            break;
        }
        case Band::Empty:
            out.height = stack(out.texts, wrap(band.text, Piece::Body, page.width() - 2 * pad), pad,
                               0, page.width() - 2 * pad, Qt::AlignLeft, Piece::Body, line);
            break;
        }
        return out;
    };

    QList<Page> pages;
    Page current;
    double y = 0;
    int onPage = 0;
    // Moves a measured band down to the current position and advances `y` past it, so bands must
    // be placed in the order they are read.
    auto place = [&](const Laid &laid) {
        for (const Piece &p : laid.texts)
            current.texts.append({p.rect.translated(0, y), p.text, p.align, p.font});
        for (const QLineF &r : laid.rules)
            current.rules.append(r.translated(0, y));
        for (const QLineF &r : laid.totalRules)
            current.totalRules.append(r.translated(0, y));
        y += laid.height;
    };
    // Title, header fields (from the page's first record) and the column captions.
    auto startPage = [&](int firstBand) {
        current = Page();
        onPage = 0;
        y = stack(current.texts, wrap(m_def.title, Piece::Title, page.width()), 0, 0, page.width(),
                  Qt::AlignLeft, Piece::Title, titleLine);
        if (!m_def.header.isEmpty()) {
            int firstRow = 0;
            // A page can open with a heading or a total, which have no row of their own (-1), so
            // the search goes on to the next real row.
            for (int b = firstBand; b < m_bands.size(); ++b)
                if (m_bands[b].row >= 0) {
                    firstRow = m_bands[b].row;
                    break;
                }
            QStringList parts;
            for (const HeaderField &h : std::as_const(m_def.header)) {
                const int f = m_rows.isOpen() ? m_rows.fieldIndex(h.field) : -1;
                const QString v = f >= 0 && firstRow < n
                                      ? formatCell(m_rows.value(firstRow, f), ReportColumn{})
                                      : QString();
                parts.append(h.label + QStringLiteral(": ") + v);
            }
            y +=
                stack(current.texts,
                      wrap(parts.join(QStringLiteral("    ")), Piece::Body, page.width() - 2 * pad),
                      pad, y, page.width() - 2 * pad, Qt::AlignLeft, Piece::Body, line);
        }
        y += gap;
        if (!m_def.columnsUnderGroups) {
            place(layCaptions());
            return;
        }
        // Under the groups' headings: a page that goes on with a group shows the headings in
        // force again, then the captions, unless the page's own bands bring them.
        if (firstBand >= m_bands.size() || m_bands[firstBand].kind == Band::Empty)
            return;
        const Band &first = m_bands[firstBand];
        // How many outer headings to repeat. A heading at level 1 needs level 0 above it; a total
        // at level 1 needs levels 0 and 1, as it closes a group whose heading is on an earlier
        // page; the report total belongs to no group; a row or captions need all levels.
        const int repeated = first.kind == Band::GroupHeader   ? first.level
                             : first.kind == Band::GroupTotal  ? first.level + 1
                             : first.kind == Band::ReportTotal ? 0
                                                               : int(m_def.groups.size());
        // The texts come from the band's context row. For a group total that is the last row of
        // the group being summed, not the first of the next one.
        for (int l = 0; l < repeated; ++l)
            place(layHeading(headingText(first.context, l), l));
        // A heading that opens the page is followed by a captions band of its own, so captions
        // placed here as well would appear twice.
        if (first.kind != Band::GroupHeader && first.kind != Band::Captions)
            place(layCaptions());
    };
    auto finishPage = [&] {
        current.rules.append(QLineF(0, footTop - gap / 2, page.width(), footTop - gap / 2));
        pages.append(current);
    };

    startPage(0);
    for (int i = 0; i < m_bands.size(); ++i) {
        Laid laid = layBand(m_bands[i]);
        double needed = laid.height;
        // A group heading (or the captions under it) is never left alone at a page's foot: it
        // keeps the headings and captions after it and the first line under them.
        auto heads = [&](int b) {
            return m_bands[b].kind == Band::GroupHeader || m_bands[b].kind == Band::Captions;
        };
        // For two headings, captions and a row, `needed` is the height of all four, so they move
        // to the next page together. The bands after the first are placed by their own turns of
        // the loop.
        if (heads(i))
            for (int next = i + 1; next < m_bands.size(); ++next) {
                needed += layBand(m_bands[next]).height;
                if (!heads(next))
                    break;
            }
        const bool ownPage =
            m_bands[i].kind == Band::GroupHeader && m_def.groups[m_bands[i].level].newPage;
        // `onPage` counts the bands placed since the page was started, not its title or repeated
        // headings. While it is 0 no new page begins: a newPage group at the very start leaves no
        // blank page before it, and a band taller than a page is still placed.
        if (onPage > 0 && (ownPage || y + needed > bodyLimit)) {
            finishPage();
            startPage(i);
        }
        place(laid);
        ++onPage;
    }
    finishPage();

    // Foot: when and by whom, and the page.
    const QString printed =
        QStringLiteral("Printed %1 by %2").arg(text::paddedDateAndMinute(m_printed), m_user);
    // Added after the loop because "of %2" needs the final number of pages.
    for (qsizetype pg = 0; pg < pages.size(); ++pg) {
        pages[pg].texts.append(
            {QRectF(0, footTop, page.width() / 2, line), printed, Qt::AlignLeft, Piece::Small});
        pages[pg].texts.append({QRectF(page.width() / 2, footTop, page.width() / 2, line),
                                QStringLiteral("Page %1 of %2").arg(pg + 1).arg(pages.size()),
                                Qt::AlignRight, Piece::Small});
    }
    m_pages = int(pages.size());
    return pages;
}

// False when the painter cannot start on the device, for instance a file that cannot be written;
// nothing is drawn then, though the page count is already set by layOut().
bool ReportRenderer::render(QPagedPaintDevice *device)
{
    const QList<Page> pages = layOut(device);
    QPainter p;
    if (!p.begin(device))
        return false;
    // 1/144 inch, half a point, on any device: about 4.2 units at 600 dpi. It is used for the
    // rules above totals; the other rules take the default pen of one unit.
    const QPen thin(Qt::black, device->logicalDpiY() / 144.0);
    for (qsizetype pg = 0; pg < pages.size(); ++pg) {
        // begin() has already opened the first page, so a new one is asked for only between pages;
        // asking after the last would add a blank sheet.
        if (pg > 0)
            device->newPage();
        p.setPen(QPen(Qt::black));
        for (const QLineF &l : pages[pg].rules)
            p.drawLine(l);
        p.setPen(thin);
        for (const QLineF &l : pages[pg].totalRules)
            p.drawLine(l);
        p.setPen(QPen(Qt::black));
        for (const Piece &t : pages[pg].texts) {
            if (t.text.isEmpty())
                continue;
            p.setFont(m_fonts[t.font]);
            // Without clipping, a text that is larger than its box, such as a figure in a column
            // still too narrow at the smallest type, is drawn in full and not cut off.
            p.drawText(t.rect, int(t.align | Qt::AlignVCenter | Qt::TextDontClip), t.text);
        }
    }
    p.end();
    return true;
}

} // namespace quiv::reports
