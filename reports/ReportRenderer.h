#pragma once

#include "dataserver/Recordset.h"
#include "reports/ReportDefinition.h"

#include <QDateTime>
#include <QList>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace quiv::reports {

// The text a column shows for a value.
QString formatCell(const Variant &value, const ReportColumn &column);

// A report's rows laid out on pages: the title, the header fields and the column captions on
// every page, group headings, group and report totals, and "Page n of m" with the print time
// and the user at the foot.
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

private:
    struct Band
    {
        enum Kind { GroupHeader, Row, GroupTotal, ReportTotal, Empty } kind;
        int row = -1;       // Row: the record
        int level = 0;      // group level
        QString text;       // GroupHeader, GroupTotal, ReportTotal: the label
        QList<double> sums; // totals per column (only the totalled ones are shown)
    };

    void buildBands();
    QString cellText(int row, int column) const;

    ReportDefinition m_def;
    Recordset m_rows;
    QString m_user;
    QDateTime m_printed;
    QList<Band> m_bands;
    QList<int> m_fieldIndex; // result column of each report column, -1 when missing
    int m_pages = 0;
};

} // namespace quiv::reports
