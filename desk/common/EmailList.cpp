#include "desk/common/EmailList.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Desktop.h"
#include "platform/dialogs/Dialogs.h"

#include <QUrl>

namespace quiv::desk::common {

bool Build_EmailList(const Services &s, long partyKey, const QString &kind, const QString &subject,
                     const QString &statement, bool includeMain)
{
    s.setPointer(true);
    QStringList list;
    try {
        clsDataServer &data = s.dataServer();
        const bool agency = kind == QLatin1String("Agency");
        const bool given = !statement.isEmpty();
        auto add = [&](const Recordset &rows, const QString &before, const QString &after) {
            for (int r = 0; r < rows.RecordCount(); ++r) {
                const int mail = rows.fieldIndex(QStringLiteral("EMail"));
                const QString address = mail < 0 ? QString() : rows.value(r, mail).toString();
                if (given && !address.contains(QLatin1Char('@'))) {
                    const int ref = rows.fieldIndex(QStringLiteral("SelectedRef"));
                    const int name = rows.fieldIndex(QStringLiteral("SelectedName"));
                    s.dlg().inform(before + (ref < 0 ? QString() : rows.value(r, ref).toString())
                                       + QStringLiteral(" : ")
                                       + (name < 0 ? QString() : rows.value(r, name).toString())
                                       + after,
                                   {}, Dialogs::Icon::Warning);
                    continue;
                }
                list.append(address);
            }
        };

        if (given || !includeMain) {
            QString sql = statement;
            if (!given)
                sql = agency ? QStringLiteral("SELECT tblAgencyContact.EMail FROM tblAgencyContact "
                                              "INNER JOIN tblAgency ON tblAgency.AgencyID = "
                                              "tblAgencyContact.AgencyID WHERE "
                                              "tblAgencyContact.AgencyID = %1 AND "
                                              "tblAgencyContact.RecordType = 'OOL Order'")
                                   .arg(sql::number(qint64(partyKey)))
                             : QStringLiteral("SELECT EMail FROM tblDonorContact WHERE "
                                              "tblDonorContact.DonorID = %1 AND "
                                              "tblDonorContact.RecordType = 'Receipt EMail'")
                                   .arg(sql::number(qint64(partyKey)));
            Recordset rows;
            data.GetRst_Static(sql, rows);
            if (rows.eof()) {
                s.setPointer(false);
                if (agency)
                    s.dlg().inform(
                        QStringLiteral("There are no OOL Order Contacts for this Agency"),
                        QStringLiteral("SendOOLEmail Contacts"), Dialogs::Icon::Information);
                else
                    s.dlg().inform(
                        QStringLiteral("There are no Receipt EMail Contacts for this Donor"),
                        QStringLiteral("Send Receipt Email"), Dialogs::Icon::Information);
                return false;
            }
            add(rows, QStringLiteral("There is an invalid email for "),
                QStringLiteral(". It is missing the @ sign."));
        }
        if (includeMain) {
            QString sql = agency
                              ? QStringLiteral("SELECT AgencyRef AS SelectedRef, AgencyName AS "
                                               "SelectedName, EMail FROM tblAgency WHERE "
                                               "tblAgency.EMail <> '' AND tblAgency.Contact <> ''")
                              : QStringLiteral("SELECT DonorRef AS SelectedRef, DonorName AS "
                                               "SelectedName, EMail FROM tblDonor WHERE "
                                               "tblDonor.EMail <> '' AND tblDonor.Contact <> ''");
            if (!s.interopFilter.isEmpty())
                sql += QStringLiteral(" AND ") + s.interopFilter;
            Recordset rows;
            data.GetRst_Static(sql, rows);
            add(rows, QStringLiteral("Contact email for "),
                QStringLiteral(" is invalid. It is missing the @ sign."));
        }

        // Each address encoded on its own, so none can add a header field to the address.
        QString url = QStringLiteral("mailto:");
        for (const QString &a : list)
            url += QString::fromLatin1(QUrl::toPercentEncoding(a, "@+")) + QLatin1Char(';');
        url += QStringLiteral("?Subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject));
        if (url.size() > kMailtoLimit) {
            s.setPointer(false);
            QString text;
            for (const QString &a : list)
                text += a + QLatin1Char(';');
            s.desk().setClipboardText(text);
            s.dlg().inform(
                QStringLiteral("Too many email addresses specified! %1 The list is now on "
                               "the clipboard")
                    .arg(list.size()),
                {}, Dialogs::Icon::Critical);
            return false;
        }
        if (!s.desk().composeMail(url))
            throw DataServerError(err::ConnectionFailed, QStringLiteral("xdg-email"),
                                  QStringLiteral("The default mail client could not be started."));
    } catch (const DataServerError &e) {
        s.setPointer(false);
        showError(s.dlg(), e, Dialogs::Icon::Information, QStringLiteral("SendEmail"));
        return false;
    }
    s.setPointer(false);
    return true;
}

} // namespace quiv::desk::common
