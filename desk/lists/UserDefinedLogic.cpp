#include "desk/lists/UserDefinedLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/lists/UserDefinedQueries.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

#include <QLocale>

#include <cmath>

namespace quiv::desk::lists {
namespace {

const QString kActionTitle = QStringLiteral("frmUserDefined cmdAction_Click");

// The error of a whole number that does not fit an "INTEGER" field (16 bits, as its control).
struct Overflow
{};

bool isNumberType(const QString &type)
{
    return type == QLatin1String("DOUBLE") || type == QLatin1String("INTEGER");
}

std::optional<double> readNumber(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    double d = QLocale::c().toDouble(t, &ok);
    if (!ok)
        d = QLocale::system().toDouble(t, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

UserDefinedRow::Kind kindOf(const QString &type)
{
    if (type == QLatin1String("DATE") || type == QLatin1String("TIME"))
        return UserDefinedRow::Kind::Date;
    if (type == QLatin1String("TRUE FALSE"))
        return UserDefinedRow::Kind::TrueFalse;
    return UserDefinedRow::Kind::Box;
}

long keyOf(const Variant &v) { return v.isNull() ? 0 : long(v.toLong()); }

QString textOf(const Variant &v) { return v.isNull() ? QString() : v.toString(); }

// The value a row stores: date text, 1 or 0, or the box's text.
QString storedValue(const UserDefinedRow &r)
{
    switch (r.kind) {
    case UserDefinedRow::Kind::Date:
        return text::isoDateTime(r.date);
    case UserDefinedRow::Kind::TrueFalse:
        return r.truth ? QStringLiteral("1") : QStringLiteral("0");
    case UserDefinedRow::Kind::Box:
        break;
    }
    return r.text;
}

} // namespace

QDateTime readFieldDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    static const QStringList formats = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyy-MM-dd"),
        // Regional forms the older client wrote.
        QStringLiteral("M/d/yyyy h:mm:ss AP"), QStringLiteral("M/d/yyyy h:mm AP"),
        QStringLiteral("M/d/yyyy H:mm:ss"), QStringLiteral("M/d/yyyy H:mm"),
        QStringLiteral("M/d/yyyy"), QStringLiteral("M/d/yy"), QStringLiteral("h:mm:ss AP"),
        QStringLiteral("h:mm AP"), QStringLiteral("H:mm:ss")};
    const QLocale c = QLocale::c();
    for (const QString &f : formats) {
        QDateTime d = c.toDateTime(t, f);
        if (!d.isValid() && !f.contains(QLatin1Char('y'))) {
            const QTime time = c.toTime(t, f);
            if (time.isValid())
                d = QDateTime(QDate(1899, 12, 30), time);
        }
        if (d.isValid()) {
            // Two-digit years are of this century or the last, as the regional setting read them.
            if (f.endsWith(QLatin1String("/yy")) && d.date().year() < 1930)
                d = d.addYears(100);
            return d;
        }
    }
    for (const QLocale &l : {QLocale::system(), QLocale(QLocale::English, QLocale::UnitedStates)})
        for (const auto format : {QLocale::ShortFormat, QLocale::LongFormat}) {
            QDateTime d = l.toDateTime(t, format);
            if (!d.isValid()) {
                const QDate day = l.toDate(t, format);
                if (day.isValid())
                    d = day.startOfDay();
            }
            if (d.isValid())
                return d;
        }
    return {};
}

UserDefinedLogic::UserDefinedLogic(common::Services services) : m_s(std::move(services)) {}

QList<UserDefinedLogic::Group> UserDefinedLogic::groups() const
{
    const Recordset rs = m_s.dataServer().connection().query(udq::groups, {m_open.PassSelected});
    QList<Group> list;
    for (int r = 0; r < rs.RecordCount(); ++r)
        list.append({long(rs.value(r, 0).toLong()), textOf(rs.value(r, 1))});
    return list;
}

void UserDefinedLogic::loadDetail()
{
    m_entry.rows.clear();
    m_entry.focusRow = -1;
    PgConnection &c = m_s.dataServer().connection();
    const QList<Variant> keys = {Variant(m_open.PassSelectedID), m_open.PassSelected,
                                 Variant(m_open.groupID)};
    Recordset rs;
    if (addNew()) {
        rs = c.query(udq::fields, keys);
        m_entry.entryDate = QDateTime::currentDateTime();
    } else {
        const QList<Variant> entry = keys + QList<Variant>{Variant(m_open.hdrID)};
        // An entry made before its group gained a field shows that field empty.
        perform(c, [&] { c.execute(udq::addMissingValues, entry); });
        rs = c.query(udq::values, entry);
        m_entry.entryDate = rs.RecordCount() > 0 ? rs.value(0, 0).toDate() : QDateTime();
    }
    const bool update = !addNew();
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) {
        UserDefinedRow r;
        r.codeName = textOf(rs.Fields(QStringLiteral("CodeName")));
        r.codeID = textOf(rs.Fields(QStringLiteral("CodeID")));
        r.dataType = textOf(rs.Fields(QStringLiteral("UDDataType")));
        r.userDefinedID = keyOf(rs.Fields(QStringLiteral("UserDefinedID")));
        r.priority = textOf(rs.Fields(QStringLiteral("Priority")));
        r.kind = kindOf(r.dataType);
        if (update) {
            const long key = keyOf(rs.Fields(QStringLiteral("UserDefinedDetID")));
            const Variant comment = rs.Fields(QStringLiteral("Comment"));
            const QString value = textOf(rs.Fields(QStringLiteral("DataValue")));
            r.valueKey = key;
            r.commentKey = comment.isNull() ? 0 : key;
            r.comment = textOf(comment);
            switch (r.kind) {
            case UserDefinedRow::Kind::Date:
                r.date = readFieldDate(value);
                break;
            case UserDefinedRow::Kind::TrueFalse:
                r.truth = value.trimmed() == QLatin1String("1");
                break;
            case UserDefinedRow::Kind::Box:
                r.text = value;
                break;
            }
        }
        m_entry.rows.append(r);
    }
}

