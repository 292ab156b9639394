#pragma once

#include <QString>

namespace quiv {
class PgConnection;
}

namespace quiv::gl {

// The general-ledger package keeps its tables in a schema beside the business schema: the
// business schema's name with "quivdata" replaced by "rivari".
QString ledgerSchemaName(const QString &businessSchema);
// That schema as a quoted identifier, for the business connection `c`.
QString ledger(const PgConnection &c);
// `statement` with each %1 standing for that schema (the one piece composed into it).
QString inLedger(const PgConnection &c, const QString &statement);
// True when the ledger's company table is there.
bool ledgerExists(PgConnection &c);
// Makes the ledger's tables that are missing (a site without the package, and tests); never
// changes a table the package made.
void createLedgerSchema(PgConnection &c);
// The statement that adds the index a posting finds an entry's header by: without it each
// posted entry reads the ledger's whole history. Run by the upgrade too, for ledgers made before.
QString ledgerLookupIndex(const PgConnection &c);

} // namespace quiv::gl
