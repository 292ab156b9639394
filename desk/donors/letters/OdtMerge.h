#pragma once

#include "desk/donors/letters/MergeFile.h"

#include <QString>

namespace quiv::desk::donors::letters {

// Makes a new OpenDocument text at `outputPath` holding one copy of the template's text per
// record, each on a new page, with the template's mail-merge fields (database fields naming a
// column of the data file) replaced by the record's values, in the text and in the page headers
// and footers (a page style with fields gets a copy per letter). Each letter numbers its pages
// from 1, a page count shows the template's own, and frames anchored to the template's page
// stand on the first page of their letter. The template is only read. Throws DataServerError
// when the template is no OpenDocument text or the output cannot be written.
void mergeLetters(const QString &templatePath, const MergeData &data, const QString &outputPath);

} // namespace quiv::desk::donors::letters
