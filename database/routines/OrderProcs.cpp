#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

// Nothing to create yet.
CreatorResult CreateOrderProcs(PgConnection &, const RoutineContext &) { return {}; }

} // namespace quiv::routines
