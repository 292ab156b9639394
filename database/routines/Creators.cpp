/*
 * Answers each creator call with an empty result: no statement is sent on the connection and the
 * context is not read. An empty CreatorResult has no failures, so ok() is true for the caller, and
 * merging it into another result leaves that result's failures, notices and site script message as
 * they were.
 */
#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"

// Creators whose routines have not been written yet create nothing.
namespace quiv::routines {

CreatorResult CreateAgencyProcs(PgConnection &, const RoutineContext &) { return {}; }
CreatorResult CreateProductProcs(PgConnection &, const RoutineContext &) { return {}; }
CreatorResult CreateUpdateSumProcs(PgConnection &, const RoutineContext &) { return {}; }
CreatorResult CreateInventoryViews(PgConnection &, const RoutineContext &) { return {}; }
CreatorResult CreateReceiptViews(PgConnection &, const RoutineContext &) { return {}; }
CreatorResult CreateOrderProcs(PgConnection &, const RoutineContext &) { return {}; }
CreatorResult CreateROViews(PgConnection &, const RoutineContext &) { return {}; }
CreatorResult CreateUserQueryViews(PgConnection &, const RoutineContext &) { return {}; }
CreatorResult CreateUserDefViews(PgConnection &, const RoutineContext &) { return {}; }
CreatorResult CreateGrantViews(PgConnection &, const RoutineContext &) { return {}; }
CreatorResult CreateGLViews(PgConnection &, const RoutineContext &) { return {}; }

} // namespace quiv::routines
