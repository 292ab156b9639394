#include "dataserver/Recordset.h"

#include "dataserver/DataServerError.h"

#include <libpq-fe.h>

#include <QHash>
#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>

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
    QList<RecordsetColumn> columns;      // or columns that came whole
    mutable QHash<QString, int> lookups; // names as callers spell them -> column
    // Names passed as literals share their characters from call to call: a pointer compare finds
    // them without hashing.
    mutable QVarLengthArray<std::pair<const QChar *, int>, 32> byAddress;
    // Where in byAddress the last name was found: callers read a row's columns in the same
    // order row after row, so the next name is most often the one after it.
    mutable std::atomic<qsizetype> lastAddress{0};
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

constexpr qint64 kMsecsPerDay = 86400000;

int daysInMonth(int year, int month)
{
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Days from 1970-01-01 to a date of the Gregorian calendar (year 1 on).
qint64 daysSince1970(int year, int month, int day)
{
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = y / 400; // y >= 0
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return qint64(era) * 146097 + dayOfEra - 719468;
}

// The fields of a date text of the server ("2024-05-06 07:08:09.123"), at least 10 bytes.
struct DateParts
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;

    // A date of the Gregorian calendar from year 1 on and a clock time of the day.
    bool usual() const
    {
        return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month)
               && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60
               && msec >= 0 && msec < 1000;
    }
    // Milliseconds since 1970 of a usual date and time, read as UTC.
    qint64 msecs() const
    {
        return daysSince1970(year, month, day) * kMsecsPerDay
               + ((hour * 60 + minute) * 60 + second) * 1000 + msec;
    }
};

