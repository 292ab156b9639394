#include "desk/finance/grants/GrantLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/gl/GLLookups.h"
#include "dataserver/gl/GLStaging.h"
#include "dataserver/gl/Ledger.h"
#include "dataserver/grants/GrantApplication.h"
#include "dataserver/grants/GrantRecords.h"
#include "desk/common/Access.h"
#include "desk/common/Numbers.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/Reports.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/money/Money.h"
#include "platform/text/DateReading.h"
#include "reports/SelectionFormula.h"

#include <cmath>

namespace quiv::desk::finance::grants {

using Icon = Dialogs::Icon;

namespace {

const QString kTable = QStringLiteral("tblGrant");

const char *const kExcludeTypes[][2] = {{"Product Class", "PrCls"},
                                        {"FA Type", "PrSecHar"},
                                        {"Product User Defined", "UserDefProduct"},
                                        {"Product Nutrition Value", "Product Nutrition Value"}};

QString codeTypeOf(const QString &shown)
{
    for (const auto &t : kExcludeTypes)
        if (shown == QLatin1String(t[0]))
            return QLatin1String(t[1]);
    return QStringLiteral("Product Nutrition Value");
}

bool sameDate(const Variant &a, const Variant &b)
{
    const bool an = a.isNull() || a.isEmpty(), bn = b.isNull() || b.isEmpty();
    if (an || bn)
        return an == bn;
    return a.toDate() == b.toDate();
}

} // namespace

QDateTime typedDate(const QString &text)
{
    // Also a cell's own value as the grid hands it back for editing ("2026-12-31 00:00:00").
    const text::DateRead typed = text::readDate(text);
    return typed.ok() ? naiveDateTime(typed.date, typed.time.isValid() ? typed.time : QTime(0, 0))
                      : QDateTime();
}

const QStringList &GrantLogic::excludeTypes()
{
    static const QStringList types = [] {
        QStringList t;
        for (const auto &e : kExcludeTypes)
            t << QLatin1String(e[0]);
        return t;
    }();
    return types;
}

void GrantLogic::Form_Load()
{
    PgConnection &c = m_s.common.dataServer().connection();
    // A site that locks references takes grant references only from the counter: the box stays
    // disabled for the whole run, whichever grant the form opens first.
    const Recordset bank =
        c.query(QStringLiteral("SELECT LockReferences, GrantRefBegin FROM tblFoodbank LIMIT 1"));
    m_draft.refEnabled =
        bank.eof() || bank.Fields(0).toLong() == 0 || bank.Fields(1).toLong() == -1;
    m_draft.glInUse = gl::ledgerInUse(c);
    m_draft.glAccounts.clear();
    if (!m_draft.glInUse)
        return;
    bool opened = false;
    try {
        if (gl::ledgerExists(c)) {
            QString name = QStringLiteral("GLAccts");
            for (const auto &[acct, text] : gl::ledgerValueList(c, name))
                m_draft.glAccounts.append({acct.toString(), text});
            opened = true;
        }
    } catch (const DataServerError &) {
        // Reported below; the account is then kept as stored.
    }
    if (!opened)
        dlg().inform(QStringLiteral("Could not open GL! Is it installed?"), {}, Icon::Information);
}

void GrantLogic::agencyPickList()
{
    if (m_s.pickList)
        m_s.pickList(QStringLiteral("GrantAgency"),
                     QStringLiteral("SELECT AgencyID AS \"ReturnID\", AgencyRef AS "
                                    "\"AgencyRef\", AgencyName AS \"AgencyName\" FROM "
                                    "tblAgency WHERE InActive = 0"));
}

bool GrantLogic::Pop_frmForm(const OpenRequest &request)
{
    if (!common::Check_Permission(m_s.common, QStringLiteral("mnuMaintGrant"), true))
        return false;
    // Edits of the grant shown are saved or dropped before another one comes.
    if (!leaveShownRecord(QStringLiteral("Do you want to save changes to Grant No= ")
                          + m_draft.txtFields[kRef] + QStringLiteral("?")))
        return true;
    const QString key = request.selected.isNull() || request.selected.isEmpty()
                            ? QString()
                            : request.selected.toString().trimmed();
    if (key == QLatin1String("NewGrant")) {
        AddNewGrant();
        return true;
    }
    if (key.isEmpty()) {
        if (editMode == common::EditMode::None)
            AddNewGrant();
        return true;
    }
    bool numeric = false;
    const long id = long(key.toLongLong(&numeric));
    if (!numeric)
        return false;
    const auto row = readUnderLock(
        {kTable, QString::number(id)},
        [&] {
            return m_s.common.dataServer().connection().query(
                QStringLiteral("SELECT * FROM tblGrant WHERE GrantID = $1"), {qint64(id)});
        },
        QStringLiteral("Grant not on file!"));
    if (!row)
        return false;
    m_grantID = id;
    m_grant = *row;
    editMode = common::EditMode::Update;
    LoadGrant();
    return true;
}

void GrantLogic::releaseEntryLock()
{
    if (m_grantID != 0)
        m_s.common.dataServer().RecordLockRemove(kTable, m_s.common.userName,
                                                 QString::number(m_grantID));
}

void GrantLogic::AddNewGrant()
{
    m_draft.tab = kGeneralTab;
    m_grantID = 0;
    m_grant = Recordset();
    m_loadedRef.clear();
    editMode = common::EditMode::AddNew;
    LoadGrant();
    Variant ref;
    if (m_s.common.dataServer().Get_NewRef(QStringLiteral("GRANT"), ref))
        m_draft.txtFields[kRef] =
            ref.toString() == QLatin1String("NoRef") ? QString() : ref.toString();
    booChanged = false;
}

void GrantLogic::LoadGrant()
{
    m_draft.txtFields = {};
    m_draft.chkFields = {};
    m_draft.initialEnabled = m_draft.pooledEnabled = true;
    if (editMode == common::EditMode::Update && !m_grant.eof()) {
        auto f = [&](const char *name) { return m_grant.Fields(QLatin1String(name)); };
        m_draft.txtFields[kRef] = f("GrantRef").toString();
        m_draft.txtFields[kName] = f("GrantName").toString();
        m_draft.txtFields[kPriority] =
            f("Priority").isNull() ? QString() : f("Priority").toString();
        m_draft.txtFields[kGLAcct] = f("GLAcctID").toString();
        const char *checks[] = {"AgencyPooled", "Active", "CoversServiceFees", "CoversCosts",
                                "CoversMiscCharges"};
        for (size_t i = 0; i < m_draft.chkFields.size(); ++i)
            m_draft.chkFields[i] = f(checks[i]).toLong() != 0;
        m_draft.effective = f("Effective").isNull() ? Variant::null() : f("Effective");
        m_draft.expires = f("Expires").isNull() ? Variant::null() : f("Expires");
        m_draft.firstPriority =
            f("FirstPriority").isNull() ? QStringLiteral("9") : f("FirstPriority").toString();
        m_loadedRef = m_draft.txtFields[kRef];
        ShowGrantTotals();
        m_draft.agencyOnlyEnabled = !m_draft.chkFields[kPooled];
        m_draft.adjustMode = m_draft.chkFields[kPooled] ? 0 : 2;
    } else {
        m_draft.effective = Variant(nowLocal().addDays(-1));
        m_draft.expires = Variant::null();
        m_draft.txtFields[kInitial] = QStringLiteral("0.00");
        m_draft.firstPriority = QStringLiteral("9");
        m_draft.agencyOnlyEnabled = true;
        m_draft.adjustMode = 2;
    }
    m_draft.adjustDate = nowLocal();
    m_draft.adjustAgency = 0;
    booChanged = false;
}

void GrantLogic::ShowGrantTotals()
{
    const Recordset r = m_s.common.dataServer().connection().query(
        QStringLiteral("SELECT g.InitialGrant, g.AccumInterest, COALESCE((SELECT SUM(Applied) "
                       "FROM tblOrderDetGrant WHERE GrantID = g.GrantID), 0)::numeric(19,4) AS "
                       "UsedOrd, (SELECT SUM(Applied) FROM tblOrderMiscGrant WHERE GrantID = "
                       "g.GrantID)::numeric(19,4) AS UsedMisc FROM tblGrant g WHERE g.GrantID = "
                       "$1"),
        {qint64(m_grantID)});
    if (r.eof())
        return;
    const Money initial = r.Fields(0).toMoney(), adjs = r.Fields(1).toMoney();
    const Money used = r.Fields(2).toMoney() + r.Fields(3).toMoney();
    // In the currency format, as money is shown across the program.
    m_draft.txtFields[kInitial] = initial.inParentheses(true);
    m_draft.txtFields[kAdjs] = adjs.inParentheses(true);
    m_draft.txtFields[kUsed] = used.inParentheses(true);
    m_draft.txtFields[kBalance] = (initial + adjs - used).inParentheses(true);
    // Empty only for a grant that was never applied to a misc charge.
    m_draft.txtFields[kMiscUsed] =
        r.Fields(3).isNull() ? QString() : r.Fields(3).toMoney().inParentheses(true);
    // Once adjusted or used, a grant keeps its pooling and its initial amount.
    const bool fixed = adjs != 0 || r.Fields(2).toMoney() != 0 || r.Fields(3).toMoney() != 0;
    m_draft.initialEnabled = m_draft.pooledEnabled = !fixed;
}

void GrantLogic::initialLeft()
{
    if (!addingNew())
        return;
    QString &initial = m_draft.txtFields[kInitial];
    if (initial.trimmed().isEmpty())
        initial = QStringLiteral("0");
    m_draft.txtFields[kAdjs] = QStringLiteral("0");
    m_draft.txtFields[kUsed] = QStringLiteral("0");
    // Read only up to the first character that cannot belong to a number, so "$1,000" shows
    // less here than the save will store, which reads the box whole.
    const double amount = common::leadingNumber(initial);
    m_draft.txtFields[kBalance] = Money::fromDouble(amount).inParentheses(true);
}

bool GrantLogic::SaveGrant()
{
    auto refuse = [&](const QString &text, Icon icon) {
        m_s.common.setPointer(false);
        dlg().inform(text, {}, icon);
        return false;
    };
    const QString ref = m_draft.txtFields[kRef].trimmed();
    if (ref.isEmpty())
        return refuse(QStringLiteral("Grant No cannot be blank!"), Icon::Warning);
    PgConnection &c = m_s.common.dataServer().connection();
    if ((addingNew() || m_draft.txtFields[kRef] != m_loadedRef)
        && !c.query(QStringLiteral("SELECT 1 FROM tblGrant WHERE GrantRef = $1 AND GrantID <> $2"),
                    {ref.toUpper(), qint64(m_grantID)})
                .eof()) {
        m_draft.txtFields[kRef] = m_loadedRef;
        return refuse(QStringLiteral("This Grant No is already in use. Please select another!"),
                      Icon::Warning);
    }
    const std::optional<Money> initial = Money::parse(m_draft.txtFields[kInitial]);
    if (!initial) {
        m_draft.txtFields[kInitial] = QStringLiteral("0.00");
        return refuse(QStringLiteral("Initial Grant must be numeric!"), Icon::Warning);
    }
    if (m_draft.chkFields[kPooled] && *initial == 0 && addingNew())
        return refuse(QStringLiteral("This is a pooled grant. There should be an initial amount!"),
                      Icon::Information);
    bool priorityOk = true;
    const int priority = m_draft.txtFields[kPriority].trimmed().toInt(&priorityOk);
    if (!m_draft.txtFields[kPriority].trimmed().isEmpty() && !priorityOk)
        return refuse(QStringLiteral("Expires Priority must be a whole number!"), Icon::Warning);
    if (!booChanged)
        return true;

    quiv::grants::GrantHeader h;
    h.GrantRef = ref;
    h.GrantName = m_draft.txtFields[kName];
    h.Priority =
        m_draft.txtFields[kPriority].trimmed().isEmpty() ? Variant::null() : Variant(priority);
    h.GLAcctID = m_draft.txtFields[kGLAcct];
    h.InitialGrant = *initial;
    h.AgencyPooled = m_draft.chkFields[kPooled];
    h.Active = m_draft.chkFields[kActive];
    h.CoversServiceFees = m_draft.chkFields[kCoversFees];
    h.CoversCosts = m_draft.chkFields[kCoversCosts];
    h.CoversMiscCharges = m_draft.chkFields[kCoversMisc];
    h.Effective = m_draft.effective;
    h.Expires = m_draft.expires;
    h.FirstPriority = m_draft.firstPriority.toInt();
    const bool wasNew = addingNew();
    const Variant storedExpires =
        wasNew ? m_draft.expires : m_grant.Fields(QStringLiteral("Expires"));
    m_s.common.setPointer(true);
    quiv::grants::SaveResult saved;
    try {
        saved = quiv::grants::saveGrant(m_s.common.dataServer(), m_grantID, h,
                                        m_draft.initialEnabled, m_s.common.userName, nowLocal());
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        showError(dlg(), e, Joiner::Quote);
        return false;
    }
    if (!saved.refusal.isEmpty())
        return refuse(saved.refusal, Icon::Warning);
    m_grantID = saved.GrantID;
    m_loadedRef = m_draft.txtFields[kRef] = ref.toUpper();
    if (wasNew) {
        QString holder = m_s.common.userName;
        m_s.common.dataServer().RecordLockAdd(kTable, holder, QString::number(m_grantID));
        m_grant = c.query(QStringLiteral("SELECT * FROM tblGrant WHERE GrantID = $1"),
                          {qint64(m_grantID)});
    }
    editMode = common::EditMode::Update;
    booChanged = false;
    m_s.common.setPointer(false);
    common::recordChanged(kTable, m_grantID);
    if (!wasNew && !sameDate(storedExpires, m_draft.expires)
        && dlg().askYesNo(QStringLiteral("You have changed the expire date on the grant. Do you "
                                         "want to change the Agencys with the same date?"))) {
        quiv::grants::moveAllotmentExpiry(m_s.common.dataServer(), m_grantID, storedExpires,
                                          m_draft.expires);
        m_grant = c.query(QStringLiteral("SELECT * FROM tblGrant WHERE GrantID = $1"),
                          {qint64(m_grantID)});
    }
    return true;
}

bool GrantLogic::ensureStored()
{
    if (addingNew())
        booChanged = true;
    return SaveGrant() && m_grantID != 0;
}

void GrantLogic::Form_Deactivate()
{
    askOnLeaving(QStringLiteral("Do you want to save changes to Grant No= ")
                 + m_draft.txtFields[kRef] + QStringLiteral("?"));
}

bool GrantLogic::DeleteGrant()
{
    if (addingNew() || m_draft.txtFields[kRef].isEmpty()) {
        booChanged = false;
        return true;
    }
    PgConnection &c = m_s.common.dataServer().connection();
    const QString used = QStringLiteral("There are Orders using this Grant! Cannot Delete!");
    if (!c.query(QStringLiteral("SELECT 1 WHERE EXISTS (SELECT 1 FROM tblOrderDetGrant WHERE "
                                "GrantID = $1) OR EXISTS (SELECT 1 FROM tblOrderMiscGrant WHERE "
                                "GrantID = $1)"),
                 {qint64(m_grantID)})
             .eof()) {
        dlg().inform(used, {}, Icon::Warning);
        return false;
    }
    if (!dlg().askYesNoDefaultNo(QStringLiteral("Do you want to delete this Grant?")))
        return false;
    const QString refused = quiv::grants::deleteGrant(m_s.common.dataServer(), m_grantID);
    if (!refused.isEmpty()) {
        dlg().inform(refused, {}, Icon::Warning);
        return false;
    }
    common::recordChanged(kTable, m_grantID);
    releaseEntryLock();
    m_grantID = 0;
    editMode = common::EditMode::None;
    booChanged = false;
    return true;
}

bool GrantLogic::SaveExclusion()
{
    if (m_draft.excludeType.isEmpty()) {
        dlg().inform(QStringLiteral("Exclude Type Code cannot be blank!"), {}, Icon::Warning);
        return false;
    }
    if (m_draft.excludeCode.isEmpty()) {
        dlg().inform(QStringLiteral("Exclude Code cannot be blank!"), {}, Icon::Warning);
        return false;
    }
    m_s.common.dataServer().connection().execute(
        QStringLiteral("INSERT INTO tblGrantExclude (GrantID, CodeTypeID, CodeID, Comment) "
                       "VALUES ($1, $2, $3, $4)"),
        {qint64(m_grantID), codeTypeOf(m_draft.excludeType), m_draft.excludeCode,
         m_draft.txtFields[kExclComment]});
    booChanged = false;
    return true;
}

bool GrantLogic::SaveAdjustment()
{
    const std::optional<Money> amount = Money::parse(m_draft.txtFields[kAdjAmount]);
    if (!amount || *amount == 0)
        return true; // the entry closes, nothing written
    if (m_draft.adjustMode != 0 && m_draft.adjustAgency == 0) {
        dlg().inform(QStringLiteral("Please Enter the Agency to Adjust!"), {}, Icon::Warning);
        return false;
    }
    static const char *const kinds[] = {"GrantOnly", "AgencyOnly", "GrantAndAgency"};
    quiv::grants::AddGrantAdjustment(
        m_s.common.dataServer(), m_grantID, m_draft.adjustMode == 0 ? 0 : m_draft.adjustAgency,
        *amount, QLatin1String(kinds[m_draft.adjustMode]),
        m_draft.adjustDate.isValid() ? m_draft.adjustDate : nowLocal(), m_s.common.userName,
        m_draft.adjustReason, m_draft.txtFields[kAdjComment], m_draft.effective, m_draft.expires);
    m_draft.txtFields[kAdjAmount].clear();
    m_draft.txtFields[kAdjComment].clear();
    ShowGrantTotals();
    return true;
}

void GrantLogic::CopyGrantCommand()
{
    if (addingNew() || !SaveGrant())
        return;
    if (!dlg().askYesNo(QStringLiteral("Do you want to copy this Grant to a new one? ")))
        return;
    auto askDate = [&](const QString &prompt, const QString &title) -> Variant {
        for (;;) {
            const QString answer = dlg().input(prompt, title);
            if (answer.trimmed().isEmpty())
                return Variant::null();
            const QDateTime d = typedDate(answer);
            if (d.isValid())
                return Variant(d);
            dlg().inform(QStringLiteral("Invalid Date"), {}, Icon::None);
        }
    };
    const Variant from =
        askDate(QStringLiteral("Enter the new Effective Date."), QStringLiteral("Effective Date"));
    const Variant until =
        askDate(QStringLiteral("Enter the new Expiration Date."), QStringLiteral("Expires Date"));
    Variant ref;
    if (!m_s.common.dataServer().Get_NewRef(QStringLiteral("GRANT"), ref))
        return;
    QString newRef = ref.toString();
    if (newRef == QLatin1String("NoRef")) {
        // References typed by users: the copy needs one of its own.
        newRef = dlg()
                     .input(QStringLiteral("Enter the Grant Ref of the copy."),
                            QStringLiteral("Copy Grant"))
                     .trimmed();
        if (newRef.isEmpty())
            return;
    }
    quiv::grants::GrantHeader h;
    h.GrantRef = newRef;
    h.GrantName =
        QStringLiteral("Copy of ") + m_grant.Fields(QStringLiteral("GrantName")).toString();
    h.Priority = m_draft.txtFields[kPriority].trimmed().isEmpty()
                     ? Variant::null()
                     : Variant(m_draft.txtFields[kPriority].toInt());
    h.GLAcctID = m_draft.txtFields[kGLAcct];
    h.InitialGrant = m_grant.Fields(QStringLiteral("InitialGrant")).toMoney();
    h.AgencyPooled = m_draft.chkFields[kPooled];
    h.Active = m_draft.chkFields[kActive];
    h.CoversServiceFees = m_draft.chkFields[kCoversFees];
    h.CoversCosts = m_draft.chkFields[kCoversCosts];
    h.CoversMiscCharges = m_draft.chkFields[kCoversMisc];
    h.Effective = from;
    h.Expires = until;
    h.FirstPriority = m_draft.firstPriority.toInt();
    const long source = m_grantID;
    clsDataServer &ds = m_s.common.dataServer();
    m_s.common.setPointer(true);
    // The copy and its rows are one piece of work; the source stays locked until it is done.
    const quiv::grants::SaveResult saved = perform(ds.connection(), [&] {
        quiv::grants::SaveResult r =
            quiv::grants::saveGrant(ds, 0, h, false, m_s.common.userName, nowLocal());
        if (r.refusal.isEmpty())
            quiv::grants::CopyGrant(ds, source, r.GrantID, from, until);
        return r;
    });
    m_s.common.setPointer(false);
    if (!saved.refusal.isEmpty()) {
        dlg().inform(saved.refusal, {}, Icon::Warning);
        return;
    }
    QString holder = m_s.common.userName;
    ds.RecordLockAdd(kTable, holder, QString::number(saved.GrantID));
    releaseEntryLock();
    m_grantID = saved.GrantID;
    m_grant = ds.connection().query(QStringLiteral("SELECT * FROM tblGrant WHERE GrantID = $1"),
                                    {qint64(m_grantID)});
    editMode = common::EditMode::Update;
    LoadGrant();
    dlg().inform(QStringLiteral("Copy Complete! You can now make changes."), {}, Icon::Information);
}

bool GrantLogic::cmdAction_Click(int index)
{
    const common::RecordCommands standard{
        [this] { return SaveGrant(); }, [this] { releaseEntryLock(); }, [this] { AddNewGrant(); },
        [this] {
            if (!addingNew())
                LoadGrant();
        },
        QStringLiteral("rptGrantHardCopy.rpt"),
        // The stored grant, not unsaved edits.
        [this]() -> std::optional<QString> {
            if (addingNew() || m_grant.eof())
                return std::nullopt;
            return QStringLiteral("{tblGrant.GrantRef} = ")
                   + reports::formulaText(m_grant.Fields(QStringLiteral("GrantRef")).toString());
        }};
    if (const std::optional<common::RecordAfter> after =
            common::runRecordCommand(m_s.common, standard, index))
        return *after == common::RecordAfter::Hide;
    switch (index) {
    case common::kDelete:
        return DeleteGrant();
    case common::kSearchGrid:
        if (m_s.showList)
            m_s.showList();
        return false;
    case kSaveAdjustment:
        if (ensureStored())
            SaveAdjustment();
        return false;
    case kCopyGrant:
        CopyGrantCommand();
        return false;
    case kSaveExclusion:
        if (ensureStored())
            SaveExclusion();
        return false;
    default:
        return false;
    }
}

bool GrantLogic::deleteExclusion(int selected, const QString &codeTypeID, const QString &codeID)
{
    if (m_grantID == 0 || selected < 1)
        return false;
    if (selected > 1) {
        dlg().inform(QStringLiteral("Please select one row at a time!"), {}, Icon::Warning);
        return false;
    }
    if (!dlg().askYesNo(QStringLiteral("Do you want to delete this exclusion?")))
        return false;
    m_s.common.dataServer().connection().execute(
        QStringLiteral("DELETE FROM tblGrantExclude WHERE GrantID = $1 AND CodeTypeID = $2 AND "
                       "CodeID = $3"),
        {qint64(m_grantID), codeTypeID, codeID});
    return true;
}

void GrantLogic::contextMenu(const QString &context, long detailID, const QString &code)
{
    if (!SaveGrant() || m_grantID == 0 || !m_s.popUpMenu)
        return;
    m_s.popUpMenu(context, m_grantID, detailID, code);
}

void GrantLogic::RecalcAgencyBalances()
{
    if (!m_draft.chkFields[kPooled] || m_grantID == 0)
        return;
    PgConnection &c = m_s.common.dataServer().connection();
    perform(c, [&] {
        c.execute(QStringLiteral("UPDATE tblGrantXAgency x SET InitialGrant = g.InitialGrant, "
                                 "AccumInterest = g.AccumInterest FROM tblGrant g WHERE "
                                 "g.GrantID = x.GrantID AND x.GrantID = $1"),
                  {qint64(m_grantID)});
        m_s.common.dataServer().Update_Sum_Grant(m_grantID, 0);
    });
}

QString GrantLogic::tabSQL(int tabIndex) const
{
    const QString k = sql::number(qint64(m_grantID));
    switch (tabIndex) {
    case kExcludeTab:
        return QStringLiteral(
                   "SELECT e.GrantID, CASE upper(e.CodeTypeID) WHEN 'PRCLS' THEN 'Product Class' "
                   "WHEN 'PRSECHAR' THEN 'FA Type' WHEN 'USERDEFPRODUCT' THEN 'Product User "
                   "Defined' ELSE e.CodeTypeID END AS \"Exclude Type\", e.CodeID, e.CodeTypeID, "
                   "COALESCE(n.NutritionDescription, c.CodeName, e.CodeID) AS \"Exclude Code\", "
                   "left(e.Comment, 30) AS \"Comment\" FROM tblGrantExclude e LEFT JOIN tblCode c "
                   "ON c.CodeTypeID = e.CodeTypeID AND c.CodeID = e.CodeID LEFT JOIN tblNutrition "
                   "n ON upper(e.CodeTypeID) = 'PRODUCT NUTRITION VALUE' AND n.NutritionID = ")
               + quiv::grants::wholeNumberSql(QStringLiteral("e.CodeID"))
               + QStringLiteral(" WHERE e.GrantID = %1").arg(k);
    case kAdjustTab:
        return QStringLiteral(
                   "SELECT j.GrantAdjustID, j.GrantID, j.AdjustDate AS \"Date\", j.Amount, "
                   "j.GrantAgency AS \"Kind\", a.AgencyRef AS \"Agency\", c.CodeName AS "
                   "\"Reason\", j.Comments, j.UserName FROM tblGrantAdjust j LEFT JOIN tblAgency "
                   "a ON a.AgencyID = j.AgencyID LEFT JOIN tblCode c ON c.CodeTypeID = "
                   "'GrantAdjReason' AND c.CodeID = j.ReasonID WHERE j.GrantID = %1 ORDER BY "
                   "j.AdjustDate, j.GrantAdjustID")
            .arg(k);
    default:
        return {};
    }
}

QString GrantLogic::categoryTotalsSQL() const
{
    return QStringLiteral("SELECT a.GrantID, COALESCE(c.ProductCatName, 'UNKNOWN') AS \"Product "
                          "Cat\", SUM(a.Applied)::numeric(19,4) AS \"Used\" FROM tblOrderDetGrant "
                          "a LEFT JOIN tblOrderDet d ON d.OrderDetID = a.OrderDetID LEFT JOIN "
                          "tblProductCat c ON c.ProductCatID = d.ProductCatID WHERE a.GrantID = "
                          "%1 GROUP BY a.GrantID, COALESCE(c.ProductCatName, 'UNKNOWN')")
        .arg(sql::number(qint64(m_grantID)));
}

QString GrantLogic::excludeCodesSQL() const
{
    if (m_draft.excludeType == QLatin1String("Product Nutrition Value"))
        return QStringLiteral("SELECT NutritionID::text AS CodeID, NutritionDescription AS "
                              "CodeName FROM tblNutrition ORDER BY NutritionDescription");
    return QStringLiteral("SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = %1 ORDER BY "
                          "CodeName")
        .arg(sql::text(codeTypeOf(m_draft.excludeType)));
}

} // namespace quiv::desk::finance::grants
