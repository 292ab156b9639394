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

// A client-side, static, read-only result: fields by name (letter case ignored), EOF, moves,
// record count. A handle: copies share rows and position, as the original's object references do.
// One column of a result that arrived whole from elsewhere (the engine's bus): the type of each
// row's value (a Variant::Type) and the values by type, in row order.
struct RecordsetColumn
{
    QByteArray types;
    QList<qint64> numbers;   // Boolean (0 or 1), Long, Currency in ten-thousandths
    QList<double> fractions; // Double
    QStringList texts;       // String
    QList<QDateTime> dates;  // Date
};

class Recordset
{
public:
    enum class FieldKind { Long, Double, Currency, Boolean, Date, String, Other };

    Recordset();
    // A result built in the program, for tests and for rows that do not come from a query.
    static Recordset fromRows(const QStringList &columns, const QList<QList<Variant>> &rows);
    // A result kept as its columns came, each value made when it is read. The columns hold
    // `rows` types each and as many values of each type as their types name.
    static Recordset fromColumns(const QStringList &names, QList<RecordsetColumn> columns,
                                 int rows);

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
