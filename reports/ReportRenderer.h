#pragma once

#include "dataserver/Recordset.h"
#include "reports/ReportDefinition.h"

#include <QDateTime>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace quiv::reports {

// The text a column shows for a value.
QString formatCell(const Variant &value, const ReportColumn &column);

// Whether a column shows figures (numbers, money, dates, flags): such a column is made as wide
// as its widest value or total, never cut; text columns share what is left and wrap.
bool isFigureColumn(const ReportColumn &column);

// A report's rows laid out on pages: the title, the header fields and the column captions on
// every page, group headings, group and report totals, and "Page n of m" with the print time
// and the user at the foot. Figures are shown whole: their columns grow to fit them, and text
// wraps onto further lines of its row rather than being cut. When the figures alone are wider
// than the page, the whole report is set in a smaller type.
class ReportRenderer
{
public:
    ReportRenderer(const ReportDefinition &definition, const Recordset &rows,
                   const QString &userName,
                   const QDateTime &printed = QDateTime::currentDateTime());

    // Paints every page on the device (a printer, a PDF writer or the preview's printer).
    // False when the device could not be painted on.
    bool render(QPagedPaintDevice *device);

    int pageCount() const { return m_pages; }

    // One text of a page, in device units; it fits its rectangle.
    struct Piece
    {
        enum Font { Body, Bold, Title, Small };
        QRectF rect;
        QString text;
        Qt::Alignment align = Qt::AlignLeft;
        Font font = Body;
    };
    struct Page
    {
        QList<Piece> texts;
        QList<QLineF> rules;      // drawn with the default pen
        QList<QLineF> totalRules; // the thin lines over totals
    };
    // The pages as they would be painted on the device, and the fonts they use.
    QList<Page> layOut(QPagedPaintDevice *device);
    QFont font(Piece::Font kind) const;

private:
    struct Band
    {
        enum Kind { GroupHeader, Row, GroupTotal, ReportTotal, Empty, Captions } kind;
        int row = -1;       // Row: the record
        int level = 0;      // group level
        QString text;       // GroupHeader, GroupTotal, ReportTotal: the label
        QList<double> sums; // totals per column (only the totalled ones are shown)
        int context = -1;   // the record whose group values hold here
    };

    void buildBands();
    // Each column's width on the device's page, the fonts set to the scale that fits them.
    QList<double> columnWidths(QPagedPaintDevice *device, double pad);
    QString groupValue(int row, int level) const;
    QString headingText(int row, int level) const;
    QString cellText(int row, int column) const;
    QString totalText(const Band &band, int column) const;
    bool totalled(int column) const;
    void setFonts(double scale);

    ReportDefinition m_def;
    Recordset m_rows;
    QString m_user;
    QDateTime m_printed;
    QList<Band> m_bands;
    QList<int> m_fieldIndex; // result column of each report column, -1 when missing
    QList<int> m_groupField; // result column of each group, -1 when missing
    int m_pages = 0;
    QFont m_fonts[4];
};

} // namespace quiv::reports
