#include "desk/common/ClientContext.h"

namespace quiv::desk::common {

Services ClientContext::services()
{
    Services s = m_current ? m_current() : Services{};
    s.windows = &m_windows;
    return s;
}

} // namespace quiv::desk::common