bool UserDefinedLogic::checkNumbers()
{
    m_entry.focusRow = -1;
    for (int i = 0; i < m_entry.rows.size(); ++i) {
        UserDefinedRow &r = m_entry.rows[i];
        if (r.kind != UserDefinedRow::Kind::Box || !isNumberType(r.dataType))
            continue;
        if (r.text.trimmed().isEmpty())
            r.text = QStringLiteral("0");
        const std::optional<double> n = readNumber(r.text);
        if (!n) {
            m_entry.focusRow = i;
            m_s.dlg().inform(QStringLiteral("Please enter a number!"));
            return false;
        }
        if (r.dataType == QLatin1String("INTEGER")) {
            // Halves go to the even number.
            const double whole = std::nearbyint(*n);
            if (whole < -32768 || whole > 32767)
                throw Overflow{};
            r.text = QString::number(qint64(whole));
        }
    }
    return true;
}

template<typename F>
UserDefinedLogic::Outcome UserDefinedLogic::guardedAction(F &&action)
{
    try {
        return action();
    } catch (const Overflow &) {
        m_s.dlg().inform(QStringLiteral("6 - Overflow"), kActionTitle, Dialogs::Icon::Critical);
    } catch (const DataServerError &e) {
        showError(m_s.dlg(), e, Dialogs::Icon::Critical, kActionTitle);
    } catch (const std::exception &e) {
        m_s.dlg().inform(numberedText(e), kActionTitle, Dialogs::Icon::Critical);
    }
    return Outcome::Stay;
}

UserDefinedLogic::Outcome UserDefinedLogic::save(std::optional<long> chosenGroup)
{
    return guardedAction([&] {
        if (headerMode())
            return saveHeader(chosenGroup);
        return addNew() ? saveNewEntry() : saveEntryValues();
    });
}

UserDefinedLogic::Outcome UserDefinedLogic::saveHeader(std::optional<long> chosenGroup)
{
    if (!chosenGroup) {
        m_s.dlg().inform(QStringLiteral("Please Choose a Group!"));
        return Outcome::Stay;
    }
    if (!addNew())
        return Outcome::Stay;
    PgConnection &c = m_s.dataServer().connection();
    const QList<Variant> link = {Variant(m_open.PassSelectedID), Variant(*chosenGroup),
                                 m_open.PassSelected};
    // The link is found and written in one unit; a second client linking the same group at
    // the same time waits on the row (or meets the key) instead of adding a second link.
    const bool alreadyActive = perform(c, [&] {
        const Recordset rs = c.query(udq::findLink, link);
        if (rs.RecordCount() == 0) {
            c.execute(udq::insertLink, link);
            return false;
        }
        if (rs.value(0, 0).toLong() != 0) {
            c.execute(udq::reactivateLink, link);
            return false;
        }
        return true;
    });
    if (alreadyActive)
        m_s.dlg().inform(QStringLiteral("Group can be added Only Once!"));
    return Outcome::Close;
}

