// The donor form's checks, its one write path and the deletion of a donor.

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/MasterRecord.h"
#include "desk/common/MasterRecordQueries.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/RecordWrite.h"
#include "desk/common/ZipCode.h"
#include "desk/donors/DonorFields.h"
#include "desk/donors/DonorLogic.h"
#include "grid/EditableTreeModel.h"
#include "platform/dialogs/Dialogs.h"

#include <QLocale>

#include <cmath>

namespace quiv::desk::donors {

using common::EditMode;

namespace {

const QString kTable = QStringLiteral("tblDonor");
const QString kInUse = QStringLiteral("This Donor No is already in use. Please select another!");

// The stop number as a whole number; none for a box that holds no number or a fraction.
std::optional<qint64> stopNumber(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v) || v != std::trunc(v) || std::abs(v) > 2147483647.0)
        return std::nullopt;
    return qint64(v);
}

} // namespace

bool DonorLogic::checkFields()
{
    auto refuse = [&](const QString &message, const QString &array, int index) {
        setPointer(false);
        dlg().inform(message, {}, Dialogs::Icon::Warning);
        requestFocus(array, index);
        return false;
    };
    const std::optional<qint64> stop = stopNumber(m_r.txtFields[kStopNumber]);
    if (!stop)
        return refuse(QStringLiteral("Stop Number Must be a Number!"), common::kTxtFields,
                      kStopNumber);
    if (*stop < 1 || *stop > 100)
        return refuse(QStringLiteral("Stop Number Range is 1 to 100!"), common::kTxtFields,
                      kStopNumber);
    if (m_r.txtFields[kDonorRef].trimmed().isEmpty())
        return refuse(QStringLiteral("Donor No cannot be blank!"), common::kTxtFields, kDonorRef);
    // A donor without a name cannot be found again nor thanked.
    if (m_r.txtFields[kDonorName].trimmed().isEmpty())
        return refuse(QStringLiteral("Donor Name cannot be blank!"), common::kTxtFields,
                      kDonorName);
    if (!common::validZip(m_r.txtFields[kZip]))
        return refuse(common::kZipRefused, common::kTxtFields, kZip);
    if (m_r.txtFields[kDonorRef] != LoadedDonorRef
        && queries::referenceInUse(conn(), m_r.txtFields[kDonorRef].trimmed(), donorID())) {
        m_r.txtFields[kDonorRef] = LoadedDonorRef;
        return refuse(kInUse, common::kTxtFields, kDonorRef);
    }
    Combo &parent = m_r.cmbFields1[kParentDonor];
    if (!parent.text.isEmpty()) {
        const std::optional<qint64> named = queries::donorNamed(conn(), parent.text);
        if (!named) {
            // The first tab, where the parent donor is.
            m_tab = kGeneralTab;
            m_gridKind = GridKind::None;
            return refuse(QStringLiteral("Parent Donor not on file!"), common::kCmbFields1,
                          kParentDonor);
        }
        // The donor chosen keeps its key; a name typed takes the first donor of that name.
        bool chosen = false;
        for (const queries::ListRow &row : m_lists[kParentDonor])
            chosen = chosen
                     || (row.key == parent.bound
                         && row.name.compare(parent.text, Qt::CaseInsensitive) == 0);
        if (!chosen)
            parent.bound = QString::number(*named);
    } else {
        parent.bound.clear();
    }
    return true;
}

FieldList DonorLogic::fieldList() const
{
    FieldList f;
    auto text = [&](const char *column, int box) {
        f.add(QLatin1String(column), Variant(m_r.txtFields[size_t(box)]));
    };
    auto flag = [&](const char *column, int box) {
        f.add(QLatin1String(column), Variant(m_r.chkFields[size_t(box)] ? 1 : 0));
    };
    auto code = [&](const char *column, int combo) {
        f.add(QLatin1String(column), Variant(m_r.cmbFields1[size_t(combo)].bound));
    };
    auto date = [&](const char *column, int picker) {
        f.add(QLatin1String(column), Variant::dateOrNull(m_r.dtpFields[size_t(picker)]));
    };
    f.add(QStringLiteral("DonorRef"), Variant(m_r.txtFields[kDonorRef].trimmed().toUpper()));
    text("ASHDonorID", kFADonorID);
    text("DonorName", kDonorName);
    text("Addr1", kAddress1);
    text("Addr2", kAddress2);
    text("City", kCity);
    text("Zip", kZip);
    text("CarrierRoute", kCarrierRoute);
    text("Contact", kContact);
    text("EMail", kEmail);
    code("ParentDonorRef", kParentDonor);
    text("Comments", kReceiptComments);
    text("SolicitorsNote", kSolicitorsComments);
    flag("Suspended", kSuspended);
    flag("AnonymousDonations", kAnonymous);
    flag("SendThankYous", kSendThankYous);
    flag("SendParentThankYous", kSendParentThankYous);
    flag("SendToSecHarv", kSendToFA);
    f.add(QStringLiteral("State"), Variant(m_r.cmbFields));
    code("DonorCOT_Code", kClassOfTrade);
    f.add(QStringLiteral("Phone"), Variant(m_r.mskFields[kPhone].text));
    f.add(QStringLiteral("FaxNumber"), Variant(m_r.mskFields[kFax].text));
    date("NextDonation", kNextDonation);
    // No type chosen is stored as 0, as the receipt form reads it: no default.
    f.add(QStringLiteral("ReceiptTypeID"),
          Variant(qint64(m_r.cmbFields1[kDefaultOriginated].bound.toLongLong())));
    flag("OFR", kFoodRescue);
    date("LastVisit", kLastVisit);
    code("CountyID", kCounty);
    flag("DefaultRetailPUD", kDefaultRetailPickup);
    flag("DefaultFoodDrive", kDefaultFoodDrive);
    const QDateTime created = m_r.dtpFields[kCreatedDate];
    f.add(QStringLiteral("CreatedDate"),
          Variant(created.isValid() ? created : QDateTime(QDate::currentDate(), QTime(0, 0))));
    text("OFRRoute", kRoute);
    f.add(QStringLiteral("StopNumber"),
          Variant(stopNumber(m_r.txtFields[kStopNumber]).value_or(1)));
    flag("RP", kRetailPickup);
    flag("RPAGENCY", kAgencyPickup);
    flag("Inactive", kInactive);
    text("SuspendedReason", kSuspendedReason);
    date("DateSuspended", kDateSuspended);
    code("DefRecDonationType", kDonationType);
    code("DefDeliveryMethodID", kDeliveredBy);
    return f;
}

