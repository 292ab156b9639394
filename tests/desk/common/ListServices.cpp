/*
 * Builds a list window's services from a copy of the common ones, with the list's own fields set
 * on top.
 */
#include "tests/desk/common/ListServices.h"

#include "tests/fixtures/TestDatabase.h"

#include <QTemporaryDir>

namespace quiv::test {

desk::lists::SearchServices listServicesOn(const desk::common::Services &base,
                                           const TestSchemas &db, const QTemporaryDir &layouts,
                                           desk::FormRegistry &forms)
{
    desk::lists::SearchServices s;
    // Assigns only the Services part of `s`. It comes first so that it cannot overwrite a field
    // set below.
    static_cast<desk::common::Services &>(s) = base;
    s.connectData = db.dataConnect();
    s.layoutFolder = layouts.path();
    // Only the address is kept, so `forms` must outlive the services; so must `layouts`, whose
    // folder goes when it is destroyed.
    s.forms = &forms;
    return s;
}

} // namespace quiv::test
