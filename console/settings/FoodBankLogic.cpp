/*
 * Keeps the state of the Food Bank Setup window and moves it between the controls and the
 * database. Pop_frmForm has to run before any save: it reads the settings row, the portal row and
 * the closed dates, fills the control values in m_r and copies them to m_base. Edits change m_r
 * and raise m_changed; a save runs the checks, then writes the columns whose controls differ from
 * m_base. The loops over fieldBindings() drive both directions, so a column's load and save rules
 * decide how its value is converted. Refusals are shown through the dialogs and leave a control in
 * m_focus for the window to collect with takeFocus.
 */
#include "console/settings/FoodBankLogic.h"

#include "client/GivenServers.h"
#include "client/RecordCommand.h"
#include "client/SaveQuestion.h"
#include "console/settings/FoodBankQueries.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/secrets/StoredSecret.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace quiv::console {

namespace Q = FoodBankQueries;
using namespace foodbank;

namespace {

const QString kBroken = QStringLiteral("FOODBANK TABLE IS BROKEN! CALL ZARN IMMEDIATELY!!!!");
// Portal times travel as text in this form when they are written; timeOf also accepts an hour of
// one digit when they are read.
const QString kTimeFormat = QStringLiteral("HH:mm");

// The pallet counter holds the last number given out; pallet numbers have six digits.
constexpr qint64 kLeastPalletCounter = 99999;
// With 99999 as the last number given out the next is 100000, the lowest with six digits; 999998
// still leaves 999999 to give out.
constexpr qint64 kMostPalletCounter = 999998;

// A closed or exhausted recordset and an absent column all read as null, so the load rules need to
// handle null and nothing else.
Variant fieldOf(const Recordset &r, const char *column)
{
    const QString name = QLatin1String(column);
    if (!r.isOpen() || r.eof() || !r.hasField(name))
        return Variant::null();
    return r.Fields(name);
}

// Any number but zero counts as true, so -1 ticks a box just as 1 does; null counts as false.
bool isTrue(const Variant &v) { return !v.isNull() && v.toDouble() != 0; }

QString textOf(const Variant &v) { return v.isNull() ? QString() : v.toString(); }

// "08:30" fits the first format and "8:30" the second. Null, or text that fits neither, gives an
// invalid QTime, which the rest of the class treats as an empty time box.
QTime timeOf(const Variant &v)
{
    if (v.isNull())
        return {};
    const QString t = v.toString().trimmed();
    QTime time = QTime::fromString(t, kTimeFormat);
    if (!time.isValid())
        time = QTime::fromString(t, QStringLiteral("H:mm"));
    return time;
}

// The text without leading and trailing blanks (spaces only, as the original trimmed).
QString trimBlanks(const QString &s)
{
    // [b, e) is the part kept. For text of blanks only, b runs up to e, the second loop stops at
    // once and the result is empty.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

// A whole number within [min, max] from the text, fractions rounded half to even.
std::optional<qint64> wholeNumber(const QString &text, qint64 min, qint64 max)
{
    double d = 0;
    if (!FoodBankLogic::readsAsNumber(text, &d))
        return std::nullopt;
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4. The range is tested after rounding, so 32767.4 still fits 16 bits while 32767.5
    // becomes 32768 and does not.
    const double r = std::nearbyint(d);
    if (!(r >= double(min) && r <= double(max)))
        return std::nullopt;
    return qint64(r);
}

// Returns the masked text unchanged, punctuation included, once it holds a digit. A mask with
// punctuation alone becomes empty text, so it compares equal to a column that was null.
QString phoneText(const QString &masked)
{
    // An empty mask holds no number.
    for (QChar c : masked)
        if (c.isDigit())
            return masked;
    return {};
}

} // namespace

// m_closed is built from m_s, not from the parameter, which has been moved from by then. This
// relies on m_s being declared before m_closed, since members are initialised in the order of
// their declaration.
FoodBankLogic::FoodBankLogic(Services services)
    : m_s(std::move(services)), m_closed({m_s.data, m_s.dialogs, m_s.today})
{}

Dialogs &FoodBankLogic::dlg() const { return client::dialogsOf(m_s.dialogs); }

clsDataServer &FoodBankLogic::data() const { return client::businessServer(m_s.data); }

// Hands the pending focus over once: a second call gives nothing until a load or a refusal sets
// another.
std::optional<FoodBankLogic::Control> FoodBankLogic::takeFocus()
{
    std::optional<Control> f = m_focus;
    m_focus.reset();
    return f;
}

QString FoodBankLogic::auditStatement() { return Q::auditStatement(); }

// nullopt means the query failed and the error has already been shown; an audit table without rows
// still gives a recordset.
std::optional<Recordset> FoodBankLogic::auditRows()
{
    try {
        Recordset rows;
        data().GetRst_Static(Q::auditStatement(), rows);
        return rows;
    } catch (const DataServerError &e) {
        showError(dlg(), e);
        return std::nullopt;
    }
}

// Accepts a sign, a dollar sign at either end, thousands separators and an exponent. "-$1,250.50"
// loses its sign, then the dollar sign, then the comma, and gives -1250.5. Empty text is no
// number. On false *value is left untouched, and value may be null when only the answer matters.
bool FoodBankLogic::readsAsNumber(const QString &text, double *value)
{
    QString s = text.trimmed();
    QString sign;
    if (s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-'))) {
        sign = s.left(1);
        s = s.mid(1).trimmed();
    }
    if (s.startsWith(QLatin1Char('$')))
        s = s.mid(1).trimmed();
    else if (s.endsWith(QLatin1Char('$')))
        s.chop(1);
    // Takes the sign of "$-5", which stands behind the dollar sign. With a sign already taken, as
    // in "-$-5", the second one stays in the text and the pattern refuses it.
    if (sign.isEmpty() && (s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-')))) {
        sign = s.left(1);
        s = s.mid(1);
    }
    // Thousands separators stand only in the whole part.
    static const QRegularExpression number(
        QStringLiteral("^(?:\\d[\\d,]*(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?$"));
    if (!number.match(s).hasMatch())
        return false;
    // Commas are dropped without regard to their position, so "1,2" reads as 12.
    s.remove(QLatin1Char(','));
    bool ok = false;
    const double d = QLocale::c().toDouble(sign + s, &ok);
    // Text such as "1e999" fits the pattern but is beyond a double, and is refused here.
    if (!ok || !std::isfinite(d))
        return false;
    if (value)
        *value = d;
    return true;
}

// The state list stays empty when there is no system connection or when the query fails; neither
// stops the window from opening.
void FoodBankLogic::Form_Load()
{
    m_changed = false;
    m_states.clear();
    if (!m_s.sys)
        return;
    try {
        m_states = Q::stateList(*m_s.sys);
    } catch (const DataServerError &e) {
        showError(dlg(), e);
    }
}

void FoodBankLogic::SeedFoodBank() { Q::seed(data()); }

// Returns true only when exactly one settings row was found and everything was read. m_key, taken
// from that row here, identifies it in every later write, so a save depends on this having
// succeeded.
bool FoodBankLogic::Pop_frmForm()
{
    try {
        m_settings = Q::settingsRows(data());
        // An empty table is seeded and read again; the count is then tested once more, because
        // both no row and several rows leave no single row to edit.
        if (m_settings.RecordCount() == 0) {
            SeedFoodBank();
            m_settings = Q::settingsRows(data());
        }
        // The program goes on: the administrator can still mend the table by other means.
        if (m_settings.RecordCount() != 1) {
            dlg().inform(kBroken, {}, Dialogs::Icon::None);
            return false;
        }
        m_settings.MoveFirst();
        m_key = m_settings.Fields(QStringLiteral("FoodBankID"));
        m_portal = Q::portalRows(data().connection());
        m_closed.LoadClosedDates();
    } catch (const DataServerError &e) {
        showError(dlg(), e);
        return false;
    }
    LoadFoodBank();
    // The baseline must be taken after the controls are filled, or differs() would report loaded
    // values as edits.
    takeBaseline();
    // A password stored in the clear is to be written in protected form at the next save, even if
    // the user changes nothing.
    m_protectPassword = m_loadedClearPassword;
    if (!m_secretProblem.isEmpty())
        dlg().inform(QStringLiteral("The SMTP password cannot be read: %1\nType it again to "
                                    "replace it.")
                         .arg(m_secretProblem),
                     {}, Dialogs::Icon::Warning);
    return true;
}

// From here on differs() measures edits against the present control values. Call it only when m_r
// matches what the database holds.
void FoodBankLogic::takeBaseline() { m_base = m_r; }

// Fills the controls from the rows already held in m_settings and m_portal. The settings row comes
// first; loadPortalRow then sets the two opening-day ticks, which the first loop passes over. It
// does not move the baseline: Pop_frmForm does that itself.
void FoodBankLogic::LoadFoodBank()
{
    for (QString &t : m_r.txtFields)
        t.clear();
    m_r.chkFields.fill(false);
    for (QString &m : m_r.mskFields)
        m.clear();
    loadSettingsRow();
    loadPortalRow();
    try {
        m_closed.ShowClosedDate();
    } catch (const std::exception &) {
        // The closed days are a view of their own; the settings stay loaded.
    }
    m_changed = false;
    m_focus = Control{ControlSet::Txt, kName};
}

// Walks the bindings and converts each column by its load rule. Portal columns are skipped because
// m_settings does not supply them.
void FoodBankLogic::loadSettingsRow()
{
    m_secretProblem.clear();
    m_loadedClearPassword = false;
    for (const FieldBinding &b : fieldBindings()) {
        if (b.flags & FieldBinding::Portal)
            continue;
        const Variant v = fieldOf(m_settings, b.column);
        const int i = b.index;
        switch (b.load) {
        case LoadRule::Text:
            m_r.txtFields[i] = textOf(v);
            break;
        case LoadRule::Tick:
            m_r.chkFields[i] = isTrue(v);
            break;
        case LoadRule::TickNot:
            // Null has to be tested apart: an unset column leaves the box clear, though this rule
            // ticks it for zero.
            m_r.chkFields[i] = !v.isNull() && v.toDouble() == 0;
            break;
        case LoadRule::Masked:
            m_r.mskFields[i] = textOf(v);
            break;
        case LoadRule::Combo:
            m_r.cmbFields1[i] = textOf(v);
            break;
        case LoadRule::Code: {
            const auto &entries = comboEntries(i);
            int entry = -1;
            if (!v.isNull()) {
                // Codes count from 1 and entries from 0, so the stored text "2" selects entry 1. A
                // code without an entry leaves the combo blank.
                if (i == 1) { // PickupTimeDefault holds the entry's first character
                    const QString code = v.toString();
                    for (int k = 0; k < int(entries.size()); ++k)
                        if (code == QString::number(k + 1))
                            entry = k;
                } else if (i == 2) { // UseARConfirmedDate
                    entry = v.toDouble() == 0 ? 0 : 1;
                } else if (i == 4) { // agencyPickupReviewDay, 1 Sunday to 7 Saturday
                    const double day = v.toDouble();
                    // Only whole days from 1 to 7 select an entry: 1 gives entry 0, while 0, 8 or
                    // 2.5 leave the combo blank.
                    if (day >= 1 && day <= 7 && day == std::floor(day))
                        entry = int(day) - 1;
                }
            }
            m_r.cmbFields1[i] = entry >= 0 ? QString::fromUtf8(entries[size_t(entry)]) : QString();
            break;
        }
        case LoadRule::Date:
            m_r.dtpFields[i] = v.isNull() ? QDateTime() : v.toDate();
            break;
        case LoadRule::Time:
            // Nothing to do here: the time boxes are filled by loadPortalRow.
            break;
        case LoadRule::Secret: {
            const QString stored = textOf(v);
            try {
                m_r.txtFields[i] = secrets::unprotect(stored);
            } catch (const secrets::SecretError &e) {
                // The box is left empty and the reason kept for Pop_frmForm to show. As the
                // baseline is then empty too, a protected password that cannot be read stays in
                // its column until the user types another.
                m_r.txtFields[i].clear();
                m_secretProblem = e.message();
            }
            // Only text that is present and not yet protected asks for rewriting; an empty
            // password does not.
            m_loadedClearPassword = !stored.isEmpty() && !secrets::isProtected(stored);
            break;
        }
        }
    }
    // The adjustments' posting by category makes sense only when inventory goes to the ledger.
    m_r.chk53Enabled =
        isTrue(fieldOf(m_settings, "UseGLInventory")) || isTrue(fieldOf(m_settings, "PostDonated"));
    // runChecks compares with this number to decide whether to query for duplicates, and puts it
    // back when the new one is taken.
    m_remembered = m_r.txtFields[kNumber];
}

// Relies on m_portal having been read. The row is optional, and a missing one is created by the
// first write().
void FoodBankLogic::loadPortalRow()
{
    if (!m_portal.isOpen() || m_portal.RecordCount() == 0) {
        // A new site has no portal row yet: empty times show those its columns default to.
        if (!m_r.DTPicker1[kFirstAppointment].isValid())
            m_r.DTPicker1[kFirstAppointment] = QTime(8, 0);
        if (!m_r.DTPicker1[kLastAppointment].isValid())
            m_r.DTPicker1[kLastAppointment] = QTime(15, 30);
        return;
    }
    m_portal.MoveFirst();
    m_r.DTPicker1[kFirstAppointment] = timeOf(fieldOf(m_portal, "FirstAppointment"));
    m_r.DTPicker1[kLastAppointment] = timeOf(fieldOf(m_portal, "LastAppointment"));
    const Variant lunch = fieldOf(m_portal, "LunchStart");
    // The two lunch times go together: without a start, the end is blanked too, whatever its
    // column holds.
    if (lunch.isNull()) {
        m_r.DTPicker1[kLunchStart] = QTime();
        m_r.DTPicker1[kAfterLunch] = QTime();
    } else {
        m_r.DTPicker1[kLunchStart] = timeOf(lunch);
        m_r.DTPicker1[kAfterLunch] = timeOf(fieldOf(m_portal, "AfterLunch"));
    }
    m_r.chkFields[kOpenSaturdays] = isTrue(fieldOf(m_portal, "OpenSaturdays"));
    m_r.chkFields[kOpenSundays] = isTrue(fieldOf(m_portal, "OpenSundays"));
}

// Shows the message and notes which control should get the focus; the caller still has to return
// false itself.
void FoodBankLogic::refuse(const QString &message, bool exclamation, Control focus)
{
    dlg().inform(message, {}, exclamation ? Dialogs::Icon::Warning : Dialogs::Icon::None);
    m_focus = focus;
}

// Stops at the first failed check, so the user sees one message at a time. The order matters: the
// survey days and the lead time are parsed before the later checks use their values. It also reads
// the database when the number was changed, so it can throw DataServerError.
bool FoodBankLogic::runChecks()
{
    const auto txt = [](int i) { return Control{ControlSet::Txt, i}; };
    const auto time = [](int i) { return Control{ControlSet::Time, i}; };
    // A box that a check resets raises its change event, which sets the changed flag.
    const auto reset = [this](int i, const char *value) {
        m_r.txtFields[i] = QLatin1String(value);
        m_changed = true;
    };

    if (m_r.txtFields[kNumber].isEmpty()) {
        refuse(QStringLiteral("FoodBank No cannot be blank!"), true, txt(kNumber));
        return false;
    }
    // The query runs only for a number other than the remembered one; m_key is passed along to
    // identify the row being edited.
    if (m_r.txtFields[kNumber] != m_remembered
        && Q::numberInUse(data(), m_r.txtFields[kNumber], m_key)) {
        refuse(QStringLiteral("This FoodBank No is already in use. Please select another!"), true,
               txt(kNumber));
        m_r.txtFields[kNumber] = m_remembered;
        m_changed = true;
        return false;
    }
    const QString &prompt = m_r.txtFields[kCreditApplyPrompt];
    if (prompt != QLatin1String("1") && prompt != QLatin1String("0")
        && prompt != QLatin1String("Auto")) {
        refuse(QStringLiteral("Credit Apply Prompt must be 1, 0 or Auto"), false,
               txt(kCreditApplyPrompt));
        return false;
    }
    double surveyDays = 0;
    if (!readsAsNumber(m_r.txtFields[kDaysBetweenStats], &surveyDays)) {
        refuse(QStringLiteral("Days Between Agency Surveys Must Be A Number!"), false,
               txt(kDaysBetweenStats));
        reset(kDaysBetweenStats, "0");
        return false;
    }
    double lead = 0;
    if (!readsAsNumber(m_r.txtFields[kLeadTime], &lead)) {
        refuse(QStringLiteral("Next Monitored Lead Time Must Be A Number!"), false, txt(kLeadTime));
        reset(kLeadTime, "0");
        return false;
    }
    // The range is tested on the rounded value: 32767.5 becomes 32768 and is refused as overflow,
    // while -0.4 becomes zero and passes the test for negatives.
    const double leadDays = std::nearbyint(lead);
    if (leadDays < -32768 || leadDays > 32767) {
        // The 16-bit conversion of the original overflows here.
        dlg().inform(QStringLiteral("6 ' Overflow"), {}, Dialogs::Icon::None);
        return false;
    }
    if (leadDays < 0) {
        refuse(QStringLiteral("Next Monitored Lead Time Must Not Be Negative!"), false,
               txt(kLeadTime));
        reset(kLeadTime, "0");
        return false;
    }
    if (!readsAsNumber(m_r.txtFields[kSmtpPort])) {
        refuse(QStringLiteral("SMTP Port must be a number (default is 25)!"), false,
               txt(kSmtpPort));
        reset(kSmtpPort, "25");
        return false;
    }
    // Zero survey days are allowed as long as statistics are not required; surveyDays was set by
    // the check further up.
    if (m_r.chkFields[kStatisticsRequired] && surveyDays == 0) {
        refuse(QStringLiteral("You Must Enter Number of Days Between Surveys to Use Statistics!"),
               false, txt(kDaysBetweenStats));
        return false;
    }
    if (!m_r.DTPicker1[kFirstAppointment].isValid()) {
        refuse(QStringLiteral("Must enter First Appointment!"), true, time(kFirstAppointment));
        return false;
    }
    if (!m_r.DTPicker1[kLastAppointment].isValid()) {
        refuse(QStringLiteral("Must enter Last Appointment!"), true, time(kLastAppointment));
        return false;
    }
    // Only a start without an end is refused. An end without a start passes, and write() then
    // stores null for both.
    if (m_r.DTPicker1[kLunchStart].isValid() && !m_r.DTPicker1[kAfterLunch].isValid()) {
        refuse(QStringLiteral("Must enter After Lunch!"), true, time(kAfterLunch));
        return false;
    }
    return true;
}

// Says whether a control departs from the baseline. This, not m_changed, decides which columns are
// written, so a value typed and then put back causes no write.
bool FoodBankLogic::differs(const FieldBinding &b) const
{
    const int i = b.index;
    switch (b.set) {
    case ControlSet::Txt:
        return m_r.txtFields[i] != m_base.txtFields[i];
    case ControlSet::Chk:
        return m_r.chkFields[i] != m_base.chkFields[i];
    case ControlSet::Cmb:
        return m_r.cmbFields1[i] != m_base.cmbFields1[i];
    case ControlSet::Msk:
        // Both sides go through phoneText, so an empty mask and an empty column do not count as a
        // difference.
        return phoneText(m_r.mskFields[i]) != phoneText(m_base.mskFields[i]);
    case ControlSet::Dtp:
        return m_r.dtpFields[i] != m_base.dtpFields[i];
    case ControlSet::Time:
        return m_r.DTPicker1[i] != m_base.DTPicker1[i];
    }
    return false;
}

// Converts a control's value for its column. False means there is nothing to send: the rule saves
// nothing here, or the text cannot be converted, in which case write() leaves the column alone.
bool FoodBankLogic::sendValue(const FieldBinding &b, Variant &value) const
{
    const int i = b.index;
    switch (b.save) {
    case SaveRule::NotSaved:
        return false;
    case SaveRule::Text:
        if (b.set == ControlSet::Cmb)
            value = m_r.cmbFields1[i];
        else if (b.set == ControlSet::Msk)
            value = phoneText(m_r.mskFields[i]);
        else
            value = m_r.txtFields[i];
        return true;
    case SaveRule::Upper:
        value = m_r.txtFields[i].toUpper();
        return true;
    case SaveRule::Long:
    case SaveRule::Short: {
        const bool wide = b.save == SaveRule::Long;
        // The limits of the column's type are applied here: "40000" is sent for a Long column but
        // passed over for a Short one.
        const auto n = wholeNumber(m_r.txtFields[i], wide ? -2147483648LL : -32768,
                                   wide ? 2147483647LL : 32767);
        if (!n)
            return false;
        value = Variant(*n);
        return true;
    }
    case SaveRule::Val:
        value = Variant(valOf(m_r.txtFields[i]));
        return true;
    case SaveRule::Trimmed:
        value = trimBlanks(m_r.txtFields[i]);
        return true;
    case SaveRule::FirstChar:
        value = m_r.cmbFields1[i].left(1);
        return true;
    case SaveRule::ReviewDay: {
        const auto &days = comboEntries(4);
        for (int k = 0; k < int(days.size()); ++k)
            if (m_r.cmbFields1[i] == QLatin1String(days[size_t(k)])) {
                // Reverses the load rule for the review day: entry 0, "Sunday", is stored as 1.
                value = Variant(qint64(k + 1));
                return true;
            }
        return false;
    }
    case SaveRule::Flag:
        value = Variant(qint64(m_r.chkFields[i] ? 1 : 0));
        return true;
    case SaveRule::FlagNot:
        value = Variant(qint64(m_r.chkFields[i] ? 0 : 1));
        return true;
    case SaveRule::Date:
        value = Variant::dateOrNull(m_r.dtpFields[i]);
        return true;
    case SaveRule::Secret:
        // protect may throw SecretError. write() calls this before it starts its database work, so
        // a failure leaves the rows untouched, and SaveFoodBank shows the message.
        value = secrets::protect(m_r.txtFields[i]);
        return true;
    case SaveRule::Entry: {
        const auto &entries = comboEntries(i);
        for (int k = 0; k < int(entries.size()); ++k)
            if (m_r.cmbFields1[i] == QLatin1String(entries[size_t(k)])) {
                // Counts from 0, unlike the review day above: the first entry is stored as 0.
                value = Variant(qint64(k));
                return true;
            }
        return false;
    }
    case SaveRule::Counter:
        return false; // written on its own (write())
    }
    return false;
}

// Checks an edited pallet counter and returns it in value. For an unedited one it returns true and
// leaves value as it was, which is harmless because write() ignores the number in that case.
bool FoodBankLogic::palletCounterChecked(qint64 &value)
{
    const FieldBinding *b = bindingOf(ControlSet::Txt, kPalletID);
    if (!differs(*b))
        return true;
    const Control box{ControlSet::Txt, kPalletID};
    bool whole = false;
    // toLongLong takes plain digits with an optional sign, so "100,000" and "100000.0" are refused
    // although readsAsNumber would accept them.
    value = m_r.txtFields[kPalletID].trimmed().toLongLong(&whole);
    if (!whole) {
        refuse(QStringLiteral("Pallet ID must be a whole number!"), true, box);
        return false;
    }
    if (value < kLeastPalletCounter || value > kMostPalletCounter) {
        refuse(QStringLiteral("Pallet ID must be from %1 to %2: pallet numbers have six digits.")
                   .arg(kLeastPalletCounter)
                   .arg(kMostPalletCounter),
               true, box);
        return false;
    }
    // The counter may equal the highest number in use but not fall below it. Numbers can still be
    // given out after this query, so write() tests the result of setPalletCounter under the row
    // lock.
    const qint64 used = Q::highestPalletInUse(data().connection());
    if (value < used) {
        refuse(QStringLiteral("Pallet ID cannot go below %1: that pallet number is in use.")
                   .arg(used),
               true, box);
        return false;
    }
    return true;
}

// True means the window has nothing left to save, either because it was written or because there
// was nothing to write. On false m_changed keeps its value, since write() clears it only after the
// database work has succeeded.
bool FoodBankLogic::SaveFoodBank()
{
    try {
        if (!runChecks())
            return false;
        // The checks above run even for an unchanged window. A password still to be protected is
        // reason enough to go on without edits.
        if (!m_changed && !m_protectPassword)
            return true;
        qint64 counter = 0;
        if (!palletCounterChecked(counter))
            return false;
        write(counter);
        return true;
    } catch (const DataServerError &e) {
        showError(dlg(), e, Joiner::Quote);
    } catch (const secrets::SecretError &e) {
        dlg().inform(e.message(), {}, Dialogs::Icon::None);
    }
    return false;
}

// Works in three steps: it collects the differing columns, writes them with the audit row and the
// portal row inside perform, then moves the baseline. Exceptions pass to SaveFoodBank, and the
// window's state is updated only after perform returns.
void FoodBankLogic::write(qint64 palletCounter)
{
    const bool counterEdited = differs(*bindingOf(ControlSet::Txt, kPalletID));
    // The settings columns to write: those whose controls differ from what this window last
    // read or wrote. A value that cannot be made is passed over and the column keeps its value.
    FieldList fields;
    QList<const FieldBinding *> passedOver;
    int edited = 0; // columns the user changed, apart from a password protected in passing
    for (const FieldBinding &b : fieldBindings()) {
        if (b.save == SaveRule::NotSaved || b.save == SaveRule::Counter
            || (b.flags & FieldBinding::Portal))
            continue;
        const bool changedHere = differs(b);
        // A clear password is added to the list although its box is unchanged; it does not raise
        // edited, so that it alone causes no audit row.
        if (!changedHere && !(b.save == SaveRule::Secret && m_protectPassword))
            continue;
        Variant value;
        if (!sendValue(b, value)) {
            passedOver << &b;
            continue;
        }
        fields.add(QLatin1String(b.column), value);
        edited += changedHere ? 1 : 0;
    }

    const auto timeText = [this](int i) { return m_r.DTPicker1[i].toString(kTimeFormat); };
    Q::PortalValues portal;
    portal.firstAppointment = timeText(kFirstAppointment);
    portal.lastAppointment = timeText(kLastAppointment);
    if (m_r.DTPicker1[kLunchStart].isValid()) {
        portal.lunchStart = timeText(kLunchStart);
        portal.afterLunch = timeText(kAfterLunch);
    } else {
        portal.lunchStart = Variant::null();
        portal.afterLunch = Variant::null();
    }
    portal.openSaturdays = m_r.chkFields[kOpenSaturdays];
    portal.openSundays = m_r.chkFields[kOpenSundays];
    unsigned portalColumns = 0;
    const auto changedAt = [this](ControlSet set, int i) { return differs(*bindingOf(set, i)); };
    if (changedAt(ControlSet::Time, 0))
        portalColumns |= Q::First;
    if (changedAt(ControlSet::Time, 3))
        portalColumns |= Q::Last;
    // One flag covers both lunch columns, because clearing the start also turns the end into null.
    if (changedAt(ControlSet::Time, 1) || changedAt(ControlSet::Time, 2))
        portalColumns |= Q::Lunch;
    if (changedAt(ControlSet::Chk, kOpenSaturdays))
        portalColumns |= Q::Saturdays;
    if (changedAt(ControlSet::Chk, kOpenSundays))
        portalColumns |= Q::Sundays;

    // Looks up what is about to be written to a column; FieldList counts from 1. When the column
    // is not in the list, into keeps its value.
    const auto written = [&](const char *column, Variant &into) {
        for (int k = 1; k <= fields.count(); ++k)
            if (fields.name(k).compare(QLatin1String(column), Qt::CaseInsensitive) == 0) {
                into = fields.value(k);
                return;
            }
    };
    const auto writtenFlag = [&](const char *column, bool &into) {
        Variant v = Variant::null();
        written(column, v);
        if (!v.isNull())
            into = v.toLong() != 0;
    };

    PgConnection &conn = data().connection();
    Recordset portalRead;
    perform(conn, [&] {
        Q::AuditedValues was;
        // Locks the row and fills was with the audited values as they stand now, which may differ
        // from those this window loaded.
        if (!Q::lockSettings(conn, m_key, was))
            throw DataServerError(err::RowChanged, clsDataServer::kSource,
                                  QStringLiteral("Row cannot be located for updating. Some "
                                                 "values may have been changed since it was "
                                                 "last read."));
        // Under the row lock no clerk draws a number: none taken meanwhile goes out again.
        if (counterEdited && !Q::setPalletCounter(conn, m_key, palletCounter))
            throw DataServerError(err::RowChanged, clsDataServer::kSource,
                                  QStringLiteral("Pallet numbers from %1 on were given out "
                                                 "meanwhile: the pallet counter was left as it "
                                                 "stands.")
                                      .arg(palletCounter));
        portalRead = Q::portalRows(conn);
        const bool portalExists = portalRead.RecordCount() > 0;
        // A missing portal row is reason enough to write: it is then created with all its columns,
        // even if no time was edited. For an existing row only the flagged columns are sent.
        const bool portalWrite = !portalExists || portalColumns != 0;
        if (fields.count() > 0 && edited == 0 && !portalWrite && !counterEdited) {
            // Only the stored password goes from the clear to its protected form: no audit.
            Q::writeSettings(data(), m_key, fields);
            return;
        }
        if (edited == 0 && !portalWrite && !counterEdited)
            return; // the edits left every column as it stands

        // Starts from the locked values and overlays the columns being written, so the audit shows
        // unedited columns as unchanged.
        Q::AuditedValues becomes = was;
        written("TransCloseDate", becomes.transCloseDate);
        written("TransEndDate", becomes.transEndDate);
        writtenFlag("AllowDeleteLogDet", becomes.allowDeleteLogDet);
        writtenFlag("AllowChangeDV", becomes.allowChangeDV);
        writtenFlag("AllowPickConfirmDuringPhysical", becomes.allowPickConfirmDuringPhysical);
        writtenFlag("AllowPostConfirmOrderChange", becomes.allowPostConfirmOrderChange);
        Q::insertAudit(conn, m_s.userName, was, becomes);
        if (fields.count() > 0)
            Q::writeSettings(data(), m_key, fields);
        if (portalWrite)
            Q::writePortal(conn, portalExists, portal, portalExists ? portalColumns : Q::AllPortal);
    });

    // What stands in the rows now is what the controls show, but for the columns passed over.
    const auto oldTxt = m_base.txtFields;
    const auto oldCmb = m_base.cmbFields1;
    takeBaseline();
    // Passed-over columns get their old baseline back, so they still differ and are tried again at
    // the next save. Only text boxes and combos need this, since the rules that can fail to
    // convert serve just those two sets.
    for (const FieldBinding *b : passedOver) {
        if (b->set == ControlSet::Txt)
            m_base.txtFields[b->index] = oldTxt[b->index];
        else if (b->set == ControlSet::Cmb)
            m_base.cmbFields1[b->index] = oldCmb[b->index];
    }
    m_portal = portalRead;
    m_remembered = m_r.txtFields[kNumber].toUpper();
    m_protectPassword = false;
    m_changed = false;
}

// True comes back only from Save and Close after a successful save; Undo, the closed dates'
// buttons and unknown indexes give false.
bool FoodBankLogic::cmdAction_Click(int index)
{
    switch (index) {
    case client::kSaveAndClose:
        return SaveFoodBank();
    case client::kUndo:
        LoadFoodBank();
        return false;
    default:
        if (index >= ClosedDatesLogic::First && index <= ClosedDatesLogic::Next)
            m_closed.cmdAction_Click(index);
        return false;
    }
}

// The page chosen plays no part: the change is allowed when nothing was edited or when the save
// goes through.
bool FoodBankLogic::pageChosen(int) { return !m_changed || SaveFoodBank(); }

// The result of the save is not used here; after a failed one m_changed stays set, so the question
// comes again at the next deactivation.
void FoodBankLogic::Form_Deactivate()
{
    if (!m_changed)
        return;
    if (dlg().askYesNo(QStringLiteral("Do you want to save changes to FoodBank No= ")
                       + m_r.txtFields[kNumber] + QStringLiteral("?")))
        SaveFoodBank();
    else
        m_changed = false;
}

// Unedited windows close without a question; otherwise mayCloseUnsaved decides and gets the save
// as a callback.
bool FoodBankLogic::QueryUnload()
{
    if (!m_changed)
        return true;
    return client::mayCloseUnsaved(dlg(), [this] { return SaveFoodBank(); });
}

template<class T, size_t N>
void FoodBankLogic::edit(std::array<T, N> &set, int index, const T &value, const char *name)
{
    // An index the window has no control for: a programming error, logged and passed over.
    if (index < 0 || size_t(index) >= N) {
        qWarning("FoodBankLogic: no control %s(%d)", name, index);
        return;
    }
    // m_changed is raised even when the value equals the old one. It only opens the way for a
    // save; differs() later finds what really changed.
    set[size_t(index)] = value;
    m_changed = true;
}

// The text is kept as typed; upper case, trimming and conversion to a number wait for sendValue,
// so the box does not change under the user's hands.
void FoodBankLogic::txtFields_Change(int index, const QString &value)
{
    edit(m_r.txtFields, index, value, "txtFields");
}

void FoodBankLogic::chkFields_Click(int index, bool checked)
{
    edit(m_r.chkFields, index, checked, "chkFields");
}

void FoodBankLogic::cmbFields1_Change(int index, const QString &value)
{
    edit(m_r.cmbFields1, index, value, "cmbFields1");
}

void FoodBankLogic::mskFields_Change(int index, const QString &value)
{
    edit(m_r.mskFields, index, value, "mskFields");
}

void FoodBankLogic::dtpFields_Change(int index, const QDateTime &value)
{
    edit(m_r.dtpFields, index, value, "dtpFields");
}

void FoodBankLogic::DTPicker1_Change(int index, const QTime &value)
{
    edit(m_r.DTPicker1, index, value, "DTPicker1");
}

} // namespace quiv::console
