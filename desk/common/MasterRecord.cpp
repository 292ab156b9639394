#include "desk/common/MasterRecord.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/Services.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::common {

namespace {

bool fitsMask(const QString &text, const QString &mask, MaskBlanks blanks)
{
    if (text.size() != mask.size())
        return false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar m = mask[i];
        const QChar c = text[i];
        if (m == QLatin1Char('#')) {
            if (!c.isDigit() && c != QLatin1Char(' ')
                && !(blanks == MaskBlanks::SpaceOrUnderscore && c == QLatin1Char('_')))
                return false;
        } else if (c != m) {
            return false;
        }
    }
    return true;
}

QString intoMask(const QString &text, const QString &mask)
{
    QString digits;
    for (QChar c : text) {
        if (c.isDigit())
            digits += c;
        else if (!QStringLiteral(" -().").contains(c))
            return {};
    }
    if (digits.size() != mask.count(QLatin1Char('#')))
        return {};
    QString out;
    qsizetype d = 0;
    for (QChar m : mask)
        out += m == QLatin1Char('#') ? digits[d++] : m;
    return out;
}

} // namespace

Variant fieldOf(const Recordset &r, const char *column)
{
    const QString name = QLatin1String(column);
    if (!r.isOpen() || r.eof() || !r.hasField(name))
        return Variant::null();
    return r.Fields(name);
}

bool flagOf(const Recordset &r, const char *column)
{
    const Variant v = fieldOf(r, column);
    return !v.isNull() && sql::flagValue(v) != 0;
}

QDateTime dateOf(const Recordset &r, const char *column)
{
    const Variant v = fieldOf(r, column);
    return v.isNull() ? QDateTime() : v.toDate();
}

void RowReader::text(QString &box, const char *column, int limit) const
{
    const Variant v = fieldOf(m_row, column);
    if (v.isNull())
        return;
    box = limit > 0 ? v.toString().left(limit) : v.toString();
}

std::optional<QString> RowReader::key(const char *column) const
{
    const Variant v = fieldOf(m_row, column);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

int lengthOf(std::span<const BoxLength> table, int box)
{
    for (const BoxLength &b : table)
        if (b.box == box)
            return b.length;
    return 0;
}

void typeIntoMasked(MaskedBox &box, const QString &typed)
{
    bool digits = false;
    for (QChar c : typed)
        digits = digits || c.isDigit();
    box.text = digits || box.mask.isEmpty() ? typed : QString();
}

MaskedBox maskedForShow(const QString &mask, const QString &stored, MaskBlanks blanks)
{
    if (stored.isEmpty())
        return {mask, {}};
    if (mask.isEmpty() || fitsMask(stored, mask, blanks))
        return {mask, stored};
    const QString poured = intoMask(stored, mask);
    if (!poured.isEmpty())
        return {mask, poured};
    return {{}, stored};
}

bool referenceTypable(const Recordset &settings, const char *beginColumn)
{
    const Variant lockRefs = fieldOf(settings, "LockReferences");
    const Variant refBegin = fieldOf(settings, beginColumn);
    return !(!lockRefs.isNull() && lockRefs.toLong() != 0
             && (refBegin.isNull() || refBegin.toLong() != -1));
}

void FirstFailure::operator()(const std::function<void()> &step)
{
    try {
        step();
    } catch (const DataServerError &e) {
        if (text.isEmpty())
            text = e.display();
    }
}

void releaseEditLock(const Services &s, const QString &table, const Variant &id)
{
    if (!id.isNull())
        Unlock_Record(s, table, id.toString());
}

void holdForSave(const Services &s, const QString &table, qint64 key, const QString &notOnFile,
                 const std::function<bool(PgConnection &)> &lockRow)
{
    clsDataServer &data = s.dataServer();
    const QString holder = data.liveLockHolder(table, QString::number(key), s.userName);
    if (!holder.isEmpty())
        throw FieldRefusal{
            QStringLiteral("Record locked by ") + holder + QStringLiteral("."), {}, 0};
    if (!lockRow(data.connection()))
        throw FieldRefusal{notOnFile, {}, 0};
    lockAdded(s, table, key); // taken again when lost
}

void lockAdded(const Services &s, const QString &table, qint64 key)
{
    QString me = s.userName;
    s.dataServer().RecordLockAdd(table, me, QString::number(key));
}

bool deleteRecord(const Services &s, const RecordDelete &d)
{
    PgConnection &conn = s.dataServer().connection();
    auto refusal = [&]() -> std::optional<QString> {
        if (auto kept = d.keptBy(conn))
            return kept;
        const QString holder =
            s.dataServer().liveLockHolder(d.table, QString::number(d.id), s.userName);
        if (!holder.isEmpty())
            return QStringLiteral("Record locked by ") + holder + QStringLiteral(".");
        return std::nullopt;
    };
    try {
        if (const auto refused = refusal()) {
            s.dlg().inform(*refused, {}, Dialogs::Icon::Warning);
            return false;
        }
        if (!s.dlg().askYesNo(d.question))
            return false;
        s.setPointer(true);
        perform(conn, [&] {
            // Again under the row's lock: a row that keeps it or a lock may have come meanwhile.
            d.lockRow(conn);
            if (const auto refused = refusal())
                throw FieldRefusal{*refused, {}, 0};
            d.deleteRow(conn);
        });
        s.setPointer(false);
    } catch (const FieldRefusal &r) {
        s.setPointer(false);
        s.dlg().inform(r.message, {}, Dialogs::Icon::Warning);
        return false;
    } catch (const DataServerError &e) {
        s.setPointer(false);
        showError(s.dlg(), e, Joiner::Comma);
        return false;
    }
    recordChanged(d.table, d.id);
    return true;
}

} // namespace quiv::desk::common
