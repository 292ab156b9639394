/*
 * Checks the controls' record, turns it into a column list and writes it, with one method in
 * charge of the sequence. SaveAgency runs checkFields, stops early when nothing was changed, then
 * has common::writeRecord call writeAgency, which takes its columns from fieldList. The methods
 * share the members m_r, editMode, strAgencySQL, strAgencyRef and PassSelected. fieldList relies
 * on checkFields having passed, because it replaces a number it cannot read with 0 instead of
 * refusing it. State describing the saved record moves on only after the write succeeds, so a
 * refused or failed save leaves the form in the same edit mode.
 */
#include "desk/agencies/AgencyLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/FieldList.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/agencies/AgencyFields.h"
#include "desk/agencies/AgencyShared.h"
#include "desk/common/EmailList.h"
#include "desk/common/MasterRecordQueries.h"
#include "desk/common/Numbers.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/RecordWrite.h"
#include "desk/common/ZipCode.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"

#include <tuple>

// The save of an agency: its checks, then the agency, its audit and its groups in one
// transaction.
namespace quiv::desk::agencies {

using namespace agencyform;
using common::EditMode;

// Stops at the first refusal, except that the required codes are gathered into one message. A
// refusal is not free of side effects: some of them reset the box or combo in m_r before returning
// false. The reference lookup goes to the database, so the caller must be ready for a
// DataServerError.
bool AgencyLogic::checkFields()
{
    // Returns false in every case, so that a check can show its message, move the focus and leave
    // the method in one return statement. The pointer is reset before the message opens, and the
    // focus is requested after it closes.
    auto refuse = [&](const QString &message, const QString &array, int index,
                      Dialogs::Icon icon = Dialogs::Icon::Warning) {
        setPointer(false);
        dlg().inform(message, {}, icon);
        requestFocus(array, index);
        return false;
    };
    // A blank reference passes only for a new agency whose number is drawn during the write. An
    // existing agency must keep one, because writeAgency draws nothing for it.
    const bool drawnAtSave = editMode == EditMode::AddNew && numbersAgencies();
    if (m_r.txtFields[kAgencyRef].trimmed().isEmpty() && !drawnAtSave)
        return refuse(QStringLiteral("Agency No cannot be blank!"), common::kTxtFields, kAgencyRef);
    if (!common::validZip(m_r.txtFields[kZip]))
        return refuse(common::kZipRefused, common::kTxtFields, kZip);
    // Every code the agency lacks is named at once; a list with no code in it yet says where a
    // new site sets it up.
    const std::array<std::tuple<int, const char *, const char *>, 7> required = {
        std::tuple{kAgencySize, "Agency Size Cannot be blank!", "Setup > General, code type AGSiz"},
        {kPantrySize, "Pantry Size cannot be blank!", "Setup > General, code type AgPsz"},
        {kOnSiteSize, "On Site Size cannot be blank!", "Setup > General, code type AgSsz"},
        {kServiceFee, "Service Fee cannot be blank!", "Setup > Service Fee"},
        {kMarkup, "Markup cannot be blank!", "Setup > Markup"},
        {kType, "Agency Type cannot be blank! Needed for QPR", "Setup > General, code type AgTyp"},
        {kCountyCode, "County ID cannot be blank! Needed for QPR",
         "Setup > General, code type AgCounty"}};
    // The order of the array above decides both the order of the lines and where the focus goes.
    // With Pantry Size and Markup empty, the message has two lines and the focus goes to Pantry
    // Size.
    QStringList missing;
    int firstMissing = -1;
    // The shown text is tested here, not the bound key that fieldList writes.
    for (const auto &[combo, message, where] : required)
        if (m_r.cmbFields[combo].text.isEmpty()) {
            if (firstMissing < 0)
                firstMissing = combo;
            missing << QLatin1String(message)
                           + (m_lists[combo].isEmpty()
                                  ? QStringLiteral(" (none set up yet: quivconsole, %1)")
                                        .arg(QLatin1String(where))
                                  : QString());
        }
    if (!missing.isEmpty())
        return refuse(missing.join(QLatin1Char('\n')), common::kCmbFields, firstMissing);
    // A limit, a credit limit or a count of deliveries below 0 means nothing; the map's
    // coordinates take either sign.
    using numbers::Sign;
    const QString notNegative = QStringLiteral("%1 cannot be negative!");
    // Puts the reset text in the box before the message appears, so the refused entry is gone when
    // the user returns to it.
    const auto refuseNumber = [&](int box, const QString &message, const char *reset) {
        m_r.txtFields[box] = QLatin1String(reset);
        return refuse(message, common::kTxtFields, box);
    };
    // A box refused: "... cannot be negative!" for a number below 0, else `message` with the box
    // reset.
    const auto refuseBox = [&](int box, const QString &caption, const QString &message,
                               const char *reset) {
        // Reads the box again with either sign allowed, only to choose the message. With -5 the
        // number is readable and below 0, so the negative message appears and the box keeps -5;
        // with abc there is no number, so `message` appears and the box is reset.
        const std::optional<double> n = numbers::rate(m_r.txtFields[box], Sign::Any);
        if (n && *n < 0.0)
            return refuse(notNegative.arg(caption), common::kTxtFields, box);
        return refuseNumber(box, message, reset);
    };
    // These checks use the same parser and sign rule as the matching writes in fieldList. Change
    // them together, or a value could pass here and be stored as 0 there. Unlike Credit Limit and
    // Max Deliveries below, these four boxes have no exemption for being empty.
    if (!numbers::money(m_r.txtFields[kMonthlyCreditLimit], Sign::NotNegative))
        return refuseBox(kMonthlyCreditLimit, QStringLiteral("Monthly Credit Limit"),
                         QStringLiteral("Credit Limit Must Be a Number!"), "0.00");
    if (!numbers::wholeQuantity(m_r.txtFields[kMonthlyWeightLimit], Sign::NotNegative))
        return refuseBox(kMonthlyWeightLimit, QStringLiteral("Monthly Weight Limit"),
                         QStringLiteral("Weight Limit Must Be a Number!"), "0");
    if (!numbers::rate(m_r.txtFields[kLongitude], Sign::Any))
        return refuseNumber(kLongitude, QStringLiteral("Longitude Must Be a Number!"), "0.00");
    if (!numbers::rate(m_r.txtFields[kLatitude], Sign::Any))
        return refuseNumber(kLatitude, QStringLiteral("Latitude Must Be a Number!"), "0.00");
    // Two boxes the write reads as numbers: an empty one is 0, anything else must be a number.
    if (!m_r.txtFields[kCreditLimit].trimmed().isEmpty()
        && !numbers::money(m_r.txtFields[kCreditLimit], Sign::NotNegative))
        return refuseBox(kCreditLimit, QStringLiteral("Credit Limit"),
                         QStringLiteral("Credit Limit Must Be a Number!"), "0.00");
    if (!m_r.txtFields[kMaxDeliveries].trimmed().isEmpty()
        && !numbers::wholeNumber(m_r.txtFields[kMaxDeliveries], Sign::NotNegative))
        return refuseBox(kMaxDeliveries, QStringLiteral("Allocations Max Deliveries per Period"),
                         QStringLiteral("Allocations Max Deliveries per Period Must Be a Number!"),
                         "0");
    // An unchanged reference skips the lookup. The agency's own key is passed so that its own row
    // does not count as a duplicate. A refusal puts the former reference back in the box.
    if (m_r.txtFields[kAgencyRef] != strAgencyRef
        && queries::referenceInUse(conn(), m_r.txtFields[kAgencyRef].trimmed(), agencyID())) {
        m_r.txtFields[kAgencyRef] = strAgencyRef;
        return refuse(QStringLiteral("This Agency No is already in use. Please select another!"),
                      common::kTxtFields, kAgencyRef);
    }
    // Any text in the password box counts, not just a newly typed password, so the warehouse
    // cannot be cleared while the box is filled.
    if (!m_r.txtFields[kPortalPassword].isEmpty()
        && m_r.cmbFields[kDefaultWarehouse].text.isEmpty())
        return refuse(QStringLiteral("Since the On Line Password has been set, the Default "
                                     "Warehouse must be set also!"),
                      common::kCmbFields, kDefaultWarehouse);
    // Catches only the direct case, an agency chosen as its own parent, by comparing keys as text.
    // Longer loops need the stored parent chain and are refused in writeAgency, inside the
    // transaction.
    if (!m_r.cmbFields[kParent].text.isEmpty() && !m_r.cmbFields[kParent].bound.isEmpty()
        && m_r.cmbFields[kParent].bound == PassSelected.toString()) {
        setCombo(kParent, {});
        return refuse(QStringLiteral("Parent Agency cannot be the same as this Agency!"),
                      common::kCmbFields, kParent, Dialogs::Icon::None);
    }
    return true;
}

// Builds the list from m_r alone and changes nothing. A reference still to be drawn goes in blank
// here and is replaced in writeAgency.
FieldList AgencyLogic::fieldList() const
{
    FieldList f;
    auto textOf = [&](const char *column, int box) {
        f.add(QLatin1String(column), Variant(m_r.txtFields[box]));
    };
    auto flag = [&](const char *column, int box) {
        f.add(QLatin1String(column), Variant(m_r.chkFields[box].value ? 1 : 0));
    };
    // Passes the bound key as it stands, even when empty; codeOrZero is the variant for columns
    // that take 0 when nothing is chosen.
    auto code = [&](const char *column, int combo) {
        f.add(QLatin1String(column), Variant(m_r.cmbFields[combo].bound));
    };
    auto codeOrZero = [&](const char *column, int combo) {
        const QString &b = m_r.cmbFields[combo].bound;
        f.add(QLatin1String(column), b.isEmpty() ? Variant(0) : Variant(b));
    };
    // A picker without a valid date is written as null, so clearing a date on the form clears it
    // in the row.
    auto date = [&](const char *column, int picker) {
        f.add(QLatin1String(column), Variant::dateOrNull(m_r.dtpFields[picker]));
    };
    // The checks passed: every number box holds the value read here, an empty one 0.
    auto amountOf = [&](const char *column, int box) {
        f.add(
            QLatin1String(column),
            Variant(numbers::money(m_r.txtFields[box], numbers::Sign::NotNegative).value_or(0.0)));
    };
    auto coordinateOf = [&](const char *column, int box) {
        f.add(QLatin1String(column),
              Variant(numbers::rate(m_r.txtFields[box], numbers::Sign::Any).value_or(0.0)));
    };
    // These abbreviations are parts of column names, put together below as in ThrFrom, ThrTo,
    // OpenThrAM and OpenThrPM. Their order, Sunday first, must match the order of the day boxes.
    const std::array<const char *, 7> days = {"Sun", "Mon", "Tue", "Wed", "Thr", "Fri", "Sat"};

    // AgencyRef must stay the first field added, because writeAgency replaces it by position 1.
    f.add(QStringLiteral("AgencyRef"), Variant(m_r.txtFields[kAgencyRef].trimmed().toUpper()));
    const std::array<const char *, 7> header = {"AgencyName", "Addr1", "Addr2",  "City",
                                                "Zip",        "EMail", "Contact"};
    // Relies on the seven text boxes having consecutive indexes from kAgencyName in the order of
    // `header`: i = 4 writes the box kAgencyName + 4 to Zip. Moving an index or a name would put
    // values in the wrong columns without any error.
    for (int i = 0; i < 7; ++i)
        textOf(header[i], kAgencyName + i);
    for (int d = 0; d < 7; ++d)
        f.add(QLatin1String(days[d]) + QStringLiteral("From"),
              Variant(m_r.txtFields[kHoursFromSunday + d]));
    textOf("CarrierRoute", kCarrierRoute);
    textOf("LocaleServiced", kLocalesServed);
    textOf("SchedPickup", kSchedPickup);
    amountOf("CreditLimit", kCreditLimit);
    codeOrZero("ParentAgencyID", kParent);
    textOf("OrderComments", kOrderComments);
    flag("Suspended", kSuspended);
    flag("Inactive", kInactive);
    flag("OnSite", kOnSite);
    flag("OffSite", kOffSite);
    for (int d = 0; d < 7; ++d)
        f.add(QStringLiteral("Open") + QLatin1String(days[d]) + QStringLiteral("AM"),
              Variant(m_r.chkFields[kAmSunday + d].value ? 1 : 0));
    flag("GetStatements", kGetStatements);
    f.add(QStringLiteral("State"), Variant(m_r.cmbFields1.trimmed()));
    codeOrZero("BranchID", kBranch);
    code("AgencyGroupID", kGroup);
    code("AgencyTypeID", kType);
    code("AgencySizeID", kAgencySize);
    code("PantrySizeID", kPantrySize);
    code("OnSiteSizeID", kOnSiteSize);
    codeOrZero("ServiceFeeID", kServiceFee);
    f.add(QStringLiteral("MarkupID"), Variant(qint64(valOf(m_r.cmbFields[kMarkup].bound))));
    code("CityID", kCityCode);
    code("CountyID", kCountyCode);
    code("FedDistrict_Code", kFedDistrict);
    code("StateDistrict_Code", kStateDistrict);
    code("Activity_Code", kActivity);
    f.add(QStringLiteral("Phone"), Variant(m_r.mskFields[kPhone].text));
    f.add(QStringLiteral("FaxNumber"), Variant(m_r.mskFields[kFax].text));
    date("LastPickup", kLastPickup);
    date("NextMonitored", kNextMonitored);
    date("LastMonitored", kLastMonitored);
    date("LastSiteVisit", kLastSiteVisit);
    date("Opened", kAcctOpened);
    date("LastSold", kLastOrder);
    date("LastPaid", kLastPayment);
    for (int d = 0; d < 7; ++d)
        f.add(QLatin1String(days[d]) + QStringLiteral("To"),
              Variant(m_r.txtFields[kHoursToSunday + d]));
    for (int d = 0; d < 7; ++d)
        f.add(QStringLiteral("Open") + QLatin1String(days[d]) + QStringLiteral("PM"),
              Variant(m_r.chkFields[kPmSunday + d].value ? 1 : 0));
    flag("Open24", kOpen24Hours);
    flag("LateCharge", kLateCharges);
    f.add(QStringLiteral("DeliveriesPerPeriod"),
          Variant(
              qint64(numbers::wholeNumber(m_r.txtFields[kMaxDeliveries], numbers::Sign::NotNegative)
                         .value_or(0))));
    // The stored portal password is written only when a new one was typed.
    if (passwordTyped())
        textOf("WEBPassword", kPortalPassword);
    textOf("AltState", kStateAsTyped);
    flag("FreeFoodOnly", kFreeFoodOnly);
    textOf("HoursComments", kHoursComments);
    flag("OFR", kFoodRescue);
    flag("CashAndCarry", kCashAndCarryOnly);
    codeOrZero("DefaultWarehouseID", kDefaultWarehouse);
    codeOrZero("DefPUWarehouseID", kDefaultPickup);
    codeOrZero("DefProjectID", kDefaultProject);
    code("DefShipViaID", kDefaultShipVia);
    flag("StatisticsRequired", kStatisticsRequired);
    // Stores the position in pickupDays(), counted from 0, so the third entry is written as 2. A
    // text not in the list gives -1, which qMax turns into 0, the same value as the first entry.
    f.add(QStringLiteral("PickupDay"),
          Variant(qint64(qMax(0, pickupDays().indexOf(m_r.cmbFields2[kRecurringPickupDay])))));
    date("PickupTime", kPickupTime);
    flag("RecurringOrders", kRecurringOrder);
    // An offset the box does not show leaves the stored one as it is.
    if (!m_r.cmbFields2[kRecurringOffsetDays].isEmpty())
        f.add(QStringLiteral("ROOffsetDays"),
              Variant(qint64(m_r.cmbFields2[kRecurringOffsetDays].toInt())));
    codeOrZero("SchedLocatID", kScheduleLocation);
    code("StateSenator", kStateSenator);
    amountOf("MonthlyCreditLimit", kMonthlyCreditLimit);
    // Half goes to the even neighbour.
    f.add(QStringLiteral("MonthlyWeightLimit"),
          Variant(qint64(
              numbers::wholeQuantity(m_r.txtFields[kMonthlyWeightLimit], numbers::Sign::NotNegative)
                  .value_or(0))));
    textOf("SuspendedReason", kSuspendReason);
    date("DateSuspended", kSuspendedOn);
    code("AssignedTo", kAssignedTo);
    flag("IsWarehouse", kIsWarehouse);
    flag("DefaultRetailPUD", kDefaultRetailPickup);
    flag("GiveFood", kGiveFood);
    flag("GetFood", kGetFood);
    coordinateOf("Latitude", kLatitude);
    coordinateOf("Longitude", kLongitude);
    textOf("DonationHours", kDonationHours);
    flag("HomeDelivery", kHomeDelivery);
    f.add(QStringLiteral("EIN"), Variant(m_r.mskFields[kEin].text));
    code("StatGroup", kStatGroup);
    flag("DefaultMobilePantryDrop", kDefaultMobilePantryDrop);
    code("CityRep", kCityRep);
    code("CountyRep", kCountyRep);
    flag("RP", kRetailPickup);
    flag("RPAGENCY", kAgencyPickup);
    return f;
}

// Runs as the callback of writeRecord. The values needed are read from the form first; the
// database work then happens inside perform, and form state is touched only after it returns. An
// exception thrown inside leaves rstAgency and the reference box as they were.
void AgencyLogic::writeAgency(qint64 &newKey)
{
    const bool addNew = editMode == EditMode::AddNew;
    const qint64 shown = agencyID();
    const QString user = m_s.common.userName;
    FieldList fields = fieldList();
    const bool drawRef = addNew && m_r.txtFields[kAgencyRef].trimmed().isEmpty();
    QString drawn;
    // The tag holds the parent key as of the last save and `bound` the one chosen now. With tag 12
    // and nothing chosen, formerParent is 12 and newParent is 0, so the parent counts as changed
    // and only the former parent's balance is updated.
    const QString &tag = m_r.cmbFields[kParent].tag;
    const QString &chosen = m_r.cmbFields[kParent].bound;
    const qint64 formerParent = tag.isEmpty() ? 0 : qint64(valOf(tag));
    const qint64 newParent = chosen.isEmpty() ? 0 : qint64(valOf(chosen));
    const bool parentChanged = tag != chosen;
    clsDataServer &data = m_s.common.dataServer();
    Recordset written;

    perform(conn(), [&] {
        // The lock comes before the audit, so the audited row cannot be changed by someone else
        // before it is overwritten. A new agency has no stored row to lock or audit.
        if (!addNew) {
            common::holdForSave(m_s.common, kTable, shown, QStringLiteral("Agency not on file!"),
                                [shown](PgConnection &c) { return queries::lockRow(c, shown); });
            // The before-image: the row as stored at this save.
            queries::writeAudit(conn(), shown, user);
        }
        // Removing a parent cannot close a loop, so it skips this lock.
        if (parentChanged && newParent != 0) {
            // Parent changes one at a time, so that two of them cannot close a loop together.
            queries::lockParentChanges(conn());
            // The lock must already be held when the chain is read. If A is the parent of B,
            // choosing B as the parent of A would close the loop A, B, A. A new agency has no key
            // yet, so nothing can name it as parent and the test is skipped.
            if (!addNew && queries::parentMakesCycle(conn(), shown, newParent))
                throw Refusal{QStringLiteral("Parent Agency cannot be one of this Agency's "
                                             "Programs!"),
                              common::kCmbFields, kParent};
        }
        if (drawRef) {
            // Taken in the save's transaction: a failed save gives the number back.
            Variant ref;
            data.Get_NewRef(QStringLiteral("AGENCY"), ref);
            // NoRef is the answer that means no number was supplied. Throwing here abandons the
            // transaction before the agency is written.
            if (ref.toString() == QLatin1String("NoRef"))
                throw Refusal{QStringLiteral("Agency No cannot be blank!"), common::kTxtFields,
                              kAgencyRef};
            // Trimmed and put in upper case like a typed reference in fieldList, so both kinds are
            // stored in the same form.
            drawn = ref.toString().trimmed().toUpper();
            fields.set(1, QStringLiteral("AgencyRef"), Variant(drawn));
        }
        QList<Variant> keys;
        data.PutRst(strAgencySQL, fields, fields.count(), common::editModeName(editMode),
                    {QStringLiteral("AgencyID")}, 1, &keys);
        newKey = keys.value(0).toLong();
        // Read back after the write and within the transaction, so rstAgency will hold the stored
        // row and not the form's values.
        written = queries::agency(conn(), newKey);
        if (addNew) {
            common::lockAdded(m_s.common, kTable, newKey);
            common::linkAutoAddGroups(conn(), newKey, QStringLiteral("UserDefAgency"));
        }
        // Follows PutRst because a new agency has its key only then. Each side is skipped when its
        // parent is 0, and both updates stand or fall with the save.
        if (parentChanged) {
            QString statement;
            if (formerParent != 0)
                data.Update_Agency_Balance(long(formerParent), long(formerParent), statement);
            if (newParent != 0)
                data.Update_Agency_Balance(long(newKey), long(newParent), statement);
        }
    });
    // Reached only when perform returned without an exception, so a drawn number from a failed
    // save does not appear in the box.
    rstAgency = written;
    if (drawRef)
        m_r.txtFields[kAgencyRef] = drawn;
}

// True means that nothing is left to save, which includes a record without changes. False means a
// check refused or the write did not go through, and the caller should not move on as if the
// record were stored.
bool AgencyLogic::SaveAgency()
{
    try {
        if (!checkFields())
            return false;
    } catch (const DataServerError &e) {
        setPointer(false);
        showError(dlg(), e, Dialogs::Icon::Warning);
        return false;
    }
    // Tested after the checks, so an unchanged record with a missing required code is still
    // refused.
    if (!booChanged)
        return true;

    // Kept in a local because editMode becomes Update below, while later steps still need to know
    // whether the agency was new.
    const bool addNew = editMode == EditMode::AddNew;
    const std::optional<qint64> written = common::writeRecord(
        m_s.common,
        [this] {
            qint64 k = 0;
            writeAgency(k);
            return k;
        },
        {QStringLiteral("This Agency No is already in use. Please select another!"),
         {common::kTxtFields, kAgencyRef},
         m_r.txtFields[kAgencyRef],
         strAgencyRef},
        m_focus);
    // booChanged and editMode are still as before, so the user can correct the entry and save
    // again, and a new agency is still added as new.
    if (!written)
        return false;
    const qint64 key = *written;
    // From here on the statement selects the saved row, so after an add the next save updates that
    // agency instead of adding another.
    strAgencySQL = queries::agencySql(key);
    if (addNew)
        PassSelected = Variant(key);
    // Makes the saved parent the basis for the next comparison; without it the next save would
    // treat the parent as changed again and repeat the balance updates.
    m_r.cmbFields[kParent].tag = m_r.cmbFields[kParent].bound;
    // A password written is kept from now on like a stored one.
    if (!m_r.txtFields[kPortalPassword].isEmpty())
        m_r.txtFields[kPortalPassword] = kPasswordKept;
    booChanged = false;
    editMode = EditMode::Update;
    setPointer(false);
    common::recordChanged(QStringLiteral("tblAgency"), key);

    // Asked only now, with nothing of the save waiting on the answer.
    const bool suspendedChanged =
        (m_r.chkFields[kSuspended].value && m_r.chkFields[kSuspended].tag == kUnchecked)
        || (!m_r.chkFields[kSuspended].value && m_r.chkFields[kSuspended].tag == kChecked);
    // An existing agency is asked about when the box is ticked and its tag is kUnchecked, or
    // cleared and its tag is kChecked. Neither answer affects the result, since the save is
    // already complete.
    if (!addNew && suspendedChanged
        && dlg().askYesNoDefaultNo(QStringLiteral("This agency's suspended status has changed. "
                                                  "Do you want to send them an email "
                                                  "notification?"),
                                   QStringLiteral("Suspended Status Has Changed")))
        common::Build_EmailList(m_s.common, long(key), QStringLiteral("Agency"),
                                QStringLiteral("Your Account Suspended Status Has Changed"));
    return true;
}

} // namespace quiv::desk::agencies
