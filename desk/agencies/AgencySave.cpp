#include "desk/agencies/AgencyLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/FieldList.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/agencies/AgencyShared.h"
#include "desk/common/EmailList.h"
#include "desk/common/MasterRecordQueries.h"
#include "desk/common/Numbers.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/ZipCode.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"

#include <tuple>

// The save of an agency: its checks, then the agency, its audit and its groups in one
// transaction.
namespace quiv::desk::agencies {

using namespace agencyform;
using common::EditMode;

namespace {

Variant dateOf(const QDateTime &d) { return d.isValid() ? Variant(d) : Variant::null(); }

} // namespace

bool AgencyLogic::checkFields()
{
    auto refuse = [&](const QString &message, const QString &array, int index,
                      Dialogs::Icon icon = Dialogs::Icon::Warning) {
        setPointer(false);
        dlg().inform(message, {}, icon);
        requestFocus(array, index);
        return false;
    };
    const bool drawnAtSave = editMode == EditMode::AddNew && numbersAgencies();
    if (txtFields[0].trimmed().isEmpty() && !drawnAtSave)
        return refuse(QStringLiteral("Agency No cannot be blank!"), kTxtName, 0);
    if (!common::validZip(txtFields[5]))
        return refuse(common::kZipRefused, kTxtName, 5);
    // Every code the agency lacks is named at once; a list with no code in it yet says where a
    // new site sets it up.
    const std::array<std::tuple<int, const char *, const char *>, 7> required = {
        std::tuple{4, "Agency Size Cannot be blank!", "Setup > General, code type AGSiz"},
        {5, "Pantry Size cannot be blank!", "Setup > General, code type AgPsz"},
        {6, "On Site Size cannot be blank!", "Setup > General, code type AgSsz"},
        {7, "Service Fee cannot be blank!", "Setup > Service Fee"},
        {8, "Markup cannot be blank!", "Setup > Markup"},
        {3, "Agency Type cannot be blank! Needed for QPR", "Setup > General, code type AgTyp"},
        {10, "County ID cannot be blank! Needed for QPR", "Setup > General, code type AgCounty"}};
    QStringList missing;
    int firstMissing = -1;
    for (const auto &[combo, message, where] : required)
        if (cmbFields[combo].text.isEmpty()) {
            if (firstMissing < 0)
                firstMissing = combo;
            missing << QLatin1String(message)
                           + (m_lists[combo].isEmpty()
                                  ? QStringLiteral(" (none set up yet: quivconsole, %1)")
                                        .arg(QLatin1String(where))
                                  : QString());
        }
    if (!missing.isEmpty())
        return refuse(missing.join(QLatin1Char('\n')), kCmbName, firstMissing);
    // A limit, a credit limit or a count of deliveries below 0 means nothing; the map's
    // coordinates take either sign.
    using numbers::Sign;
    const QString notNegative = QStringLiteral("%1 cannot be negative!");
    const auto refuseNumber = [&](int box, const QString &message, const char *reset) {
        txtFields[box] = QLatin1String(reset);
        return refuse(message, kTxtName, box);
    };
    const auto negative = [&](int box) {
        const std::optional<double> n = numbers::rate(txtFields[box], Sign::Any);
        return n && *n < 0.0;
    };
    if (!numbers::money(txtFields[31], Sign::NotNegative)) {
        if (negative(31))
            return refuse(notNegative.arg(QStringLiteral("Monthly Credit Limit")), kTxtName, 31);
        return refuseNumber(31, QStringLiteral("Credit Limit Must Be a Number!"), "0.00");
    }
    if (!numbers::wholeQuantity(txtFields[32], Sign::NotNegative)) {
        if (negative(32))
            return refuse(notNegative.arg(QStringLiteral("Monthly Weight Limit")), kTxtName, 32);
        return refuseNumber(32, QStringLiteral("Weight Limit Must Be a Number!"), "0");
    }
    if (!numbers::rate(txtFields[34], Sign::Any))
        return refuseNumber(34, QStringLiteral("Longitude Must Be a Number!"), "0.00");
    if (!numbers::rate(txtFields[35], Sign::Any))
        return refuseNumber(35, QStringLiteral("Latitude Must Be a Number!"), "0.00");
    // Two boxes the write reads as numbers: an empty one is 0, anything else must be a number.
    if (!txtFields[18].trimmed().isEmpty() && !numbers::money(txtFields[18], Sign::NotNegative)) {
        if (negative(18))
            return refuse(notNegative.arg(QStringLiteral("Credit Limit")), kTxtName, 18);
        return refuseNumber(18, QStringLiteral("Credit Limit Must Be a Number!"), "0.00");
    }
    if (!txtFields[37].trimmed().isEmpty()
        && !numbers::wholeNumber(txtFields[37], Sign::NotNegative)) {
        if (negative(37))
            return refuse(notNegative.arg(QStringLiteral("Allocations Max Deliveries per Period")),
                          kTxtName, 37);
        return refuseNumber(37,
                            QStringLiteral("Allocations Max Deliveries per Period Must Be a "
                                           "Number!"),
                            "0");
    }
    if (txtFields[0] != strAgencyRef
        && queries::referenceInUse(conn(), txtFields[0].trimmed(), agencyID())) {
        txtFields[0] = strAgencyRef;
        return refuse(QStringLiteral("This Agency No is already in use. Please select another!"),
                      kTxtName, 0);
    }
    if (!txtFields[28].isEmpty() && cmbFields[14].text.isEmpty())
        return refuse(QStringLiteral("Since the On Line Password has been set, the Default "
                                     "Warehouse must be set also!"),
                      kCmbName, 14);
    if (!cmbFields[13].text.isEmpty() && !cmbFields[13].bound.isEmpty()
        && cmbFields[13].bound == PassSelected.toString()) {
        setCombo(13, {});
        return refuse(QStringLiteral("Parent Agency cannot be the same as this Agency!"), kCmbName,
                      13, Dialogs::Icon::None);
    }
    return true;
}

FieldList AgencyLogic::fieldList() const
{
    FieldList f;
    auto textOf = [&](const char *column, int box) {
        f.add(QLatin1String(column), Variant(txtFields[box]));
    };
    auto flag = [&](const char *column, int box) {
        f.add(QLatin1String(column), Variant(chkFields[box].value ? 1 : 0));
    };
    auto code = [&](const char *column, int combo) {
        f.add(QLatin1String(column), Variant(cmbFields[combo].bound));
    };
    auto codeOrZero = [&](const char *column, int combo) {
        const QString &b = cmbFields[combo].bound;
        f.add(QLatin1String(column), b.isEmpty() ? Variant(0) : Variant(b));
    };
    auto date = [&](const char *column, int picker) {
        f.add(QLatin1String(column), dateOf(dtpFields[picker]));
    };
    // The checks passed: every number box holds the value read here, an empty one 0.
    auto amountOf = [&](const char *column, int box) {
        f.add(QLatin1String(column),
              Variant(numbers::money(txtFields[box], numbers::Sign::NotNegative).value_or(0.0)));
    };
    auto coordinateOf = [&](const char *column, int box) {
        f.add(QLatin1String(column),
              Variant(numbers::rate(txtFields[box], numbers::Sign::Any).value_or(0.0)));
    };
    const std::array<const char *, 7> days = {"Sun", "Mon", "Tue", "Wed", "Thr", "Fri", "Sat"};

    f.add(QStringLiteral("AgencyRef"), Variant(txtFields[0].trimmed().toUpper()));
    const std::array<const char *, 7> header = {"AgencyName", "Addr1", "Addr2",  "City",
                                                "Zip",        "EMail", "Contact"};
    for (int i = 0; i < 7; ++i)
        textOf(header[i], i + 1);
    for (int d = 0; d < 7; ++d)
        f.add(QLatin1String(days[d]) + QStringLiteral("From"), Variant(txtFields[8 + d]));
    textOf("CarrierRoute", 15);
    textOf("LocaleServiced", 16);
    textOf("SchedPickup", 17);
    amountOf("CreditLimit", 18);
    codeOrZero("ParentAgencyID", 13);
    textOf("OrderComments", 20);
    flag("Suspended", 0);
    flag("Inactive", 1);
    flag("OnSite", 2);
    flag("OffSite", 3);
    for (int d = 0; d < 7; ++d)
        f.add(QStringLiteral("Open") + QLatin1String(days[d]) + QStringLiteral("AM"),
              Variant(chkFields[4 + d].value ? 1 : 0));
    flag("GetStatements", 11);
    f.add(QStringLiteral("State"), Variant(cmbFields1.trimmed()));
    codeOrZero("BranchID", 1);
    code("AgencyGroupID", 2);
    code("AgencyTypeID", 3);
    code("AgencySizeID", 4);
    code("PantrySizeID", 5);
    code("OnSiteSizeID", 6);
    codeOrZero("ServiceFeeID", 7);
    f.add(QStringLiteral("MarkupID"), Variant(qint64(valOf(cmbFields[8].bound))));
    code("CityID", 9);
    code("CountyID", 10);
    code("FedDistrict_Code", 12);
    code("StateDistrict_Code", 11);
    code("Activity_Code", 0);
    f.add(QStringLiteral("Phone"), Variant(mskFields[0].text));
    f.add(QStringLiteral("FaxNumber"), Variant(mskFields[1].text));
    date("LastPickup", 0);
    date("NextMonitored", 1);
    date("LastMonitored", 2);
    date("LastSiteVisit", 3);
    date("Opened", 4);
    date("LastSold", 5);
    date("LastPaid", 6);
    for (int d = 0; d < 7; ++d)
        f.add(QLatin1String(days[d]) + QStringLiteral("To"), Variant(txtFields[21 + d]));
    for (int d = 0; d < 7; ++d)
        f.add(QStringLiteral("Open") + QLatin1String(days[d]) + QStringLiteral("PM"),
              Variant(chkFields[12 + d].value ? 1 : 0));
    flag("Open24", 19);
    flag("LateCharge", 20);
    f.add(QStringLiteral("DeliveriesPerPeriod"),
          Variant(
              qint64(numbers::wholeNumber(txtFields[37], numbers::Sign::NotNegative).value_or(0))));
    // The stored portal password is written only when a new one was typed.
    if (passwordTyped())
        textOf("WEBPassword", 28);
    textOf("AltState", 29);
    flag("FreeFoodOnly", 21);
    textOf("HoursComments", 30);
    flag("OFR", 22);
    flag("CashAndCarry", 23);
    codeOrZero("DefaultWarehouseID", 14);
    codeOrZero("DefPUWarehouseID", 15);
    codeOrZero("DefProjectID", 16);
    code("DefShipViaID", 17);
    flag("StatisticsRequired", 24);
    f.add(QStringLiteral("PickupDay"),
          Variant(qint64(qMax(0, pickupDays().indexOf(cmbFields2[0])))));
    date("PickupTime", 7);
    flag("RecurringOrders", 25);
    // An offset the box does not show leaves the stored one as it is.
    if (!cmbFields2[1].isEmpty())
        f.add(QStringLiteral("ROOffsetDays"), Variant(qint64(cmbFields2[1].toInt())));
    codeOrZero("SchedLocatID", 18);
    code("StateSenator", 19);
    amountOf("MonthlyCreditLimit", 31);
    // Half goes to the even neighbour.
    f.add(QStringLiteral("MonthlyWeightLimit"),
          Variant(qint64(
              numbers::wholeQuantity(txtFields[32], numbers::Sign::NotNegative).value_or(0))));
    textOf("SuspendedReason", 33);
    date("DateSuspended", 8);
    code("AssignedTo", 20);
    flag("IsWarehouse", 26);
    flag("DefaultRetailPUD", 27);
    flag("GiveFood", 28);
    flag("GetFood", 29);
    coordinateOf("Latitude", 35);
    coordinateOf("Longitude", 34);
    textOf("DonationHours", 36);
    flag("HomeDelivery", 30);
    f.add(QStringLiteral("EIN"), Variant(mskFields[2].text));
    code("StatGroup", 21);
    flag("DefaultMobilePantryDrop", 31);
    code("CityRep", 22);
    code("CountyRep", 23);
    flag("RP", 32);
    flag("RPAGENCY", 33);
    return f;
}

void AgencyLogic::writeAgency(qint64 &newKey)
{
    const bool addNew = editMode == EditMode::AddNew;
    const qint64 shown = agencyID();
    const QString user = m_s.common.userName;
    FieldList fields = fieldList();
    const bool drawRef = addNew && txtFields[0].trimmed().isEmpty();
    QString drawn;
    const QString &tag = cmbFields[13].tag;
    const QString &chosen = cmbFields[13].bound;
    const qint64 formerParent = tag.isEmpty() ? 0 : qint64(valOf(tag));
    const qint64 newParent = chosen.isEmpty() ? 0 : qint64(valOf(chosen));
    const bool parentChanged = tag != chosen;
    clsDataServer &data = m_s.common.dataServer();
    Recordset written;

    perform(conn(), [&] {
        if (!addNew) {
            const QString holder = data.liveLockHolder(kTable, QString::number(shown), user);
            if (!holder.isEmpty())
                throw Refusal{
                    QStringLiteral("Record locked by ") + holder + QStringLiteral("."), {}, 0};
            if (!queries::lockRow(conn(), shown))
                throw Refusal{QStringLiteral("Agency not on file!"), {}, 0};
            QString me = user;
            data.RecordLockAdd(kTable, me, QString::number(shown)); // taken again when lost
            // The before-image: the row as stored at this save.
            queries::writeAudit(conn(), shown, user);
        }
        if (parentChanged && newParent != 0) {
            // Parent changes one at a time, so that two of them cannot close a loop together.
            queries::lockParentChanges(conn());
            if (!addNew && queries::parentMakesCycle(conn(), shown, newParent))
                throw Refusal{QStringLiteral("Parent Agency cannot be one of this Agency's "
                                             "Programs!"),
                              kCmbName, 13};
        }
        if (drawRef) {
            // Taken in the save's transaction: a failed save gives the number back.
            Variant ref;
            data.Get_NewRef(QStringLiteral("AGENCY"), ref);
            if (ref.toString() == QLatin1String("NoRef"))
                throw Refusal{QStringLiteral("Agency No cannot be blank!"), kTxtName, 0};
            drawn = ref.toString().trimmed().toUpper();
            fields.set(1, QStringLiteral("AgencyRef"), Variant(drawn));
        }
        QList<Variant> keys;
        data.PutRst(strAgencySQL, fields, fields.count(), common::editModeName(editMode),
                    {QStringLiteral("AgencyID")}, 1, &keys);
        newKey = keys.value(0).toLong();
        written = queries::agency(conn(), newKey);
        if (addNew) {
            QString me = user;
            data.RecordLockAdd(kTable, me, QString::number(newKey));
            common::linkAutoAddGroups(conn(), newKey, QStringLiteral("UserDefAgency"));
        }
        if (parentChanged) {
            QString statement;
            if (formerParent != 0)
                data.Update_Agency_Balance(long(formerParent), long(formerParent), statement);
            if (newParent != 0)
                data.Update_Agency_Balance(long(newKey), long(newParent), statement);
        }
    });
    rstAgency = written;
    if (drawRef)
        txtFields[0] = drawn;
}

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
    if (!booChanged)
        return true;

