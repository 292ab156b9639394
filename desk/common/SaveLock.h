#pragma once

#include <QString>

namespace quiv {
class clsDataServer;
}

namespace quiv::desk::common {

// The edit lock a form took at its opening, checked again inside the save's transaction: the
// refusal "Record locked by <holder>." while another user's live lock holds the record; empty
// when `user` may write, the user's lock then taken again if it had gone meanwhile.
QString keepEditLock(clsDataServer &data, const QString &table, qint64 key, const QString &user);

} // namespace quiv::desk::common