qint64 DonorLogic::writeDonor()
{
    const bool adding = addingNew();
    const qint64 shown = donorID();
    const QString user = m_s.common.userName;
    const FieldList fields = fieldList();
    clsDataServer &data = m_s.common.dataServer();
    qint64 key = shown;
    // The donor, its audit row, its lock and its group links are one unit: a failure leaves none
    // of them, so the form stays as it was and a second try writes the donor once.
    perform(conn(), [&] {
        if (!adding) {
            common::holdForSave(m_s.common, kTable, shown, QStringLiteral("Donor not on file!"),
                                [shown](PgConnection &c) { return queries::lockRow(c, shown); });
            // The before-image: the row as stored at this save.
            queries::writeAudit(conn(), shown, user);
            data.PutRst(DonorSQL, fields, fields.count(), common::editModeName(EditMode::Update));
            return;
        }
        QList<Variant> keys;
        data.PutRst(DonorSQL, fields, fields.count(), common::editModeName(EditMode::AddNew),
                    {QStringLiteral("DonorID")}, 1, &keys);
        key = keys.value(0).toLong();
        common::lockAdded(m_s.common, kTable, key);
        common::linkAutoAddGroups(conn(), key, QStringLiteral("UserDefDonor"));
    });
    return key;
}

bool DonorLogic::SaveDonor()
{
    // A detail row being typed is written before the header.
    commitGrid();
    try {
        if (!checkFields())
            return false;
    } catch (const DataServerError &e) {
        if (m_gridKind == GridKind::Rows && m_grid->activeRow().isValid())
            m_grid->cancelRowUpdate(m_grid->activeRow());
        setPointer(false);
        showError(dlg(), e);
        return false;
    }
    if (!booChanged)
        return true;

    const bool adding = addingNew();
    const std::optional<qint64> written = common::writeRecord(
        m_s.common, [this] { return writeDonor(); },
        {kInUse, {common::kTxtFields, kDonorRef}, m_r.txtFields[kDonorRef], LoadedDonorRef},
        m_focus);
    if (!written)
        return false;
    const qint64 key = *written;
    DonorSQL = QStringLiteral("Select * from tblDonor Where DonorID = ") + sql::number(key);
    if (adding)
        PassSelected = Variant(key);
    // The row as stored: UnDo shows it, never a state older than the last save.
    try {
        rstDonor = queries::donor(conn(), key);
    } catch (const DataServerError &) {
        // The save stands; the row is read again at the next opening.
    }
    booChanged = false;
    editMode = EditMode::Update;
    setPointer(false);
    common::recordChanged(kTable, key);
    return true;
}

DonorLogic::After DonorLogic::deleteDonor()
{
    if (addingNew() || m_r.txtFields[kDonorRef].isEmpty()) {
        // A new donor never saved, or edits of a donor whose number was emptied, are dropped.
        booChanged = false;
        return After::Unload;
    }
    const qint64 id = donorID();
    const auto keptBy = [id](PgConnection &c) -> std::optional<QString> {
        if (queries::hasReceipts(c, id))
            return QStringLiteral("Donor cannot be deleted because there are Receipts on file!");
        return std::nullopt;
    };
    if (!common::deleteRecord(m_s.common,
                              {kTable, id, QStringLiteral("Do you want to delete this Donor?"),
                               keptBy, [id](PgConnection &c) { queries::lockRow(c, id); },
                               [id](PgConnection &c) { queries::deleteDonor(c, id); }}))
        return After::Stay;
    // Its lock went with it; the form holds no donor now.
    rstDonor = Recordset();
    m_gridKind = GridKind::None;
    booChanged = false;
    return After::Hide;
}

} // namespace quiv::desk::donors
