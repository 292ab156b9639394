#pragma once

#include <QDateTime>
#include <QString>

// Literals for statement text. Every value from outside that is pasted into SQL goes through
// one of these (or a parameter); numbers in the C locale, dates in ISO form.
namespace quiv::sql {

// 'text' with every apostrophe doubled.
QString text(const QString &value);
// 'yyyy-mm-dd' or 'yyyy-mm-dd hh:mm:ss'.
QString date(const QDate &value);
QString dateTime(const QDateTime &value);
// A plain decimal literal with a point.
QString number(double value);
QString number(qint64 value);
inline QString number(int value) { return number(qint64(value)); }
// 1 or 0.
QString boolean(bool value);
// "ident", with embedded double quotes doubled.
QString identifier(const QString &name);

} // namespace quiv::sql
