#pragma once

#include <QString>

#include <stdexcept>

namespace quiv::reports {

// A failure of a report run: a number and a description, as the report component raised them.
class ReportError : public std::runtime_error
{
public:
    enum Number : long {
        FileNotFound = 20507,  // the report file is missing or cannot be read
        BadDefinition = 20510, // the report file is not a report definition
        BadFormula = 20515,    // the selection formula cannot be read
        DatabaseError = 20599, // the query failed
        OutputFailed = 20520,  // the printer or the export file could not be written
        BadRequest = 20530,    // a mode or value the component does not know
        Cancelled = 20545,     // the user cancelled the print dialog: nothing was printed
    };

    ReportError(long number, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number),
          m_description(description)
    {}
    long number() const { return m_number; }
    const QString &description() const { return m_description; }

private:
    long m_number;
    QString m_description;
};

} // namespace quiv::reports
