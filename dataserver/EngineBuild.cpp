/*
 * One process-wide flag, false at start, that can be set but never cleared.
 */
#include "dataserver/EngineBuild.h"

#include <atomic>

namespace quiv {
namespace {
std::atomic<bool> g_engine{false};
}

void setEngineBuild() { g_engine.store(true); }

bool isEngineBuild() { return g_engine.load(); }

} // namespace quiv
