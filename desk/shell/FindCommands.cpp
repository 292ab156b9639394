/*
 * Turns a find key into a prompt, a look-up statement and an opened window. Most keys are rows of
 * one table and share findByReference, which builds the statement, reads the first row found,
 * stores its ID in the shared gSelectedID and hands the same ID to the window. The box search and
 * the log adjustment have flows of their own and show a modal form instead. Callers are expected
 * to ask available before run, because run does not test again that the service callbacks are set.
 */
#include "desk/shell/FindCommands.h"

#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/AvailabilityRefresh.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/Globals.h"
#include "desk/shell/KeyedTable.h"
#include "platform/dialogs/Dialogs.h"

#include <cmath>
#include <limits>

namespace quiv::desk {
namespace {

using Icon = Dialogs::Icon;

// These two keys are not in the look-up table, so handles, available and run test them separately;
// a further key with its own flow needs a branch in all three.
const char *const kBoxFind = "BoxFind";
const char *const kAdjustLog = "AdjustLog";

// A typed number: the text as a number in the C locale, blanks around it allowed.
bool typedNumber(const QString &typed, double &value)
{
    // Text such as "inf" or "nan" can convert successfully, hence the extra finite test. "1e3" is
    // accepted as 1000, while "12,5" is refused because the C locale wants a point.
    bool ok = false;
    value = typed.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

// Only a reference to the services is kept, so they must outlive this object; a callback set later
// is seen by the next call.
FindCommands::FindCommands(const ContextServices &services) : m_s(services) {}

// Null for a key without a row. The table is static, so a returned entry stays valid after the
// call. Two rows may share a window: LocationFind and PalletFind both open the pallet inquiry and
// differ there only by their mode.
const FindCommands::Lookup *FindCommands::lookupOf(const QString &key)
{
    static const Lookup lookups[] = {
        {"AgencyFind", "Find Agency", "Enter an Agency Ref to find.", window::kAgencyAR,
         "AgencyInquiry", "Agency not on file!"},
        {"DonorFind", "Find Donor", "Enter an Donor Ref to find.", window::kDonorList,
         "DonorInquiry", "Donor not on file!"},
        {"GrantFind", "Find Grant", "Enter an Grant Ref to find.", window::kGrantList,
         "GrantInquiry", "Grant not on file!"},
        {"ReceiptFind", "Find Receipt", "Enter a Log Ref to find.", window::kReceiptInquiry,
         "ReceiptInquiry", "Log not on file!"},
        {"LocationFind", "Find Location", "Enter a Location Ref to find.", window::kPalletInquiry,
         "LocationInquiry", "Location not on file!"},
        {"PalletFind", "Find Pallet", "Enter a Pallet ID to find.", window::kPalletInquiry,
         "PalletInquiry", "Pallet not on file!"},
        {"OrderFind", "Find Order", "Enter an Order Ref to find.", window::kOrderInquiry,
         "OrderInquiry", "Order not on file!"},
        {"InvoiceFind", "Find Invoice", "Enter an Invoice # to find.", window::kOrderInquiry,
         "OrderInquiry", "Invoice not on file!"},
        {"ProductFind", "Find Product", "Enter a Product Ref to find.", window::kProductList,
         "ProductInquiry", "Product not on file!"},
    };
    return entryOf(lookups, key);
}

bool FindCommands::handles(const QString &key)
{
    return lookupOf(key) || key == QLatin1String(kBoxFind) || key == QLatin1String(kAdjustLog);
}

// True only when the target window is registered and the callbacks the command calls untested are
// set. A new unconditional callback in one of the flows has to be added here too.
// refreshOrderLineLogs is left out because adjustLog tests it itself.
bool FindCommands::available(const QString &key) const
{
    const FormRegistry &forms = m_s.registry();
    if (key == QLatin1String(kBoxFind))
        return forms.has(QLatin1String(window::kPlacement)) && bool(m_s.showModal);
    if (key == QLatin1String(kAdjustLog))
        return forms.has(QLatin1String(window::kReceiptLine)) && bool(m_s.showModal)
               && bool(m_s.orderLineProduct) && bool(m_s.hasPermission);
    const Lookup *l = lookupOf(key);
    if (!l || !forms.has(QLatin1String(l->window)))
        return false;
    if (key == QLatin1String("ProductFind"))
        return bool(m_s.findProduct);
    if (key == QLatin1String("InvoiceFind"))
        return bool(m_s.depositAgencyChosen);
    return true;
}

void FindCommands::run(const QString &key, ContextRoute route)
{
    if (key == QLatin1String(kBoxFind)) {
        boxFind();
    } else if (key == QLatin1String(kAdjustLog)) {
        adjustLog();
    } else if (const Lookup *l = lookupOf(key)) {
        findByReference(*l, route);
    }
}

QString FindCommands::lookupStatement(const QString &key, const QString &typed,
                                      ContextRoute route) const
{
    const QString ref = sql::text(typed);
    if (key == QLatin1String("AgencyFind"))
        return QStringLiteral("SELECT AgencyID FROM tblAgency WHERE AgencyRef = ") + ref;
    if (key == QLatin1String("DonorFind"))
        return QStringLiteral("SELECT DonorID FROM tblDonor WHERE DonorRef = ") + ref;
    if (key == QLatin1String("GrantFind"))
        return QStringLiteral("SELECT GrantID FROM tblGrant WHERE GrantRef = ") + ref;
    if (key == QLatin1String("ReceiptFind"))
        return QStringLiteral("SELECT LogID FROM tblLog WHERE LogRef = ") + ref;
    if (key == QLatin1String("OrderFind") || key == QLatin1String("InvoiceFind"))
        return QStringLiteral("SELECT OrderID, AgencyID FROM tblOrder WHERE OrderRef = ") + ref;
    // A location is found by the beginning of its name or reference, within the current warehouse
    // only: "A1" searches for 'A1%'. Several locations may match, and findByReference then takes
    // the first row.
    if (key == QLatin1String("LocationFind")) {
        const QString like = sql::text(typed + QLatin1Char('%'));
        // Both values go into one arg call, which fills the places in a single pass; with two
        // chained calls a typed "%2" would itself be replaced.
        return QStringLiteral("SELECT LocationID FROM tblLocation WHERE (LocationName LIKE %1 "
                              "OR LocationRef LIKE %1) AND WarehouseID = %2")
            .arg(like, sql::number(qint64(m_s.globals->gWarehouseID)));
    }
    if (key == QLatin1String("PalletFind")) {
        double number = 0;
        if (!typedNumber(typed, number))
            return {};
        // Pallet 0 stands for "no pallet": it is never found.
        const QString n = sql::number(number);
        // Each part of the statement is filled by its own arg call before being joined. UNION
        // drops duplicates, so a pallet present in both tables still gives one row.
        QString statement =
            QStringLiteral(
                "SELECT PalletID FROM tblLogDetDet WHERE PalletID = %1 AND PalletID <> 0")
                .arg(n);
        // A pallet of finished food boxes only is found from the pop-up menu.
        if (route == ContextRoute::PopUp)
            statement += QStringLiteral(" UNION SELECT PalletID FROM tblFoodBoxInv WHERE "
                                        "PalletID = %1 AND PalletID <> 0")
                             .arg(n);
        return statement;
    }
    return {};
}

bool FindCommands::open(const QString &statement, Recordset &rows) const
{
    m_s.data->GetRst_Static(statement, rows);
    return !rows.eof();
}

void FindCommands::notFound(const QString &message) const
{
    // The pointer goes back first, so that it is not left switched on while the message is up.
    m_s.setPointer(false);
    m_s.dlg().inform(message, {}, Icon::Information);
}

// Runs one table row from prompt to window. The route matters for the product prompt, the mode
// given to findProduct and the tables searched for a pallet.
void FindCommands::findByReference(const Lookup &l, ContextRoute route)
{
    const QString key = QLatin1String(l.key);
    const bool productFind = key == QLatin1String("ProductFind");
    const QString prompt = productFind && route == ContextRoute::Interop
                               ? QStringLiteral("Enter an Product Ref to find.")
                               : QLatin1String(l.prompt);
    const QString typed = m_s.dlg().input(prompt, QLatin1String(l.title));
    if (typed.isEmpty())
        return;
    double number = 0;
    // Only pallets need a number; the other references are compared as text. Testing here also
    // keeps lookupStatement from returning an empty statement for a pallet.
    if (key == QLatin1String("PalletFind") && !typedNumber(typed, number)) {
        m_s.dlg().inform(QStringLiteral("Numbers only!"), {}, Icon::Information);
        return;
    }
    // From here on, each early return has to switch the pointer back, either directly or through
    // notFound.
    m_s.setPointer(true);
    QString statement;
    // findProduct resolves the typed text to an ID, and a false answer ends the search without a
    // message from here. The ID is then looked up again, so that products join the common path
    // below with a row to read.
    if (productFind) {
        long productID = 0;
        const QString mode =
            route == ContextRoute::PopUp ? QStringLiteral("ProductFind") : QString();
        if (!m_s.findProduct(typed, productID, mode)) {
            m_s.setPointer(false);
            return;
        }
        statement = QStringLiteral("SELECT ProductID FROM tblProduct WHERE ProductID = ")
                    + sql::number(qint64(productID));
    } else {
        statement = lookupStatement(key, typed, route);
    }
    Recordset rows;
    if (!open(statement, rows)) {
        notFound(QLatin1String(l.notFound));
        return;
    }
    Globals &g = *m_s.globals;
    const bool order = key == QLatin1String("OrderFind") || key == QLatin1String("InvoiceFind");
    if (order) {
        // A null agency is treated like 0, and the order is refused before gSelectedID changes.
        const Variant agency = rows.Fields(QStringLiteral("AgencyID"));
        const long agencyID = agency.isNull() ? 0 : long(agency.toLong());
        if (agencyID == 0) {
            m_s.setPointer(false);
            m_s.dlg().inform(QStringLiteral("AgencyID is 0! Call ZARN immediately!"), {},
                             Icon::Critical);
            return;
        }
        // Set before the callback is asked, so gSelectedID names the invoice's order even when no
        // inquiry opens.
        g.gSelectedID = long(rows.Fields(QStringLiteral("OrderID")).toLong());
        if (key == QLatin1String("InvoiceFind") && !m_s.depositAgencyChosen(agencyID)) {
            // The cash receipt had no agency yet: it takes the invoice's; no inquiry opens.
            m_s.setPointer(false);
            return;
        }
    } else {
        // Reads by position, which lets one line serve every ID column; the look-up statements
        // must keep the ID as their first column.
        g.gSelectedID = long(rows.Fields(0).toLong());
    }
    if (!m_s.registry().has(QLatin1String(l.window))) {
        m_s.setPointer(false);
        return;
    }
    // The ID travels both in the global and in the request. The mode tells a window used by
    // several finds what kind of ID it is getting.
    OpenRequest request;
    request.selected = Variant(qint64(g.gSelectedID));
    request.pass.insert(QStringLiteral("Mode"), QLatin1String(l.mode));
    m_s.registry().open(QLatin1String(l.window), request);
}

void FindCommands::boxFind()
{
    const QString typed =
        m_s.dlg().input(QStringLiteral("Enter an Box Number to find."), QStringLiteral("Find Box"));
    if (typed.isEmpty())
        return;
    double number = 0;
    if (!typedNumber(typed, number)) {
        m_s.dlg().inform(QStringLiteral("Numbers only!"), {}, Icon::Information);
        return;
    }
    m_s.setPointer(true);
    // Rounds to a whole number, by default with halves going to the even neighbour: "12.5" looks
    // for box 12 and "13.5" for box 14.
    number = std::nearbyint(number);
    Recordset rows;
    // Tested before the number is cast to an integer. Typing 3000000000 exceeds 2147483647, so no
    // statement runs and the box is reported as not on file.
    const bool inRange = number >= std::numeric_limits<qint32>::min()
                         && number <= std::numeric_limits<qint32>::max();
    if (inRange) {
        m_s.data->GetRst_Static(
            QStringLiteral("SELECT tblLogDetDet.LogID, tblLogDetDet.ProductID, "
                           "tblLogDetDet.ProductCatID, tblProduct.ProductName FROM tblLogDetDet "
                           "INNER JOIN tblProduct ON tblLogDetDet.ProductID = tblProduct.ProductID "
                           "WHERE tblLogDetDet.LogDetDetID = ")
                + sql::number(qint64(number)),
            rows);
    }
    m_s.setPointer(false);
    // The range is tested first, so the recordset is not asked for its end when it was never
    // opened.
    if (!inRange || rows.eof()) {
        m_s.dlg().inform(QStringLiteral("Box Number not on file!"), {}, Icon::Information);
        return;
    }
    OpenRequest request;
    request.selected = Variant(qint64(number));
    request.pass.insert(QStringLiteral("PassSelectedAuditYN"), false);
    request.pass.insert(QStringLiteral("PassSelectedLog"),
                        rows.Fields(QStringLiteral("LogID")).toLong());
    request.pass.insert(QStringLiteral("PassSelectedProductCatID"),
                        rows.Fields(QStringLiteral("ProductCatID")).toLong());
    request.pass.insert(QStringLiteral("PassSelectedProductID"),
                        rows.Fields(QStringLiteral("ProductID")).toLong());
    // create may return null, in which case nothing is shown.
    if (QWidget *form = m_s.registry().create(QLatin1String(window::kPlacement), request))
        m_s.showModal(form);
}

// Works from the current order line: its product, category and warehouse limit which receipts may
// be adjusted. The receipt is either the one already selected or one asked for by reference, and
// its lines are recomputed after the form.
void FindCommands::adjustLog()
{
    long productID = 0;
    long productCatID = 0;
    long warehouseID = 0;
    if (!m_s.orderLineProduct(productID, productCatID, warehouseID)) {
        m_s.dlg().inform(QStringLiteral("Select a product first!"), {}, Icon::Information);
        return;
    }
    if (!m_s.hasPermission(QStringLiteral("mnuMaintReceipt"), true))
        return;
    QString statement =
        QStringLiteral("SELECT tblLog.LogID, tblLogDet.ProductID, tblLogDet.ProductCatID FROM "
                       "tblLog INNER JOIN tblLogDet ON tblLog.LogID = tblLogDet.LogID WHERE "
                       "tblLog.WarehouseID = %1 AND tblLogDet.ProductID = %2 AND "
                       "tblLogDet.ProductCatID = %3")
            .arg(sql::number(qint64(warehouseID)), sql::number(qint64(productID)),
                 sql::number(qint64(productCatID)));
    // Copied because the global could change while the form is up, and the refresh at the end
    // depends on how the receipt was picked. With 15 selected the statement gains "AND
    // tblLog.LogID = 15" and no prompt appears; with 0 the user is asked.
    const long chosen = m_s.globals->gSelectedID;
    if (chosen != 0) {
        statement += QStringLiteral(" AND tblLog.LogID = ") + sql::number(qint64(chosen));
    } else {
        const QString typed = m_s.dlg().input(QStringLiteral("Enter the Log Ref to Adjust."),
                                              QStringLiteral("Adjust Log"));
        if (typed.isEmpty())
            return;
        // Appended after the places were filled, so a "%1" in the typed text stays as typed.
        statement += QStringLiteral(" AND tblLog.LogRef = ") + sql::text(typed);
    }
    m_s.setPointer(true);
    Recordset rows;
    // A chosen receipt row that no longer matches the line is answered like a typed one.
    if (!open(statement, rows)) {
        notFound(QStringLiteral("Log not on file or not available!"));
        return;
    }
    // Taken from the row because a typed reference gives no ID of its own; both ways of picking a
    // receipt continue from here alike.
    const long logID = long(rows.Fields(QStringLiteral("LogID")).toLong());
    OpenRequest request;
    request.selected = Variant(qint64(logID));
    request.pass.insert(QStringLiteral("PassSelectedProductID"),
                        rows.Fields(QStringLiteral("ProductID")).toLong());
    request.pass.insert(QStringLiteral("PassSelectedProductCatID"),
                        rows.Fields(QStringLiteral("ProductCatID")).toLong());
    if (QWidget *form = m_s.registry().create(QLatin1String(window::kReceiptLine), request))
        m_s.showModal(form);
    m_s.setPointer(true);
    // Must follow the modal form so that it works on what the form saved; it also runs when no
    // form was created.
    stock::recomputeReceiptLines(*m_s.data, qint64(logID));
    // Only a receipt picked by selection leads to a refresh of the order line's logs, and only if
    // that optional callback is set.
    if (chosen != 0 && m_s.refreshOrderLineLogs)
        m_s.refreshOrderLineLogs();
    m_s.setPointer(false);
}

} // namespace quiv::desk
