#include "desk/lists/InteropListLogic.h"

#include "desk/shell/ContextCommands.h"

#include <QRegularExpression>

namespace quiv::desk::lists {

FollowUpParty &followUpParty()
{
    static FollowUpParty party;
    return party;
}

namespace {

// The interop list's hooks over the list window's services.
InteropServices withInteropHooks(SearchServices base)
{
    InteropServices s;
    static_cast<SearchServices &>(s) = std::move(base);
    s.interopFilter = [target = s.interopCondition](const QString &condition) {
        if (target)
            *target = condition;
    };
    s.interopMenuStrip = [](const QString &key) { InteropMenuStrip(key); };
    s.followUpParty = [](long party, const QString &listKey) {
        followUpParty() = {party, listKey};
    };
    s.stripItems = [](const QString &listKey, const QString &keyColumn) {
        return interopStripItems(listKey, keyColumn);
    };
    return s;
}

} // namespace

InteropServices interopServices(common::ClientContext &context)
{
    return withInteropHooks(searchServices(context));
}

InteropServices interopServices(const SearchServices &services)
{
    return withInteropHooks(services);
}

InteropListLogic::InteropListLogic(InteropServices services)
    : SearchLogic(services), m_is(std::move(services))
{
    m_tellNoForm = true;
}

QString InteropListLogic::filterCondition(const QString &keyColumn, const QList<long> &keys)
{
    // Only a plain column name goes into the condition; the keys are written as numbers.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (keys.isEmpty() || !plain.match(keyColumn).hasMatch())
        return {};
    // The statements that take the condition join the listed table to its detail tables, which
    // carry the same key column: named alone it would be ambiguous there.
    QString column = keyColumn;
    if (column.size() > 2 && column.endsWith(QLatin1String("ID"), Qt::CaseInsensitive))
        column = QStringLiteral("tbl") + column.chopped(2) + QLatin1Char('.') + column;
    QStringList numbers;
    numbers.reserve(keys.size());
    for (const long k : keys)
        numbers << QString::number(k);
    return column + QStringLiteral(" IN (") + numbers.join(QLatin1Char(',')) + QLatin1Char(')');
}

void InteropListLogic::rowReported(long key, int index, int band)
{
    m_row.PassInteropID = key;
    m_row.index = index;
    m_row.band = band;
    if (m_is.selectedID)
        m_is.selectedID(key);
}

void InteropListLogic::stripOpened(long rowKey, const QString &filter)
{
    if (m_is.interopFilter)
        m_is.interopFilter(filter);
    if (m_is.selectedID)
        m_is.selectedID(rowKey);
    m_row.PassInteropID = rowKey;
    // Every list, so that a reminder started from the strip belongs to the row's party.
    if (m_is.followUpParty)
        m_is.followUpParty(rowKey, list().PassName);
}

void InteropListLogic::menuStripClick(const QString &key, long rowKey, const QString &filter)
{
    stripOpened(rowKey, filter);
    if (m_is.interopMenuStrip)
        m_is.interopMenuStrip(key);
}

} // namespace quiv::desk::lists
