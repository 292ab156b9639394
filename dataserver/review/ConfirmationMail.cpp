/*
 * Sends an order's confirmation by e-mail, with the HTML page as attachment. SendOOLEmailSTMP
 * checks the food bank's settings, has the text and page built, collects the contacts and passes
 * everything to SendEmail, which reads the SMTP settings itself and sends message by message. The
 * page lives on disk only for the length of the call, and PageFolder removes it on every way out.
 * Missing setup or contacts give a notice and false, while failures of the transfer are raised as
 * DataServerError.
 */
#include "dataserver/review/ConfirmationMail.h"

#include "dataserver/DataServerError.h"
#include "dataserver/Recordset.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/review/ConfirmationText.h"
#include "dataserver/review/SmtpSettings.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/mail/SmtpClient.h"

#include <QDir>
#include <QFileInfo>

namespace quiv::review {
namespace {

QString text(const Recordset &r, const char *column)
{
    return r.Fields(QLatin1String(column)).toString();
}

// Removes the page's own folder when the send is over, however it ends.
struct PageFolder
{
    // Stays empty until the page has been written; the destructor then has nothing to do.
    QString page;
    ~PageFolder()
    {
        // Deletes the whole folder that holds the page, so the page must lie in a folder made for
        // it alone. GetOOLOEmailText creates one for each call.
        if (!page.isEmpty())
            QDir(QFileInfo(page).absolutePath()).removeRecursively();
    }
};

} // namespace

bool SendEmail(clsDataServer &data, const QString &message, const QString &fromEmail,
               const QStringList &toEmails, const QString &subject, const QString &attachment)
{
    Recordset bank;
    data.GetRst_Static(QStringLiteral("SELECT EMailserver, SMTPPort, SMTPUseSSL,SMTPUserName,"
                                      "SMTPPassword FROM tblFoodbank LIMIT 1"),
                       bank);
    if (bank.eof())
        throw DataServerError(err::NoCurrentRecord, clsDataServer::kSource,
                              QStringLiteral("Cannot find a valid tblFoodbank record"));
    if (!data.ValidEmail(fromEmail))
        return false;
    try {
        const mail::SmtpSettings smtp = smtpSettingsOf(bank);
        // Checked before the loop, so a missing page stops the send before the first contact gets
        // a message.
        if (!attachment.isEmpty() && !QFileInfo(attachment).isFile())
            throw DataServerError(
                err::ItemNotFound, clsDataServer::kSource,
                QStringLiteral("The attachment %1 was not found.").arg(attachment));
        for (const QString &to : toEmails) {
            if (!data.ValidEmail(to))
                continue;
            // A new message for each recipient, so none of them sees the others' addresses.
            mail::MailMessage m;
            m.from = {QString(), fromEmail};
            m.to = {{QString(), to}};
            m.subject = subject;
            m.textBody = message;
            if (!attachment.isEmpty())
                m.attachments = {attachment};
            mail::sendMail(smtp, m);
        }
    } catch (const mail::SmtpError &e) {
        throw DataServerError(e.code(), clsDataServer::kSource, e.description());
    } catch (const DataServerError &e) {
        throw e.withSource(clsDataServer::kSource);
    }
    return true;
}

bool SendOOLEmailSTMP(clsDataServer &data, Dialogs &dialogs, long orderID, const QString &folder)
{
    Recordset bank;
    data.GetRst_Static(QStringLiteral("SELECT Email, EMailServer  FROM tblFoodbank LIMIT 1"), bank);
    const QString from = bank.eof() ? QString() : text(bank, "Email");
    if (from.isEmpty() || bank.eof() || text(bank, "EMailServer").isEmpty()) {
        dialogs.inform(
            QStringLiteral("Use the QAC and setup the Foodbank EMail address and the EMailServer!"),
            {}, Dialogs::Icon::Warning);
        return false;
    }
    // Declared before the page is built, so the folder also goes when there are no contacts or
    // when a later query or the send raises.
    PageFolder page;
    const QString body = GetOOLOEmailText(data, orderID, folder, &page.page);

    Recordset contacts;
    data.GetRst_Static(
        QStringLiteral("SELECT tblAgencyContact.EMail, tblOrder.OrderRef FROM tblAgencyContact, "
                       "tblOrder WHERE tblOrder.AgencyID = tblAgencyContact.AgencyID "
                       "AND tblOrder.OrderID = ")
            + QString::number(orderID)
            + QStringLiteral(" AND tblAgencyContact.RecordType = 'OOL Order'"),
        contacts);
    if (contacts.eof()) {
        dialogs.inform(QStringLiteral("There are no OOL Order Contacts for this Agency"),
                       QStringLiteral("SendOOLEmail Contacts"), Dialogs::Icon::Information);
        return false;
    }
    QStringList to;
    // Read before the loop, which runs the recordset to its end. Every row belongs to the same
    // order, so the first one will do.
    const QString subject = QStringLiteral("Orvindale On Line Order ") + text(contacts, "OrderRef");
    for (; !contacts.eof(); contacts.MoveNext())
        to.append(text(contacts, "EMail"));
    // The caller marks the order sent only on a real send: a sender that is not a valid address
    // sent nothing.
    return SendEmail(data, body, from, to, subject, page.page);
}

} // namespace quiv::review
