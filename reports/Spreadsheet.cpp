/*
 * Writes a table of Variants to an .xlsx file through function pointers bound to libxlsxwriter at
 * run time. writeXlsx gets the library first, then makes the workbook and its formats, writes
 * captions and cells, sets the column widths and closes the book. Cell texts are measured and cut
 * by cutAt on the way, and the count and place of the cuts become the returned notice. A missing
 * library, a workbook that cannot be made and a failed close each end in a ReportError.
 */
#include "reports/Spreadsheet.h"

#include "platform/loading/LoadedLibrary.h"
#include "reports/ReportError.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QHash>
#include <QLocale>

namespace quiv::reports {
namespace {

// Blanks are trimmed before the cut, so leading ones use up none of the 31 places. "Orders/2024"
// becomes "Orders 2024", while "[]" turns into two spaces, is trimmed to nothing and ends as
// "Sheet1".
QString sheetNameOf(const QString &name)
{
    // Sheet names: at most 31 characters, none of []:*?/\ .
    QString s = name;
    for (QChar &c : s)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char(' ');
    s = s.trimmed().left(31);
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

// Where a text longer than `characters` would be cut to that many (the limit counts
// characters, so a pair of surrogates is one); -1 when it is not longer.
qsizetype cutAt(const QString &text, int characters)
{
    // The index `at` moves in UTF-16 units and `count` in characters. For an "a", a surrogate pair
    // and a "b" (four units) with a limit of 2, `at` goes 0, 1, 3 and 3 is returned, behind the
    // whole pair; with a limit of 3 the text ends first and the result is -1.
    qsizetype at = 0;
    for (int count = 0; at < text.size(); ++count) {
        if (count == characters)
            return at;
        // A surrogate without its partner counts as one character; the bound is tested before the
        // next unit is read.
        at += text.at(at).isHighSurrogate() && at + 1 < text.size()
                      && text.at(at + 1).isLowSurrogate()
                  ? 2
                  : 1;
    }
    return -1;
}

// One list expanded twice, for the members of Xlsx and for their binding in xlsxLibrary, so a
// function added here gets both. The first name is the member, the second the C symbol.
#define QUIV_XLSX_FUNCTIONS(X)                                                                     \
    X(workbookNew, workbook_new)                                                                   \
    X(addWorksheet, workbook_add_worksheet)                                                        \
    X(addFormat, workbook_add_format)                                                              \
    X(setBold, format_set_bold)                                                                    \
    X(setNumFormat, format_set_num_format)                                                         \
    X(writeString, worksheet_write_string)                                                         \
    X(writeBoolean, worksheet_write_boolean)                                                       \
    X(writeNumber, worksheet_write_number)                                                         \
    X(writeDatetime, worksheet_write_datetime)                                                     \
    X(setColumn, worksheet_set_column)                                                             \
    X(freezePanes, worksheet_freeze_panes)                                                         \
    X(close, workbook_close)                                                                       \
    X(strerror, lxw_strerror)

// The system's libxlsxwriter, loaded at the first export rather than with the program: with it
// come its zip and compression libraries, which every start of the program would otherwise load
// and link before its first window, for an export most sessions never make.
struct Xlsx
{
// The type comes from the header's declaration, so calls are checked by the compiler; decltype
// does not evaluate its operand and so creates no link to the symbol.
#define QUIV_MEMBER(member, symbol) decltype(&::symbol) member = nullptr;
    QUIV_XLSX_FUNCTIONS(QUIV_MEMBER)
#undef QUIV_MEMBER
};

// Loaded once; nullptr when the system has no usable libxlsxwriter.
const Xlsx *xlsxLibrary()
{
    // The static keeps a failed load too: after a nullptr, later exports in the same run do not
    // try again.
    static const Xlsx *const xlsx =
        loadFunctions<Xlsx>(QStringLiteral("xlsxwriter"), 4, [](LoadedLibrary &library, Xlsx &x) {
#define QUIV_BIND(member, symbol) library.bind(x.member, #symbol);
            QUIV_XLSX_FUNCTIONS(QUIV_BIND)
#undef QUIV_BIND
        });
    return xlsx;
}

} // namespace

QString writeXlsx(const QString &path, const QString &sheetName, const QList<SheetColumn> &columns,
                  const QList<QList<Variant>> &rows)
{
    // The place of the first cut text has a meaning only when `cut` is above zero.
    int cut = 0;
    int firstRow = 0;
    int firstColumn = 0;
    const Xlsx *x = xlsxLibrary();
    if (!x)
        throw ReportError(
            ReportError::OutputFailed,
            QStringLiteral("Cannot write the spreadsheet %1: the system's spreadsheet "
                           "library (libxlsxwriter) is not installed.")
                .arg(path));
    const QByteArray file = QFile::encodeName(path);
    // The sheet and all formats below belong to the book and are freed with it by close, so none
    // is deleted here.
    lxw_workbook *book = x->workbookNew(file.constData());
    if (!book)
        throw ReportError(ReportError::OutputFailed,
                          QStringLiteral("Cannot write the spreadsheet %1.").arg(path));
    const QByteArray sheetTitle = sheetNameOf(sheetName).toUtf8();
    lxw_worksheet *sheet = x->addWorksheet(book, sheetTitle.constData());
    lxw_format *bold = x->addFormat(book);
    x->setBold(bold);
    lxw_format *date = x->addFormat(book);
    x->setNumFormat(date, "mm/dd/yyyy");
    lxw_format *dateTime = x->addFormat(book);
    x->setNumFormat(dateTime, "mm/dd/yyyy hh:mm");
    lxw_format *money = x->addFormat(book);
    x->setNumFormat(money, "#,##0.00");
    QHash<int, lxw_format *> weights; // by the number of decimals
    // Makes one format per number of decimals, at its first use, and shares it among the cells. 3
    // gives "#,##0.000", 0 gives "#,##0", and 12 is held to 10; the lower bound also keeps the
    // count of zeros from going negative.
    const auto weightFormat = [&](int decimals) {
        decimals = qBound(0, decimals, 10);
        // operator[] adds a null entry for a new key, and the reference lets the assignment below
        // fill it in place.
        lxw_format *&f = weights[decimals];
        if (!f) {
            f = x->addFormat(book);
            const QByteArray code =
                decimals == 0 ? QByteArray("#,##0") : "#,##0." + QByteArray(decimals, '0');
            x->setNumFormat(f, code.constData());
        }
        return f;
    };
    lxw_format *count = x->addFormat(book);
    x->setNumFormat(count, "#,##0");

    // Widths in characters, one per column from its caption on; the cell loop indexes this list,
    // so every column must have its entry before the rows are written.
    QList<int> widths;
    for (int c = 0; c < columns.size(); ++c) {
        const QByteArray caption = columns[c].caption.toUtf8();
        x->writeString(sheet, 0, lxw_col_t(c), caption.constData(), bold);
        widths.append(int(columns[c].caption.size()));
    }
    for (int r = 0; r < rows.size(); ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        // A row shorter than the columns leaves its last cells blank; values beyond the last
        // column are not written.
        for (int c = 0; c < columns.size() && c < rows[r].size(); ++c) {
            const Variant &v = rows[r][c];
            const lxw_col_t col = lxw_col_t(c);
            // Stays 0 for Empty and Null, which write no cell and leave the width as it was.
            int shown = 0;
            switch (v.type()) {
            case Variant::Type::Empty:
            case Variant::Type::Null:
                break;
            case Variant::Type::Boolean:
                x->writeBoolean(sheet, row, col, v.toBool(), nullptr);
                shown = 5;
                break;
            case Variant::Type::Long:
            case Variant::Type::Double:
            case Variant::Type::Currency:
                // The order decides: money wins over weight, and weight over count. A Currency
                // value gets the money format even in a weight column; a number in a column with
                // no flag gets none.
                x->writeNumber(sheet, row, col, v.toDouble(),
                               columns[c].money || v.type() == Variant::Type::Currency ? money
                               : columns[c].weight ? weightFormat(columns[c].decimals)
                               : columns[c].count  ? count
                                                   : nullptr);
                // The two extra characters leave room for what a format adds, such as grouping
                // commas.
                shown = int(v.toString().size()) + 2;
                break;
            case Variant::Type::Date: {
                const QDateTime d = v.toDate();
                lxw_datetime t{d.date().year(), d.date().month(),  d.date().day(),
                               d.time().hour(), d.time().minute(), double(d.time().second())};
                // A time of exactly midnight counts as no time: 2024-03-05 00:00 shows as
                // 03/05/2024 (10 characters), 14:30 that day as 03/05/2024 14:30 (16).
                const bool hasTime = d.time() != QTime(0, 0);
                x->writeDatetime(sheet, row, col, &t, hasTime ? dateTime : date);
                shown = hasTime ? 16 : 10;
                break;
            }
            case Variant::Type::String: {
                QString value = v.toString();
                // The size in UTF-16 units is never below the number of characters, so the cheap
                // test spares most texts the walk. 40,000 units made of 20,000 pairs pass it, but
                // cutAt gives -1 and the text stays whole.
                if (value.size() > kCellTextLimit && cutAt(value, kCellTextLimit) >= 0) {
                    // Cut one short of the limit, so that the ellipsis brings it to exactly 32,767
                    // characters.
                    value = value.left(cutAt(value, kCellTextLimit - 1)) + QChar(0x2026);
                    if (cut++ == 0) {
                        // Rows count from 1 in the notice and the captions take the first, so
                        // record 0 is row 2.
                        firstRow = r + 2;
                        firstColumn = c;
                    }
                }
                const QByteArray text = value.toUtf8();
                x->writeString(sheet, row, col, text.constData(), nullptr);
                shown = int(qMin(value.size(), qsizetype(60)));
                break;
            }
            }
            widths[c] = qMax(widths[c], shown);
        }
    }
    // Set after the rows, when the widths are final: a widest text of 2 gives 3, raised to 6, and
    // one of 60 gives 61, held to 60.
    for (int c = 0; c < columns.size(); ++c)
        x->setColumn(sheet, lxw_col_t(c), lxw_col_t(c), qBound(6, widths[c] + 1, 60), nullptr);
    x->freezePanes(sheet, 1, 0);
    // The file is put together and written here, so a path that cannot be written may show only
    // now. The book and everything made from it must not be used afterwards.
    const lxw_error rc = x->close(book);
    if (rc != LXW_NO_ERROR)
        throw ReportError(ReportError::OutputFailed,
                          QStringLiteral("Cannot write the spreadsheet %1: %2.")
                              .arg(path, QString::fromUtf8(x->strerror(rc))));
    if (cut == 0)
        return {};
    // The caption goes in last, so a "%1" inside it is not taken for a place to fill.
    const QString where = QStringLiteral("row %1, column \"%2\"")
                              .arg(firstRow)
                              .arg(columns.value(firstColumn).caption);
    // The several-argument arg() fills its places in one pass, which leaves any "%1" in the
    // caption or path alone.
    return cut == 1
               ? QStringLiteral("A text in %1 is longer than the %2 characters a spreadsheet "
                                "cell holds; it was cut to that length in %3.")
                     .arg(where, QLocale(QLocale::English).toString(kCellTextLimit), path)
               : QStringLiteral("%1 texts are longer than the %2 characters a spreadsheet cell "
                                "holds (the first in %3); they were cut to that length in %4.")
                     .arg(cut)
                     .arg(QLocale(QLocale::English).toString(kCellTextLimit), where, path);
}

} // namespace quiv::reports
