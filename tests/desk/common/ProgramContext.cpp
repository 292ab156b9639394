/*
 * Builds the shared client context on the first call and returns that same object afterwards.
 */
#include "tests/desk/common/ProgramContext.h"

#include "desk/windows/ProgramServices.h"

namespace quiv::test {

desk::common::ClientContext &programContext()
{
    static desk::common::ClientContext context(&desk::fromGlobals);
    return context;
}

} // namespace quiv::test
