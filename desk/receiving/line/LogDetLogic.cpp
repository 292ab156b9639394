#include "desk/receiving/line/LogDetLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/Lookups.h"
#include "desk/common/ProductWeight.h"
#include "desk/receiving/line/LogDetQueries.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace quiv::desk::receiving {

namespace Q = LogDetQueries;
using common::EditMode;
using Icon = Dialogs::Icon;

const std::array<const char *, LogDetLogic::kTabs> LogDetLogic::kTabCaptions{
    "&1 General", "&2 Locations   ", "&3 Service Fees", "&4 Markup ", "&5 Adjustments "};

namespace {

const QString kTable = QStringLiteral("tblLogDet");
const QString kDebitReason = QStringLiteral("**DebitMemo**");

// A refusal met inside the save's transaction: everything is rolled back, then the message.
struct Refused
{
    Refused(QString t, QString ti = {}, QString f = {}, int b = -1, QString l = {})
        : text(std::move(t)), title(std::move(ti)), focus(std::move(f)), box(b),
          loaded(std::move(l))
    {}
    QString text;
    QString title;
    QString focus;
    int box = -1; // a box that shows its loaded value again
    QString loaded;
};

// A debit memo asking more than its receipt line has: the memo keeps its earlier debit.
struct DebitShort
{
    double quantity = 0;
    double weight = 0;
};

// A text that is not a number where an amount is read (the run-time error 13).
struct TypeMismatch
{};

QLocale uiLocale()
{
    QLocale l;
    if (l.language() == QLocale::C)
        l = QLocale(QLocale::English, QLocale::UnitedStates);
    return l;
}

// Read as an amount: the locale's rules, grouping allowed; anything else is a mismatch.
double amount(const QString &text)
{
    const QLocale l = uiLocale();
    QString t = text.trimmed();
    if (t.startsWith(l.currencySymbol()))
        t.remove(0, l.currencySymbol().size());
    t.remove(l.groupSeparator());
    bool ok = false;
    const double v = l.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        throw TypeMismatch{};
    return v;
}

bool isAmount(const QString &text)
{
    try {
        amount(text);
        return true;
    } catch (const TypeMismatch &) {
        return false;
    }
}

// Read by its leading number: blanks skipped, no grouping, 0 when there is none.
double leading(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?(\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

double bankers(double v) { return std::nearbyint(v); } // halves to the even neighbour

QString noCommas(QString t) { return t.remove(QLatin1Char(',')); }

bool truthy(const Variant &v) { return !v.isNull() && !v.isEmpty() && v.toDouble() != 0; }

long longOf(const Variant &v) { return v.isNull() || v.isEmpty() ? 0 : long(v.toLong()); }

QString plain(const Variant &v) { return v.isNull() || v.isEmpty() ? QString() : v.toString(); }

QString plainNumber(double v) { return QString::number(v, 'g', 15); }

Variant dateOrNull(const QDate &d)
{
    return d.isValid() ? Variant(QDateTime(d, QTime())) : Variant::null();
}

} // namespace

bool LogDetLogic::isNewVerb(const QString &text)
{
    return text == QLatin1String("NewLogDet") || text == QLatin1String("NewPreLogDet")
           || text == QLatin1String("NewPOLogDet") || text == QLatin1String("NewDebitMemo");
}

LogDetLogic::LogDetLogic(Services services) : m_s(std::move(services))
{
    txtEnabled.fill(true);
    txtVisible.fill(true);
    cmbEnabled.fill(true);
    cmbVisible.fill(true);
    chkVisible.fill(true);
    dtpEnabled.fill(true);
    labelVisible.fill(true);
    for (Variant &v : cmbFields)
        v = Variant::null();
    const std::array<std::pair<int, const char *>, 27> captions{{
        {0, "Ref"},
        {1, "Warehouse"},
        {2, "Donor"},
        {3, "Product (?)"},
        {4, "See Code!"},
        {5, "FA Prod Cat"},
        {6, "Special Code"},
        {7, "Food Bank Cost / Donor Value"},
        {8, "Condition"},
        {9, "Category"},
        {10, "Base Price"},
        {11, "No of Pallets"},
        {12, "Agency Limit"},
        {13, "Expire Date"},
        {14, "Last Shipped"},
        {15, "Receipt Date"},
        {16, "Override Price"},
        {17, "U/M"},
        {18, "Received"},
        {24, "Disposition"},
        {25, "Value Source"},
        {26, "Rcvd Weight"},
        {27, "DV per Pound"},
        {28, "VAP value"},
        {29, "Nutrition"},
        {30, "Unit Weight"},
        {31, "Meets Nutrition Policy"},
    }};
    for (const auto &[i, text] : captions)
        Label1[i] = QString::fromLatin1(text);
    chkCaption2 = QStringLiteral("Pallet Tags Printed");
}

LogDetLogic::~LogDetLogic() = default;

Dialogs &LogDetLogic::dlg() const { return m_s.common.dlg(); }

clsDataServer &LogDetLogic::data() const { return m_s.common.dataServer(); }

QString LogDetLogic::formatNumber(double value, int decimals)
{
    return uiLocale().toString(value, 'f', decimals);
}

QString LogDetLogic::logType() const
{
    return m_log.isOpen() && !m_log.eof() ? plain(m_log.Fields("LogType")) : QString();
}

long LogDetLogic::logID() const
{
    return m_log.isOpen() && !m_log.eof() ? longOf(m_log.Fields("LogID")) : 0;
}

long LogDetLogic::warehouseID() const
{
    return m_log.isOpen() && !m_log.eof() ? longOf(m_log.Fields("WarehouseID")) : 0;
}

// The lock names the receipt line itself, so lines of the same product on other receipts of
// the warehouse stay free.
QString LogDetLogic::lockKey() const
{
    if (!m_line.isOpen() || m_line.eof())
        return {};
    return QString::number(longOf(m_line.Fields("LogID"))) + QLatin1Char(':')
           + QString::number(longOf(m_line.Fields("ProductID"))) + QLatin1Char(':')
           + QString::number(longOf(m_line.Fields("ProductCatID")));
}

void LogDetLogic::releaseLock()
{
    const QString key = lockKey();
    if (key.isEmpty())
        return;
    try {
        data().RecordLockRemove(kTable, user(), key);
    } catch (const DataServerError &) {
        // Giving a lock back never stops the form.
    }
}

bool LogDetLogic::refuse(const QString &text, const QString &focus, Icon icon)
{
    dlg().inform(text, {}, icon);
    focusRequest = focus;
    return false;
}

void LogDetLogic::showError(const DataServerError &e, const QString &separator)
{
    m_s.common.setPointer(false);
    dlg().inform(QString::number(e.number()) + separator + e.description(), {}, Icon::None);
}

QString LogDetLogic::productRef(const Variant &key) const
{
    for (const ListItem &item : m_lists[0])
        if (!key.isNull() && !key.isEmpty() && item.key.toLong() == key.toLong())
            return item.text;
    return {};
}

Variant LogDetLogic::productField(const char *column) const
{
    if (m_productRow < 0)
        return Variant::null();
    return m_products.value(m_productRow, m_products.fieldIndex(QString::fromLatin1(column)));
}

// ---------------------------------------------------------------------------------- set-up

void LogDetLogic::readSettings()
{
    PgConnection &c = data().connection();
    m_settings = Q::settings(c);
    m_user = m_s.common.sysServer().connection().query(
        QStringLiteral("SELECT * FROM tblUser WHERE UserName = $1 AND SysID = $2"),
        {m_s.common.userName, qint64(m_s.common.sysID)});
    m_transOverride = !m_user.eof() && truthy(m_user.Fields("TransDatesOverride"));
}

void LogDetLogic::loadLists()
{
    PgConnection &c = data().connection();
    auto fill = [](QList<ListItem> &list, const Recordset &rs, int key, int text) {
        list.clear();
        for (int r = 0; r < rs.RecordCount(); ++r)
            list.append({rs.value(r, key), plain(rs.value(r, text))});
    };
    m_products = Q::productList(c);
    fill(m_lists[0], m_products, m_products.fieldIndex("ProductID"),
         m_products.fieldIndex("ProductRef"));
    const Recordset cats = Q::categories(c);
    fill(m_lists[2], cats, 0, 1);
    const Recordset reasons = Q::adjustReasons(c);
    fill(m_lists[3], reasons, 0, 1);
    const Recordset nutrition = Q::nutrition(c);
    fill(m_lists[4], nutrition, 0, 1);
    const Recordset fa = Q::faCategories(
        c, m_log.isOpen() && !m_log.eof() ? m_log.Fields("ReceiptTypeID") : Variant::null());
    fill(m_lists[1], fa, 2, 3);

    List1_0.clear();
    List1_0 << QStringLiteral("  ** System Service Fees **")
            << QStringLiteral("Level                  Amount");
    const Recordset fees = Q::serviceFeeLevels(c);
    for (int r = 0; r < fees.RecordCount(); ++r)
        List1_0 << plain(fees.value(r, 1)).leftJustified(25, QLatin1Char(' '), true)
                       + formatNumber(fees.value(r, 2).isNull() ? 0 : fees.value(r, 2).toDouble(),
                                      3);
    List1_1 = {QStringLiteral("  ** Product Service Fees **")};
}

// The site's own captions, and the controls it does not use.
void LogDetLogic::applyFieldRows()
{
    const Recordset rows = data().connection().query(
        QStringLiteral("SELECT * FROM tblField WHERE FormName = 'frmReceiptDet' AND "
                       "(LabelChange = 1 OR DataVisible = 0)"));
    for (int r = 0; r < rows.RecordCount(); ++r) {
        auto col = [&](const char *name) {
            return rows.value(r, rows.fieldIndex(QString::fromLatin1(name)));
        };
        const int label = int(longOf(col("LabelNumber")));
        const bool named =
            plain(col("LabelName")).compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0;
        const bool hidden = !truthy(col("DataVisible"));
        if (named && label >= 0 && label < kLabels) {
            if (hidden)
                labelVisible[label] = false;
            if (truthy(col("LabelChange")))
                Label1[label] = plain(col("LabelDescription"));
        }
        if (!hidden)
            continue;
        const QString data = plain(col("DataName"));
        const int i = int(longOf(col("DataNumber")));
        if (data.compare(QLatin1String("txtFields"), Qt::CaseInsensitive) == 0 && i >= 0
            && i < kTexts)
            txtVisible[i] = false;
        else if (data.compare(QLatin1String("cmbFields"), Qt::CaseInsensitive) == 0 && i >= 0
                 && i < kCombos)
            cmbVisible[i] = false;
        else if (data.compare(QLatin1String("chkFields"), Qt::CaseInsensitive) == 0 && i >= 0
                 && i < kChecks)
            chkVisible[i] = false;
    }
}

QString LogDetLogic::layoutFile(int tab) const
{
    return common::Get_UserFolder(user()) + QStringLiteral("/frmReceiptDetTab")
           + QString::number(tab) + QStringLiteral(".ugd");
}

void LogDetLogic::Form_Load()
{
    readSettings();
    loadLists();
    applyFieldRows();
    m_loaded = true;
    booChanged = false;
}

QList<LogDetLogic::ListItem> LogDetLogic::feeLevels() const
{
    QList<ListItem> out;
    const Recordset rs = Q::serviceFeeLevels(data().connection());
    for (int r = 0; r < rs.RecordCount(); ++r)
        if (!rs.value(r, 1).isNull())
            out.append({rs.value(r, 0), plain(rs.value(r, 1))});
    return out;
}

QList<LogDetLogic::ListItem> LogDetLogic::markupLevels() const
{
    QList<ListItem> out;
    const Recordset rs = Q::markupLevels(data().connection());
    for (int r = 0; r < rs.RecordCount(); ++r)
        if (!rs.value(r, 1).isNull())
            out.append({rs.value(r, 0), plain(rs.value(r, 1))});
    return out;
}

// ---------------------------------------------------------------------------------- opening

bool LogDetLogic::Pop_frmForm()
{
    if (!common::Check_Permission(m_s.common, QStringLiteral("mnuMaintReceiptDet"), true))
        return false;
    releaseLock();

    const bool haveHeader = !PassSelected.isNull() && !PassSelected.isEmpty();
    if (haveHeader) {
        m_log = Q::header(data().connection(), longOf(PassSelected));
        if (m_log.eof()) {
            m_s.common.setPointer(false);
            dlg().inform(QStringLiteral("This receipt is no longer on file!"), {}, Icon::Warning);
            return false;
        }
        // The FA categories follow the receipt's type, so the lists are read with the header.
        if (!m_loaded)
            Form_Load();
        else
            loadLists();
        txtFields[0] = plain(m_log.Fields("LogRef"));
        txtFields[1] = plain(m_log.Fields("WarehouseName"));
        txtFields[2] = plain(m_log.Fields("DonorName"));
        if (truthy(m_log.Fields("InActive"))) {
            m_s.common.setPointer(false);
            dlg().inform(QStringLiteral("This warehouse is inactive!"), {}, Icon::None);
            return false;
        }
    } else if (!m_loaded) {
        Form_Load();
    }

    const QString verb = PassSelectedProductID.isNull() || PassSelectedProductID.isEmpty()
                             ? QString()
                             : PassSelectedProductID.toString();
    if (PassSelectedProductID.type() == Variant::Type::String && isNewVerb(verb)) {
        New_frmLogDet();
        editMode = EditMode::AddNew;
        return true;
    }
    if (haveHeader) {
        const long product = longOf(PassSelectedProductID);
        const long category = longOf(PassSelectedProductCatID);
        QString holder = user();
        const QString key = QString::number(longOf(PassSelected)) + QLatin1Char(':')
                            + QString::number(product) + QLatin1Char(':')
                            + QString::number(category);
        if (!data().RecordLockAdd(kTable, holder, key).toBool()) {
            m_s.common.setPointer(false);
            dlg().inform(QStringLiteral("Record locked by ") + holder + QLatin1Char('.'), {},
                         Icon::None);
            return false;
        }
        m_line = Q::line(data().connection(), longOf(PassSelected), product, category);
        if (m_line.eof()) {
            data().RecordLockRemove(kTable, user(), key);
            m_s.common.setPointer(false);
            dlg().inform(QStringLiteral("This receipt line is no longer on file!"), {},
                         Icon::Warning);
            return false;
        }
    }
    editMode = EditMode::Update;
    Load_frmLogDet();
    return true;
}

void LogDetLogic::New_frmLogDet()
{
    m_s.common.setPointer(true);
    editMode = EditMode::AddNew;
    Load_frmLogDet();
    focusRequest = QStringLiteral("cmbFields(0)");
    m_s.common.setPointer(false);
}

// ---------------------------------------------------------------------------------- loading

void LogDetLogic::clearForm()
{
    for (int i = 3; i < kTexts; ++i) {
        txtFields[i].clear();
        txtTag[i].clear();
    }
    chkFields.fill(false);
    for (Variant &v : cmbFields)
        v = Variant::null();
    cmbFields2.clear();
    dtpFields.fill(QDate());
    txtEnabled.fill(true);
    for (int i : {0, 1, 2, 3, 13, 19})
        txtEnabled[i] = false;
    dtpEnabled.fill(true);
    cmbEnabled.fill(true);
    m_productRow = -1;
    dblDVPerPound = 0;
    dblUnitWeight = 0;
}

void LogDetLogic::setCaptionsByType()
{
    const QString type = logType();
    // The design state, for a type the form does not know.
    labelVisible[4] = true;
    txtVisible[4] = true;
    txtEnabled[4] = true;
    Label1[4] = QStringLiteral("See Code!");
    Label1[18] = QStringLiteral("Received");
    txtEnabled[12] = true;
    if (type == QLatin1String("PreReceipt")) {
        labelVisible[4] = txtVisible[4] = false;
        Label1[18] = QStringLiteral("Qty Received");
        deleteVisible = true;
    } else if (type == QLatin1String("Receipt")) {
        labelVisible[4] = txtVisible[4] = false;
        Label1[18] = QStringLiteral("Qty Received");
    } else if (type == QLatin1String("PO")) {
        Label1[4] = QStringLiteral("Order Qty");
        Label1[18] = QStringLiteral("Received");
        txtEnabled[12] = false;
        deleteVisible = true;
    } else if (type == QLatin1String("DebitMemo")) {
        labelVisible[4] = txtVisible[4] = false;
        Label1[18] = QStringLiteral("Returned");
    }
}

void LogDetLogic::Load_frmLogDet()
{
    m_s.common.setPointer(true);
    clearForm();
    cmbEnabled[2] = false;
    deleteVisible = false;
    const bool nutritionHidden =
        truthy(m_settings.eof() ? Variant() : m_settings.Fields("UseProductNutritionFields"));
    cmbFields2Visible = !nutritionHidden;
    cmbVisible[4] = !nutritionHidden;
    labelVisible[29] = labelVisible[31] = !nutritionHidden;
    setCaptionsByType();
    cmbEnabled[0] = false;
    const bool useBarcode = !m_settings.eof() && truthy(m_settings.Fields("UseBarCode"));
    printVisible = useBarcode;
    chkCaption2 = useBarcode ? QStringLiteral("Pallet Tags Printed")
                             : QStringLiteral("Check to Print Pallet Tag");
    const bool showVAP = !m_settings.eof() && truthy(m_settings.Fields("ShowVAP"));
    m_auditBefore.clear();
    m_loadedA2H = Variant::null();

    if (editMode != EditMode::AddNew && m_line.isOpen() && !m_line.eof()) {
        const Recordset &d = m_line;
        const Variant dv = d.Fields("DonorValue");
        if (dv.isNull()) {
            txtFields[5] = txtTag[5] = QStringLiteral("0");
            dblDVPerPound = 0;
            txtFields[19] = QStringLiteral("0");
        } else {
            txtFields[5] = formatNumber(dv.toDouble(), 4);
            txtTag[5] = dv.toString();
            dblDVPerPound = d.Fields("DVPerPound").toDouble();
            txtFields[19] = formatNumber(dblDVPerPound, 2);
        }
        txtFields[17] = plain(d.Fields("DonorValueSource"));
        txtFields[6] = plain(d.Fields("SpecialCode"));
        txtFields[7] = plain(d.Fields("ProductCondition"));
        const Variant limit = d.Fields("AgencyLimit");
        txtFields[8] = limit.isNull() ? QString() : formatNumber(limit.toDouble(), 2);
        const Variant cost = d.Fields("UnitCost");
        txtFields[9] = cost.isNull() ? QStringLiteral("0") : formatNumber(cost.toDouble(), 2);
        txtTag[9] = cost.isNull() ? QStringLiteral("0") : cost.toString();
        const Variant over = d.Fields("OverrideSellPrice");
        txtFields[11] = over.isNull() ? QString() : formatNumber(over.toDouble(), 2);
        chkFields[0] = truthy(d.Fields("OnHold"));
        chkFields[1] = truthy(d.Fields("AvailableToOrder"));
        chkFields[2] = truthy(d.Fields("PrintPalletTag"));
        chkFields[3] = truthy(d.Fields("UseOverrideSell"));
        cmbFields[0] = d.Fields("ProductID");
        cmbFields[1] = d.Fields("A2HProdCatID");
        m_loadedA2H = cmbFields[1];
        cmbFields[2] = d.Fields("ProductCatID");
        Check_ProductSelection(longOf(d.Fields("ProductID")));
        txtFields[4] = txtTag[4] = plain(d.Fields("QuantityRequested"));
        txtFields[12] = plain(d.Fields("QuantityReceived"));
        txtFields[18] = txtTag[18] = plain(d.Fields("ReceivedWeight"));
        txtFields[10] = txtTag[10] = plain(d.Fields("Pallets"));
        if (showVAP) {
            const Variant vap = d.Fields("VAP");
            txtFields[20] = vap.isNull() ? QString() : formatNumber(vap.toDouble(), 3);
        }
        auto date = [](const Variant &v) { return v.isNull() ? QDate() : v.toDate().date(); };
        dtpFields[0] = date(d.Fields("ExpireDate"));
        dtpFields[1] = date(d.Fields("LastShipDate"));
        dtpFields[2] = date(d.Fields("ReceivedDate"));
        cmbFields[4] = d.Fields("NutritionID");
        cmbFields2 = plain(d.Fields("MeetsNutritionPolicy"));
        // Period lock-out of a receipt or debit memo line dated in a closed period.
        const QString type = logType();
        const Variant closeDate =
            m_settings.eof() ? Variant::null() : m_settings.Fields("TransCloseDate");
        if ((type == QLatin1String("Receipt") || type == QLatin1String("DebitMemo"))
            && !d.Fields("ReceivedDate").isNull() && !closeDate.isNull()
            && d.Fields("ReceivedDate").toDate() <= closeDate.toDate() && !m_transOverride) {
            dtpEnabled[2] = false;
            txtEnabled[12] = txtEnabled[18] = txtEnabled[4] = false;
        }
        Calc_LastShipDate();
        Load_TabGrids();
        cmbEnabled[0] = false;
        // The before-image, as the form shows the line.
        auto num = [](const QString &t) -> Variant {
            return isAmount(t) ? Variant(amount(t)) : Variant::null();
        };
        m_auditBefore = {
            user(),
            QDateTime::currentDateTime(),
            common::editModeName(editMode),
            d.Fields("LogID"),
            d.Fields("ProductID"),
            cmbFields[2],
            num(txtFields[4]).isNull() ? Variant::null()
                                       : Variant(qint64(bankers(amount(txtFields[4])))),
            num(txtFields[12]).isNull() ? Variant::null()
                                        : Variant(qint64(bankers(amount(txtFields[12])))),
            d.Fields("Weight"),
            d.Fields("OriginatedID"),
            txtFields[6],
            num(txtFields[5]),
            txtFields[7],
            qint64(truthy(d.Fields("PublishFlag")) ? 1 : 0),
            qint64(chkFields[0] ? 1 : 0),
            qint64(chkFields[1] ? 1 : 0),
            qint64(chkFields[2] ? 1 : 0),
            num(txtFields[9]),
            qint64(chkFields[3] ? 1 : 0),
            num(txtFields[11]),
            num(txtFields[10]).isNull() ? Variant::null()
                                        : Variant(qint64(bankers(amount(txtFields[10])))),
            num(txtFields[8]).isNull() ? Variant::null()
                                       : Variant(qint64(bankers(amount(txtFields[8])))),
            txtFields[0],
            m_loadedA2H,
            txtFields[17],
            dateOrNull(dtpFields[0]),
            dateOrNull(dtpFields[1]),
            dateOrNull(dtpFields[2])};
        if ((cmbFields[1].isNull() || cmbFields[1].isEmpty()) && !m_lists[1].isEmpty())
            cmbFields[1] = m_lists[1].first().key;
        // Confirmed lock-out.
        if (truthy(m_log.Fields("LogConfirmed")) && !m_settings.eof()
            && !m_settings.Fields("AllowChangesToConfirmedReceipts").isNull()
            && !truthy(m_settings.Fields("AllowChangesToConfirmedReceipts"))) {
            txtEnabled[12] = txtEnabled[5] = txtEnabled[18] = false;
        }
    } else {
        cmbEnabled[0] = true;
        txtTag[4].clear();
        txtFields[5] = txtTag[5] = QStringLiteral("0");
        txtFields[8] = QStringLiteral("0");
        txtFields[11] = QStringLiteral("0");
        txtFields[18] = txtTag[18] = QStringLiteral("0");
        const Variant logDate =
            m_log.isOpen() && !m_log.eof() ? m_log.Fields("LogDate") : Variant::null();
        dtpFields[0] = QDate();
        dtpFields[1] = QDate();
        dtpFields[2] = logDate.isNull() ? QDate::currentDate() : logDate.toDate().date();
        txtFields[9] = txtTag[9] = QStringLiteral("0");
        txtFields[19] = QStringLiteral("0");
        cmbFields2.clear();
        m_placements = m_fees = m_markups = m_adjustments = Recordset();
    }
    if (!m_user.eof() && truthy(m_user.Fields("UserAllowDeleteLogDet")))
        deleteVisible = true;
    labelVisible[28] = txtVisible[20] = showVAP;
    if (m_log.isOpen() && !m_log.eof() && truthy(m_log.Fields("LogConfirmed")))
        deleteVisible = false;
    booChanged = false;
    m_s.common.setPointer(false);
}

// ---------------------------------------------------------------------------------- product

bool LogDetLogic::selectProduct(long productID)
{
    const int col = m_products.fieldIndex("ProductID");
    for (int r = 0; r < m_products.RecordCount(); ++r)
        if (longOf(m_products.value(r, col)) == productID) {
            m_productRow = r;
            return true;
        }
    return false;
}

void LogDetLogic::Check_ProductSelection(long productID)
{
    const int before = m_productRow;
    if (!selectProduct(productID)) {
        m_productRow = before;
        refuse(QStringLiteral("You cannot receive this product. It is a Food Box!"),
               QStringLiteral("cmbFields(0)"), Icon::Information);
        return;
    }
    if (truthy(productField("Inactive")))
        dlg().inform(QStringLiteral("This product is inactive!"), {}, Icon::Information);
    const bool mixed = truthy(productField("MixedProduct"));
    if (logType() == QLatin1String("DebitMemo") && mixed) {
        m_productRow = before;
        refuse(QStringLiteral("Mixed Product can not be placed on a debit memo"),
               QStringLiteral("cmbFields(0)"), Icon::Warning);
        return;
    }
    const bool purchased = truthy(productField("Purchased"));
    const bool mayChangeDV = !m_user.eof() && truthy(m_user.Fields("UserAllowChangeDV"));
    txtEnabled[5] = !mixed && (purchased || mayChangeDV);
    txtEnabled[9] = truthy(productField("ChargePurchaseCost"));
    txtFields[3] = plain(productField("ProductName"));
    if (editMode == EditMode::AddNew) {
        cmbFields[2] = productField("ProductCatID");
        double dv = 0;
        dblDVPerPound = data().Get_DonorValuePerPound(productID, dv);
        txtFields[19] = formatNumber(dblDVPerPound, 2);
        txtFields[5] = txtTag[5] = formatNumber(dv, 4);
        const double cost = data().Get_LogUnitCost(productID, longOf(cmbFields[2]));
        txtFields[9] = txtTag[9] = formatNumber(cost, 2);
        const Variant fa = productField("A2HProdCatID");
        bool known = false;
        for (const ListItem &item : m_lists[1])
            known = known || (!fa.isNull() && item.key.toLong() == fa.toLong());
        if (known)
            cmbFields[1] = fa;
        else if (!m_lists[1].isEmpty())
            cmbFields[1] = m_lists[1].first().key;
        cmbFields[4] = productField("NutritionID");
        if (!plain(productField("MeetsNutritionPolicy")).isEmpty())
            cmbFields2 = plain(productField("MeetsNutritionPolicy"));
    }
    txtFields[13] = plain(productField("UnitMeasureName"));
    dblUnitWeight = productField("UnitWeight").isNull() ? 0 : productField("UnitWeight").toDouble();
    txtEnabled[18] = mixed;
    txtFields[10] = txtTag[10] =
        (editMode == EditMode::AddNew && mixed) ? QStringLiteral("1") : QStringLiteral("0");
    txtFields[12].clear();
    if (!truthy(productField("ChargeServiceFee"))) {
        List1_0 = List1_1 = {QStringLiteral("  ** Charge NO Service Fees **")};
    } else {
        List1_1 = {QStringLiteral("  ** Product Service Fees **"),
                   QStringLiteral("Level                  Amount\tUse ?")};
        const Recordset fees = Q::productFees(data().connection(), productID);
        for (int r = 0; r < fees.RecordCount(); ++r)
            List1_1 << plain(fees.value(r, 0)).leftJustified(30, QLatin1Char(' ')).left(20)
                           + QLatin1Char('\t')
                           + formatNumber(
                               fees.value(r, 1).isNull() ? 0 : fees.value(r, 1).toDouble(), 3)
                           + QLatin1Char('\t')
                           + (truthy(fees.value(r, 2)) ? QStringLiteral("True")
                                                       : QStringLiteral("False"));
    }
    txtFields[21] = txtTag[21] = formatNumber(dblUnitWeight, 3);
    txtEnabled[21] = common::Check_ProductInUse(m_s.common, productID);
    focusRequest = QStringLiteral("txtFields(12)");
}

bool LogDetLogic::Find_DebitSource()
{
    const QString ref = plain(m_log.Fields("InternalLogRef"));
    const QString productRefText = productRef(cmbFields[0]);
    PgConnection &c = data().connection();
    m_debit = Q::debitSource(c, ref, warehouseID(), productRefText, false);
    if (m_debit.eof()) {
        dlg().inform(
            QStringLiteral("This product is not on the selected receipt or there is no available "
                           "product!"),
            {}, Icon::Warning);
        return false;
    }
    if (m_debit.Fields("SumAvailable").toDouble() != 0)
        m_debit = Q::debitSource(c, ref, warehouseID(), productRefText, true);
    if (m_debit.eof())
        return false;
    if (editMode == EditMode::AddNew) {
        const Variant dv = m_debit.Fields("DonorValue");
        txtFields[5] = formatNumber(dv.isNull() ? 0 : dv.toDouble(), 4);
    }
    return true;
}

void LogDetLogic::Calc_LastShipDate()
{
    if (PassSelectedProductID.toString().startsWith(QLatin1String("New")))
        return;
    if (!dtpFields[0].isValid())
        return;
    const Recordset d = Q::disposition(data().connection(), longOf(cmbFields[0]));
    if (d.eof())
        return;
    const long days = longOf(d.Fields("QtyPastExpireDate"));
    if (days == 0 || plain(d.Fields("QtyMeasure")) != QLatin1String("D"))
        return;
    dtpFields[3] = dtpFields[0].addDays(days);
}

// ---------------------------------------------------------------------------------- save

struct LogDetLogic::Plan
{
    bool isNew = false;
    bool clearApproval = false;
    bool updateDV = false;
    bool updateUC = false;
    bool weightChanged = false;
    double newUnitWeight = 0;
    bool lineChanged = false; // a received quantity or weight change of an existing line
    long newQty = 0;
    double newWeight = 0;
    QString lockHolder; // a new line's lock held by someone else
};

bool LogDetLogic::checks(Plan &plan)
{
    const QString type = logType();
    const Recordset &fb = m_settings;
    auto limit = [&fb](const char *col) -> Variant {
        return fb.eof() ? Variant::null() : fb.Fields(QString::fromLatin1(col));
    };
    auto over = [](double v, const Variant &lim) { return !lim.isNull() && v > lim.toDouble(); };

    // C1
    if (cmbFields[0].isNull() || cmbFields[0].isEmpty())
        return refuse(QStringLiteral("Item No cannot be blank!"), QStringLiteral("cmbFields(0)"),
                      Icon::Warning);
    // C2
    if (plan.isNew
        && !Q::line(data().connection(), longOf(PassSelected), longOf(cmbFields[0]),
                    longOf(cmbFields[2]))
                .eof())
        return refuse(QStringLiteral("This Item and Category are already on this Log!"),
                      QStringLiteral("cmbFields(0)"), Icon::Warning);
    // C3, C4
    if (type == QLatin1String("PO") && txtFields[4].isEmpty())
        txtFields[4] = txtTag[4] = QStringLiteral("0");
    if (txtEnabled[12] && txtFields[12].isEmpty())
        txtFields[12] = QStringLiteral("0");
    // C5
    if (txtEnabled[12] && over(amount(txtFields[12]), limit("MaxQuantity")))
        return refuse(QStringLiteral("You cannot have a Quantity greater than ")
                          + plain(limit("MaxQuantity")),
                      QStringLiteral("txtFields(12)"), Icon::None);
    // C6
    if (cmbFields[1].isNull() || cmbFields[1].isEmpty())
        return refuse(QStringLiteral("FA Product Category cannot be blank!"),
                      QStringLiteral("cmbFields(1)"), Icon::Warning);
    // C7
    if (txtEnabled[12]) {
        const double q = bankers(leading(txtFields[12]));
        if (type == QLatin1String("DebitMemo") && q > 0)
            return refuse(QStringLiteral("Quantity must be a negative number!"),
                          QStringLiteral("txtFields(12)"), Icon::Warning);
        if (type != QLatin1String("DebitMemo") && q < 0)
            return refuse(QStringLiteral("Quantity must be a positive number!"),
                          QStringLiteral("txtFields(12)"), Icon::Warning);
    }
    // C8
    const bool purchased = truthy(productField("Purchased"));
    const Variant dvLimit = limit(purchased ? "MaxFoodbankCost" : "MaxDonorValue");
    if (over(amount(txtFields[5]), dvLimit))
        return refuse((purchased ? QStringLiteral("You cannot have a Food Bank Cost greater than $")
                                 : QStringLiteral("You cannot have a Donor Value greater than $"))
                          + plain(dvLimit),
                      txtEnabled[5] ? QStringLiteral("txtFields(5)") : QString(), Icon::None);
    // C9
    struct Lim
    {
        int box;
        const char *col;
        const char *text;
    };
    for (const Lim &l :
         {Lim{9, "MaxPrice", "You cannot have a Base Price greater than $"},
          Lim{11, "MaxPrice", "You cannot have an Override Price greater than $"},
          Lim{21, "MaxUnitWeight", "You cannot have a Unit Weight greater than "},
          Lim{18, "MaxReceivedWeight", "You cannot have a Received Weight greater than "}}) {
        if (txtFields[l.box].isEmpty())
            continue;
        if (over(amount(txtFields[l.box]), limit(l.col)))
            return refuse(QString::fromLatin1(l.text) + plain(limit(l.col)),
                          QStringLiteral("txtFields(%1)").arg(l.box), Icon::None);
    }
    // C10
    if (!txtFields[20].isEmpty()) {
        QString t = txtFields[20];
        t.remove(QLatin1Char(' '));
        if (!t.isEmpty() && !isAmount(t)) {
            txtFields[20] = t;
            return refuse(QStringLiteral("VAP must be numeric!"), QStringLiteral("txtFields(20)"),
                          Icon::Warning);
        }
        txtFields[20] = t.remove(QLatin1Char(','));
    }
    // C11
    if (chkFields[2] && (!isAmount(txtFields[10]) || amount(txtFields[10]) == 0))
        return refuse(QStringLiteral("Please enter the number of Pallets!"),
                      QStringLiteral("txtFields(10)"), Icon::Warning);
    // C12
    const Variant closeV = limit("TransCloseDate"), endV = limit("TransEndDate");
    const QDate close = closeV.isNull() ? QDate() : closeV.toDate().date();
    const QDate end = endV.isNull() ? QDate() : endV.toDate().date();
    const QDate received = dtpFields[2];
    if (received.isValid()
        && ((close.isValid() && received <= close) || (end.isValid() && received >= end))) {
        const bool unchangedOld = !plan.isNew && m_line.isOpen() && !m_line.eof()
                                  && !m_line.Fields("ReceivedDate").isNull()
                                  && m_line.Fields("ReceivedDate").toDate().date() == received;
        if (!unchangedOld) {
            const QLocale l = uiLocale();
            dlg().inform(QStringLiteral("The Received Date is outside the period ")
                             + l.toString(close, QLocale::ShortFormat) + QStringLiteral(" to ")
                             + l.toString(end, QLocale::ShortFormat) + QLatin1Char('.'),
                         {}, Icon::None);
            if (!m_transOverride
                || !dlg().askYesNoDefaultNo(
                    QStringLiteral("Do you want to override the close/end date?")))
                return false;
        }
    }
    // C13
    if (type == QLatin1String("PO") && truthy(m_log.Fields("Approved"))) {
        auto changed = [this](int box) {
            const QString a = noCommas(txtFields[box]), b = noCommas(txtTag[box]);
            if (isAmount(a) && isAmount(b))
                return amount(a) != amount(b);
            return a != b;
        };
        const bool priceChanged =
            isAmount(noCommas(txtFields[9])) && isAmount(noCommas(txtTag[9]))
                ? bankers(amount(noCommas(txtFields[9]))) != bankers(amount(noCommas(txtTag[9])))
                : noCommas(txtFields[9]) != noCommas(txtTag[9]);
        const bool needs = changed(4) || changed(5) || priceChanged || plan.isNew;
        if (needs
            && !common::Check_Permission(m_s.common, QStringLiteral("mnuMaintPOApproval"), false)) {
            if (!dlg().askYesNoDefaultNo(
                    QStringLiteral("You have changed the Food Bank Cost, Quantity, Price or you "
                                   "are adding to this PO. This PO will require re-approval! Do "
                                   "you want to continue?")))
                return false;
            plan.clearApproval = true;
        }
    }
    // C14
    const bool mixed = truthy(productField("MixedProduct"));
    auto dvChanged = [this] {
        const QString a = noCommas(txtFields[5]), b = noCommas(txtTag[5]);
        return isAmount(a) && isAmount(b) ? amount(a) != amount(b) : a != b;
    };
    if (type == QLatin1String("Receipt") && !mixed && dvChanged()) {
        const double was = isAmount(txtTag[5]) ? amount(txtTag[5]) : 0;
        const Dialogs::Answer a = dlg().askYesNoCancel(
            QStringLiteral("The Donor Value/Food Bank Cost has been changed from ")
            + formatNumber(was, 4) + QStringLiteral(" to ")
            + formatNumber(amount(noCommas(txtFields[5])), 4)
            + QStringLiteral("\r\n\r\nDo you want to keep this change?"));
        if (a == Dialogs::Answer::Cancel)
            return false;
        if (a == Dialogs::Answer::No)
            txtFields[5] = formatNumber(was, 4);
    }
    // C15
    if (type == QLatin1String("Receipt") && leading(txtFields[12]) > 0
        && leading(txtFields[18]) == 0 && mixed)
        return refuse(
            QStringLiteral("Since you entered a quantity for this mixed product, you must enter a "
                           "weight!"),
            QStringLiteral("txtFields(18)"), Icon::Warning);
    // C16 to C18: the product master's defaults, written with the line.
    if (!fb.eof() && truthy(fb.Fields("PromptUpdateProductDVUC"))) {
        const Recordset master = Q::productMaster(data().connection(), longOf(cmbFields[0]));
        if (!master.eof() && !truthy(master.Fields("MixedProduct"))) {
            const double dv = amount(noCommas(txtFields[5]));
            if (dvChanged() && master.Fields("DefaultDonorValue").toDouble() != dv
                && truthy(master.Fields("UseProductDV"))) {
                plan.updateDV =
                    dlg().askYesNoCancel(
                        QStringLiteral("The Default Donor Value/Food Bank Cost in the Product "
                                       "master is ")
                        + formatNumber(master.Fields("DefaultDonorValue").toDouble(), 2)
                        + QStringLiteral("\r\n\r\nDo you want to update the Product master?"))
                    == Dialogs::Answer::Yes;
            }
            const QString a = noCommas(txtFields[9]), b = noCommas(txtTag[9]);
            const bool ucChanged = isAmount(a) && isAmount(b) ? amount(a) != amount(b) : a != b;
            if (ucChanged && isAmount(a) && master.Fields("DefaultUnitCost").toDouble() != amount(a)
                && truthy(master.Fields("UseDefaultRecpt"))) {
                plan.updateUC =
                    dlg().askYesNoCancel(
                        QStringLiteral("The Default Base Price in the Product master is ")
                        + formatNumber(master.Fields("DefaultUnitCost").toDouble(), 2)
                        + QStringLiteral("\r\n\r\nDo you want to update the Product master?"))
                    == Dialogs::Answer::Yes;
            }
        }
    }
    return true;
}

bool LogDetLogic::Save_frmLogDet()
{
    if (!booChanged)
        return true;
    focusRequest.clear();
    Plan plan;
    plan.isNew = editMode == EditMode::AddNew;
    const QString type = logType();
    try {
        if (!checks(plan))
            return false;
        // A: the received quantity or weight of an existing receipt or pre-receipt line.
        if ((type == QLatin1String("Receipt") || type == QLatin1String("PreReceipt"))
            && !plan.isNew) {
            plan.newQty = long(leading(txtFields[12]));
            const double loadedQty = m_line.Fields("QuantityReceived").toDouble();
            const double loadedWeight = m_line.Fields("ReceivedWeight").toDouble();
            plan.newWeight = leading(noCommas(txtFields[18]));
            const double wDiff = std::round((plan.newWeight - loadedWeight) * 1e10) / 1e10;
            if (plan.newQty != loadedQty || wDiff != 0) {
                if (plan.newQty == 0) {
                    txtFields[18] = QStringLiteral("0");
                    plan.newWeight = 0;
                }
                plan.lineChanged = plan.newQty != loadedQty || plan.newWeight != loadedWeight;
            }
        }
        // Checked here and read by the write.
        plan.newUnitWeight = amount(formatNumber(amount(txtFields[21]), 3));
        plan.weightChanged =
            formatNumber(amount(txtFields[21]), 3) != formatNumber(amount(txtTag[21]), 3);
    } catch (const TypeMismatch &) {
        m_s.common.setPointer(false);
        dlg().inform(QStringLiteral("13 ' Type mismatch"), {}, Icon::None);
        return false;
    } catch (const DataServerError &e) {
        showError(e, QStringLiteral(" ' "));
        return false;
    }
    return writeLine(plan);
}

bool LogDetLogic::writeLine(Plan &plan)
{
    const QString type = logType();
    m_s.common.setPointer(true);
    const bool changedBefore = booChanged;
    try {
        PgConnection &c = data().connection();
        Transaction tx(c);
        quantityChange(plan);
        writeFields(plan);
        if (type == QLatin1String("DebitMemo"))
            debitMemo(plan);
        else if (type != QLatin1String("PO"))
            receiptLine(plan);
        tx.commit();
    } catch (const Refused &r) {
        m_s.common.setPointer(false);
        booChanged = changedBefore;
        if (r.box >= 0)
            txtFields[r.box] = r.loaded;
        if (!r.text.isEmpty()) // empty: the refusal was shown where it was met
            dlg().inform(r.text, r.title, Icon::Warning);
        focusRequest = r.focus;
        return false;
    } catch (const DebitShort &d) {
        m_s.common.setPointer(false);
        // Nothing was posted: the memo shows what it had taken before.
        txtFields[12] = QString::number(qint64(bankers(d.quantity)));
        txtFields[18] = plainNumber(d.weight);
        booChanged = true;
        dlg().inform(
            QStringLiteral("There is not enough product available to complete this transaction!"),
            QStringLiteral("Debit Memo Adjustment"), Icon::Warning);
        return false;
    } catch (const TypeMismatch &) {
        m_s.common.setPointer(false);
        booChanged = changedBefore;
        dlg().inform(QStringLiteral("13 ' Type mismatch"), {}, Icon::None);
        return false;
    } catch (const DataServerError &e) {
        booChanged = changedBefore;
        showError(e, QStringLiteral(" ' "));
        return false;
    }

    // The save is in: the form holds the written line.
    booChanged = false;
    txtTag[12] = txtFields[12];
    txtTag[18] = txtFields[18];
    if (plan.weightChanged)
        txtTag[21] = plainNumber(plan.newUnitWeight);
    if (plan.clearApproval && m_s.headerApprovalCleared)
        m_s.headerApprovalCleared(logID());
    m_auditBefore.clear();
    editMode = EditMode::Update;
    if (plan.isNew) {
        cmbEnabled[0] = false;
        txtEnabled[4] = false;
        if (!plan.lockHolder.isEmpty())
            dlg().inform(QStringLiteral("Record locked by ") + plan.lockHolder + QLatin1Char('.'),
                         {}, Icon::None);
    }
    try {
        Load_TabGrids();
        Calc_LastShipDate();
        if (type == QLatin1String("Receipt") && !plan.isNew && !m_settings.eof()
            && truthy(m_settings.Fields("DebugMode"))) {
            data().Find_Unbalanced_Records(
                QStringLiteral("frmReceiptDet"),
                QStringLiteral("WHERE tblLog.LogType = 'Receipt' AND tblLog.LogID = %1 AND "
                               "tblLogDet.ProductID = %2 AND tblLogDet.ProductCatID = %3")
                    .arg(longOf(m_line.Fields("LogID")))
                    .arg(longOf(m_line.Fields("ProductID")))
                    .arg(longOf(m_line.Fields("ProductCatID"))));
        }
    } catch (const DataServerError &) {
        // The line is saved; what the form shows of it is refreshed at the next load.
    }
    m_s.common.setPointer(false);
    return true;
}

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
    if (plan.newQty < loadedQty && (avail.isNull() || loadedQty - plan.newQty > avail.toDouble()))
        throw Refused{
            QStringLiteral("There is not enough available inventory to make this change!"),
            {},
            QStringLiteral("txtFields(12)"),
            12,
            plain(m_line.Fields("QuantityReceived"))};
    const Variant sumWeight = now.Fields("SumWeight");
    if (plan.newWeight < loadedWeight
        && (sumWeight.isNull() || loadedWeight - plan.newWeight > sumWeight.toDouble()))
        throw Refused{QStringLiteral("There is not enough available weight to make this change!"),
                      {},
                      QStringLiteral("txtFields(18)"),
                      18,
                      plain(m_line.Fields("ReceivedWeight"))};
    long logID = log, location = 0;
    long qty = long(bankers(plan.newQty - loadedQty));
    double weight = plan.newWeight - loadedWeight;
    QString error;
    if (!data().Master_Inv_Adj(warehouseID(), product, category, logID, location, 0, user(),
                               QStringLiteral("99"), QStringLiteral("Changed Qty Recvd"), qty,
                               weight, error, QDateTime::currentDateTime()))
        throw Refused{error.isEmpty() ? QStringLiteral("The stock could not be adjusted!") : error,
                      {},
                      QStringLiteral("txtFields(12)"),
                      12,
                      plain(m_line.Fields("QuantityReceived"))};
}

void LogDetLogic::writeFields(Plan &plan)
{
    PgConnection &c = data().connection();
    // Entry 5: an empty requested quantity takes the received one.
    if (txtFields[4].isEmpty())
        txtFields[4] = txtTag[4] = txtFields[12];
    const qint64 received = qint64(bankers(leading(txtFields[12])));
    if (received == 0)
        txtFields[18] = QStringLiteral("0");
    if (!txtFields[18].isEmpty())
        txtFields[18].remove(QLatin1Char(','));
    auto numOrNull = [](const QString &t) -> Variant {
        return isAmount(t) ? Variant(amount(t)) : Variant::null();
    };
    const double dv = amount(noCommas(txtFields[5]));
    const bool postDonated = !m_settings.eof() && truthy(m_settings.Fields("PostDonated"));
    const bool purchased = truthy(productField("Purchased"));
    const bool showVAP = !m_settings.eof() && truthy(m_settings.Fields("ShowVAP"));
    Variant original;
    if (plan.isNew)
        original = txtFields[18].isEmpty() ? Variant::null() : numOrNull(txtFields[18]);
    else
        original = m_line.Fields("OriginalWeight");
    const Variant logDetRef = plan.isNew ? Variant(QString()) : m_line.Fields("LogDetRef");
    auto whole = [&numOrNull](const QString &t) -> Variant {
        const Variant v = numOrNull(t);
        return v.isNull() ? v : Variant(qint64(bankers(v.toDouble())));
    };
    const QList<Variant> values{qint64(longOf(PassSelected)),
                                qint64(longOf(cmbFields[0])),
                                qint64(longOf(cmbFields[2])),
                                logDetRef,
                                qint64(bankers(leading(txtFields[4]))),
                                dv,
                                txtFields[6],
                                txtFields[7],
                                whole(txtFields[8]),
                                numOrNull(txtFields[9]),
                                whole(txtFields[10]),
                                numOrNull(txtFields[11]),
                                qint64(chkFields[0] ? 1 : 0),
                                qint64(chkFields[1] ? 1 : 0),
                                qint64(chkFields[2] ? 1 : 0),
                                qint64(chkFields[3] ? 1 : 0),
                                dateOrNull(dtpFields[0]),
                                dateOrNull(dtpFields[1]),
                                dateOrNull(dtpFields[2]),
                                received,
                                cmbFields[1].isNull() || cmbFields[1].isEmpty()
                                    ? Variant::null()
                                    : Variant(qint64(longOf(cmbFields[1]))),
                                qint64(0),
                                dblUnitWeight,
                                txtFields[17],
                                numOrNull(txtFields[18]),
                                (postDonated || purchased) ? dv * double(received) : 0.0,
                                original,
                                dblDVPerPound,
                                showVAP && !txtFields[20].isEmpty() && isAmount(txtFields[20])
                                    ? std::round(amount(txtFields[20]) * 1000.0) / 1000.0
                                    : 0.0,
                                qint64(longOf(cmbFields[4])),
                                cmbFields2};
    static const QStringList columns{"LogID",
                                     "ProductID",
                                     "ProductCatID",
                                     "LogDetRef",
                                     "QuantityRequested",
                                     "DonorValue",
                                     "SpecialCode",
                                     "ProductCondition",
                                     "AgencyLimit",
                                     "UnitCost",
                                     "Pallets",
                                     "OverrideSellPrice",
                                     "OnHold",
                                     "AvailableToOrder",
                                     "PrintPalletTag",
                                     "UseOverrideSell",
                                     "ExpireDate",
                                     "LastShipDate",
                                     "ReceivedDate",
                                     "QuantityReceived",
                                     "A2HProdCatID",
                                     "PublishFlag",
                                     "Weight",
                                     "DonorValueSource",
                                     "ReceivedWeight",
                                     "SumPCost",
                                     "OriginalWeight",
                                     "DVPerPound",
                                     "VAP",
                                     "NutritionID",
                                     "MeetsNutritionPolicy"};

    // The before-image of an existing line, once per load.
    if (!plan.isNew && !m_auditBefore.isEmpty()) {
        c.execute(
            QStringLiteral(
                "INSERT INTO tblLogDetAudit (UserName, AuditDate, EditMode, LogID, ProductID, "
                "ProductCatID, QuantityRequested, QuantityReceived, Weight, OriginatedID, "
                "SpecialCode, DonorValue, ProductCondition, PublishFlag, OnHold, "
                "AvailableToOrder, PrintPalletTag, UnitCost, UseOverrideSell, "
                "OverrideSellPrice, Pallets, AgencyLimit, LogDetRef, A2HProdCatID, "
                "DonorValueSource, ExpireDate, LastShipDate, ReceivedDate) VALUES ($1, $2, "
                "$3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, "
                "$19, $20, $21, $22, $23, $24, $25, $26, $27, $28)"),
            m_auditBefore);
    }

    if (plan.isNew) {
        QStringList marks;
        for (int i = 1; i <= columns.size(); ++i)
            marks << QLatin1Char('$') + QString::number(i);
        c.execute(QStringLiteral("INSERT INTO tblLogDet (") + columns.join(QStringLiteral(", "))
                      + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", "))
                      + QLatin1Char(')'),
                  values);
    } else {
        QStringList sets;
        for (int i = 3; i < columns.size(); ++i)
            sets << columns[i] + QStringLiteral(" = $") + QString::number(i + 1);
        const qint64 n = c.execute(
            QStringLiteral("UPDATE tblLogDet SET ") + sets.join(QStringLiteral(", "))
                + QStringLiteral(" WHERE LogID = $1 AND ProductID = $2 AND ProductCatID = $3"),
            values);
        if (n != 1)
            throw Refused{QStringLiteral("This receipt line is no longer on file!"), {}, {}};
    }

    // The unit weight carried into the product master.
    if (plan.weightChanged
        && !common::Update_ProductWeight(m_s.common, longOf(cmbFields[0]), plan.newUnitWeight))
        throw Refused{QStringLiteral("The unit weight could not be changed!"),
                      {},
                      QStringLiteral("txtFields(21)")};
    if (plan.updateDV)
        c.execute(
            QStringLiteral("UPDATE tblProduct SET DefaultDonorValue = $1 WHERE ProductID = $2"),
            {dv, qint64(longOf(cmbFields[0]))});
    if (plan.updateUC)
        c.execute(QStringLiteral("UPDATE tblProduct SET DefaultUnitCost = $1 WHERE ProductID = $2"),
                  {amount(noCommas(txtFields[9])), qint64(longOf(cmbFields[0]))});
    if (plan.clearApproval)
        c.execute(
            QStringLiteral("UPDATE tblLog SET Approved = 0, ApprovedBy = '' WHERE LogID = $1"),
            {qint64(logID())});

    // The form now stands on the written row.
    const long log = longOf(PassSelected), product = longOf(cmbFields[0]),
               category = longOf(cmbFields[2]);
    m_line = Q::line(c, log, product, category);
    PassSelectedProductID = Variant(qint64(product));
    PassSelectedProductCatID = Variant(qint64(category));
    if (plan.isNew) {
        QString holder = user();
        if (!data().RecordLockAdd(kTable, holder, lockKey()).toBool())
            plan.lockHolder = holder;
    }
}

