#pragma once

#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"

#include <QString>
#include <QStringList>

namespace quiv::review {

// SendOOLEmailSTMP: e-mails the confirmation of an order to every "OOL Order" contact of its
// agency over the settings row's SMTP server, one message per contact with the page attached.
// False, after the notice, when the food bank's address or server is not set up or the agency
// has no such contact, and false when the sender address is not valid (nothing is sent). Only
// true means the confirmation went out. `folder` takes the page (the temporary folder when
// empty); the page's own folder is removed once sent. A failure of the transfer is raised as a
// DataServerError ("QUIVDataServer"); messages already sent stay sent.
bool SendOOLEmailSTMP(clsDataServer &data, Dialogs &dialogs, long orderID,
                      const QString &folder = {});

// SendEmail: one message per valid address of `toEmails`, each with one To, the text as body
// and `attachment` attached. False, sending nothing, when the sender is not a valid address;
// invalid recipients are skipped.
bool SendEmail(clsDataServer &data, const QString &message, const QString &fromEmail,
               const QStringList &toEmails, const QString &subject, const QString &attachment);

// SendOOLOEmailOrig: stays in the served interface; does nothing and returns Empty.
inline Variant SendOOLOEmailOrig(long /*lngOrderID*/, const QString & /*strPath*/)
{
    return {};
}

} // namespace quiv::review
