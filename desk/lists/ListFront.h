#pragma once

#include <QString>

class QWidget;

namespace quiv::desk::lists {

class frmSearch;
struct SearchServices;

// A kept list brought to the front once its commands are set: hosted in the main window when it
// was `created` just now without a `parent`; shown with the rows of `statement` or, with none,
// those of its chosen query, or, when `load` is false, with the rows it has; given a mode's
// `caption` once it has taken its first one; then on top and the wait pointer off.
void showListInFront(frmSearch *w, const SearchServices &services, bool created, QWidget *parent,
                     const QString &statement, const QString &caption = {}, bool load = true);

} // namespace quiv::desk::lists
