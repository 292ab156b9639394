#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

// Nothing to create yet.
CreatorResult CreateProductProcs(PgConnection &, const RoutineContext &) { return {}; }

} // namespace quiv::routines
