#pragma once

#include <QDateTime>
#include <QString>

namespace quiv::desk::receiving {

// A date typed by a user or read from a file: ISO ("2024-06-30", "2024-06-30 14:05",
// "2024-06-30T14:05:00") or month/day/year ("6/30/2024", "6/30/2024 2:05 PM"). A time given
// with it stays part of it. Invalid when the text is no date.
QDateTime parseDateText(const QString &text);

} // namespace quiv::desk::receiving