    setPointer(true);
    const bool addNew = editMode == EditMode::AddNew;
    qint64 key = 0;
    try {
        writeAgency(key);
    } catch (const Refusal &r) {
        setPointer(false);
        dlg().inform(r.message, {}, Dialogs::Icon::Warning);
        if (!r.array.isEmpty())
            requestFocus(r.array, r.index);
        return false;
    } catch (const DataServerError &e) {
        setPointer(false);
        if (e.kind() == ErrorKind::UniqueViolation) {
            // Another workstation stored the same number since the check.
            txtFields[0] = strAgencyRef;
            dlg().inform(QStringLiteral("This Agency No is already in use. Please select another!"),
                         {}, Dialogs::Icon::Warning);
            requestFocus(kTxtName, 0);
            return false;
        }
        // Nothing of the save stays: the form keeps its values and may save again.
        showError(dlg(), e);
        return false;
    }

    strAgencyRef = txtFields[0].trimmed().toUpper();
    txtFields[0] = strAgencyRef;
    strAgencySQL = queries::agencySql(key);
    if (addNew)
        PassSelected = Variant(key);
    cmbFields[13].tag = cmbFields[13].bound;
    // A password written is kept from now on like a stored one.
    if (!txtFields[28].isEmpty())
        txtFields[28] = kPasswordKept;
    booChanged = false;
    editMode = EditMode::Update;
    setPointer(false);
    common::recordChanged(QStringLiteral("tblAgency"), key);

    // Asked only now, with nothing of the save waiting on the answer.
    const bool suspendedChanged = (chkFields[0].value && chkFields[0].tag == kUnchecked)
                                  || (!chkFields[0].value && chkFields[0].tag == kChecked);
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
