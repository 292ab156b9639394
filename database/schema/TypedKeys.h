#pragma once

#include <QSet>
#include <QString>

namespace quiv::schema {

class Stage;

// The unique keys over what a site types and finds rows by (donor numbers, the codes of the
// setup tables) and the key of one active recall per UPC and production day: keys that rows
// written before them may break. The comparison with the reference leaves them to
// makeTypedKeysUnique; these are their names in lower case.
QSet<QString> typedKeyNames();

// Makes each such key that the schema lacks, on a table that has its columns. With the table
// locked against writers, the rows that would break the key are first told apart, and none is
// lost: of the rows that share a value the first (by its key) keeps it and each later one takes
// the value with a suffix ("abc" becomes "abc-2"), after a before-image in the table's audit
// table where it keeps one; of two active recalls of one UPC and day the later becomes
// inactive. Every row so changed is named in the stage's changes.
void makeTypedKeysUnique(Stage &stage);

} // namespace quiv::schema
