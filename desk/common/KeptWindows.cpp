#include "desk/common/KeptWindows.h"

namespace quiv::desk::common {

KeptWindows &KeptWindows::programWide()
{
    static KeptWindows windows;
    return windows;
}

} // namespace quiv::desk::common
