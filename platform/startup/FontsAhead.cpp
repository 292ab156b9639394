#include "platform/startup/FontsAhead.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace quiv {

// fontconfig keeps one current configuration for the process and sets it atomically: when the
// toolkit asks first after all, one of the two readings is dropped, never half-used. A worker
// that cannot be started leaves the reading to the toolkit, as without this.
FontsAhead::FontsAhead()
{
    try {
        m_worker = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
        // No worker to be had: the toolkit reads the fonts itself when it first needs them.
    }
}

FontsAhead::~FontsAhead()
{
    if (m_worker.joinable())
        m_worker.join();
}

} // namespace quiv
