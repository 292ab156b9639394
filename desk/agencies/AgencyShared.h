#pragma once

#include <QString>

// What the units of "Agency Maintenance" share: its constants and the refusal its save throws.
namespace quiv::desk::agencies::agencyform {

inline const QString kTable = QStringLiteral("tblAgency");
inline const QString kTxtName = QStringLiteral("txtFields");
inline const QString kCmbName = QStringLiteral("cmbFields");
inline const QString kUnchecked = QStringLiteral("UnChecked");
inline const QString kChecked = QStringLiteral("Checked");

// A check refused inside the save's transaction: the message, and the box that takes the focus.
struct Refusal
{
    QString message;
    QString array;
    int index = 0;
};

} // namespace quiv::desk::agencies::agencyform
