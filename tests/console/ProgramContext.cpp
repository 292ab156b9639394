/*
 * Builds the shared client context on the first call, as a function-local static.
 */
#include "tests/console/ProgramContext.h"

#include "console/core/ProgramServices.h"

namespace quiv::test {

console::ClientContext &consoleContext()
{
    static console::ClientContext context(&console::fromGlobals);
    return context;
}

} // namespace quiv::test