void LogDetLogic::debitMemo(Plan &plan)
{
    Q_UNUSED(plan);
    PgConnection &c = data().connection();
    if (!Find_DebitSource() || m_debit.eof())
        throw Refused{QString(), {}, QStringLiteral("cmbFields(0)")};
    const long debitLog = longOf(m_debit.Fields("LogID"));
    const long debitProduct = longOf(m_debit.Fields("ProductID"));
    const QString memoKey = QString::number(logID());
    const Recordset earlier = c.query(
        QStringLiteral("SELECT SUM(AdjQty) AS AdjQty, SUM(AdjWeight) AS AdjWeight FROM "
                       "tblLogAdjust WHERE LogID = $1 AND ProductID = $2 AND AdjReasonID = $3 "
                       "AND DebitLogRef = $4"),
        {qint64(debitLog), qint64(debitProduct), kDebitReason, memoKey});
    const Variant eq = earlier.Fields("AdjQty"), ew = earlier.Fields("AdjWeight");
    const double wanted = amount(txtFields[12]);
    const double wantedWeight = txtFields[18].isEmpty() ? 0 : amount(txtFields[18]);
    const long qDiff = long(bankers(wanted - (eq.isNull() ? 0 : eq.toDouble())));
    const double wDiff = wantedWeight - (ew.isNull() ? 0 : ew.toDouble());
    const double avail = m_debit.Fields("SumAvailable").toDouble();
    const double availWeight = m_debit.Fields("SumWeightAvailable").toDouble();
    if ((qDiff < 0 && -qDiff > avail) || (wDiff < 0 && -wDiff > availWeight + 1e-9))
        throw DebitShort{eq.isNull() ? 0 : eq.toDouble(), ew.isNull() ? 0 : ew.toDouble()};
    if (qDiff != 0) {
        // The rows this adjustment writes are the ones after the last journal row now.
        const Variant lastBefore =
            c.query(QStringLiteral("SELECT COALESCE(MAX(LogAdjustID), 0) FROM tblLogAdjust"))
                .Fields(0);
        long log = debitLog, location = 0, qty = qDiff;
        double weight = wDiff;
        QString error;
        const QString comment = QStringLiteral("Debited with ") + plain(m_log.Fields("LogRef"))
                                + QStringLiteral(" for Receipt ") + plain(m_debit.Fields("LogRef"));
        if (!data().Master_Inv_Adj(warehouseID(), longOf(cmbFields[0]), longOf(cmbFields[2]), log,
                                   location, 0, user(), kDebitReason, comment, qty, weight, error,
                                   QDateTime::currentDateTime()))
            throw Refused{error + QStringLiteral("\nAdjustment failed! Check receipt ")
                              + plain(m_debit.Fields("LogRef"))
                              + QStringLiteral(" and make a manual adjustment if necessary"),
                          QStringLiteral("Debit Memo Adjustment"), QStringLiteral("txtFields(12)")};
        c.execute(QStringLiteral("UPDATE tblLogAdjust SET DebitLogRef = $1 WHERE LogAdjustID > $2 "
                                 "AND LogID = $3 AND ProductID = $4 AND AdjReasonID = $5 "
                                 "AND DebitLogRef = ''"),
                  {memoKey, lastBefore, qint64(debitLog), qint64(debitProduct), kDebitReason});
    }
    c.execute(QStringLiteral("CALL procUpdateSumLogDet($1, $2)"),
              {qint64(logID()), qint64(longOf(cmbFields[0]))});
}

