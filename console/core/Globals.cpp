/*
 * Holds the one Globals instance, built when g() is first called.
 */
#include "console/core/Globals.h"

namespace quiv::console {

Globals &g()
{
    static Globals instance;
    return instance;
}

} // namespace quiv::console
