#include "desk/common/Email.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/mail/SmtpClient.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace quiv::desk::common {
namespace {

QString text(const Recordset &r, const char *column)
{
    const Variant v = r.Fields(QLatin1String(column));
    return v.isNull() ? QString() : v.toString();
}

} // namespace

bool Is_ValidEmail(const QString &address)
{
    if (address.contains(QLatin1Char('"')) || address.contains(QLatin1String("..")))
        return false;
    static const QString forbidden = QStringLiteral("!#$%^&*()=+{}[]|\\;:'/?>,< ");
    for (QChar c : address)
        if (forbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f
            || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            return false;
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at <= 0)
        return false;
    const QString domain = address.mid(at + 1);
    if (domain.contains(QLatin1Char('@')))
        return false;
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));
    if (dot < 0 || dot == domain.size() - 1)
        return false;
    return dot > 0;
}

bool Send_Email(const Services &s, const QString &textBody, const QString &fromAddress,
                const QStringList &toAddresses, const QStringList &toNames, const QString &subject,
                const QStringList &attachments, const QString &htmlBody)
{
    clsDataServer &data = s.dataServer();
    Recordset bank;
    data.GetRst_Static(QStringLiteral("SELECT EmailServer, SMTPPort, SMTPUseSSL, SMTPUserName, "
                                      "SMTPPassword FROM tblFoodBank LIMIT 1"),
                       bank);
    if (bank.eof())
        throw DataServerError(err::NoCurrentRecord, clsDataServer::kSource,
                              QStringLiteral("Cannot find a valid tblFoodbank record"));

    if (!Is_ValidEmail(fromAddress)) {
        s.dlg().inform(QStringLiteral("Need to set a valid From Address!"), {},
                       Dialogs::Icon::Critical);
        return false;
    }

    const mail::SmtpSettings smtp = smtpSettingsOf(bank);

    mail::MailMessage m;
    m.from = {QString(), fromAddress};
    m.subject = subject;
    m.textBody = textBody;

    if (!htmlBody.isEmpty()) {
        if (htmlBody.left(7) == QLatin1String("file://")) {
            QFile page(QUrl(htmlBody).toLocalFile());
            if (!page.open(QIODevice::ReadOnly))
                throw DataServerError(err::ItemNotFound, kMailSource,
                                      QStringLiteral("Cannot read the page '%1'.").arg(htmlBody));
            m.htmlBody = QString::fromUtf8(page.readAll());
        } else {
            m.htmlBody = htmlBody;
        }
        Recordset user;
        try {
            user = s.sysServer().connection().query(
                QStringLiteral("SELECT UserName, FullName, EMail FROM tblUser WHERE UserName = $1 "
                               "ORDER BY (SysID = $2) DESC LIMIT 1"),
                {s.userName, qint64(s.sysID)});
        } catch (const DataServerError &e) {
            throw e.withSource(clsSYSServer::kSource);
        }
        if (user.eof())
            throw DataServerError(err::NoCurrentRecord, clsSYSServer::kSource,
                                  QStringLiteral("Either BOF or EOF is True, or the current "
                                                 "record has been deleted."));
        const QString email = text(user, "EMail");
        if (!Is_ValidEmail(email)) {
            s.dlg().inform(QStringLiteral("You need to set a valid email for '") + s.userName
                               + QStringLiteral("' in the Orvindale QAC! Can't send email"),
                           {}, Dialogs::Icon::Warning);
            return false;
        }
        m.from = {QString(), email};
        m.cc.append({text(user, "FullName"), email});
    }

    for (qsizetype i = 0; i < toAddresses.size(); ++i)
        if (Is_ValidEmail(toAddresses.at(i)))
            m.to.append({toNames.value(i), toAddresses.at(i)});
    if (m.to.isEmpty()) {
        s.dlg().inform(QStringLiteral("None of the recipient addresses is valid. The message was "
                                      "not sent."),
                       {}, Dialogs::Icon::Warning);
        return false;
    }

    for (const QString &path : attachments) {
        const QFileInfo f(path);
        if (!path.isEmpty() && f.exists() && f.isFile() && !f.isHidden())
            m.attachments.append(f.absoluteFilePath());
    }

    try {
        mail::sendMail(smtp, m);
    } catch (const mail::SmtpError &e) {
        throw DataServerError(e.code(), kMailSource, e.description());
    }
    return true;
}

} // namespace quiv::desk::common