void LogDetLogic::receiptLine(Plan &plan)
{
    PgConnection &c = data().connection();
    const QString type = logType();
    const long log = longOf(m_line.Fields("LogID"));
    const long product = longOf(m_line.Fields("ProductID"));
    const long category = longOf(m_line.Fields("ProductCatID"));
    const qint64 received = qint64(bankers(leading(txtFields[12])));
    // 1: stock of a new pre-receipt line.
    if (type == QLatin1String("PreReceipt") && plan.isNew && received > 0) {
        long l = log, location = 0, qty = long(received);
        double weight = leading(noCommas(txtFields[18]));
        QString error;
        if (!data().Master_Inv_Adj(warehouseID(), product, category, l, location, 0, user(), {}, {},
                                   qty, weight, error, QDateTime::currentDateTime()))
            throw Refused{error, {}, QStringLiteral("txtFields(12)")};
    }
    // 2: last donation and the product's default fees of a new line.
    if (plan.isNew) {
        data().Update_LastDonation(longOf(m_log.Fields("DonorID")));
        c.execute(QStringLiteral("INSERT INTO tblLogSFee (LogID, WarehouseID, ProductID, "
                                 "ServiceFeeID, Amount) SELECT $1, $2, ProductID, ServiceFeeID, "
                                 "DefaultAmount FROM tblProductXServFee WHERE ProductID = $3 "
                                 "AND UseDefault <> 0 ORDER BY ServiceFeeID"),
                  {qint64(log), qint64(warehouseID()), qint64(product)});
    }
    // 3: system received date.
    if (type == QLatin1String("Receipt") && plan.isNew)
        c.execute(QStringLiteral("UPDATE tblLogDet SET SysReceivedDate = LOCALTIMESTAMP(0) WHERE "
                                 "LogID = $1 AND ProductID = $2 AND ProductCatID = $3"),
                  {qint64(log), qint64(product), qint64(category)});
    // 6: received weight of a pre-receipt line.
    if (type == QLatin1String("PreReceipt"))
        c.execute(QStringLiteral(
                      "UPDATE tblLogDet SET ReceivedWeight = s.w FROM (SELECT SUM(Quantity * "
                      "Weight) AS w FROM tblLogDetDet WHERE LogID = $1 AND ProductID = $2 "
                      "HAVING COUNT(*) > 0) s WHERE tblLogDet.LogID = $1 AND tblLogDet.ProductID "
                      "= $2"),
                  {qint64(log), qint64(product)});
    // 7: sums.
    c.execute(QStringLiteral("CALL procUpdateSumLogDet($1, $2)"), {qint64(log), qint64(product)});
    // 9: the placement rows of a receipt line follow its quantity and journal.
    if (type == QLatin1String("Receipt")) {
        const Recordset placed = c.query(
            QStringLiteral("SELECT SUM(Quantity) AS q, CASE WHEN SUM(Quantity) = 0 THEN 0 ELSE "
                           "SUM(Quantity * Weight) / SUM(Quantity) END AS w FROM tblLogDetDet "
                           "WHERE LogID = $1 AND ProductID = $2 AND ProductCatID = $3"),
            {qint64(log), qint64(product), qint64(category)});
        const double placedQty = placed.Fields("q").isNull() ? 0 : placed.Fields("q").toDouble();
        const double avgWeight = placed.Fields("q").isNull() || placed.Fields("w").isNull()
                                     ? 0
                                     : placed.Fields("w").toDouble();
        const Variant adj = c.query(QStringLiteral("SELECT SUM(AdjQty) FROM tblLogAdjust WHERE "
                                                   "LogID = $1 AND ProductID = $2"),
                                    {qint64(log), qint64(product)})
                                .Fields(0);
        const double expected =
            m_line.Fields("QuantityRequested").toDouble() + (adj.isNull() ? 0 : adj.toDouble());
        const double diff = placedQty - expected;
        if (diff > 0) {
            c.execute(QStringLiteral("INSERT INTO tblLogAdjust (LogID, ProductID, ProductCatID, "
                                     "WarehouseID, TransDate, UserName, Comments, OrigQty, AdjQty, "
                                     "AdjReasonID, AdjWeight) VALUES ($1, $2, $3, $4, $5, $6, "
                                     "'logdetdets>adjs', $7, $8, '07', $9)"),
                      {qint64(log), qint64(product), qint64(category), qint64(warehouseID()),
                       m_line.Fields("ReceivedDate"), user(), qint64(expected), qint64(diff),
                       diff * avgWeight});
        } else if (diff < 0) {
            const bool mixed = truthy(productField("MixedProduct"));
            const double wholeQty = isAmount(txtFields[12]) ? bankers(amount(txtFields[12])) : 0;
            if (mixed && wholeQty != 0)
                data().Insert_tblLogDetDet(m_line, long(-diff), warehouseID(), 0,
                                           amount(txtFields[18]) / wholeQty);
            else
                data().Insert_tblLogDetDet(m_line, long(-diff), warehouseID());
        }
        if (diff != 0) {
            c.execute(QStringLiteral("CALL procUpdateSumLogDet($1, $2)"),
                      {qint64(log), qint64(product)});
        }
    }
    m_line = Q::line(c, log, product, category);
    // 10: the pallet count, unless the user typed one.
    if (txtFields[10] == txtTag[10])
        palletCount();
}

