#include "dataserver/Recordset.h"

#include "dataserver/DataServerError.h"

#include <libpq-fe.h>

#include <QHash>
#include <QVarLengthArray>

#include <charconv>
#include <cstring>
#include <limits>

namespace quiv {
namespace detail {

namespace {
struct ResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
} // namespace

struct RecordsetData
{
    std::unique_ptr<PGresult, ResultDeleter> result;
    QStringList names;
    QList<Recordset::FieldKind> kinds;
    QList<QList<Variant>> rows;          // rows built in the program, when there is no result
    QList<RecordsetColumn> columns;      // or columns that came whole, with
    QList<QList<int>> at;                // each row's place in the values of its type
    mutable QHash<QString, int> lookups; // names as callers spell them -> column
    // Names passed as literals share their characters from call to call: a pointer compare finds
    // them without hashing.
    mutable QVarLengthArray<std::pair<const QChar *, int>, 32> byAddress;
    int count = 0;
    int pos = 0;
    bool open = true;
};

namespace {

constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184,
              kMoneyTypmod = ((19 << 16) | 4) + 4;

Recordset::FieldKind kindOf(Oid type, int typmod)
{
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return Recordset::FieldKind::Long;
    case kFloat4:
    case kFloat8:
        return Recordset::FieldKind::Double;
    case kNumeric:
        return typmod == kMoneyTypmod ? Recordset::FieldKind::Currency
                                      : Recordset::FieldKind::Double;
    case kBool:
        return Recordset::FieldKind::Boolean;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return Recordset::FieldKind::Date;
    default:
        return Recordset::FieldKind::String;
    }
}

int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

// Money text of the database ("-12.3400") into ten-thousandths, exactly.
qint64 parseScaled(const char *s, int len)
{
    bool neg = false;
    int i = 0;
    if (i < len && (s[i] == '-' || s[i] == '+'))
        neg = s[i++] == '-';
    qint64 whole = 0;
    while (i < len && s[i] >= '0' && s[i] <= '9')
        whole = whole * 10 + (s[i++] - '0');
    qint64 frac = 0;
    int fracDigits = 0;
    if (i < len && s[i] == '.') {
        ++i;
        while (i < len && s[i] >= '0' && s[i] <= '9') {
            if (fracDigits < 4) {
                frac = frac * 10 + (s[i] - '0');
                ++fracDigits;
            } else if (fracDigits == 4) {
                if (s[i] >= '5')
                    ++frac; // round the fifth decimal half up
                ++fracDigits;
            }
            ++i;
        }
    }
    for (int k = qMin(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    const qint64 v = whole * 10000 + frac;
    return neg ? -v : v;
}

Variant convert(const char *s, int len, Recordset::FieldKind kind)
{
    switch (kind) {
    case Recordset::FieldKind::Long: {
        long long v = 0;
        std::from_chars(s, s + len, v);
        return Variant(v);
    }
    case Recordset::FieldKind::Double: {
        double v = 0;
        if (len == 3 && std::memcmp(s, "NaN", 3) == 0)
            return Variant(std::numeric_limits<double>::quiet_NaN());
        std::from_chars(s, s + len, v);
        return Variant(v);
    }
    case Recordset::FieldKind::Currency:
        return Variant::currencyFromScaled(parseScaled(s, len));
    case Recordset::FieldKind::Boolean:
        return Variant(len > 0 && s[0] == 't');
    case Recordset::FieldKind::Date: {
        if (len < 10)
            return Variant(QString::fromUtf8(s, len));
        const QDate d(digits(s, 4), digits(s + 5, 2), digits(s + 8, 2));
        QTime t(0, 0);
        if (len >= 19)
            t = QTime(digits(s + 11, 2), digits(s + 14, 2), digits(s + 17, 2),
                      len >= 23 && s[19] == '.' ? digits(s + 20, 3) : 0);
        return Variant(QDateTime(d, t, Qt::UTC));
    }
    default:
        return Variant(QString::fromUtf8(s, len));
    }
}

} // namespace

Recordset recordsetFromResult(pg_result *result, PgConnection *)
{
    auto d = std::make_shared<RecordsetData>();
    d->result.reset(result);
    const int n = PQnfields(result);
    d->names.reserve(n);
    d->kinds.reserve(n);
    for (int i = 0; i < n; ++i) {
        d->names.append(QString::fromUtf8(PQfname(result, i)));
        d->kinds.append(kindOf(PQftype(result, i), PQfmod(result, i)));
    }
    d->count = PQntuples(result);
    return Recordset(d);
}

} // namespace detail

Recordset::Recordset() = default;

Recordset::Recordset(std::shared_ptr<detail::RecordsetData> data) : d(std::move(data)) {}

namespace {

Recordset::FieldKind fieldKindOf(Variant::Type type)
{
    switch (type) {
    case Variant::Type::Long:
        return Recordset::FieldKind::Long;
    case Variant::Type::Double:
        return Recordset::FieldKind::Double;
    case Variant::Type::Currency:
        return Recordset::FieldKind::Currency;
    case Variant::Type::Boolean:
        return Recordset::FieldKind::Boolean;
    case Variant::Type::Date:
        return Recordset::FieldKind::Date;
    default:
        return Recordset::FieldKind::String;
    }
}

// Which of a column's value arrays holds a value of the type: numbers, fractions, texts, dates;
// -1 for none.
int arrayOf(Variant::Type type)
{
    switch (type) {
    case Variant::Type::Boolean:
    case Variant::Type::Long:
    case Variant::Type::Currency:
        return 0;
    case Variant::Type::Double:
        return 1;
    case Variant::Type::String:
        return 2;
    case Variant::Type::Date:
        return 3;
    default:
        return -1;
    }
}

} // namespace

Recordset Recordset::fromRows(const QStringList &columns, const QList<QList<Variant>> &rows)
{
    auto data = std::make_shared<detail::RecordsetData>();
    data->names = columns;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        FieldKind k = FieldKind::String;
        for (const auto &r : rows) {
            if (i < r.size() && !r[i].isNull() && !r[i].isEmpty()) {
                k = fieldKindOf(r[i].type());
                break;
            }
        }
        data->kinds.append(k);
    }
    data->rows = rows;
    data->count = int(rows.size());
    return Recordset(data);
}

Recordset Recordset::fromColumns(const QStringList &names, QList<RecordsetColumn> columns,
                                 int rows)
{
    auto data = std::make_shared<detail::RecordsetData>();
    data->names = names;
    data->kinds.reserve(names.size());
    data->at.reserve(columns.size());
    for (const RecordsetColumn &c : columns) {
        FieldKind k = FieldKind::String;
        bool found = false;
        QList<int> at(c.types.size());
        int next[4] = {};
        for (qsizetype i = 0; i < c.types.size(); ++i) {
            const auto type = Variant::Type(uchar(c.types[i]));
            const int array = arrayOf(type);
            at[i] = array < 0 ? -1 : next[array]++;
            if (!found && array >= 0) {
                k = fieldKindOf(type);
                found = true;
            }
        }
        data->kinds.append(k);
        data->at.append(std::move(at));
    }
    while (data->kinds.size() < names.size())
        data->kinds.append(FieldKind::String);
    data->columns = std::move(columns);
    data->count = rows;
    return Recordset(data);
}

bool Recordset::isOpen() const { return d && d->open; }

void Recordset::close()
{
    if (d) {
        d->open = false;
        d->result.reset();
        d->rows.clear();
        d->columns.clear();
        d->at.clear();
        d->count = 0;
        d->pos = 0;
    }
}

bool Recordset::eof() const { return !d || d->pos >= d->count; }

bool Recordset::bof() const { return !d || d->count == 0 || d->pos < 0; }

int Recordset::RecordCount() const { return d ? d->count : 0; }

int Recordset::AbsolutePosition() const
{
    return (d && d->pos >= 0 && d->pos < d->count) ? d->pos + 1 : 0;
}

void Recordset::MoveFirst()
{
    if (d)
        d->pos = 0;
}

void Recordset::MoveLast()
{
    if (d)
        d->pos = qMax(0, d->count - 1);
}

void Recordset::MoveNext()
{
    if (d && d->pos < d->count)
        ++d->pos;
}

void Recordset::MovePrevious()
{
    if (d && d->pos >= 0)
        --d->pos;
}

void Recordset::Move(int rows)
{
    if (d)
        d->pos = qBound(-1, d->pos + rows, d->count);
}

void Recordset::setAbsolutePosition(int position)
{
    if (d)
        d->pos = qBound(-1, position - 1, d->count);
}

int Recordset::FieldCount() const { return d ? int(d->names.size()) : 0; }

QString Recordset::FieldName(int index) const
{
    return (d && index >= 0 && index < d->names.size()) ? d->names[index] : QString();
}

Recordset::FieldKind Recordset::fieldKind(int index) const
{
    return (d && index >= 0 && index < d->kinds.size()) ? d->kinds[index] : FieldKind::Other;
}

int Recordset::fieldIndex(const QString &name) const
{
    if (!d)
        return -1;
    const QChar *chars = name.constData();
    for (const auto &[ptr, index] : d->byAddress)
        if (ptr == chars)
            return index;
    // Callers read the same few spellings row after row; remember each one.
    const auto hit = d->lookups.constFind(name);
    if (hit != d->lookups.constEnd()) {
        // Only literal (static) text keeps its address for good.
        if (!const_cast<QString &>(name).data_ptr().isMutable() && !name.isEmpty()
            && d->byAddress.size() < 32)
            d->byAddress.append({chars, *hit});
        return *hit;
    }
    int found = -1;
    for (qsizetype i = 0; i < d->names.size(); ++i)
        if (d->names[i].compare(name, Qt::CaseInsensitive) == 0) {
            found = int(i);
            break;
        }
    if (d->lookups.size() < 256)
        d->lookups.insert(name, found);
    return found;
}

void Recordset::requireRow() const
{
    if (!d || d->pos < 0 || d->pos >= d->count)
        throw DataServerError(err::NoCurrentRecord, kProviderSource,
                              QStringLiteral("Either BOF or EOF is True, or the current record "
                                             "has been deleted. Requested operation requires a "
                                             "current record."));
}

Variant Recordset::Fields(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DataServerError(err::ItemNotFound, kProviderSource,
                              QStringLiteral("Item cannot be found in the collection "
                                             "corresponding to the requested name or ordinal: ")
                                  + name);
    return Fields(i);
}

Variant Recordset::Fields(int index) const
{
    requireRow();
    return value(d->pos, index);
}

Variant Recordset::value(int row, int column) const
{
    if (!d || row < 0 || row >= d->count || column < 0 || column >= d->names.size())
        throw DataServerError(err::ItemNotFound, kProviderSource,
                              QStringLiteral("Item cannot be found in the collection "
                                             "corresponding to the requested name or ordinal."));
    if (!d->result && column < d->columns.size()) {
        const RecordsetColumn &c = d->columns[column];
        const int i = d->at[column][row];
        switch (Variant::Type(uchar(c.types[row]))) {
        case Variant::Type::Boolean:
            return Variant(c.numbers[i] != 0);
        case Variant::Type::Long:
            return Variant(qint64(c.numbers[i]));
        case Variant::Type::Currency:
            return Variant::currencyFromScaled(c.numbers[i]);
        case Variant::Type::Double:
            return Variant(c.fractions[i]);
        case Variant::Type::String:
            return Variant(c.texts[i]);
        case Variant::Type::Date:
            return Variant(c.dates[i]);
        case Variant::Type::Null:
            return Variant::null();
        default:
            return {};
        }
    }
    if (!d->result)
        return column < d->rows[row].size() ? d->rows[row][column] : Variant::null();
    PGresult *r = d->result.get();
    if (PQgetisnull(r, row, column))
        return Variant::null();
    return detail::convert(PQgetvalue(r, row, column), PQgetlength(r, row, column),
                           d->kinds[column]);
}

} // namespace quiv
