#pragma once

#include "desk/common/Services.h"

#include <QString>

namespace quiv::desk::orders::recurring {

// Copies the batch with the reference `sourceRef` to a new batch of the same warehouse, dated
// today and made by the signed-in user, with the next "RO" reference (asked for when references
// are typed), in one transaction: the same lines without orders, with their quantities or 0.
// Tells the new reference; false, after a message, when nothing was copied.
bool CopyRO(const common::Services &s, const QString &sourceRef, bool copyQuantities);

} // namespace quiv::desk::orders::recurring
