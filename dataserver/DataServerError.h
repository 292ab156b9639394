#pragma once

#include <QString>

#include <stdexcept>

namespace quiv {

// Error numbers of the original's data-access layer that callers tell apart.
namespace err {
constexpr long InvalidProcedureCall = 5;
constexpr long TypeMismatch = 13;
constexpr long InvalidUseOfNull = 94;
constexpr long NoCurrentRecord = 3021;
constexpr long ItemNotFound = 3265;
constexpr long ConnectionFailed = -2147467259; // 0x80004005
constexpr long StatementFailed = -2147217900;  // 0x80040E14
constexpr long RowChanged = -2147217864;       // 0x80040E38
} // namespace err

// Source name of errors raised by the database layer itself.
inline const QString kProviderSource = QStringLiteral("PostgreSQL");

// What a failure means to the code that handles it; every decision about a failure (retry,
// reconnect, message) goes through this one classification.
enum class ErrorKind {
    Statement,       // the statement failed on its own: report it
    UniqueViolation, // a key already exists (23505)
    CheckViolation,  // a CHECK refused the value (23514), a flag outside 0/1 among them
    InvalidText,     // a text the database cannot hold (a NUL character, a bad encoding)
    Retryable,       // serialization failure or deadlock (40001, 40P01): run the whole unit again
    ConnectionLost,  // SQLSTATE class 08 but 08P01, a server shut-down, a dead connection
};

ErrorKind classifySqlState(const QString &sqlState);

// SQLSTATE of a text refused before it reached the server (as the server itself names it).
inline const QString kInvalidTextState = QStringLiteral("22021");

// The one error type of the data server: number, source and description as the original's error
// convention has them, plus the SQLSTATE and statement for diagnosis.
class DataServerError : public std::runtime_error
{
public:
    DataServerError(long number, QString source, QString description, QString sqlState = {},
                    QString statement = {});

    long number() const { return m_number; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }
    const QString &sqlState() const { return m_sqlState; }
    const QString &statement() const { return m_statement; }
    ErrorKind kind() const;
    // A failure that is gone when the same read-only work runs again on a sound connection.
    bool isTransient() const
    {
        const ErrorKind k = kind();
        return k == ErrorKind::Retryable || k == ErrorKind::ConnectionLost;
    }

    // The same failure raised again under another source.
    DataServerError withSource(const QString &source) const;

    // The failure as a message shows it: its description, without the error number.
    QString display() const;

private:
    long m_number;
    QString m_source;
    QString m_description;
    QString m_sqlState;
    QString m_statement;
};

} // namespace quiv
