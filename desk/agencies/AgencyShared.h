#pragma once

#include "desk/common/MasterRecord.h"

#include <QString>

// What the units of "Agency Maintenance" share: its constants and the refusal its save throws.
namespace quiv::desk::agencies::agencyform {

inline const QString kTable = QStringLiteral("tblAgency");
inline const QString kUnchecked = QStringLiteral("UnChecked");
inline const QString kChecked = QStringLiteral("Checked");

// A check refused inside the save's transaction.
using Refusal = common::FieldRefusal;

} // namespace quiv::desk::agencies::agencyform
