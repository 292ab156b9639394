#pragma once

#include "console/setup/CodeFormLogic.h"
#include "console/setup/SetupServices.h"
#include "tests/console/AdminFixture.h"

#include <QStringList>

#include <memory>

namespace quiv::test {

// A signed-in administrator's business schema for the setup windows: the servers open on it,
// scripted dialogs, two made-up print queues and a journal the test reads.
class SetupDb : public AdminDb
{
protected:
    void SetUp() override;

    console::setup::SetupServices services();
    // A code form configured for a catalogue key.
    std::unique_ptr<console::setup::CodeFormLogic> open(const QString &key);

    // An insert's returned key.
    qint64 insert(const QString &sql, const QList<Variant> &params = {});
    qint64 count(const QString &sql, const QList<Variant> &params = {});
    void exec(const QString &sql, const QList<Variant> &params = {});

    // The first row of a band whose column holds the value (its text, letter case ignored).
    static QModelIndex rowWhere(const grid::EditableTreeModel &grid, int band, const QString &key,
                                const QString &value);
    // Picks a row as the user would: active and the only one selected.
    static void select(grid::EditableTreeModel &grid, const QModelIndex &row);

    QString userName = QStringLiteral("admin");
    QString supportUser;
    QStringList journal;
};

} // namespace quiv::test