void LogDetLogic::palletCount()
{
    PgConnection &c = data().connection();
    const long log = longOf(m_line.Fields("LogID"));
    const long product = longOf(m_line.Fields("ProductID"));
    const long category = longOf(m_line.Fields("ProductCatID"));
    const Recordset r = c.query(
        QStringLiteral("SELECT tblProduct.QtyPerPallet, tblProduct.HiValue, SUM(CASE WHEN PalletID "
                       "<> 0 THEN 1 ELSE 0 END) AS PalletCount, SUM(CASE WHEN PalletID <> 0 THEN "
                       "0 ELSE Quantity END) AS Quantity FROM tblLogDetDet, tblProduct WHERE "
                       "tblProduct.ProductID = tblLogDetDet.ProductID AND LogID = $1 AND "
                       "tblLogDetDet.ProductID = $2 AND tblLogDetDet.ProductCatID = $3 GROUP BY "
                       "tblProduct.QtyPerPallet, tblProduct.HiValue"),
        {qint64(log), qint64(product), qint64(category)});
    if (r.eof() || r.Fields("QtyPerPallet").toDouble() <= 0)
        return;
    const double perLayer = r.Fields("QtyPerPallet").toDouble();
    const double hi = r.Fields("HiValue").isNull() ? 0 : r.Fields("HiValue").toDouble();
    const double capacity = hi == 0 ? perLayer : perLayer * hi;
    const qint64 count = qint64(r.Fields("PalletCount").toDouble())
                         + qint64(std::ceil(r.Fields("Quantity").toDouble() / capacity));
    const bool loadedEmpty = txtTag[10].isEmpty();
    const double loaded = leading(txtTag[10]);
    txtFields[10] = QString::number(count);
    if (loadedEmpty || double(count) > loaded)
        c.execute(QStringLiteral("UPDATE tblLogDet SET Pallets = $1 WHERE LogID = $2 AND "
                                 "ProductID = $3 AND ProductCatID = $4"),
                  {count, qint64(log), qint64(product), qint64(category)});
    txtTag[10] = txtFields[10];
}

