#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quiv::desk::lists {

class frmSearch;
struct ListProperties;
struct SearchServices;

// The kept list window of the name, the wait pointer on: made at the first call, with the list
// `describe` fills in (from the window's own defaults), and then `created` is set.
frmSearch *keptList(const SearchServices &services, const QString &name, QWidget *parent,
                    const std::function<void(ListProperties &)> &describe, bool &created);

// A kept list brought to the front once its commands are set: hosted in the main window when it
// was `created` just now without a `parent`; shown with the rows of `statement` or, with none,
// those of its chosen query, or, when `load` is false, with the rows it has; given a mode's
// `caption` once it has taken its first one; then on top and the wait pointer off.
void showListInFront(frmSearch *w, const SearchServices &services, bool created, QWidget *parent,
                     const QString &statement, const QString &caption = {}, bool load = true);

} // namespace quiv::desk::lists
