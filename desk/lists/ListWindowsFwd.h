#pragma once

// The list windows and their services by name only, for the headers that hand them on by
// pointer or reference without the windows' own headers.

namespace quiv::desk::lists {

class frmSearch;
class frmSearchIrop;
struct SearchServices;
struct InteropServices;

} // namespace quiv::desk::lists
