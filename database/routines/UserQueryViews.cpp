#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

// Nothing to create yet.
CreatorResult CreateUserQueryViews(PgConnection &, const RoutineContext &) { return {}; }

} // namespace quiv::routines
