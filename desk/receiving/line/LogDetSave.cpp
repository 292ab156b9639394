/*
 * Takes an edited receipt line from the form to the database in two stages. The first checks the
 * boxes against freshly read settings, puts its questions to the user and records the outcome in a
 * Plan; the second carries out that Plan in one transaction. Inside the transaction the stock
 * moves first, then the line row is written, then debit memos and receipts get their own
 * follow-up. Code there refuses by throwing, and writeLine turns the exception into a message and
 * leaves the form ready for another attempt. The member m_line is the loaded row that differences
 * are measured against, until the write replaces it with the stored one.
 */
#include "desk/receiving/line/LogDetLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/LineStock.h"
#include "desk/common/Access.h"
#include "desk/common/Numbers.h"
#include "desk/common/ProductWeight.h"
#include "desk/receiving/line/LogDetFields.h"
#include "desk/receiving/line/LogDetQueries.h"
#include "desk/receiving/line/LogDetShared.h"
#include "platform/text/TextFormats.h"

#include <cmath>

// The save of a receipt line: its checks, then the line, its stock and journal in one
// transaction.
namespace quiv::desk::receiving {

namespace Q = LogDetQueries;
using common::EditMode;
using Icon = Dialogs::Icon;
using namespace logdet;

// Carries the decisions from the checks to the write, so that the user is asked nothing while the
// transaction holds its locks. Everything is settled before writeLine starts except lockHolder,
// which writeFields fills in.
struct LogDetLogic::Plan
{
    bool isNew = false;
    bool clearApproval = false;
    bool updateDV = false;
    bool updateUC = false;
    // Goes by the unit weight as formatted with 3 places, not by the raw text; it decides whether
    // the product master is written.
    bool weightChanged = false;
    double newUnitWeight = 0;
    bool lineChanged = false; // a received quantity or weight change of an existing line
    // Already rounded to whole units: a typed 12.3 is held as 12. Filled only for existing Receipt
    // and PreReceipt lines.
    long newQty = 0;
    double newWeight = 0;
    QString lockHolder; // a new line's lock held by someone else
    bool periodOverride = false; // the user overrode the closed period for this save
};

namespace {

// The columns of the settings row the save goes by.
const QStringList kLineSettings{QStringLiteral("MaxQuantity"),
                                QStringLiteral("MaxFoodbankCost"),
                                QStringLiteral("MaxDonorValue"),
                                QStringLiteral("MaxPrice"),
                                QStringLiteral("MaxUnitWeight"),
                                QStringLiteral("MaxReceivedWeight"),
                                QStringLiteral("TransCloseDate"),
                                QStringLiteral("TransEndDate"),
                                QStringLiteral("PromptUpdateProductDVUC"),
                                QStringLiteral("PostDonated"),
                                QStringLiteral("ShowVAP"),
                                QStringLiteral("AllowChangesToConfirmedReceipts")};

} // namespace

// Runs the checks in order and stops at the first that fails; false means either a refusal or a
// user who backed out. It also edits the boxes on the way (blank quantities, VAP text, a donor
// value put back), and writeFields later reads those same boxes. Edits made before a later refusal
// stay on the form.
bool LogDetLogic::checks(Plan &plan)
{
    const QString type = logType();
    // The settings row that Save_frmLogDet read just before this call. If there is no row, each
    // limit comes back null.
    const Recordset &fb = m_held.row();
    auto limit = [&fb](const char *col) -> Variant {
        return fb.eof() ? Variant::null() : fb.Fields(QString::fromLatin1(col));
    };
    // A null limit means no limit, and the limit itself is still allowed: with a limit of 500, 500
    // passes and 501 is refused.
    auto over = [](double v, const Variant &lim) { return !lim.isNull() && v > lim.toDouble(); };

    // C1
    if (m_r.cmbFields[kProduct].isNull() || m_r.cmbFields[kProduct].isEmpty())
        return refuse(QStringLiteral("Item No cannot be blank!"), comboBox(kProduct),
                      Icon::Warning);
    // C2
    if (plan.isNew
        && !Q::line(data().connection(), longOf(PassSelected), longOf(m_r.cmbFields[kProduct]),
                    longOf(m_r.cmbFields[kCategory]))
                .eof())
        return refuse(QStringLiteral("This Item and Category are already on this Log!"),
                      comboBox(kProduct), Icon::Warning);
    // C3, C4
    if (type == QLatin1String("PO") && m_r.txtFields[kQuantityRequested].isEmpty())
        m_r.txtFields[kQuantityRequested] = m_r.txtTag[kQuantityRequested] = QStringLiteral("0");
    // Must come before C5 and C7, which need a number to compare in the enabled box.
    if (m_look.txtEnabled[kQuantityReceived] && m_r.txtFields[kQuantityReceived].isEmpty())
        m_r.txtFields[kQuantityReceived] = QStringLiteral("0");
    // C5
    if (m_look.txtEnabled[kQuantityReceived]
        && over(amount(m_r.txtFields[kQuantityReceived]), limit("MaxQuantity")))
        return refuse(QStringLiteral("You cannot have a Quantity greater than ")
                          + limit("MaxQuantity").toString(),
                      textBox(kQuantityReceived), Icon::None);
    // C6
    if (m_r.cmbFields[kFaProductCat].isNull() || m_r.cmbFields[kFaProductCat].isEmpty())
        return refuse(QStringLiteral("FA Product Category cannot be blank!"),
                      comboBox(kFaProductCat), Icon::Warning);
    // C7
    if (m_look.txtEnabled[kQuantityReceived]) {
        // The sign is tested on the rounded quantity, as it will be stored. A typed 0.3 on a debit
        // memo therefore counts as 0 and passes, since zero is accepted for both signs.
        const double q = bankers(amountOrZero(m_r.txtFields[kQuantityReceived]));
        if (type == QLatin1String("DebitMemo") && q > 0)
            return refuse(QStringLiteral("Quantity must be a negative number!"),
                          textBox(kQuantityReceived), Icon::Warning);
        if (type != QLatin1String("DebitMemo") && q < 0)
            return refuse(QStringLiteral("Quantity must be a positive number!"),
                          textBox(kQuantityReceived), Icon::Warning);
    }
    // C8
    const bool purchased = truthy(productField("Purchased"));
    // One box holds either a food bank cost or a donor value; the product's Purchased flag decides
    // which limit and which wording apply.
    const Variant dvLimit = limit(purchased ? "MaxFoodbankCost" : "MaxDonorValue");
    if (over(amount(m_r.txtFields[kDonorValue]), dvLimit))
        return refuse((purchased ? QStringLiteral("You cannot have a Food Bank Cost greater than $")
                                 : QStringLiteral("You cannot have a Donor Value greater than $"))
                          + dvLimit.toString(),
                      m_look.txtEnabled[kDonorValue] ? textBox(kDonorValue) : QString(),
                      Icon::None);
    // C9
    struct Lim
    {
        // Index into txtFields, used both to read the text and to build the name of the box that
        // gets the focus.
        int box;
        const char *col;
        const char *text;
    };
    // The order of the rows decides which refusal the user sees when several boxes are over. Blank
    // boxes are skipped, and both prices share the MaxPrice limit.
    for (const Lim &l :
         {Lim{9, "MaxPrice", "You cannot have a Base Price greater than $"},
          Lim{11, "MaxPrice", "You cannot have an Override Price greater than $"},
          Lim{21, "MaxUnitWeight", "You cannot have a Unit Weight greater than "},
          Lim{18, "MaxReceivedWeight", "You cannot have a Received Weight greater than "}}) {
        if (m_r.txtFields[l.box].isEmpty())
            continue;
        if (over(amount(m_r.txtFields[l.box]), limit(l.col)))
            return refuse(QString::fromLatin1(l.text) + limit(l.col).toString(),
                          QStringLiteral("txtFields(%1)").arg(l.box), Icon::None);
    }
    // C10
    if (!m_r.txtFields[kVapValue].isEmpty()) {
        // Works on a copy without spaces, so "1 250" is judged as "1250". A box holding only
        // spaces ends up empty, which writeFields stores as 0.
        QString t = m_r.txtFields[kVapValue];
        t.remove(QLatin1Char(' '));
        if (!t.isEmpty() && !isAmount(t)) {
            m_r.txtFields[kVapValue] = t;
            return refuse(QStringLiteral("VAP must be numeric!"), textBox(kVapValue),
                          Icon::Warning);
        }
        // Commas are dropped only after the text has passed the test, so the box holds plain
        // digits when writeFields converts it.
        m_r.txtFields[kVapValue] = t.remove(QLatin1Char(','));
    }
    // C11
    if (m_r.chkFields[kPalletTagsPrinted]
        && (!isAmount(m_r.txtFields[kPallets]) || amount(m_r.txtFields[kPallets]) == 0))
        return refuse(QStringLiteral("Please enter the number of Pallets!"), textBox(kPallets),
                      Icon::Warning);
    // C12
    const Variant closeV = limit("TransCloseDate"), endV = limit("TransEndDate");
    // A null setting gives an invalid QDate, which leaves that side of the period open in the test
    // below.
    const QDate close = closeV.isNull() ? QDate() : closeV.toDate().date();
    const QDate end = endV.isNull() ? QDate() : endV.toDate().date();
    const QDate received = m_r.dtpFields[kReceiptDate];
    // Both boundary days lie outside the period. With a close date of 31 January and an end date
    // of 1 March, 1 February is the first accepted day and the last day of February the last one.
    if (received.isValid()
        && ((close.isValid() && received <= close) || (end.isValid() && received >= end))) {
        // An existing line that keeps its stored date is not stopped here, so its other fields can
        // still be edited; the next block looks after its quantities.
        const bool unchangedOld = !plan.isNew && m_line.isOpen() && !m_line.eof()
                                  && !m_line.Fields("ReceivedDate").isNull()
                                  && m_line.Fields("ReceivedDate").toDate().date() == received;
        if (!unchangedOld) {
            const QLocale l = common::uiLocale();
            dlg().inform(QStringLiteral("The Received Date is outside the period ")
                             + l.toString(close, QLocale::ShortFormat) + QStringLiteral(" to ")
                             + l.toString(end, QLocale::ShortFormat) + QLatin1Char('.'),
                         {}, Icon::None);
            // The question is put only when m_transOverride is set; otherwise the notice above is
            // the end of this save. A yes sets periodOverride, which makes writeFields record the
            // override beside the line.
            if (!m_transOverride
                || !dlg().askYesNoDefaultNo(
                    QStringLiteral("Do you want to override the close/end date?")))
                return false;
            plan.periodOverride = true;
        }
    }
    // An old line of a receipt or debit memo that the period closed over while the window was
    // open: its date and quantities are locked, as they are for a line opened in the closed
    // period.
    if (!plan.isNew && !m_transOverride && close.isValid() && m_line.isOpen() && !m_line.eof()
        && (type == QLatin1String("Receipt") || type == QLatin1String("DebitMemo"))
        && !m_line.Fields("ReceivedDate").isNull()
        && m_line.Fields("ReceivedDate").toDate().date() <= close) {
        // Compares with the stored row in the form in which it would be written: quantities
        // rounded to whole units, and weights with a tolerance of 1e-10 so that floating-point
        // noise does not count as a change.
        const bool quantitiesChanged = bankers(amountOrZero(m_r.txtFields[kQuantityReceived]))
                                           != m_line.Fields("QuantityReceived").toDouble()
                                       || std::abs(amountOrZero(m_r.txtFields[kReceivedWeight])
                                                   - m_line.Fields("ReceivedWeight").toDouble())
                                              > 1e-10
                                       || bankers(amountOrZero(m_r.txtFields[kQuantityRequested]))
                                              != m_line.Fields("QuantityRequested").toDouble();
        // Only a changed quantity or weight is refused; an edit to, say, the condition text of
        // such a line goes on.
        if (quantitiesChanged)
            return refuse(QStringLiteral("The Received Date of this line is in the closed "
                                         "period: its quantities can no longer be changed."),
                          QString(), Icon::Warning);
    }
    // C13
    if (type == QLatin1String("PO") && truthy(m_log.Fields("Approved"))) {
        // The tag holds the text as loaded or last saved. Two numbers are compared by value, so
        // "1,200" equals "1200.0"; otherwise the texts are compared, so a blank against "0" counts
        // as a change.
        auto changed = [this](int box) {
            const QString a = noCommas(m_r.txtFields[box]), b = noCommas(m_r.txtTag[box]);
            if (isAmount(a) && isAmount(b))
                return amount(a) != amount(b);
            return a != b;
        };
        const bool priceChanged =
            isAmount(noCommas(m_r.txtFields[kBasePrice]))
                    && isAmount(noCommas(m_r.txtTag[kBasePrice]))
                ? bankers(amount(noCommas(m_r.txtFields[kBasePrice])))
                      != bankers(amount(noCommas(m_r.txtTag[kBasePrice])))
                : noCommas(m_r.txtFields[kBasePrice]) != noCommas(m_r.txtTag[kBasePrice]);
        const bool needs = changed(4) || changed(5) || priceChanged || plan.isNew;
        // A user who holds this permission is not asked, and the approval stays in place.
        if (needs
            && !common::Check_Permission(m_s.common, QStringLiteral("mnuMaintPOApproval"), false)) {
            if (!dlg().askYesNoDefaultNo(
                    QStringLiteral("You have changed the Food Bank Cost, Quantity, Price or you "
                                   "are adding to this PO. This PO will require re-approval! Do "
                                   "you want to continue?")))
                return false;
            // Only noted here. The approval is cleared by writeFields in the same transaction as
            // the line, and the header is told after that has succeeded.
            plan.clearApproval = true;
        }
    }
    // C14
    const bool mixed = truthy(productField("MixedProduct"));
    // Reads the box at each call and must not be replaced by a stored result. With a tag of 1.25
    // and 1.40 typed, a No in C14 puts 1.25 back, and the later call for the product master then
    // finds no change and asks nothing.
    auto dvChanged = [this] {
        const QString a = noCommas(m_r.txtFields[kDonorValue]),
                      b = noCommas(m_r.txtTag[kDonorValue]);
        return isAmount(a) && isAmount(b) ? amount(a) != amount(b) : a != b;
    };
    if (type == QLatin1String("Receipt") && !mixed && dvChanged()) {
        // A tag that is not a number is treated as 0, both in the question and as the value a No
        // puts back.
        const double was = isAmount(m_r.txtTag[kDonorValue]) ? amount(m_r.txtTag[kDonorValue]) : 0;
        const Dialogs::Answer a = dlg().askYesNoCancel(
            QStringLiteral("The Donor Value/Food Bank Cost has been changed from ")
            + text::groupedNumber(was, 4) + QStringLiteral(" to ")
            + text::groupedNumber(amount(noCommas(m_r.txtFields[kDonorValue])), 4)
            + QStringLiteral("\r\n\r\nDo you want to keep this change?"));
        if (a == Dialogs::Answer::Cancel)
            return false;
        if (a == Dialogs::Answer::No)
            m_r.txtFields[kDonorValue] = text::groupedNumber(was, 4);
    }
    // C15
    if (type == QLatin1String("Receipt") && amountOrZero(m_r.txtFields[kQuantityReceived]) > 0
        && amountOrZero(m_r.txtFields[kReceivedWeight]) == 0 && mixed)
        return refuse(
            QStringLiteral("Since you entered a quantity for this mixed product, you must enter a "
                           "weight!"),
            textBox(kReceivedWeight), Icon::Warning);
    // C16 to C18: the product master's defaults, written with the line.
    if (!fb.eof() && truthy(fb.Fields("PromptUpdateProductDVUC"))) {
        // Read here only to decide what to ask. The answers are kept in the plan, and the master
        // is not updated until the line itself is written.
        const Recordset master =
            Q::productMaster(data().connection(), longOf(m_r.cmbFields[kProduct]));
        // A product without a master row, or a mixed product, gets neither question.
        if (!master.eof() && !truthy(master.Fields("MixedProduct"))) {
            const double dv = amount(noCommas(m_r.txtFields[kDonorValue]));
            // Asked only if this edit changed the value, the master holds something else, and the
            // product is flagged to use its default. Typing 2.00 over 1.80 when the master already
            // says 2.00 raises no question.
            if (dvChanged() && master.Fields("DefaultDonorValue").toDouble() != dv
                && truthy(master.Fields("UseProductDV"))) {
                // Cancel counts as No here: the line is still saved and only the master is left
                // alone. In C14, Cancel stops the whole save.
                plan.updateDV =
                    dlg().askYesNoCancel(
                        QStringLiteral("The Default Donor Value/Food Bank Cost in the Product "
                                       "master is ")
                        + text::groupedNumber(master.Fields("DefaultDonorValue").toDouble(), 2)
                        + QStringLiteral("\r\n\r\nDo you want to update the Product master?"))
                    == Dialogs::Answer::Yes;
            }
            const QString a = noCommas(m_r.txtFields[kBasePrice]),
                          b = noCommas(m_r.txtTag[kBasePrice]);
            const bool ucChanged = isAmount(a) && isAmount(b) ? amount(a) != amount(b) : a != b;
            // The isAmount test must stand before amount(a), so that text which is no number is
            // never converted. The same box is converted again in writeFields when updateUC is
            // set.
            if (ucChanged && isAmount(a) && master.Fields("DefaultUnitCost").toDouble() != amount(a)
                && truthy(master.Fields("UseDefaultRecpt"))) {
                plan.updateUC =
                    dlg().askYesNoCancel(
                        QStringLiteral("The Default Base Price in the Product master is ")
                        + text::groupedNumber(master.Fields("DefaultUnitCost").toDouble(), 2)
                        + QStringLiteral("\r\n\r\nDo you want to update the Product master?"))
                    == Dialogs::Answer::Yes;
            }
        }
    }
    return true;
}

// Entry point of the save. It returns true at once when nothing was changed, otherwise it reads
// the settings, runs the checks, works out the quantity change and hands the plan to writeLine. A
// false from this method before that last call means that no line or stock has been written.
bool LogDetLogic::Save_frmLogDet()
{
    if (!booChanged)
        return true;
    // An earlier refused save may have left a box named here; without the reset it would still be
    // requested after an attempt that goes through.
    focusRequest.clear();
    Plan plan;
    plan.isNew = editMode == EditMode::AddNew;
    const QString type = logType();
    try {
        // The limits, the period and the switches as they stand now, not as the window found
        // them; the write holds them.
        m_held = common::SaveSettings(kLineSettings);
        m_held.read(data().connection());
        if (!checks(plan))
            return false;
        // A: the received quantity or weight of an existing receipt or pre-receipt line.
        if ((type == QLatin1String("Receipt") || type == QLatin1String("PreReceipt"))
            && !plan.isNew) {
            // Whole units, as the line is written: the stock moves by what the line then says.
            plan.newQty = long(bankers(amountOrZero(m_r.txtFields[kQuantityReceived])));
            // Measured against the row as loaded, not as the database has it now; quantityChange
            // checks the availability again under a lock.
            const double loadedQty = m_line.Fields("QuantityReceived").toDouble();
            const double loadedWeight = m_line.Fields("ReceivedWeight").toDouble();
            plan.newWeight = amountOrZero(m_r.txtFields[kReceivedWeight]);
            // Rounding to ten decimals removes floating-point noise: 0.30000000000000004 against a
            // loaded 0.3 gives 0, so an untouched weight does not start a stock adjustment.
            const double wDiff = std::round((plan.newWeight - loadedWeight) * 1e10) / 1e10;
            if (plan.newQty != loadedQty || wDiff != 0) {
                // A line without units carries no weight, so a typed weight is dropped from both
                // the form and the plan.
                if (plan.newQty == 0) {
                    m_r.txtFields[kReceivedWeight] = QStringLiteral("0");
                    plan.newWeight = 0;
                }
                // Decided again because the weight may just have been reset. With 0 units and 0
                // weight loaded, and 0 units and 5 weight typed, the outer test is true, the
                // weight goes back to 0, and no change is left to post.
                plan.lineChanged = plan.newQty != loadedQty || plan.newWeight != loadedWeight;
            }
        }
        // Checked here and read by the write.
        plan.newUnitWeight = amount(text::groupedNumber(amount(m_r.txtFields[kUnitWeight]), 3));
        // Both sides are formatted the same way before comparing, so a weight typed with trailing
        // zeros or grouping does not count as changed.
        plan.weightChanged = text::groupedNumber(amount(m_r.txtFields[kUnitWeight]), 3)
                             != text::groupedNumber(amount(m_r.txtTag[kUnitWeight]), 3);
    } catch (const TypeMismatch &) {
        m_s.common.setPointer(false);
        dlg().inform(common::kNotANumber, {}, Icon::None);
        return false;
    } catch (const DataServerError &e) {
        // Reached when a read for the settings or the checks fails; the write has not begun, so
        // there is nothing to put back.
        tellFailure(e, Joiner::Quote);
        return false;
    }
    return writeLine(plan);
}

// Runs the write steps in one transaction and turns each kind of exception into its message. Steps
// inside must throw to refuse, because a normal return lets the transaction complete. What other
// parts of the program learn of the save, such as the line change and the cleared approval, waits
// until perform has returned.
bool LogDetLogic::writeLine(Plan &plan)
{
    const QString type = logType();
    m_s.common.setPointer(true);
    const bool changedBefore = booChanged;
    const Plan planned = plan;
    // Needed for the rerun as well as for refusals. With 10 units loaded and 12 typed, the first
    // run posts +2 and writeFields then sets m_line to the written row with 12; if a rerun started
    // from that, it would find no difference and move no stock.
    const Recordset lineBefore = m_line;
    try {
        PgConnection &c = data().connection();
        // Run again whole when it meets another workstation's change (deadlock, serialization).
        perform(c, [&] {
            plan = planned;
            m_line = lineBefore;
            m_held.hold(c);
            // The product's stock first, in the lock order of every stock writer; the line
            // and its placements come after it.
            const long product =
                longOf(m_r.cmbFields[kProduct]) != 0
                    ? longOf(m_r.cmbFields[kProduct])
                    : (m_line.isOpen() && !m_line.eof() ? longOf(m_line.Fields("ProductID")) : 0);
            // The product comes from the form, or from the loaded line when the form gives 0. If
            // neither names one, there is no stock to lock.
            if (product != 0)
                LineStock(c).lockProductStock(warehouseID(), product);
            // The receipt as it is now, held for this save: confirmed elsewhere since the form
            // opened, its quantities are closed where the settings close them.
            const Recordset head = c.query(QStringLiteral("SELECT LogConfirmed FROM tblLog WHERE "
                                                          "LogID = $1 FOR NO KEY UPDATE"),
                                           {qint64(logID())});
            // The row lock from the query lasts until the transaction ends, so LogConfirmed cannot
            // change between this test and the commit. FOR NO KEY UPDATE still lets other sessions
            // add rows that merely refer to the receipt through a foreign key.
            if (head.eof())
                throw Refused{QStringLiteral("This receipt is no longer on file!")};
            // Or its quantities closed since by the settings, confirmed as it was.
            const auto closedBy = [](const Recordset &fb) {
                // Only a setting that is present and false closes the quantities; a null or a
                // missing row leaves them open.
                return !fb.eof() && !fb.Fields("AllowChangesToConfirmedReceipts").isNull()
                       && !truthy(fb.Fields("AllowChangesToConfirmedReceipts"));
            };
            // Looks at the receipt as the form loaded it. It means "confirmed since" only together
            // with the current head being confirmed, which the next statement adds.
            const bool confirmedSince = !truthy(m_log.Fields("LogConfirmed"));
            // True when the receipt is confirmed and the settings close it now, and at least one
            // of the two was not yet so when the form loaded. If both already held at that time,
            // this is false.
            const bool closedNow = truthy(head.Fields("LogConfirmed")) && closedBy(m_held.row())
                                   && (confirmedSince || !closedBy(m_settings));
            // Other edits to an existing line still go through; only a quantity or weight change,
            // or a new line, is turned away.
            if (closedNow && (plan.lineChanged || plan.isNew))
                throw Refused{confirmedSince
                                  ? QStringLiteral("This receipt was confirmed on another "
                                                   "workstation; its quantities can no longer be "
                                                   "changed.")
                                  : QStringLiteral("Changes to confirmed receipts were switched "
                                                   "off on another workstation; its quantities "
                                                   "can no longer be changed.")};
            // Must run before writeFields, because it takes the old quantity and weight from
            // m_line, and writeFields replaces m_line with the new row.
            quantityChange(plan);
            writeFields(plan);
            // Both follow-ups need the line row to exist already. A PO gets neither, as it moves
            // no stock here.
            if (type == QLatin1String("DebitMemo"))
                debitMemo(plan);
            else if (type != QLatin1String("PO"))
                receiptLine(plan);
        });
    } catch (const Refused &r) {
        // writeFields may already have pointed m_line at a row that was then rolled back, so the
        // loaded row is put back.
        m_line = lineBefore;
        m_s.common.setPointer(false);
        booChanged = changedBefore;
        // Only the refusals in quantityChange name a box (12 or 18). That box returns to its
        // loaded value; other refusals leave the typed text for the user to correct.
        if (r.box >= 0)
            m_r.txtFields[r.box] = r.loaded;
        if (!r.text.isEmpty()) // empty: the refusal was shown where it was met
            dlg().inform(r.text, r.title, Icon::Warning);
        focusRequest = r.focus;
        return false;
    } catch (const common::SettingsChanged &changed) {
        // The typed values stay and the change flag is put back, so the next save reads the
        // settings afresh and checks the line against them.
        m_line = lineBefore;
        m_s.common.setPointer(false);
        booChanged = changedBefore;
        dlg().inform(changed.text, {}, Icon::Warning);
        return false;
    } catch (const DebitShort &d) {
        // The exception carries what this memo had debited before, and both boxes go back to those
        // totals. The change flag is then set so that the next save is not skipped by the early
        // return in Save_frmLogDet.
        m_s.common.setPointer(false);
        // Nothing was posted: the memo shows what it had taken before.
        m_r.txtFields[kQuantityReceived] = QString::number(qint64(bankers(d.quantity)));
        m_r.txtFields[kReceivedWeight] = text::plainNumber(d.weight);
        booChanged = true;
        dlg().inform(
            QStringLiteral("There is not enough product available to complete this transaction!"),
            QStringLiteral("Debit Memo Adjustment"), Icon::Warning);
        return false;
    } catch (const TypeMismatch &) {
        m_s.common.setPointer(false);
        booChanged = changedBefore;
        dlg().inform(common::kNotANumber, {}, Icon::None);
        return false;
    } catch (const DataServerError &e) {
        m_line = lineBefore;
        booChanged = changedBefore;
        tellFailure(e, Joiner::Quote);
        return false;
    }

    // The save is in: the form holds the written line.
    booChanged = false;
    // Sent only after perform has returned, so nobody is told of a line that could still be rolled
    // back.
    tellLineChanged(logID());
    // A fraction typed in the received quantity shows as the whole number the line holds.
    if (isAmount(m_r.txtFields[kQuantityReceived])) {
        const double typed = amount(m_r.txtFields[kQuantityReceived]);
        if (typed != bankers(typed))
            m_r.txtFields[kQuantityReceived] = QString::number(qint64(bankers(typed)));
    }
    // The tags become the new baseline: later edits in the same window are compared with what was
    // saved, not with what was first loaded.
    m_r.txtTag[kQuantityReceived] = m_r.txtFields[kQuantityReceived];
    m_r.txtTag[kReceivedWeight] = m_r.txtFields[kReceivedWeight];
    // Without this, the next save in the same window would again see a changed unit weight and
    // write the product master a second time.
    if (plan.weightChanged)
        m_r.txtTag[kUnitWeight] = text::plainNumber(plan.newUnitWeight);
    // The callback is optional, hence the test for it before the call.
    if (plan.clearApproval && m_s.headerApprovalCleared)
        m_s.headerApprovalCleared(logID());
    // The before-image now belongs to a finished save. Clearing it only here means that a failed
    // or repeated attempt still has it to write, while a second save in the window does not log it
    // again.
    m_auditBefore.clear();
    // The row exists from now on, so another save from this window has to update it instead of
    // inserting it.
    editMode = EditMode::Update;
    if (plan.isNew) {
        // The product is part of the key by which the line is found again, so it is fixed once the
        // row is stored.
        m_look.cmbEnabled[kProduct] = false;
        m_look.txtEnabled[kQuantityRequested] = false;
        // The line is saved even though someone else holds its lock. The notice waits until here
        // so that no transaction stays open while the user reads it.
        if (!plan.lockHolder.isEmpty())
            dlg().inform(QStringLiteral("Record locked by ") + plan.lockHolder + QLatin1Char('.'),
                         {}, Icon::None);
    }
    try {
        Load_TabGrids();
        Calc_LastShipDate();
        if (type == QLatin1String("Receipt") && !plan.isNew && !m_settings.eof()
            && truthy(m_settings.Fields("DebugMode"))) {
            // A diagnostic for existing receipt lines, run only with DebugMode on in the settings
            // loaded with the form; its outcome does not affect the save.
            data().Find_Unbalanced_Records(
                QStringLiteral("frmReceiptDet"), longOf(m_line.Fields("LogID")),
                longOf(m_line.Fields("ProductID")), longOf(m_line.Fields("ProductCatID")));
        }
    } catch (const DataServerError &) {
        // The line is saved; what the form shows of it is refreshed at the next load.
    }
    m_s.common.setPointer(false);
    return true;
}

// Moves the stock of an existing Receipt or PreReceipt line by the difference between the loaded
// and the new figures. The availability is read again under a row lock, because what the form
// showed may be out of date.
void LogDetLogic::quantityChange(Plan &plan)
{
    if (!plan.lineChanged)
        return;
    PgConnection &c = data().connection();
    const long log = longOf(m_line.Fields("LogID"));
    const long product = longOf(m_line.Fields("ProductID"));
    const long category = longOf(m_line.Fields("ProductCatID"));
    // Availability as it stands now, with the line held for this save.
    const Recordset now = Q::lineForUpdate(c, log, product, category);
    if (now.eof())
        throw Refused{QStringLiteral("This receipt line is no longer on file!"), {}, {}};
    const double loadedQty = m_line.Fields("QuantityReceived").toDouble();
    const double loadedWeight = m_line.Fields("ReceivedWeight").toDouble();
    const Variant avail = now.Fields("SumAvailable");
    // Only a reduction needs stock to take from. From 100 down to 70 needs 30 available: 30
    // passes, 25 is refused, and a null counts as nothing available.
    if (plan.newQty < loadedQty && (avail.isNull() || loadedQty - plan.newQty > avail.toDouble()))
        throw Refused{
            QStringLiteral("There is not enough available inventory to make this change!"),
            {},
            textBox(kQuantityReceived),
            12,
            m_line.Fields("QuantityReceived").toString()};
    const Variant sumWeight = now.Fields("SumWeight");
    // Weight is checked separately because it can fall while the quantity stays the same or even
    // rises.
    if (plan.newWeight < loadedWeight
        && (sumWeight.isNull() || loadedWeight - plan.newWeight > sumWeight.toDouble()))
        throw Refused{QStringLiteral("There is not enough available weight to make this change!"),
                      {},
                      textBox(kReceivedWeight),
                      18,
                      m_line.Fields("ReceivedWeight").toString()};
    long logID = log, location = 0;
    // The adjustment is signed: 100 changed to 70 posts -30. A change of weight alone posts a
    // quantity of 0 with a weight that is not.
    long qty = long(bankers(plan.newQty - loadedQty));
    double weight = plan.newWeight - loadedWeight;
    QString error;
    // A failed adjustment has to throw, or the line would be written with a quantity its stock
    // does not match. The box goes back to the loaded quantity.
    if (!data().Master_Inv_Adj(warehouseID(), product, category, logID, location, 0, user(),
                               QStringLiteral("99"), QStringLiteral("Changed Qty Recvd"), qty,
                               weight, error, QDateTime::currentDateTime()))
        throw Refused{error.isEmpty() ? QStringLiteral("The stock could not be adjusted!") : error,
                      {},
                      textBox(kQuantityReceived),
                      12,
                      m_line.Fields("QuantityReceived").toString()};
}

// Writes the line row and what belongs with it: audit, period override, product master and
// approval. All of it shares the caller's transaction, so a later refusal takes it back together.
// At the end, m_line and the selected keys stand on the stored row, which receiptLine relies on.
void LogDetLogic::writeFields(Plan &plan)
{
    PgConnection &c = data().connection();
    // Entry 5: an empty requested quantity takes the received one.
    if (m_r.txtFields[kQuantityRequested].isEmpty())
        m_r.txtFields[kQuantityRequested] = m_r.txtTag[kQuantityRequested] =
            m_r.txtFields[kQuantityReceived];
    // Rounded in the same way as newQty in the plan, so the row and the stock movement agree: a
    // typed 12.3 is 12 in both.
    const qint64 received = qint64(bankers(amountOrZero(m_r.txtFields[kQuantityReceived])));
    // Repeats the rule that no units means no weight, because new lines and types other than
    // Receipt and PreReceipt did not pass through it in Save_frmLogDet.
    if (received == 0)
        m_r.txtFields[kReceivedWeight] = QStringLiteral("0");
    if (!m_r.txtFields[kReceivedWeight].isEmpty())
        m_r.txtFields[kReceivedWeight].remove(QLatin1Char(','));
    auto numOrNull = [](const QString &t) -> Variant {
        return isAmount(t) ? Variant(amount(t)) : Variant::null();
    };
    const double dv = amount(noCommas(m_r.txtFields[kDonorValue]));
    // The switches come from the settings held for this transaction, not from the copy loaded with
    // the window.
    const bool postDonated = m_held.on(QStringLiteral("PostDonated"));
    const bool purchased = truthy(productField("Purchased"));
    const bool showVAP = m_held.on(QStringLiteral("ShowVAP"));
    Variant original;
    // The original weight is taken from the received weight when the line is inserted; later saves
    // carry the stored value on unchanged.
    if (plan.isNew)
        original = m_r.txtFields[kReceivedWeight].isEmpty()
                       ? Variant::null()
                       : numOrNull(m_r.txtFields[kReceivedWeight]);
    else
        original = m_line.Fields("OriginalWeight");
    // The form has no value for this column: a new line starts with an empty text, and an update
    // hands back what the row already had.
    const Variant logDetRef = plan.isNew ? Variant(QString()) : m_line.Fields("LogDetRef");
    // Keeps a blank apart from zero: a box without a number is stored as null, while 2.7 is stored
    // as 3.
    auto whole = [&numOrNull](const QString &t) -> Variant {
        const Variant v = numOrNull(t);
        return v.isNull() ? v : Variant(qint64(bankers(v.toDouble())));
    };
    // The order is fixed, because insertLine and updateLine both receive this one list; a column
    // added here has to be matched in both. The total value is the donor value times the units, so
    // 1.50 with 40 units gives 60, or 0 when the product is not purchased and donated goods are
    // not posted. VAP is rounded to three decimals, 1.23456 becoming 1.235.
    const QList<Variant> values{
        qint64(longOf(PassSelected)),
        qint64(longOf(m_r.cmbFields[kProduct])),
        qint64(longOf(m_r.cmbFields[kCategory])),
        logDetRef,
        qint64(bankers(amountOrZero(m_r.txtFields[kQuantityRequested]))),
        dv,
        m_r.txtFields[kSpecialCode],
        m_r.txtFields[kCondition],
        whole(m_r.txtFields[kAgencyLimit]),
        numOrNull(m_r.txtFields[kBasePrice]),
        whole(m_r.txtFields[kPallets]),
        numOrNull(m_r.txtFields[kOverridePrice]),
        qint64(m_r.chkFields[kOnHold] ? 1 : 0),
        qint64(m_r.chkFields[kAvailableToOrder] ? 1 : 0),
        qint64(m_r.chkFields[kPalletTagsPrinted] ? 1 : 0),
        qint64(m_r.chkFields[kUseOverridePrice] ? 1 : 0),
        dateOrNull(m_r.dtpFields[kExpireDate]),
        dateOrNull(m_r.dtpFields[kLastShipped]),
        dateOrNull(m_r.dtpFields[kReceiptDate]),
        received,
        m_r.cmbFields[kFaProductCat].isNull() || m_r.cmbFields[kFaProductCat].isEmpty()
            ? Variant::null()
            : Variant(qint64(longOf(m_r.cmbFields[kFaProductCat]))),
        qint64(0),
        dblUnitWeight,
        m_r.txtFields[kValueSource],
        numOrNull(m_r.txtFields[kReceivedWeight]),
        (postDonated || purchased) ? dv * double(received) : 0.0,
        original,
        dblDVPerPound,
        showVAP && !m_r.txtFields[kVapValue].isEmpty() && isAmount(m_r.txtFields[kVapValue])
            ? std::round(amount(m_r.txtFields[kVapValue]) * 1000.0) / 1000.0
            : 0.0,
        qint64(longOf(m_r.cmbFields[kNutrition])),
        m_r.cmbFields2};

    // The before-image of an existing line, once per load.
    if (!plan.isNew && !m_auditBefore.isEmpty()) {
        // Written before the update and in the same transaction. The list is not cleared here,
        // because a rerun after a rollback has to write it again.
        Q::writeAudit(c, m_auditBefore);
    }

    if (plan.isNew) {
        Q::insertLine(c, values);
    } else {
        // The count of updated rows shows whether the line still exists; throwing here also undoes
        // the stock adjustment made just before.
        if (Q::updateLine(c, values) != 1)
            throw Refused{QStringLiteral("This receipt line is no longer on file!"), {}, {}};
    }
    // An override of the closed period leaves its row with the write it allowed.
    if (plan.periodOverride)
        Q::writePeriodOverride(c, longOf(PassSelected), longOf(m_r.cmbFields[kProduct]),
                               longOf(m_r.cmbFields[kCategory]), user());

    // The unit weight carried into the product master.
    if (plan.weightChanged
        && !common::Update_ProductWeight(m_s.common, longOf(m_r.cmbFields[kProduct]),
                                         plan.newUnitWeight))
        throw Refused{
            QStringLiteral("The unit weight could not be changed!"), {}, textBox(kUnitWeight)};
    // Both defaults are written only after a Yes in the checks, and they are rolled back with the
    // line if a later step refuses.
    if (plan.updateDV)
        Q::setDefaultDonorValue(c, longOf(m_r.cmbFields[kProduct]), dv);
    if (plan.updateUC)
        Q::setDefaultUnitCost(c, longOf(m_r.cmbFields[kProduct]),
                              amount(noCommas(m_r.txtFields[kBasePrice])));
    if (plan.clearApproval)
        Q::clearApproval(c, logID());

    // The form now stands on the written row.
    const long log = longOf(PassSelected), product = longOf(m_r.cmbFields[kProduct]),
               category = longOf(m_r.cmbFields[kCategory]);
    // Read back from the database so that the steps which follow work with the stored values
    // instead of the form's text.
    m_line = Q::line(c, log, product, category);
    // These keys let reReadLine find the row again, which matters most for a new line that had
    // none before.
    PassSelectedProductID = Variant(qint64(product));
    PassSelectedProductCatID = Variant(qint64(category));
    // A new line can be locked only now that its key exists. RecordLockAdd is given the user's
    // name, and on failure the variable is taken as the holder's name. This does not stop the
    // save; writeLine reports it afterwards.
    if (plan.isNew) {
        QString holder = user();
        if (!data().RecordLockAdd(kTable, holder, lockKey()).toBool())
            plan.lockHolder = holder;
    }
}

// Takes the memo's quantity out of the source receipt's stock. Only the difference from what this
// memo has already taken is posted, so a memo can be saved repeatedly without debiting twice. Memo
// quantities are zero or negative.
void LogDetLogic::debitMemo(Plan &plan)
{
    Q_UNUSED(plan);
    PgConnection &c = data().connection();
    // Without a source receipt there is no stock to debit. The line row is already written at this
    // point, so the refusal has to undo it.
    if (!Find_DebitSource(false) || m_debit.eof())
        throw Refused{kNoDebitSource, {}, comboBox(kProduct)};
    const long debitLog = longOf(m_debit.Fields("LogID"));
    const long debitProduct = longOf(m_debit.Fields("ProductID"));
    const QString memoKey = QString::number(logID());
    // Totals of the journal rows marked with this memo's key for the same receipt and product;
    // they are null when nothing has been debited yet, which counts as 0 below.
    const Recordset earlier = Q::earlierDebits(c, debitLog, debitProduct, kDebitReason, memoKey);
    const Variant eq = earlier.Fields("AdjQty"), ew = earlier.Fields("AdjWeight");
    const double wanted = amount(m_r.txtFields[kQuantityReceived]);
    const double wantedWeight =
        m_r.txtFields[kReceivedWeight].isEmpty() ? 0 : amount(m_r.txtFields[kReceivedWeight]);
    // With -10 taken earlier and -15 wanted now, the difference is -5. Going back to -8 gives +2,
    // which returns stock to the receipt.
    const long qDiff = long(bankers(wanted - (eq.isNull() ? 0 : eq.toDouble())));
    const double wDiff = wantedWeight - (ew.isNull() ? 0 : ew.toDouble());
    const double avail = m_debit.Fields("SumAvailable").toDouble();
    const double availWeight = m_debit.Fields("SumWeightAvailable").toDouble();
    // Only a further debit needs available stock. The 1e-9 keeps rounding noise from refusing a
    // weight that uses up exactly what is there.
    if ((qDiff < 0 && -qDiff > avail) || (wDiff < 0 && -wDiff > availWeight + 1e-9))
        throw DebitShort{eq.isNull() ? 0 : eq.toDouble(), ew.isNull() ? 0 : ew.toDouble()};
    if (qDiff != 0) {
        // The rows this adjustment writes are the ones after the last journal row now.
        const Variant lastBefore = Q::lastAdjustment(c);
        // The adjustment is posted against the source receipt's log, not the memo's own, while the
        // product and category come from the memo line.
        long log = debitLog, location = 0, qty = qDiff;
        double weight = wDiff;
        QString error;
        const QString comment = QStringLiteral("Debited with ") + m_log.Fields("LogRef").toString()
                                + QStringLiteral(" for Receipt ")
                                + m_debit.Fields("LogRef").toString();
        if (!data().Master_Inv_Adj(warehouseID(), longOf(m_r.cmbFields[kProduct]),
                                   longOf(m_r.cmbFields[kCategory]), log, location, 0, user(),
                                   kDebitReason, comment, qty, weight, error,
                                   QDateTime::currentDateTime()))
            throw Refused{error + QStringLiteral("\nAdjustment failed! Check receipt ")
                              + m_debit.Fields("LogRef").toString()
                              + QStringLiteral(" and make a manual adjustment if necessary"),
                          QStringLiteral("Debit Memo Adjustment"), textBox(kQuantityReceived)};
        // Puts the memo's key on the rows just written. The next save finds them through
        // earlierDebits; unmarked, they would be missed and the full quantity debited again.
        Q::markDebits(c, memoKey, lastBefore, debitLog, debitProduct, kDebitReason);
    }
    // Refreshes the memo's own sums, whether or not an adjustment was posted.
    Q::updateSums(c, qint64(logID()), qint64(longOf(m_r.cmbFields[kProduct])));
}

// Completes a line that is neither a PO nor a debit memo once its row is stored. The order
// matters: stock and weight come before the sums, the placements are compared after them, and the
// sums run again if placements were corrected. It works from m_line as writeFields left it.
void LogDetLogic::receiptLine(Plan &plan)
{
    PgConnection &c = data().connection();
    const QString type = logType();
    const long log = longOf(m_line.Fields("LogID"));
    const long product = longOf(m_line.Fields("ProductID"));
    const long category = longOf(m_line.Fields("ProductCatID"));
    const qint64 received = qint64(bankers(amountOrZero(m_r.txtFields[kQuantityReceived])));
    // 1: stock of a new pre-receipt line.
    if (type == QLatin1String("PreReceipt") && plan.isNew && received > 0) {
        // A new line has no earlier quantity, so the whole amount is posted. An existing
        // pre-receipt line has already had its difference posted by quantityChange.
        long l = log, location = 0, qty = long(received);
        double weight = amountOrZero(m_r.txtFields[kReceivedWeight]);
        QString error;
        if (!data().Master_Inv_Adj(warehouseID(), product, category, l, location, 0, user(), {}, {},
                                   qty, weight, error, QDateTime::currentDateTime()))
            throw Refused{error, {}, textBox(kQuantityReceived)};
    }
    // 2: last donation and the product's default fees of a new line.
    if (plan.isNew) {
        // Limited to new lines so that saving the same line again does not insert the default fees
        // a second time.
        data().Update_LastDonation(longOf(m_log.Fields("DonorID")));
        Q::insertDefaultFees(c, log, warehouseID(), product);
    }
    // 3: system received date.
    if (type == QLatin1String("Receipt") && plan.isNew)
        Q::setSystemReceivedDate(c, log, product, category);
    // 6: received weight of a pre-receipt line.
    if (type == QLatin1String("PreReceipt"))
        Q::setPreReceiptWeight(c, log, product);
    // 7: sums.
    Q::updateSums(c, qint64(log), qint64(product));
    // 9: the placement rows of a receipt line follow its quantity and journal.
    if (type == QLatin1String("Receipt")) {
        // No placements yet gives a null total, read as 0; the average weight is also 0 when
        // either figure is missing.
        const Recordset placed = Q::placed(c, log, product, category);
        const double placedQty = placed.Fields("q").isNull() ? 0 : placed.Fields("q").toDouble();
        const double avgWeight = placed.Fields("q").isNull() || placed.Fields("w").isNull()
                                     ? 0
                                     : placed.Fields("w").toDouble();
        const Variant adj = Q::adjusted(c, log, product);
        // What should be placed is the requested quantity plus the net journal adjustments.
        // Requested 100 with -10 adjusted expects 90: 95 placed leaves 5 too many to journal,
        // while 80 placed leaves 10 still to be placed.
        const double expected =
            m_line.Fields("QuantityRequested").toDouble() + (adj.isNull() ? 0 : adj.toDouble());
        const double diff = placedQty - expected;
        if (diff > 0) {
            // The surplus is journaled with its share of weight: 5 units at an average of 3 make
            // 15.
            Q::journalExtraPlacements(c,
                                      {qint64(log), qint64(product), qint64(category),
                                       qint64(warehouseID()), m_line.Fields("ReceivedDate"), user(),
                                       qint64(expected), qint64(diff), diff * avgWeight});
        } else if (diff < 0) {
            // For a mixed product, the weight per unit comes from this line: 120 received over 40
            // units gives 3 each. With no whole units, the call without a weight is used, which
            // also avoids dividing by zero.
            const bool mixed = truthy(productField("MixedProduct"));
            const double wholeQty = isAmount(m_r.txtFields[kQuantityReceived])
                                        ? bankers(amount(m_r.txtFields[kQuantityReceived]))
                                        : 0;
            if (mixed && wholeQty != 0)
                data().Insert_tblLogDetDet(m_line, long(-diff), warehouseID(), 0,
                                           amount(m_r.txtFields[kReceivedWeight]) / wholeQty);
            else
                data().Insert_tblLogDetDet(m_line, long(-diff), warehouseID());
        }
        // The sums of step 7 were taken before the placements were corrected, so they are worked
        // out once more.
        if (diff != 0) {
            Q::updateSums(c, qint64(log), qint64(product));
        }
    }
    // The statements above ran after writeFields read the line, so its copy may be out of date;
    // palletCount and the form go on from this one.
    m_line = Q::line(c, log, product, category);
    // 10: the pallet count, unless the user typed one.
    if (m_r.txtFields[kPallets] == m_r.txtTag[kPallets])
        palletCount();
}

// Works out how many pallets the line needs and shows the number in the box. The tag is set to
// match, so at the next save the figure does not look like one typed by the user.
void LogDetLogic::palletCount()
{
    PgConnection &c = data().connection();
    const long log = longOf(m_line.Fields("LogID"));
    const long product = longOf(m_line.Fields("ProductID"));
    const long category = longOf(m_line.Fields("ProductCatID"));
    const Recordset r = Q::palletCount(c, log, product, category);
    // Without a positive quantity per pallet there is nothing to divide by, so the box and the row
    // are left as they are.
    if (r.eof() || r.Fields("QtyPerPallet").toDouble() <= 0)
        return;
    const double perLayer = r.Fields("QtyPerPallet").toDouble();
    // A null or 0 here means a single layer. With 10 per layer and 5 high, a pallet holds 50; a
    // quantity of 120 then needs 3, and these are added to the PalletCount from the query.
    const double hi = r.Fields("HiValue").isNull() ? 0 : r.Fields("HiValue").toDouble();
    const double capacity = hi == 0 ? perLayer : perLayer * hi;
    const qint64 count = qint64(r.Fields("PalletCount").toDouble())
                         + qint64(std::ceil(r.Fields("Quantity").toDouble() / capacity));
    // Taken from the tag before it is overwritten below. The row is updated only if it had no
    // count or the new one is larger: 3 loaded and 5 worked out writes 5.
    const bool loadedEmpty = m_r.txtTag[kPallets].isEmpty();
    const double loaded = amountOrZero(m_r.txtTag[kPallets]);
    m_r.txtFields[kPallets] = QString::number(count);
    if (loadedEmpty || double(count) > loaded)
        Q::setPallets(c, count, log, product, category);
    m_r.txtTag[kPallets] = m_r.txtFields[kPallets];
}

// Replaces m_line with the current row for the selected keys. After a save, these are the keys
// writeFields set, so a line that was just added is found as well.
void LogDetLogic::reReadLine()
{
    m_line = Q::line(data().connection(), longOf(PassSelected), longOf(PassSelectedProductID),
                     longOf(PassSelectedProductCatID));
}

} // namespace quiv::desk::receiving
