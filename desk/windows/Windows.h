#pragma once

// The client's composition root: what every library of the staff client adds to the registries,
// so that the program and its tests register the same windows.
namespace quiv::desk::windows {

// Each library's windows by name, menu commands, context hooks and batch routines.
void registerWindows();
// The hooks a window leaves to the program, so that its own tests can fill them with stand-ins.
void wireHooks();

} // namespace quiv::desk::windows
