#include "desk/shell/Globals.h"

namespace quiv::desk {

Globals &g()
{
    static Globals globals;
    return globals;
}

} // namespace quiv::desk
