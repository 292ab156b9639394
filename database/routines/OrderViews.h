#pragma once

#include "database/routines/Creators.h"

namespace quiv::routines {

// The order views of the order creator (case counts, stock taken per line, schedules, pick
// locations); CreateOrderProcs calls it before its allocation-limit routines.
CreatorResult CreateOrderViews(PgConnection &conn, const RoutineContext &ctx);

} // namespace quiv::routines