void LogDetLogic::reReadLine()
{
    m_line = Q::line(data().connection(), longOf(PassSelected), longOf(PassSelectedProductID),
                     longOf(PassSelectedProductCatID));
}

// ---------------------------------------------------------------------------------- commands

bool LogDetLogic::cmdAction_Click(int index)
{
    switch (index) {
    case 0:
        if (!Save_frmLogDet())
            return false;
        if (editMode != EditMode::AddNew)
            releaseLock();
        return true;
    case 1:
        return deleteLine();
    case 2:
        if (!Save_frmLogDet())
            return false;
        releaseLock();
        New_frmLogDet();
        m_tab = 0;
        focusRequest = QStringLiteral("cmbFields(0)");
        return false;
    case 3:
        if (editMode != EditMode::AddNew)
            Load_frmLogDet();
        return false;
    case 5:
        printPalletTags();
        return false;
    default:
        return false;
    }
}

bool LogDetLogic::deleteLine()
{
    if (editMode == EditMode::AddNew) {
        booChanged = false;
        return true;
    }
    if (!dlg().askYesNoDefaultNo(QStringLiteral("Do you want to delete this Receipt Detail?")))
        return false;
    m_s.common.setPointer(true);
    const QList<Variant> k{m_line.Fields("LogID"), m_line.Fields("ProductID"),
                           m_line.Fields("ProductCatID")};
    try {
        PgConnection &c = data().connection();
        Transaction tx(c);
        // The line is held while its rows go, so no order can take its stock meanwhile.
        c.query(QStringLiteral("SELECT 1 FROM tblLogDetDet WHERE LogID = $1 AND ProductID = $2 "
                               "AND ProductCatID = $3 FOR UPDATE"),
                k);
        if (!c.query(QStringLiteral("SELECT 1 FROM tblLogDetDet WHERE LogID = $1 AND ProductID = "
                                    "$2 AND ProductCatID = $3 AND (OrderDetID <> 0 OR FBODetID "
                                    "<> 0) LIMIT 1"),
                     k)
                 .eof()) {
            m_s.common.setPointer(false);
            dlg().inform(
                QStringLiteral("There are Orders against this Log Detail. You cannot delete!"), {},
                Icon::Warning);
            return false;
        }
        if (!c.query(QStringLiteral("SELECT 1 FROM tblLogAdjust WHERE LogID = $1 AND ProductID = "
                                    "$2 AND ProductCatID = $3 LIMIT 1"),
                     k)
                 .eof()) {
            m_s.common.setPointer(false);
            dlg().inform(
                QStringLiteral("There are Adjustments against this Log Detail. You cannot delete!"),
                {}, Icon::Warning);
            return false;
        }
        c.execute(QStringLiteral("DELETE FROM tblLogSFee WHERE LogID = $1 AND ProductID = $2"),
                  {k[0], k[1]});
        c.execute(QStringLiteral("DELETE FROM tblLogMarkup WHERE LogID = $1 AND ProductID = $2"),
                  {k[0], k[1]});
        for (const char *table : {"tblLogAdjust", "tblLogDetDet", "tblPallet", "tblLogDet"})
            c.execute(QStringLiteral("DELETE FROM %1 WHERE LogID = $1 AND ProductID = $2 AND "
                                     "ProductCatID = $3")
                          .arg(QLatin1String(table)),
                      k);
        c.execute(QStringLiteral("CALL procUpdateSumLogDet($1, $2)"), {k[0], k[1]});
        c.query(QStringLiteral("SELECT procUpdateAvailable($1, $2, 1)"),
                {qint64(warehouseID()), k[1]});
        tx.commit();
    } catch (const DataServerError &e) {
        showError(e, QStringLiteral(", "));
        return false;
    }
    booChanged = false;
    releaseLock();
    m_s.common.setPointer(false);
    return true;
}

