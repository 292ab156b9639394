/*
 * Supplies the shared plumbing for setup form tests: it builds the services a form needs from the
 * fixture's own members, opens forms by key, and wraps SQL and grid row lookups. SetUp() must run
 * before these helpers are used.
 */
#include "tests/console/setup/SetupFixture.h"

#include "console/setup/SetupCatalogue.h"

namespace quiv::test {

void SetupDb::SetUp() { prepare(true); }

console::setup::SetupServices SetupDb::services()
{
    console::setup::SetupServices s;
    s.data = data.get();
    s.dialogs = &dialogs;
    s.userName = userName;
    s.supportUser = supportUser;
    s.printers = [] {
        return QStringList{QStringLiteral("Zebra_Dock"), QStringLiteral("Zebra_Pick")};
    };
    // Captures the fixture itself, so a form must not write to the journal after the fixture is
    // gone.
    s.journal = [this](const QString &line) { journal.append(line); };
    return s;
}

std::unique_ptr<console::setup::CodeFormLogic> SetupDb::open(const QString &key)
{
    auto form = std::make_unique<console::setup::CodeFormLogic>(services());
    // A failed configuration is recorded with its key, but the form is still returned and the test
    // carries on.
    EXPECT_TRUE(console::setup::configureCodeForm(*form, key)) << key.toStdString();
    return form;
}

qint64 SetupDb::insert(const QString &sql, const QList<Variant> &params)
{
    // Reads the first returned column, so the statement must yield a value, such as through a
    // RETURNING clause.
    return db.data_db().query(sql, params).Fields(0).toLong();
}

qint64 SetupDb::count(const QString &sql, const QList<Variant> &params)
{
    return db.data_db().query(sql, params).Fields(0).toLong();
}

void SetupDb::exec(const QString &sql, const QList<Variant> &params)
{
    db.data_db().execute(sql, params);
}

QModelIndex SetupDb::rowWhere(const grid::EditableTreeModel &grid, int band, const QString &key,
                              const QString &value)
{
    // The first match wins and case is ignored, so "dry" finds "DRY"; with no match the returned
    // index is invalid.
    for (const QModelIndex &row : grid.allRows())
        if (grid.bandOf(row) == band
            && grid.value(row, key).toString().compare(value, Qt::CaseInsensitive) == 0)
            return row;
    return {};
}

void SetupDb::select(grid::EditableTreeModel &grid, const QModelIndex &row)
{
    grid.setActiveRow(row);
    grid.setSelectedRows({row});
}

} // namespace quiv::test
