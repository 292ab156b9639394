#include "platform/startup/FontsAhead.h"

#include <fontconfig/fontconfig.h>

namespace quiv {

// fontconfig keeps one current configuration for the process and sets it atomically: when the
// toolkit asks first after all, one of the two readings is dropped, never half-used.
FontsAhead::FontsAhead() : m_worker([] { FcInit(); }) {}

FontsAhead::~FontsAhead() { m_worker.join(); }

} // namespace quiv
