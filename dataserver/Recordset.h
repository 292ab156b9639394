#pragma once

#include "dataserver/Variant.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include <memory>

struct pg_result;

namespace quiv {

class Recordset;
class PgConnection;

namespace detail {
struct RecordsetData;
Recordset recordsetFromResult(pg_result *result, PgConnection *origin);
} // namespace detail

// One column of a result kept in arrays, as it arrives whole from elsewhere (the engine's bus)
// and as a result gives it away (Recordset::column). All numbers little-endian.
struct RecordsetColumn
{
    // The column's own type (Recordset::fieldKind), whatever its rows hold; String for a type
    // of no other kind.
    Variant::Type type = Variant::Type::String;
    // A Variant::Type a row; 1 (Null) marks a row without a value.
    QByteArray types;
    // 8 bytes a row: qint64 for Boolean (0 or 1), Long and Currency (in ten-thousandths), an
    // IEEE 754 double for Double, milliseconds since 1970 for a Date (its clock time taken as
    // UTC), 0 for the others. Empty when no row has such a value.
    QByteArray values;
    // The UTF-8 texts of the String rows, one after another (a Date that came as text keeps it
    // here, unread).
    QByteArray text;
    // A quint32 a row: where the row's text ends in `text` (a row without text ends where the
    // row before it does). Empty when no row has text.
    QByteArray ends;

    qint64 number(qsizetype row) const;
    double fraction(qsizetype row) const;
    QString string(qsizetype row) const;
    QDateTime date(qsizetype row) const;
    quint32 end(qsizetype row) const;
    quint32 start(qsizetype row) const { return row ? end(row - 1) : 0; }
};

// A client-side, static, read-only result: fields by name (letter case ignored), EOF, moves,
// record count. A handle: copies share rows and position, as the original's object references do.
class Recordset
{
public:
    enum class FieldKind { Long, Double, Currency, Boolean, Date, String, Other };

    Recordset();
    // A result built in the program, for tests and for rows that do not come from a query.
    static Recordset fromRows(const QStringList &columns, const QList<QList<Variant>> &rows);
    // A result kept as its columns came, each value made when it is read. The columns hold
    // `rows` types each and their arrays as RecordsetColumn describes them (the caller checks).
    static Recordset fromColumns(const QStringList &names, QList<RecordsetColumn> columns,
                                 int rows);
    // A column's values in arrays, as fromColumns takes them.
    RecordsetColumn column(int index) const;

    bool isOpen() const;
    void close();

    bool eof() const;
    bool bof() const;
    int RecordCount() const;
    int AbsolutePosition() const; // 1-based; 0 when on no row
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(int rows);
    void setAbsolutePosition(int position); // 1-based

    int FieldCount() const;
    QString FieldName(int index) const;
    FieldKind fieldKind(int index) const;
    // Index of the named column, -1 when the result has none.
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    // Value of a column on the current row. An unknown name raises error 3265, no current row 3021.
    Variant Fields(const QString &name) const;
    Variant Fields(int index) const;
    Variant operator[](const QString &name) const { return Fields(name); }
    // Value at any row, 0-based, without moving.
    Variant value(int row, int column) const;

private:
    friend Recordset detail::recordsetFromResult(pg_result *, PgConnection *);
    explicit Recordset(std::shared_ptr<detail::RecordsetData> d);
    void requireRow() const;

    std::shared_ptr<detail::RecordsetData> d;
};

} // namespace quiv
