#pragma once

#include "desk/lists/SearchLogic.h"

class QTemporaryDir;

namespace quiv::test {

class TestSchemas;

// A list window's services in a test: the signed-in client's `base`, the rows read from the
// test's business schema, the grid layouts kept in `layouts` and the entry forms opened through
// `forms`. A test sets whatever else its lists need on the copy it gets.
desk::lists::SearchServices listServicesOn(const desk::common::Services &base,
                                           const TestSchemas &db, const QTemporaryDir &layouts,
                                           desk::FormRegistry &forms);

} // namespace quiv::test