bool LogDetLogic::printPalletTags()
{
    if (!Save_frmLogDet())
        return false;
    if (chkFields[2]) {
        dlg().inform(QStringLiteral("Pallet tags have already been printed!"), {},
                     Icon::Information);
        return false;
    }
    if (m_settings.eof() || !truthy(m_settings.Fields("UseBarCode")) || !m_s.createPalletTags)
        return false;
    try {
        const Recordset r = data().connection().query(
            QStringLiteral("SELECT tblLogDet.Pallets, COUNT(tblPallet.PalletID) AS Existing FROM "
                           "tblLogDet LEFT JOIN tblPallet ON tblLogDet.ProductID = "
                           "tblPallet.ProductID AND tblLogDet.LogID = tblPallet.LogID WHERE "
                           "tblLogDet.LogID = $1 AND tblLogDet.ProductID = $2 AND "
                           "tblLogDet.QuantityReceived <> 0 GROUP BY tblLogDet.LogID, "
                           "tblLogDet.ProductID, tblLogDet.ProductCatID, tblLogDet.Pallets"),
            {m_line.Fields("LogID"), m_line.Fields("ProductID")});
        if (r.eof())
            return false;
        const int count = int(longOf(r.Fields("Pallets")) - longOf(r.Fields("Existing")));
        if (!m_s.createPalletTags(count, warehouseID(), longOf(m_line.Fields("LogID")),
                                  longOf(m_line.Fields("ProductID")),
                                  longOf(m_line.Fields("ProductCatID")))) {
            dlg().inform(QStringLiteral("Label failed to print!"), {}, Icon::None);
            return false;
        }
        data().connection().execute(
            QStringLiteral("UPDATE tblLogDet SET PrintPalletTag = 1 WHERE LogID = $1 AND "
                           "ProductID = $2"),
            {m_line.Fields("LogID"), m_line.Fields("ProductID")});
        chkFields_Click(2, true);
        if (Save_frmLogDet())
            dlg().inform(QStringLiteral("Pallet tags printed!"), {}, Icon::None);
    } catch (const DataServerError &e) {
        showError(e, QStringLiteral(", "));
    }
    return false;
}

