#pragma once

// The client context by name only, for the headers that take it by reference (each folder's
// Registration.h, the forms and lists it registers) without the whole of ClientContext.h.

namespace quiv::desk::common {
class ClientContext;
}
