#pragma once

#include <QList>
#include <QString>

namespace quiv::sql {

// Keys as the value of an integer[] parameter: {1,2,3}.
QString keyArray(const QList<qint64> &keys);

} // namespace quiv::sql
