#pragma once

namespace quiv::desk::lists {

class frmSearch;
class frmSearchIrop;
struct SearchServices;

// A kept list shown on its first query, whichever the user had chosen before, in the main
// window's area as every list, with its rows read anew; the pointer is given back.
void showFirstQuery(frmSearchIrop *w, const SearchServices &services);

// A list of one query with no buttons of its own (audits, correspondence), shown and filled; the
// pointer is given back.
void showWithoutActions(frmSearch *w, const SearchServices &services);

} // namespace quiv::desk::lists