bool LogDetLogic::Form_Unload(int width, int height, bool minimized)
{
    m_s.common.setPointer(true);
    if (!unloadEntry())
        return false;
    if (!minimized && width > 0 && m_s.saveSize)
        m_s.saveSize(width, height);
    return true;
}

void LogDetLogic::Form_RightClick(int tab)
{
    if (!Save_frmLogDet())
        return;
    if (tab > 0)
        return;
    if (m_s.popUpMenu)
        m_s.popUpMenu(
            QStringLiteral("AReceiptDet"), longOf(PassSelected),
            longOf(m_line.isOpen() && !m_line.eof() ? m_line.Fields("ProductID") : Variant()));
}

// ---------------------------------------------------------------------------------- fields

void LogDetLogic::txtFields_Change(int index, const QString &text)
{
    if (index < 0 || index >= kTexts)
        return;
    txtFields[index] = text;
    booChanged = true;
}

void LogDetLogic::chkFields_Click(int index, bool checked)
{
    if (index < 0 || index >= kChecks)
        return;
    chkFields[index] = checked;
    booChanged = true;
}

void LogDetLogic::cmbFields_Click(int index, const Variant &key)
{
    if (index < 0 || index >= kCombos)
        return;
    cmbFields[index] = key;
    booChanged = true;
}

void LogDetLogic::cmbFields2_Change(const QString &text)
{
    cmbFields2 = text;
    booChanged = true;
}

void LogDetLogic::dtpFields_Change(int index, const QDate &date)
{
    if (index < 0 || index >= kDates)
        return;
    dtpFields[index] = date;
    booChanged = true;
}

void LogDetLogic::txtFields_LostFocus(int index)
{
    auto number = [this](int i) { return leading(noCommas(txtFields[i])); };
    try {
        switch (index) {
        case 5:
            if (!truthy(productField("Purchased"))) {
                const double uw =
                    productField("UnitWeight").isNull() ? 0 : productField("UnitWeight").toDouble();
                const double dv = isAmount(txtFields[5]) ? amount(txtFields[5]) : number(5);
                dblDVPerPound = uw > 0 ? dv / uw : 0;
                if (isAmount(txtFields[12]) && bankers(amount(txtFields[12])) > 0)
                    txtFields[19] = formatNumber(dblDVPerPound, 2);
            }
            txtFields[5] = formatNumber(number(5), 4);
            break;
        case 8:
        case 9:
        case 11:
            txtFields[index] = formatNumber(number(index), 2);
            break;
        case 18: {
            const double w = number(18), q = number(12);
            if (w > 0 && q > 0) {
                double dv = 0;
                dblDVPerPound = data().Get_DonorValuePerPound(longOf(cmbFields[0]), dv);
                txtFields[19] = formatNumber(dblDVPerPound, 2);
                txtFields[5] = plainNumber(w * dblDVPerPound / q);
            }
            txtFields[18] = formatNumber(w, 0);
            break;
        }
        case 12:
            if (!truthy(productField("MixedProduct")))
                txtFields[18] = plainNumber(number(12)
                                            * (productField("UnitWeight").isNull()
                                                   ? 0
                                                   : productField("UnitWeight").toDouble()));
            break;
        case 4:
            if (txtTag[4].isEmpty())
                txtTag[4] = txtFields[4];
            break;
        default:
            break;
        }
    } catch (const DataServerError &e) {
        showError(e, QStringLiteral(" - "));
    }
}

void LogDetLogic::cmbFields0_LostFocus(const QString &text)
{
    try {
        if (text.isEmpty()) {
            focusRequest = QStringLiteral("cmbFields(0)");
            return;
        }
        long found = 0;
        if (text.startsWith(QLatin1Char('?'))) {
            const long chosen =
                m_s.pickList ? m_s.pickList(QStringLiteral("Products"), Q::productPickSql()) : 0;
            if (chosen == 0) {
                focusRequest = QStringLiteral("cmbFields(0)");
                return;
            }
            found = chosen;
        } else {
            QString mode;
            if (!common::Find_Product(m_s.common, text, found, mode) || found == 0) {
                focusRequest = QStringLiteral("cmbFields(0)");
                return;
            }
        }
        cmbFields[0] = Variant(qint64(found));
        booChanged = true;
        Check_ProductSelection(found);
        if (m_productRow < 0 || longOf(productField("ProductID")) != found) {
            cmbFields[0] = Variant::null();
            return;
        }
        if (logType() == QLatin1String("DebitMemo"))
            Find_DebitSource();
    } catch (const DataServerError &) {
        // The look-up keeps quiet; the product box keeps the focus.
        focusRequest = QStringLiteral("cmbFields(0)");
    }
}

// ---------------------------------------------------------------------------------- tabs

void LogDetLogic::Load_TabGrids()
{
    if (!m_line.isOpen() || m_line.eof())
        return;
    PgConnection &c = data().connection();
    const long log = longOf(m_line.Fields("LogID"));
    const long product = longOf(m_line.Fields("ProductID"));
    const long category = longOf(m_line.Fields("ProductCatID"));
    const bool barcode = !m_settings.eof() && truthy(m_settings.Fields("UseBarCode"));
    m_placements = Q::placements(c, log, product, category, warehouseID(), barcode);
    m_fees = Q::serviceFees(c, log, product, warehouseID());
    m_markups = Q::markups(c, log, product, warehouseID());
    m_adjustments = Q::adjustments(c, log, product, warehouseID(), barcode);
}

void LogDetLogic::SSTab1_Click(int tab)
{
    const int previous = m_tab;
    if (logType() == QLatin1String("DebitMemo")) {
        m_tab = 0;
        return;
    }
    m_s.common.setPointer(true);
    if (m_log.isOpen() && !m_log.eof() && !truthy(m_log.Fields("LogConfirmed")) && tab == 1)
        booChanged = true;
    Save_frmLogDet();
    static const std::array<const char *, 4> keys{
        nullptr, "tabReceiptDetLocations", "tabReceiptDetServiceFees", "tabReceiptDetMarkup"};
    if (tab >= 1 && tab <= 3
        && !common::Check_Permission(m_s.common, QString::fromLatin1(keys[tab]), true)) {
        m_tab = previous;
        m_s.common.setPointer(false);
        return;
    }
    m_tab = tab;
    try {
        if (tab > 0)
            Load_TabGrids();
    } catch (const DataServerError &) {
        // A grid that cannot be read stays as it was.
    }
    m_s.common.setPointer(false);
}

