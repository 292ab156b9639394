#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

// Nothing to create yet.
CreatorResult CreateAgencyProcs(PgConnection &, const RoutineContext &) { return {}; }

} // namespace quiv::routines
