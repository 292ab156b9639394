/*
 * Sends an order by e-mail to its agency's contacts. SendOOLEmail reads the order reference and
 * the contacts, then takes one of two channels: SMTP when tblFoodBank supplies a valid sender and
 * an SMTP user name, else a mail client. On the SMTP channel ExportOrderPDF supplies both the
 * attachment and the body line, and the generated page becomes the HTML body; on the other the
 * page is the attachment and its text the body. Errors raised as DataServerError on the way end in
 * one message box and a false result.
 */
#include "desk/orders/review/OrderMailLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/Recordset.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/review/ConfirmationText.h"
#include "desk/common/Access.h"
#include "desk/common/ClientContext.h"
#include "desk/common/Email.h"
#include "desk/common/Reports.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/mail/DefaultMailClient.h"
#include "platform/mail/MailMessage.h"
#include "reports/SelectionFormula.h"

#include <QDir>
#include <QUrl>

namespace quiv::desk::orders {
namespace {

QString text(const Recordset &r, const char *column)
{
    // The column name goes through QLatin1String, so callers must pass plain ASCII or Latin-1
    // literals.
    return r.Fields(QLatin1String(column)).toString();
}

const QString kCaption = QStringLiteral("EMail Order");

} // namespace

OrderMailLogic::OrderMailLogic(OrderMailServices services) : m_s(std::move(services)) {}

QString OrderMailLogic::pdfFileName(const QString &orderRef)
{
    // The order of the steps matters: separators go first, then "..", and the leading dot is
    // tested last on what remains. "A/../B" becomes "A_.._B", then "A____B", and the result is
    // "A____B.PDF".
    QString name = orderRef;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    name.replace(QStringLiteral(".."), QStringLiteral("__"));
    // Control characters, line breaks included, are replaced one for one, so the length of the
    // name stays the same.
    for (QChar &c : name)
        if (c.unicode() < 0x20)
            c = QLatin1Char('_');
    // An empty reference gives "_.PDF" and ".x" gives "_.x.PDF", so the name neither starts with a
    // dot nor consists of the extension alone.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_'));
    return name + QStringLiteral(".PDF");
}

QString OrderMailLogic::ExportOrderPDF(long orderID, QString &message)
{
    // Cleared before anything can fail, so each early return leaves the caller with an empty
    // message next to the empty path.
    message.clear();
    Recordset order;
    m_s.dataServer().GetRst_Static(
        QStringLiteral("Select * from tblOrder where OrderID=") + QString::number(orderID), order);
    if (order.RecordCount() != 1)
        return {};
    const QString ref = text(order, "OrderRef");
    const QString file = QDir(common::Get_UserFolder(m_s.userName)).filePath(pdfFileName(ref));
    // The report is selected by order reference, not by OrderID. The reference goes through
    // formulaText because it becomes part of a formula, while the file name uses the cleaned form
    // of the same reference.
    if (!common::Run_Report(m_s, QStringLiteral("Export"), QStringLiteral("rptOrderHardCopy.rpt"),
                            QStringLiteral("{tblOrder.OrderRef} = ") + reports::formulaText(ref),
                            1, file))
        return {};
    message = QStringLiteral("A PDF of Order ") + ref + QStringLiteral(" is attached.");
    return file;
}

bool OrderMailLogic::SendOOLEmail(long orderID, const QString &folder)
{
    // Each return below switches the pointer back, and does so before a dialog opens; a new exit
    // has to do the same.
    m_s.setPointer(true);
    try {
        clsDataServer &data = m_s.dataServer();
        const QString key = QString::number(orderID);
        Recordset order;
        data.GetRst_Static(QStringLiteral("SELECT tblOrder.OrderRef FROM tblAgency INNER JOIN "
                                          "tblOrder ON tblAgency.AgencyID = tblOrder.AgencyID "
                                          "WHERE tblOrder.OrderID = ")
                               + key,
                           order);
        Recordset contacts;
        data.GetRst_Static(
            QStringLiteral("SELECT EMail, Name FROM tblAgencyContact, tblOrder "
                           "WHERE tblOrder.AgencyID = tblAgencyContact.AgencyID "
                           "AND tblOrder.OrderID = ")
                + key
                + QStringLiteral(" AND tblAgencyContact.RecordType = 'OOL Order' "
                                 " AND tblAgencyContact.EMail <> '' AND tblAgencyContact.EMail "
                                 "IS NOT NULL AND tblAgencyContact.Name <> ''"),
            contacts);
        // Both results are tested together, so an unknown order gets the same message as an agency
        // without usable contacts. Past this point there is at least one address, which
        // boxes.first() further down relies on.
        if (contacts.eof() || order.eof()) {
            m_s.setPointer(false);
            m_s.dlg().inform(QStringLiteral("There are no valid OOL Order Contacts for this "
                                            "Agency. Check the agency for a contact with a OOL "
                                            "Order record type, a valid email address and a "
                                            "valid Name!"),
                             QStringLiteral("SendOOLEmail Contacts"), Dialogs::Icon::Information);
            return false;
        }
        const QString subject =
            QStringLiteral("Orvindale On Line Order ") + text(order, "OrderRef");
        // Filled in step, so the name at an index belongs to the address at that index; the
        // mailbox loop below depends on it.
        QStringList addresses, names;
        for (; !contacts.eof(); contacts.MoveNext()) {
            addresses << text(contacts, "EMail");
            names << text(contacts, "Name");
        }
        Recordset bank;
        data.GetRst_Static(QStringLiteral("SELECT Email, SMTPUserName FROM tblFoodBank LIMIT 1"),
                           bank);
        const QString from = bank.eof() ? QString() : text(bank, "Email");
        // Both conditions have to hold: a valid sender address without an SMTP user name still
        // goes through the mail client, as does a missing tblFoodBank row.
        const bool smtp = common::Is_ValidEmail(from)
                          && !(bank.eof() ? QString() : text(bank, "SMTPUserName")).isEmpty();
        const QString pageFolder = folder.isEmpty() ? common::Get_UserFolder(m_s.userName) : folder;
        QString channel;
        if (smtp) {
            QString body;
            const QString pdf = ExportOrderPDF(orderID, body);
            QString page;
            // The returned text is dropped here, since ExportOrderPDF has already filled the body;
            // what counts is the path of the page.
            review::GetOOLOEmailText(data, orderID, pageFolder, &page);
            const bool sent =
                common::Send_Email(m_s, body, from, addresses, names, subject, QStringList{pdf},
                                   QUrl::fromLocalFile(page).toString());
            // Removes the page's directory with all it contains, whether or not sending worked. It
            // has to follow Send_Email, which is given a file URL to that page.
            QDir(QFileInfo(page).absolutePath()).removeRecursively();
            if (!sent) {
                m_s.setPointer(false);
                return false;
            }
            channel = QStringLiteral("SMTP Server");
        } else {
            QString page;
            const QString body = review::GetOOLOEmailText(data, orderID, pageFolder, &page);
            // The first contact is the main recipient, the others are copied.
            QStringList boxes;
            for (qsizetype i = 0; i < addresses.size(); ++i)
                boxes << QString::fromUtf8(mail::formatMailbox({names.at(i), addresses.at(i)}));
            // With contacts A, B and C, A goes to "to" and B and C to "cc"; with a single contact
            // mid(1) is an empty list.
            const QStringList to{boxes.first()};
            const QStringList cc = boxes.mid(1);
            const bool started = m_s.mailClient ? m_s.mailClient(to, cc, subject, body, {page})
                                                : mail::composeMail(to, subject, body, {page}, cc);
            // Leaves through the catch below, where 32003 selects a fixed text, so the wording
            // given here is not what the user sees.
            if (!started)
                throw DataServerError(32003, kCaption,
                                      QStringLiteral("Orvindale cannot access email."));
            channel = QStringLiteral("Default Email Client");
        }
        m_s.setPointer(false);
        m_s.dlg().inform(QStringLiteral("Email Sent via ") + channel + QStringLiteral("!"), {},
                         Dialogs::Icon::Warning);
        return true;
    } catch (const DataServerError &e) {
        m_s.setPointer(false);
        const QString msg =
            e.number() == 32002
                ? QStringLiteral("Please enter a valid Name in Agency Maintenance, Contacts")
            : e.number() == 32003
                ? QStringLiteral("Orvindale cannot access email. Please try opening Outlook")
                : numberedText(e, Joiner::Dash);
        m_s.dlg().inform(msg, kCaption, Dialogs::Icon::Critical);
        return false;
    }
}

bool SendOOLEmail(common::ClientContext &context, long orderID)
{
    OrderMailServices s;
    // Assigns the common part alone. mailClient stays empty, which makes the non-SMTP channel call
    // mail::composeMail.
    static_cast<common::Services &>(s) = context.services();
    return OrderMailLogic(std::move(s)).SendOOLEmail(orderID);
}

} // namespace quiv::desk::orders