bool LogDetLogic::placementAvailable() const
{
    auto has = [this](const QString &name) {
        return m_s.hasForm ? m_s.hasForm(name) : FormRegistry::instance().has(name);
    };
    return has(QStringLiteral("frmLogDetDet")) || has(QStringLiteral("frmReceiptDetDet"));
}

void LogDetLogic::openPlacement(long logDetDetID)
{
    if (!placementAvailable())
        return;
    if (logDetDetID == 0) {
        if (logType() == QLatin1String("PO")) {
            dlg().inform(QStringLiteral("You cannot add inventory to a PO!!"), {}, Icon::Warning);
            return;
        }
        if (!Save_frmLogDet())
            return;
    }
    if (!m_line.isOpen() || m_line.eof())
        return;
    OpenRequest request;
    request.selected =
        logDetDetID == 0 ? Variant(QStringLiteral("NewLogDetDet")) : Variant(qint64(logDetDetID));
    request.pass.insert(QStringLiteral("PassSelectedAuditYN"),
                        logType() != QLatin1String("PreReceipt"));
    request.pass.insert(QStringLiteral("PassSelectedLog"), qint64(longOf(PassSelected)));
    request.pass.insert(QStringLiteral("PassSelectedProductID"),
                        qint64(longOf(m_line.Fields("ProductID"))));
    request.pass.insert(QStringLiteral("PassSelectedProductCatID"),
                        qint64(longOf(m_line.Fields("ProductCatID"))));
    auto has = [this](const QString &name) {
        return m_s.hasForm ? m_s.hasForm(name) : FormRegistry::instance().has(name);
    };
    const QString name = has(QStringLiteral("frmLogDetDet")) ? QStringLiteral("frmLogDetDet")
                                                             : QStringLiteral("frmReceiptDetDet");
    bool shown = false;
    if (m_s.openModal) {
        shown = m_s.openModal(name, request);
    } else {
        shown = FormRegistry::instance().create(name, request) != nullptr;
    }
    if (!shown)
        return;
    try {
        if (logType() == QLatin1String("PreReceipt")) {
            Pop_frmForm();
        } else {
            reReadLine();
            Load_TabGrids();
        }
    } catch (const DataServerError &e) {
        showError(e, QStringLiteral(" - "));
    }
}

void LogDetLogic::recordFeeChange(const QString &table, const QString &mode, const Variant &before,
                                  const Variant &after, long levelID)
{
    // A fee change on a confirmed receipt goes into the journal with the change itself.
    if (table != QLatin1String("tblLogSFee") || !truthy(m_log.Fields("PrintFlag")))
        return;
    data().connection().execute(
        QStringLiteral("INSERT INTO tblLogAdjust (LogDetDetID, LogID, ProductID, ProductCatID, "
                       "WarehouseID, ServiceFeeID, TransDate, UserName, Comments, OrigQty, AdjQty, "
                       "AdjWeight, OrigSFAmount, NewSFAmount) VALUES (0, $1, $2, 0, $3, $4, "
                       "CURRENT_DATE, $5, $6, 0, 0, 0, $7, $8)"),
        {qint64(logID()), qint64(longOf(m_line.Fields("ProductID"))), qint64(warehouseID()),
         qint64(levelID), user(), QStringLiteral("Change Service Fee (") + mode + QLatin1Char(')'),
         before.isNull() || before.isEmpty() ? Variant(0.0) : before,
         after.isNull() || after.isEmpty() ? Variant(0.0) : after});
    txtFields[14] = before.isNull() || before.isEmpty() ? QStringLiteral("0") : plain(before);
    txtFields[15] = after.isNull() || after.isEmpty() ? QStringLiteral("0") : plain(after);
    Label1[23] = QStringLiteral("Change Service Fee");
}

bool LogDetLogic::Save_ServiceFeeRow(const QString &table, int oldRow, long levelID,
                                     const QString &amountText)
{
    const bool fees = table == QLatin1String("tblLogSFee");
    const Recordset &rows = fees ? m_fees : m_markups;
    const QString valueCol = fees ? QStringLiteral("Amount") : QStringLiteral("OverridePercent");
    const QString levelCol = fees ? QStringLiteral("ServiceFeeID") : QStringLiteral("MarkupID");
    QString t = amountText;
    t.remove(QLatin1Char('$')).remove(QLatin1Char(','));
    bool ok = false;
    const double value = t.trimmed().toDouble(&ok);
    if (!ok || !m_line.isOpen() || m_line.eof())
        return false;
    if (fees && !m_settings.eof() && !m_settings.Fields("MaxServiceFee").isNull()
        && value > m_settings.Fields("MaxServiceFee").toDouble()) {
        dlg().inform(QStringLiteral("You cannot have a service fee greater than $")
                         + plain(m_settings.Fields("MaxServiceFee")),
                     {}, Icon::None);
        return false;
    }
    const qint64 product = longOf(m_line.Fields("ProductID"));
    try {
        PgConnection &c = data().connection();
        Transaction tx(c);
        Variant before;
        if (oldRow < 0) {
            c.execute(QStringLiteral("INSERT INTO %1 (LogID, WarehouseID, ProductID, %2, %3) "
                                     "VALUES ($1, $2, $3, $4, $5)")
                          .arg(table, levelCol, valueCol),
                      {qint64(logID()), qint64(warehouseID()), product, qint64(levelID), value});
            recordFeeChange(table, QStringLiteral("AddNew"), Variant(), value, levelID);
        } else {
            const Variant oldLevel = rows.value(oldRow, rows.fieldIndex(levelCol));
            before = rows.value(oldRow, rows.fieldIndex(valueCol));
            const qint64 n = c.execute(
                QStringLiteral("UPDATE %1 SET %2 = $1, %3 = $2 WHERE ctid = (SELECT ctid FROM %1 "
                               "WHERE LogID = $3 AND WarehouseID = $4 AND ProductID = $5 AND %2 "
                               "IS NOT DISTINCT FROM $6 AND %3 IS NOT DISTINCT FROM $7 LIMIT 1)")
                    .arg(table, levelCol, valueCol),
                {qint64(levelID), value, qint64(logID()), qint64(warehouseID()), product, oldLevel,
                 before});
            if (n != 1)
                return false;
            // The before-image of the changed row, with the change.
            c.execute(QStringLiteral("INSERT INTO %1Audit (UserName, AuditDate, EditMode, LogID, "
                                     "WarehouseID, ProductID, %2, %3) VALUES ($1, "
                                     "LOCALTIMESTAMP(0), $2, $3, $4, $5, $6, $7)")
                          .arg(table, levelCol, valueCol),
                      {user(), common::editModeName(editMode), qint64(logID()),
                       qint64(warehouseID()), product, oldLevel, before});
            recordFeeChange(table, QStringLiteral("Update"), before, value, levelID);
        }
        if (fees)
            Update_LocationServiceFees();
        tx.commit();
    } catch (const DataServerError &e) {
        showError(e, QStringLiteral(", "));
        return false;
    }
    if (fees && truthy(m_log.Fields("PrintFlag")))
        m_tab = 4;
    Load_TabGrids();
    return true;
}

bool LogDetLogic::Delete_ServiceFeeRow(const QString &table, int row)
{
    const bool fees = table == QLatin1String("tblLogSFee");
    const Recordset &rows = fees ? m_fees : m_markups;
    if (row < 0 || row >= rows.RecordCount())
        return false;
    const QString valueCol = fees ? QStringLiteral("Amount") : QStringLiteral("OverridePercent");
    const QString levelCol = fees ? QStringLiteral("ServiceFeeID") : QStringLiteral("MarkupID");
    const Variant level = rows.value(row, rows.fieldIndex(levelCol));
    const Variant value = rows.value(row, rows.fieldIndex(valueCol));
    if (fees && !m_settings.eof() && !m_settings.Fields("MaxServiceFee").isNull() && !value.isNull()
        && value.toDouble() > m_settings.Fields("MaxServiceFee").toDouble()) {
        dlg().inform(QStringLiteral("You cannot have a service fee greater than $")
                         + plain(m_settings.Fields("MaxServiceFee")),
                     {}, Icon::None);
        return false;
    }
    if (!dlg().askYesNoDefaultNo(QStringLiteral("Do you want to delete this service fee?")))
        return false;
    try {
        PgConnection &c = data().connection();
        Transaction tx(c);
        c.execute(QStringLiteral("DELETE FROM %1 WHERE ctid = (SELECT ctid FROM %1 WHERE LogID = "
                                 "$1 AND WarehouseID = $2 AND ProductID = $3 AND %2 IS NOT "
                                 "DISTINCT FROM $4 AND %3 IS NOT DISTINCT FROM $5 LIMIT 1)")
                      .arg(table, levelCol, valueCol),
                  {qint64(logID()), qint64(warehouseID()),
                   qint64(longOf(m_line.Fields("ProductID"))), level, value});
        recordFeeChange(table, QStringLiteral("Delete"), value, Variant(), longOf(level));
        if (fees)
            Update_LocationServiceFees();
        tx.commit();
    } catch (const DataServerError &e) {
        showError(e, QStringLiteral(", "));
        return false;
    }
    if (fees && truthy(m_log.Fields("PrintFlag")))
        m_tab = 4;
    Load_TabGrids();
    return true;
}

void LogDetLogic::gridRightClick(bool markup, int row)
{
    if (!Save_frmLogDet())
        return;
    const Recordset &rows = markup ? m_markups : m_fees;
    if (row < 0 || row >= rows.RecordCount() || m_tab != (markup ? 3 : 2) || !m_s.popUpMenu)
        return;
    const QString key = markup ? QStringLiteral("MarkupID") : QStringLiteral("ProductID");
    m_s.popUpMenu(markup ? QStringLiteral("AReceiptMarkup") : QStringLiteral("AReceiptXSFee"),
                  longOf(PassSelected), longOf(rows.value(row, rows.fieldIndex(key))));
}

void LogDetLogic::Update_LocationServiceFees()
{
    if (!m_line.isOpen() || m_line.eof())
        return;
    const long product = longOf(m_line.Fields("ProductID"));
    const double fee = data().Get_LogServiceFee(logID(), product, warehouseID());
    // Stock that an order or a food box holds keeps the fee it was committed with; other lines
    // of the product keep theirs.
    data().connection().execute(
        QStringLiteral("UPDATE tblLogDetDet SET ServiceFee = $1 WHERE OrderDetID = 0 AND "
                       "FBODetID = 0 AND LogID = $2 AND ProductID = $3 AND ProductCatID = $4 "
                       "AND WarehouseID = $5"),
        {fee, qint64(logID()), qint64(product), qint64(longOf(m_line.Fields("ProductCatID"))),
         qint64(warehouseID())});
}

} // namespace quiv::desk::receiving
