/*
 * Brings a minimized form back; null and other forms are left untouched.
 */
#include "desk/lists/ShownForm.h"

#include <QWidget>

namespace quiv::desk::lists {

void showNormalIfMinimized(QWidget *form)
{
    if (form && form->isMinimized())
        form->showNormal();
}

} // namespace quiv::desk::lists
