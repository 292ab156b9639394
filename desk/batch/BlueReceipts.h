#pragma once

#include "desk/batch/BatchFrame.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

// The receipts file of the national food-bank network ("blue receipts"): the unsent receipt
// lines of a date range, checked, reported, written one receipt per line (eight receipt lines
// to a line), marked sent and e-mailed.
namespace quiv::desk::batch {

// Writes comma-separated records: a field that holds a comma, a double quote or a line break is
// quoted, with its quotes doubled; every record ends with CR LF.
class CsvWriter
{
public:
    explicit CsvWriter(QIODevice &out) : m_out(out) {}
    void write(const QStringList &fields);
    static QString field(const QString &value);

private:
    QIODevice &m_out;
};

// The text without characters below 32; carriage return and line feed stay when asked.
QString Strip_ControlChars(const QString &text, bool keepLineBreaks);

// The network's item code of a national category name ("03 Beverages" -> "BEV"); empty for a
// name not in the table.
QString itemCode(const QString &faType);

// The whole action of the Actions menu.
void Send_BlueReceiptsFile(const BatchServices &s);

} // namespace quiv::desk::batch