UserDefinedLogic::Outcome UserDefinedLogic::makeInactive()
{
    if (!headerMode() || m_open.PassEditMode != QLatin1String("Update"))
        return Outcome::Stay;
    return guardedAction([&] {
        if (!m_s.dlg().askYesNo(QStringLiteral("Make this Group Inactive!"),
                                QStringLiteral("Make Inactive")))
            return Outcome::Stay;
        PgConnection &c = m_s.dataServer().connection();
        perform(c, [&] {
            c.execute(udq::deactivateLink, {Variant(m_open.PassSelectedID), Variant(m_open.groupID),
                                            m_open.PassSelected});
        });
        return Outcome::Close;
    });
}

UserDefinedLogic::Outcome UserDefinedLogic::saveNewEntry()
{
    // Saved once already (a later step of the window failed): not a second entry.
    if (m_writtenEntry != 0)
        return Outcome::Close;
    // Every value is checked before anything is written.
    if (!checkNumbers())
        return Outcome::Stay;
    PgConnection &c = m_s.dataServer().connection();
    const Variant date = Variant::dateOrNull(m_entry.entryDate);
    const long entry = perform(c, [&] {
        const Recordset made = c.query(udq::insertEntry, {Variant(m_open.PassSelectedID), date});
        const long key = long(made.value(0, 0).toLong());
        // Rows belong to their field by its code.
        const Recordset defs = c.query(udq::fields, {Variant(m_open.PassSelectedID),
                                                     m_open.PassSelected, Variant(m_open.groupID)});
        for (const UserDefinedRow &r : std::as_const(m_entry.rows)) {
            long field = 0;
            for (int d = 0; d < defs.RecordCount(); ++d)
                if (textOf(defs.value(d, 1)) == r.codeID) {
                    field = keyOf(defs.value(d, 3));
                    break;
                }
            if (field == 0)
                continue;
            // An empty box stores no value row; opening the entry later adds an empty one.
            if (r.kind == UserDefinedRow::Kind::Box && r.text.isEmpty())
                continue;
            c.execute(udq::insertValue, {Variant(key), storedValue(r), Variant(field), r.comment});
        }
        return key;
    });
    m_writtenEntry = entry;
    m_open.hdrID = entry;
    return Outcome::Close;
}

UserDefinedLogic::Outcome UserDefinedLogic::saveEntryValues()
{
    if (!checkNumbers())
        return Outcome::Stay;
    PgConnection &c = m_s.dataServer().connection();
    perform(c, [&] {
        for (const UserDefinedRow &r : std::as_const(m_entry.rows)) {
            if (r.valueKey == 0)
                continue;
            // An emptied text box keeps the stored value; dates and True/False always write.
            if (r.kind != UserDefinedRow::Kind::Box || !r.text.isEmpty())
                c.execute(udq::updateValue, {Variant(r.valueKey), storedValue(r)});
            // A comment without a stored one belongs to the row's value row all the same.
            if (!r.comment.isEmpty())
                c.execute(udq::updateComment, {Variant(r.valueKey), r.comment});
        }
    });
    return Outcome::Close;
}

void UserDefinedLogic::enterRow(int row, const UserDefinedRow &entered)
{
    if (row < 0 || row >= m_entry.rows.size())
        return;
    UserDefinedRow &r = m_entry.rows[row];
    r.text = entered.text;
    r.date = entered.date;
    r.truth = entered.truth;
    r.comment = entered.comment;
}

void UserDefinedLogic::clickTruth(int row, bool trueBox, bool nowChecked)
{
    if (row < 0 || row >= m_entry.rows.size())
        return;
    // Exactly one box of the pair is ticked; the value follows the True box.
    m_entry.rows[row].truth = trueBox ? nowChecked : !nowChecked;
}

bool UserDefinedLogic::mayAddEntry(const common::Services &services, bool moreThanOneEntry,
                                   bool groupHasEntry)
{
    if (moreThanOneEntry || !groupHasEntry)
        return true;
    services.dlg().inform(QStringLiteral("You can only have one entry for this group!"));
    return false;
}

} // namespace quiv::desk::lists
