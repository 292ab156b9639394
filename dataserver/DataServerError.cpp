#include "dataserver/DataServerError.h"

namespace quiv {

ErrorKind classifySqlState(const QString &sqlState)
{
    // A protocol violation (08P01) is a request the server could not read, a statement given
    // the wrong number of values among them: the session goes on, and the same request would
    // fail again. Only a connection that is really gone says it was lost (see kind()).
    if ((sqlState.startsWith(QLatin1String("08")) && sqlState != QLatin1String("08P01"))
        || sqlState == QLatin1String("57P01") || sqlState == QLatin1String("57P02")
        || sqlState == QLatin1String("57P03"))
        return ErrorKind::ConnectionLost;
    if (sqlState == QLatin1String("23505"))
        return ErrorKind::UniqueViolation;
    if (sqlState == QLatin1String("23514"))
        return ErrorKind::CheckViolation;
    if (sqlState == kInvalidTextState || sqlState == QLatin1String("22P05"))
        return ErrorKind::InvalidText;
    if (sqlState == QLatin1String("40001") || sqlState == QLatin1String("40P01"))
        return ErrorKind::Retryable;
    return ErrorKind::Statement;
}

DataServerError::DataServerError(long number, QString source, QString description, QString sqlState,
                                 QString statement)
    : std::runtime_error((source + QLatin1String(": ") + QString::number(number)
                          + QLatin1String(" - ") + description)
                             .toStdString()),
      m_number(number), m_source(std::move(source)), m_description(std::move(description)),
      m_sqlState(std::move(sqlState)), m_statement(std::move(statement))
{}

ErrorKind DataServerError::kind() const
{
    // Raised for a connection found bad, whatever state the server's last words had.
    if (m_number == err::ConnectionFailed)
        return ErrorKind::ConnectionLost;
    return classifySqlState(m_sqlState);
}

DataServerError DataServerError::withSource(const QString &source) const
{
    return DataServerError(m_number, source, m_description, m_sqlState, m_statement);
}

QString DataServerError::display() const
{
    // The error number is the program's, not the user's: the description says what happened.
    if (!m_description.trimmed().isEmpty())
        return m_description;
    return QStringLiteral("The operation could not be completed (error %1).").arg(m_number);
}

} // namespace quiv
