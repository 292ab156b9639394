#pragma once

#include "dataserver/Recordset.h"
#include "desk/common/Services.h"

#include <QString>

namespace quiv::desk::donors {

// The heading of a donor letter: the food bank's block (from the settings row, read afresh),
// the donor's address block from the donor row and "Dear: " with the donor's contact.
void Make_Salutation(const common::Services &s, const Recordset &donor, QString &heading);

} // namespace quiv::desk::donors
