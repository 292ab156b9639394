// Step 6: the differences of the count posted to stock, the rows moved to the history.
#include "desk/products/phyinv/PhyInvLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/RecordChanges.h"
#include "desk/lists/SearchLogic.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/LongRun.h"

#include <memory>

namespace quiv::desk::products::phyinv {

namespace Q = PhyInvQueries;
namespace P = PhyInvPosting;

namespace {

using Icon = Dialogs::Icon;

// Titles the progress window and most of the closing messages, and opens the sentence that reports
// a cancelled run.
const QString kTitle = QStringLiteral("Update Inventory");

// A food-box row's boxes through the data server. Its refusal is the row's failure, not the
// run's: the row's transaction rolls back and the next row is posted.
bool foodBoxesOfTheDataServer(clsDataServer &data, const QString &user, long fboID, long palletID,
                              long quantity, QString &error)
{
    try {
        return data.Master_FBInv_Adj(fboID, palletID, quantity, user);
    } catch (const DataServerError &e) {
        if (e.kind() == ErrorKind::Retryable)
            throw; // the row's whole transaction is run again
        error = e.description();
        return false;
    }
}

// Rows posted: the open lists of stock, of its journal and of the count read their rows again,
// and those of food-box orders and their boxes when a box row was among them.
void tellPosted(const QList<P::CountRow> &posted)
{
    if (posted.isEmpty())
        return;
    common::recordsChanged(
        {"tblLogDetDet", "tblLogDet", "tblLogAdjust", "tblLogPhyInv", "tblLogPhyInvHist"});
    // One box row is enough: both food-box tables are announced once and the loop ends. With fboID
    // values 0, 0, 17, 23 it returns at the third row.
    for (const P::CountRow &row : posted)
        if (row.fboID != 0) {
            common::recordChanged(QStringLiteral("tblFBO"));
            common::recordChanged(QStringLiteral("tblFoodBoxInv"));
            return;
        }
}

} // namespace

// Asks its questions in a fixed order: changed counts, posting date, close date, mixed products,
// moved stock. Each refusal returns before postSelection, so no stock has been posted by then. The
// rows are read only after the last answer, so the time spent in the dialogs does not age the
// list.
void PhyInvLogic::Update_Inventory()
{
    PgConnection &c = conn();
    // 0 stands for every category. stockMovedAccepted and the clean-up in postSelection call
    // chosenCategory again, so the choice has to stay the same until the run has ended.
    const long categoryID = chosenCategory();
    // Yes runs the register and ends here, so the user starts the update anew afterwards; No posts
    // the counts as they stand.
    if (Q::hasEnteredRows(c, m_draft.warehouse, categoryID)
        && dialogs().askYesNo(QStringLiteral("Variance Register quantitiy or weight for products "
                                             "has changed. Do you want to re run Variance "
                                             "Register?"))) {
        cmdAction_Click(kVariance);
        return;
    }
    const std::optional<QDate> date = askPostingDate();
    if (!date)
        return;
    bool overridden = false;
    common::SaveSettings period;
    if (!closeDateAllows(*date, period, overridden))
        return;

    // Takes no category: a mixed-product row that does not add up stops the update even when it
    // lies outside the chosen category.
    const Recordset wrong = Q::mixedMismatch(c, m_draft.warehouse);
    if (!wrong.eof()) {
        dialogs().inform(QStringLiteral("The physical count and weight for mixed product ")
                             + wrong.Fields(QStringLiteral("ProductRef")).toString()
                             + QStringLiteral(" will not update correctly. Please check the "
                                              "quantity vs. the weight, make corrections, "
                                              "re-reun the variance report and then try to "
                                              "update inventory again!"),
                         {}, Icon::Warning);
        return;
    }
    if (!stockMovedAccepted())
        return;

    P::Posting how;
    how.user = m_s.common.userName;
    // The "OR - " prefix marks adjustments posted into a closed period by override.
    how.comment = overridden ? QStringLiteral("OR - Physical Inventory Adjustment")
                             : QStringLiteral("Physical Inventory Adjustment");
    how.postDate = date->startOfDay();
    // The close date as closeDateAllows read it goes along with the posting. If it changes
    // meanwhile, the run stops with SettingsChanged, which postSelection catches.
    how.period = period;
    how.debugMode = Q::postingSettings(c).Fields(QStringLiteral("DebugMode")).toLong() != 0;
    how.foodBoxAdjust = m_s.foodBoxAdjust;
    // An adjuster already present in m_s is kept; otherwise the data server does the work. The
    // lambda holds its own copy of the user name, so it does not depend on the lifetime of this
    // Posting.
    if (!how.foodBoxAdjust)
        how.foodBoxAdjust = [user = how.user](clsDataServer &data, long fboID, long palletID,
                                              long quantity, QString &error) {
            return foodBoxesOfTheDataServer(data, user, fboID, palletID, quantity, error);
        };

    // The list is read once: rows added later wait for the next run.
    const QList<P::CountRow> rows = P::readSelection(c, m_draft.warehouse, categoryID);
    postSelection(how, rows);
    // Runs after a cancelled or failed posting too, since some rows may have been posted before it
    // ended.
    fillCategories();
}

// Repeats until the entry is a valid day no later than today. An empty or blank entry ends the
// loop with nullopt, which the caller takes as giving up.
std::optional<QDate> PhyInvLogic::askPostingDate()
{
    QString proposed = text::usDate(QDate::currentDate());
    for (;;) {
        const QString typed =
            dialogs()
                .input(QStringLiteral("Enter the date to post these transactions to:"),
                       QStringLiteral("Physical Inventory Date"), proposed)
                .trimmed();
        if (typed.isEmpty())
            return std::nullopt;
        // A rejected entry comes back as the next proposal, so the user can correct it instead of
        // typing it again.
        proposed = typed;
        const QDate d = lists::SearchLogic::parseDate(typed);
        if (!d.isValid()) {
            dialogs().inform(QStringLiteral("Please enter a valid date!"), {}, Icon::None);
            continue;
        }
        // Today itself passes; tomorrow is asked again.
        if (d > QDate::currentDate()) {
            dialogs().inform(QStringLiteral("The date cannot be in the future!"), {}, Icon::None);
            continue;
        }
        return d;
    }
}

// The close date itself counts as closed. With a close date of 31 March, 1 April passes at once,
// while 31 March needs the override right and a Yes. Only that Yes sets overridden; period is
// filled on every path, because the posting needs it either way.
bool PhyInvLogic::closeDateAllows(const QDate &postingDay, common::SaveSettings &period,
                                  bool &overridden)
{
    overridden = false;
    // Read now (another workstation may have closed the period since sign-in), and held by
    // every transaction of the posting.
    period = common::SaveSettings({QStringLiteral("TransCloseDate")});
    period.read(conn());
    const QDateTime close = period.date(QStringLiteral("TransCloseDate"));
    // Without a close date no period is closed, and every day is allowed.
    if (!close.isValid())
        return true;
    const QDate closeDate = close.date();
    if (postingDay > closeDate)
        return true;
    dialogs().inform(QStringLiteral("The date you entered is less than the close date of ")
                         + text::usDate(closeDate),
                     {}, Icon::None);
    if (!m_s.transDatesOverride)
        return false;
    if (!dialogs().askYesNoDefaultNo(QStringLiteral("Do you want to override the close date and "
                                                    "post the Physical Inventory Adjustments to "
                                                    "this date?")))
        return false;
    overridden = true;
    return true;
}

// Only the first product found is named, but one Yes accepts the moved stock of the whole
// selection.
bool PhyInvLogic::stockMovedAccepted()
{
    const Variant product =
        Q::stockMoved(conn(), m_draft.warehouse, chosenCategory(), m_useBarCode);
    if (product.isNull())
        return true;
    return dialogs().askYesNo(QStringLiteral("The committed quantitiy or weight for product ")
                              + product.toString()
                              + QStringLiteral(" has changed. Do you want to continue?"));
}

// Posts the rows on a worker connection inside runLong, sorting each result into posted, failed or
// changed. Afterwards it cleans up on the window's own connection, tells the open lists, and picks
// the closing messages by how the run ended.
void PhyInvLogic::postSelection(const P::Posting &how, const QList<P::CountRow> &rows)
{
    Dialogs &window = dialogs();
    QList<P::CountRow> posted;
    int failed = 0;
    int changed = 0;
    QString settingsChanged; // why the run stopped before its end, when the settings changed
    const qsizetype total = rows.size();
    const ui::RunOutcome outcome =
        ui::runLong(kTitle, QStringLiteral("Updating inventory ..."), [&](ui::RunProgress &p) {
            ui::RunDialogs ask(p, window);
            // The worker is given ask, so ask is declared first and outlives it.
            const std::unique_ptr<clsDataServer> data = m_s.common.dataServer().openWorker(ask);
            p.setCanceller(data->connection().canceller());
            p.setMaximum(total);
            const auto told = [&](const P::CountRow &row, const P::RowResult &r) {
                switch (r.outcome) {
                case P::RowOutcome::Posted:
                    posted.append(row);
                    break;
                case P::RowOutcome::Failed:
                    ++failed;
                    // Told once its slice is committed; the run goes on with the next row.
                    ask.inform(r.error, {}, Icon::Warning);
                    break;
                case P::RowOutcome::Changed:
                    ++changed;
                    break;
                // Counted nowhere: a row that has left the file does not hold back the final
                // success message.
                case P::RowOutcome::Gone:
                    break;
                }
            };
            try {
                P::postAll(
                    *data, how, rows,
                    [&](qsizetype next) {
                        p.checkpoint();
                        p.setValue(next);
                    },
                    told);
            } catch (const common::SettingsChanged &stopped) {
                // The period closed meanwhile: what was committed before stays.
                settingsChanged = stopped.text;
            }
            p.setValue(total);
        });
    // What was posted is cleaned up whatever ended the run.
    P::cleanUp(conn(), m_draft.warehouse, chosenCategory(), posted);
    // Follows the clean-up, so lists that read their rows again see its result.
    tellPosted(posted);

    const QString left = QStringLiteral("%1 of %2 rows were posted; the others are still in the "
                                        "file.")
                             .arg(posted.size())
                             .arg(total);
    switch (outcome.status) {
    case ui::RunOutcome::Status::Cancelled:
        window.inform(kTitle + QStringLiteral(" was cancelled. ") + left, kTitle,
                      Icon::Information);
        return;
    case ui::RunOutcome::Status::Failed:
        window.inform(ui::describeFailure(outcome.failure), kTitle, Icon::Critical);
        window.inform(left, kTitle, Icon::Information);
        return;
    case ui::RunOutcome::Status::Done:
        break;
    }
    // SettingsChanged was caught inside the work, so the status is Done here as well; only this
    // text tells an early stop from a full run.
    if (!settingsChanged.isEmpty()) {
        window.inform(settingsChanged, kTitle, Icon::Warning);
        window.inform(left, kTitle, Icon::Information);
        return;
    }
    // Takes precedence over failed rows, which were already reported one by one during the run.
    if (changed > 0) {
        window.inform(QStringLiteral("%1 rows were counted again on another workstation while "
                                     "the inventory was updated and are still in the file. "
                                     "Print the variance register and update inventory again.")
                          .arg(changed),
                      kTitle, Icon::Information);
        return;
    }
    // Ends without the success message and leaves the caption as it was.
    if (failed > 0)
        return;
    window.inform(QStringLiteral("Physical Inventory Updated"), {}, Icon::Warning);
    m_draft.caption = kCaption;
}

} // namespace quiv::desk::products::phyinv
