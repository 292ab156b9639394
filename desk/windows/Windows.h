#pragma once

// The client's composition root: what every library of the staff client adds to the registries,
// so that the program and its tests register the same windows.
namespace quiv::desk::common {
class ClientContext;
}

namespace quiv::desk::windows {

// Each library's windows by name, menu commands, context hooks and batch routines, made with
// `context`, which outlives them (the program's lives for the run).
void registerWindows(common::ClientContext &context);
// The hooks a window leaves to the program, so that its own tests can fill them with stand-ins.
void wireHooks(common::ClientContext &context);

} // namespace quiv::desk::windows
