#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

// Nothing to create yet.
CreatorResult CreateGLViews(PgConnection &, const RoutineContext &) { return {}; }

} // namespace quiv::routines