DateParts dateParts(const char *s, int len)
{
    DateParts t;
    t.year = digits(s, 4);
    t.month = digits(s + 5, 2);
    t.day = digits(s + 8, 2);
    if (len >= 19) {
        t.hour = digits(s + 11, 2);
        t.minute = digits(s + 14, 2);
        t.second = digits(s + 17, 2);
        // The server drops a fraction's trailing zeros (half a second is ".5") and may give up
        // to six digits: those beyond the millisecond are cut off. An offset after them is the
        // session's own, whose clock the digits before it show.
        if (len > 20 && s[19] == '.')
            for (int i = 20, scale = 100; i < len && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10)
                t.msec += (s[i] - '0') * scale;
    }
    return t;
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

// The digits of s (up to 18, behind an optional minus) as a number, or false for any other
// form. Read by hand: a column of 10,000 numbers is read without the general reader's cost a
// value, the other forms by the general reader.
bool shortDigits(const char *s, int len, bool &negative, int &digits, long long &v)
{
    negative = len > 0 && s[0] == '-';
    const int from = negative ? 1 : 0;
    digits = len - from;
    if (digits < 1 || digits > 18)
        return false;
    v = 0;
    for (int i = from; i < len; ++i) {
        const unsigned d = unsigned(s[i] - '0');
        if (d > 9)
            return false;
        v = v * 10 + d;
    }
    return true;
}

long long longOf(const char *s, int len)
{
    bool negative = false;
    int digits = 0;
    long long v = 0;
    if (shortDigits(s, len, negative, digits, v))
        return negative ? -v : v;
    v = 0;
    std::from_chars(s, s + len, v);
    return v;
}

double doubleOf(const char *s, int len)
{
    if (len == 3 && std::memcmp(s, "NaN", 3) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    // A decimal of at most 15 digits in all, as most stored figures are: its digits and the
    // power of ten are both exact doubles, so their quotient is the correctly rounded value
    // that the general reader gives, at a fraction of its cost.
    if (const char *point = static_cast<const char *>(std::memchr(s, '.', size_t(len)))) {
        const int whole = int(point - s), fraction = len - whole - 1;
        bool negative = false;
        int digits = 0;
        long long w = 0, f = 0;
        if (fraction >= 1 && fraction <= 15 && shortDigits(s, whole, negative, digits, w)
            && digits + fraction <= 15) {
            bool signless = false;
            int fractionDigits = 0;
            if (shortDigits(point + 1, fraction, signless, fractionDigits, f) && !signless) {
                static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
                long long m = w;
                for (int i = 0; i < fraction; ++i)
                    m *= 10;
                const double v = double(m + f) / kPowers[fraction];
                return negative ? -v : v;
            }
        }
    } else {
        bool negative = false;
        int digits = 0;
        long long w = 0;
        if (shortDigits(s, len, negative, digits, w) && digits <= 15)
            return negative ? -double(w) : double(w);
    }
    double v = 0;
    std::from_chars(s, s + len, v);
    return v;
}

bool booleanOf(const char *s, int len) { return len > 0 && s[0] == 't'; }

Variant convert(const char *s, int len, Recordset::FieldKind kind)
{
    switch (kind) {
    case Recordset::FieldKind::Long:
        return Variant(longOf(s, len));
    case Recordset::FieldKind::Double:
        return Variant(doubleOf(s, len));
    case Recordset::FieldKind::Currency:
        return Variant::currencyFromScaled(parseScaled(s, len));
    case Recordset::FieldKind::Boolean:
        return Variant(booleanOf(s, len));
    case Recordset::FieldKind::Date: {
        if (len < 10)
            return Variant(QString::fromUtf8(s, len));
        const DateParts t = dateParts(s, len);
        // The usual date and clock time straight to their moment; anything else through
        // QDate and QTime, which say what they make of it.
        if (t.usual())
            return Variant(QDateTime::fromMSecsSinceEpoch(t.msecs(), Qt::UTC));
        QTime clock(0, 0);
        if (len >= 19)
            clock = QTime(t.hour, t.minute, t.second, t.msec);
        return Variant(QDateTime(QDate(t.year, t.month, t.day), clock, Qt::UTC));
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

[[noreturn]] Q_NEVER_INLINE void raiseItemNotFound()
{
    throw DataServerError(err::ItemNotFound, kProviderSource,
                          QStringLiteral("Item cannot be found in the collection "
                                         "corresponding to the requested name or ordinal."));
}

[[noreturn]] Q_NEVER_INLINE void raiseItemNotFound(const QString &name)
{
    throw DataServerError(err::ItemNotFound, kProviderSource,
                          QStringLiteral("Item cannot be found in the collection "
                                         "corresponding to the requested name or ordinal: ")
                              + name);
}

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

// The type of a column's values, in the order of FieldKind (Other as String).
Variant::Type typeOf(Recordset::FieldKind kind)
{
    constexpr Variant::Type types[] = {
        Variant::Type::Long, Variant::Type::Double, Variant::Type::Currency, Variant::Type::Boolean,
        Variant::Type::Date, Variant::Type::String, Variant::Type::String};
    return types[int(kind)];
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

Recordset Recordset::fromColumns(const QStringList &names, QList<RecordsetColumn> columns, int rows)
{
    auto data = std::make_shared<detail::RecordsetData>();
    data->names = names;
    data->kinds.reserve(names.size());
    for (const RecordsetColumn &c : columns)
        data->kinds.append(fieldKindOf(c.type));
    while (data->kinds.size() < names.size())
        data->kinds.append(FieldKind::String);
    data->columns = std::move(columns);
    data->count = rows;
    return Recordset(data);
}

namespace {

// Writes a column's rows in turn, its arrays made when a row first needs them (every row before
// a first text ends at 0, so the ends start as zeros too). The arrays are written through plain
// pointers, taken once each: a column of 10,000 rows is written without asking each array
// 10,000 times whether it is shared.
struct ColumnWriter
{
    RecordsetColumn &c;
    qsizetype rows;
    char *types = c.types.data();
    char *values = nullptr;
    char *ends = nullptr;
    qsizetype used = 0; // bytes of text written

    void number(qsizetype row, Variant::Type type, qint64 v)
    {
        if (!values) {
            c.values = QByteArray(rows * 8, '\0');
            values = c.values.data();
        }
        qToLittleEndian(v, values + row * 8);
        types[row] = char(type);
    }
    void text(qsizetype row, const char *s, qsizetype n)
    {
        if (!ends) {
            c.ends = QByteArray(rows * 4, '\0');
            ends = c.ends.data();
        }
        if (used + n > c.text.size())
            c.text.resize(std::max(used + n, 2 * c.text.size()));
        if (n)
            std::memcpy(c.text.data() + used, s, size_t(n));
        used += n;
        types[row] = char(Variant::Type::String);
    }
    // Called after each row.
    void ended(qsizetype row)
    {
        if (ends)
            qToLittleEndian(quint32(used), ends + row * 4);
    }
    // Called after the last row: the text as long as what was written.
    void finished() { c.text.truncate(used); }
    // Starts again, the arrays emptied by the caller.
    void restart()
    {
        types = c.types.data();
        values = c.values.isEmpty() ? nullptr : c.values.data();
        ends = nullptr;
        used = 0;
    }
    void put(qsizetype row, const Variant &v)
    {
        switch (v.type()) {
        case Variant::Type::Boolean:
            number(row, v.type(), v.toBool() ? 1 : 0);
            break;
        case Variant::Type::Long:
            number(row, v.type(), v.toLong());
            break;
        case Variant::Type::Currency:
            number(row, v.type(), v.currencyScaled());
            break;
        case Variant::Type::Double: {
            const double f = v.toDouble();
            qint64 bits;
            std::memcpy(&bits, &f, sizeof bits);
            number(row, v.type(), bits);
            break;
        }
        case Variant::Type::Date:
            if (v.toDate().isValid())
                number(row, v.type(), v.toDate().toMSecsSinceEpoch());
            else
                types[row] = char(Variant::Type::Null);
            break;
        case Variant::Type::String: {
            const QByteArray utf8 = v.toString().toUtf8();
            text(row, utf8.constData(), utf8.size());
            break;
        }
        default:
            types[row] = char(v.type());
            break;
        }
    }
    // A number or date of the database's text (`kind` no String), as put() would write the
    // value it reads as: the usual forms without making that value.
    void cell(qsizetype row, const char *s, int len, Recordset::FieldKind kind)
    {
        switch (kind) {
        case Recordset::FieldKind::Long:
            number(row, Variant::Type::Long, detail::longOf(s, len));
            return;
        case Recordset::FieldKind::Double: {
            const double f = detail::doubleOf(s, len);
            qint64 bits;
            std::memcpy(&bits, &f, sizeof bits);
            number(row, Variant::Type::Double, bits);
            return;
        }
        case Recordset::FieldKind::Currency:
            number(row, Variant::Type::Currency, detail::parseScaled(s, len));
            return;
        case Recordset::FieldKind::Boolean:
            number(row, Variant::Type::Boolean, detail::booleanOf(s, len) ? 1 : 0);
            return;
        case Recordset::FieldKind::Date:
            if (len >= 10) {
                if (const detail::DateParts t = detail::dateParts(s, len); t.usual()) {
                    number(row, Variant::Type::Date, t.msecs());
                    return;
                }
            }
            break;
        default:
            break;
        }
        put(row, detail::convert(s, len, kind));
    }
};

} // namespace

RecordsetColumn Recordset::column(int index) const
{
    if (!d || index < 0 || index >= d->names.size())
        raiseItemNotFound();
    // Const access only: columns of one recordset may be read on several threads at once.
    if (!d->result && index < d->columns.size())
        return d->columns.at(index);
    const FieldKind kind = std::as_const(d->kinds).at(index);
    RecordsetColumn c;
    c.type = typeOf(kind);
    const qsizetype rows = d->count;
    c.types = QByteArray(rows, char(Variant::Type::Null));
    ColumnWriter out{c, rows};
    PGresult *r = d->result.get();
    if (r && kind == FieldKind::String) {
        // Texts go over as the database wrote them, in one pass (the text grows as it goes).
        for (int i = 0; i < rows; ++i) {
            const int len = PQgetlength(r, i, index);
            if (len != 0 || !PQgetisnull(r, i, index))
                out.text(i, PQgetvalue(r, i, index), len);
            out.ended(i);
        }
        out.finished();
        if (c.text.isValidUtf8())
            return c;
        // Bytes of another encoding: as their values read them, with replacement characters.
        c.text.clear();
        c.ends.clear();
        out.restart();
    }
    if (r && kind != FieldKind::String && kind != FieldKind::Other) {
        // Numbers and dates from the database's text straight into the column.
        for (int i = 0; i < rows; ++i) {
            const int len = PQgetlength(r, i, index);
            if (len != 0 || !PQgetisnull(r, i, index))
                out.cell(i, PQgetvalue(r, i, index), len, kind);
            out.ended(i);
        }
        out.finished();
        return c;
    }
    for (int i = 0; i < rows; ++i) {
        out.put(i, value(i, index));
        out.ended(i);
    }
    out.finished();
    return c;
}

qint64 RecordsetColumn::number(qsizetype row) const
{
    return qFromLittleEndian<qint64>(values.constData() + row * 8);
}

double RecordsetColumn::fraction(qsizetype row) const
{
    const qint64 bits = number(row);
    double f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

quint32 RecordsetColumn::end(qsizetype row) const
{
    return qFromLittleEndian<quint32>(ends.constData() + row * 4);
}

QString RecordsetColumn::string(qsizetype row) const
{
    const quint32 from = start(row);
    return QString::fromUtf8(text.constData() + from, end(row) - from);
}

QDateTime RecordsetColumn::date(qsizetype row) const
{
    return QDateTime::fromMSecsSinceEpoch(number(row), Qt::UTC);
}

bool Recordset::isOpen() const { return d && d->open; }

void Recordset::close()
{
    if (d) {
        d->open = false;
        d->result.reset();
        d->rows.clear();
        d->columns.clear();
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

namespace {

// A name not met at its address before: by its spelling, then by comparing the names. Kept out
// of line so that the look-up by address, done for nearly every value read, stays small.
Q_NEVER_INLINE int lookUpName(detail::RecordsetData &d, const QString &name)
{
    // Callers read the same few spellings row after row; remember each one.
    const auto hit = d.lookups.constFind(name);
    if (hit != d.lookups.constEnd()) {
        // Only literal (static) text keeps its address for good.
        if (!const_cast<QString &>(name).data_ptr().isMutable() && !name.isEmpty()
            && d.byAddress.size() < 32)
            d.byAddress.append({name.constData(), *hit});
        return *hit;
    }
    int found = -1;
    for (qsizetype i = 0; i < d.names.size(); ++i)
        if (d.names[i].compare(name, Qt::CaseInsensitive) == 0) {
            found = int(i);
            break;
        }
    if (d.lookups.size() < 256)
        d.lookups.insert(name, found);
    return found;
}

} // namespace

int Recordset::fieldIndex(const QString &name) const
{
    if (!d)
        return -1;
    const QChar *chars = name.constData();
    const qsizetype known = d->byAddress.size();
    const qsizetype from = d->lastAddress.load(std::memory_order_relaxed);
    for (qsizetype k = 0; k < known; ++k) {
        qsizetype at = from + k;
        if (at >= known)
            at -= known;
        if (d->byAddress[at].first == chars) {
            d->lastAddress.store(at + 1 < known ? at + 1 : 0, std::memory_order_relaxed);
            return d->byAddress[at].second;
        }
    }
    return lookUpName(*d, name);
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
        raiseItemNotFound(name);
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
        raiseItemNotFound();
    if (!d->result && column < d->columns.size()) {
        // Read through const access only: several threads may read one recordset at once, and
        // a non-const look-up would copy a shared list under the others' feet.
        const RecordsetColumn &c = d->columns.at(column);
        switch (Variant::Type(uchar(c.types[row]))) {
        case Variant::Type::Boolean:
            return Variant(c.number(row) != 0);
        case Variant::Type::Long:
            return Variant(c.number(row));
        case Variant::Type::Currency:
            return Variant::currencyFromScaled(c.number(row));
        case Variant::Type::Double:
            return Variant(c.fraction(row));
        case Variant::Type::String:
            return Variant(c.string(row));
        case Variant::Type::Date:
            return Variant(c.date(row));
        case Variant::Type::Null:
            return Variant::null();
        default:
            return {};
        }
    }
    if (!d->result)
        return column < d->rows.at(row).size() ? d->rows.at(row).at(column) : Variant::null();
    PGresult *r = d->result.get();
    // A null has no bytes: only an empty value needs the question asked.
    const int len = PQgetlength(r, row, column);
    if (len == 0 && PQgetisnull(r, row, column))
        return Variant::null();
    return detail::convert(PQgetvalue(r, row, column), len, std::as_const(d->kinds).at(column));
}

} // namespace quiv
