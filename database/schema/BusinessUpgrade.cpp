/*
 * Brings a business schema up to its definitions in one locked pass. UpgradeBusinessDatabase()
 * builds a BusinessUpgrade, whose run() reads the catalogues, takes an advisory lock and hands the
 * work to a StageRunner as named stages. Tables come first, then conversions and repairs, then
 * seed rows, routines and rights; a failed phase keeps the next from starting. The stages share
 * the target catalogue and must keep it in line with the SQL they run, because later stages decide
 * from it what is still to be done.
 */
#include "database/schema/Definitions.h"
#include "database/schema/PortalLogin.h"
#include "database/schema/QueryRole.h"
#include "database/schema/SiteRoles.h"
#include "database/schema/Stage.h"
#include "database/schema/TypedKeys.h"
#include "database/schema/Upgrade.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/gl/Ledger.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <optional>

// The business database's upgrade. The tables come from the definitions by comparison with the
// target; what the comparison cannot know stands here: the one-time conversions, each run in the
// transaction that creates the object whose absence calls for it (so it runs once and never
// half), the repairs repeated on every run, and the closing steps.
namespace quiv::schema {

namespace {

const QString kFolder = QStringLiteral("business");

// PostgreSQL folds unquoted names to lower case, and the names put into the Owned lists take that
// form here.
QString lc(const char *s) { return QString::fromLatin1(s).toLower(); }

// Objects whose creation guards a conversion, and objects of earlier versions that go.
Owned guardedObjects()
{
    // tables() hands this list to syncTables(). The stages further down test whether such an
    // object is absent before they convert; had the table comparison already made it, the test
    // would find it present and the data would never be converted. An object that a new conversion
    // uses as its guard therefore needs an entry here.
    Owned o;
    for (const char *t : {"tblAllocGroup", "tblFADonor", "tblFoodbankAudit", "tblNutrition",
                          "tblLogPhyInvHist", "tblFoodBoxInv", "tblAgencyXDonor", "tblOrderPallet"})
        o.tables << lc(t);
    for (const char *c :
         {"tblCodeXGLAcct.Amount", "tblProduct.AllocGroupID", "tblLogDet.DVPerPound",
          "tblFoodBank.TransCloseDate", "tblFoodBank.TransEndDate", "tblFoodbankPortal.CSSThemeID",
          "tblDonor.CreatedDate", "tblPallet.UserName", "tblProduct.NutritionID",
          "tblProduct.NutritionValue", "tblLog.LogConfirmed", "tblLog.ConfirmedDate",
          "tblFoodbankPortal.LiveSchedulePickup", "tblFoodbankPortal.LiveScheduleDelivery",
          "tblOrder.EntryOrigin", "tblOrder.ReceiptToOrderLogID", "tmpBatchSelect.OrderID",
          "tmpBatchSelect.OrderDetID"})
        o.columns << lc(c);
    o.keys << lc("IX_tblNutritionValue") << lc("IX_tblUserQueryDet_Section");
    // Made once the rows that would break them are told apart.
    o.keys += typedKeyNames();
    return o;
}

// Runs the statements in list order, which callers rely on where a later statement reads or clears
// what an earlier one wrote.
void execAll(Stage &s, const QStringList &statements)
{
    for (const QString &sql : statements)
        s.exec(sql);
}

// Drops a constraint of an earlier version from `table` when the database still has it; whether
// it had.
bool dropOldConstraint(Stage &s, const QString &table, const QString &constraint)
{
    // The catalogue answers the question, so no failing DROP is sent when the constraint is gone
    // already. That makes the call fit for a stage that is repeated on every run.
    if (!s.target().hasConstraint(table, constraint))
        return false;
    s.exec(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2")
               .arg(s.name(s.target().table(table)->name), sql::identifier(constraint.toLower())));
    // The catalogue must forget the constraint together with the database, or a later check would
    // still find it.
    s.target().dropConstraint(table, constraint);
    return true;
}

// A text file beside the administration program, decoded as UTF-8 or, failing that, as the
// single-byte text such lists come in.
QStringList programFileLines(Stage &s, const QString &programDir, const QString &file)
{
    // Neither failure is handled further down: without a folder or an open file there is nothing
    // to read, so the code after each call depends on s.fail() leaving the function.
    if (programDir.isEmpty())
        s.fail(file,
               QStringLiteral("The program folder is not known, so %1 cannot be read.").arg(file));
    const QString path = QDir(programDir).filePath(file);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        s.fail(path, QStringLiteral("%1 cannot be read: %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder converts only when its result is turned into a QString, so hasError() is
    // meaningful after this assignment and not before. One invalid byte sequence makes the whole
    // file be read again as Latin-1, not just the line it stands in.
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    // The two-character line end comes first in the pattern, so a Windows line break splits once
    // and not twice. A break at the end of the file still gives an empty last entry, and callers
    // skip blank lines.
    return text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

// Text before the first tab, and after it.
QPair<QString, QString> splitAtTab(const QString &line)
{
    // Splits at the first tab only: "12<tab>Acme<tab>Ohio" gives "12" and "Acme<tab>Ohio", so a
    // second call on the rest yields the next field. Without a tab the whole line is the first
    // part and the second is empty.
    const int tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return {line, QString()};
    return {line.left(tab), line.mid(tab + 1)};
}

// One upgrade of a business schema at a time, whichever program runs it: a second one waits,
// then reads the schema as the first left it and finds its work done. Held by the session, so an
// upgrade that is killed lets it go.
class SchemaUpgradeLock
{
public:
    explicit SchemaUpgradeLock(PgConnection &conn) : m_conn(conn)
    {
        // This waits in the server until the lock is free. It is a session lock, so the commits
        // and rollbacks of the stages do not release it.
        m_conn.query(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kKey));
    }
    ~SchemaUpgradeLock()
    {
        // An exception must not leave a destructor, least of all while another is unwinding the
        // stack, so a failed unlock is swallowed here.
        try {
            m_conn.query(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kKey));
        } catch (const DataServerError &) {
            // A session that is gone holds no lock.
        }
    }
    // A copy would unlock a second time, so copying is ruled out.
    SchemaUpgradeLock(const SchemaUpgradeLock &) = delete;
    SchemaUpgradeLock &operator=(const SchemaUpgradeLock &) = delete;

private:
    // This is an SQL expression, not a value: the server works it out at each call. The schema
    // name in it gives each schema its own key, so upgrades of two schemas in one database do not
    // normally wait for each other. The current schema must be the same at unlock as at lock,
    // otherwise the keys differ.
    static inline const QString kKey =
        QStringLiteral("hashtextextended('quiv business upgrade ' || current_schema(), 0)");
    PgConnection &m_conn;
};

// Holds the state of a single upgrade. UpgradeRun is a private base that supplies the connection,
// the options and the report, and run() is the only public call besides the inherited
// constructors.
class BusinessUpgrade : UpgradeRun
{
public:
    using UpgradeRun::UpgradeRun;

    UpgradeReport run();

private:
    bool tables();
    bool conversionsAndRepairs();
    void settingsAndDonorConversions(StageRunner &r);
    void countAndStockConversions(StageRunner &r);
    void laterConversions(StageRunner &r);
    bool closingSteps();

    UpgradeCatalogs m_catalogs;
    // Created in run() and not in the constructor, because it needs the schema and catalogues that
    // m_catalogs.read() supplies.
    std::unique_ptr<StageRunner> m_runner;
    // Filled in closingSteps() from the caller's options and then from the settings row; the
    // routine creators receive it, so they must not run before that.
    routines::RoutineContext m_ctx;
    // Empty until the catalogue read calls for the lock. As the last member it is destroyed first,
    // while the connection it unlocks through is still there.
    std::optional<SchemaUpgradeLock> m_lock;
};

UpgradeReport BusinessUpgrade::run()
{
    // The callback lets read() decide when the lock is taken. When read() returns false nothing
    // has been staged, and the report goes back as it is.
    if (!m_catalogs.read(m_conn, kFolder, m_report, [this] { m_lock.emplace(m_conn); }))
        return m_report;
    m_runner = std::make_unique<StageRunner>(m_conn, m_options, m_report, m_catalogs.schema,
                                             m_catalogs.target, m_catalogs.reference);
    // The && and the if stop at the first phase that fails: conversions need the synchronised
    // tables, and routines are built only over converted data. The result of closingSteps() is not
    // looked at, since the caller gets the report either way.
    if (tables() && conversionsAndRepairs())
        closingSteps();
    return m_report;
}

bool BusinessUpgrade::tables()
{
    // A list of what syncTables() is to leave to the later stages. tblLogPhyInv joins it only when
    // the table exists without PK_tblLogPhyInv_1, the same test by which the physical count key
    // stage decides to rebuild it.
    Owned owned = guardedObjects();
    // A physical-count table without its present key is rebuilt whole by its own stage.
    if (m_catalogs.target.hasTable(QStringLiteral("tblLogPhyInv"))
        && !m_catalogs.target.hasConstraint(QStringLiteral("tblLogPhyInv"),
                                            QStringLiteral("PK_tblLogPhyInv_1")))
        owned.tables << QStringLiteral("tbllogphyinv");
    // The typed keys are made in a second stage, which runs only if the first succeeded, because
    // they need their columns in place.
    return m_runner->run(QStringLiteral("tables"), [&](Stage &s) { syncTables(s, owned); })
           && m_runner->run(QStringLiteral("unique numbers and codes"), makeTypedKeysUnique);
}

bool BusinessUpgrade::conversionsAndRepairs()
{
    // The order of the three groups matters. For instance, tblNutrition is made and products are
    // keyed to it in the second group, and only the third drops what is left of the old
    // NutritionValue column.
    StageRunner &r = *m_runner;
    settingsAndDonorConversions(r);
    countAndStockConversions(r);
    laterConversions(r);
    return !r.failed();
}

// Settings, accounts, allocation groups, the national donor list and the period dates.
void BusinessUpgrade::settingsAndDonorConversions(StageRunner &r)
{
    // A repair that is repeated on every run; the IS NULL test means that a second run finds
    // nothing to change.
    r.run(QStringLiteral("settings values"), [](Stage &s) {
        s.exec(
            QStringLiteral("UPDATE tblFoodBank SET CurrentValue = 0 WHERE CurrentValue IS NULL"));
    });

    // Adding the Amount column is what lets these statements run. They belong to that single
    // moment, because another INSERT would enter the account rows again and weights corrected
    // since then would be overwritten. Weight is per unit: 2.5 with 40 received gives a
    // ReceivedWeight of 100.
    r.run(QStringLiteral("secondary-harvest accounts"), [](Stage &s) {
        s.addFilledColumn(
            QStringLiteral("tblCodeXGLAcct"), QStringLiteral("Amount"),
            {
                QStringLiteral(
                    "INSERT INTO tblCodeXGLAcct (CodeID, CodeTypeID, WarehouseID, PostToGL) "
                    "SELECT CodeID, CodeTypeID, 0, 1 FROM tblCode WHERE CodeTypeID = 'PrSecHar'"),
                QStringLiteral("UPDATE tblLogDet SET ReceivedWeight = Weight * QuantityReceived "
                               "WHERE QuantityReceived IS NOT NULL"),
                QStringLiteral("UPDATE tblLogDet SET OriginalWeight = Weight * QuantityRequested "
                               "WHERE QuantityRequested IS NOT NULL"),
                QStringLiteral("UPDATE tblLogDet SET SumWeight = Weight * SumAvailable "
                               "WHERE SumWeight IS NOT NULL"),
                QStringLiteral("UPDATE tblLogAdjust a SET AdjWeight = p.UnitWeight * a.AdjQty "
                               "FROM tblProduct p WHERE p.ProductID = a.ProductID "
                               "AND a.AdjQty IS NOT NULL AND a.AdjQty <> 0"),
                QStringLiteral("UPDATE tblProduct p SET UseProductDV = 1 FROM tblProductCat c "
                               "WHERE c.ProductCatID = p.ProductCatID AND p.DefaultDonorValue <> 0 "
                               "AND c.Purchased <> 0"),
            },
            QStringLiteral("secondary-harvest accounts and receipt weights"));
    });

    // Every product, present and future, starts in the "**NONE" group.
    r.run(QStringLiteral("allocation groups"), [](Stage &s) {
        const QString product = QStringLiteral("tblProduct");
        const QString column = QStringLiteral("AllocGroupID");
        // Table and column are tested separately, so a database that has the group table but not
        // the product column still gets the column below.
        if (!s.target().hasTable(QStringLiteral("tblAllocGroup"))) {
            s.createTable(QStringLiteral("tblAllocGroup"));
            s.exec(QStringLiteral("INSERT INTO tblAllocGroup (GroupRef, GroupDesc) "
                                  "VALUES ('**NONE', '**NONE')"));
            s.conversion(QStringLiteral("allocation group **NONE"));
        }
        if (s.target().hasColumn(product, column))
            return;
        // The id of "**NONE" is looked up and not assumed, since the table may have existed before
        // this run with other rows in it. If the group is missing, an empty text is passed on
        // instead of an id.
        Recordset g =
            s.query(QStringLiteral("SELECT AllocGroupID FROM tblAllocGroup "
                                   "WHERE GroupRef = '**NONE' ORDER BY AllocGroupID LIMIT 1"));
        s.addColumn(product, column, g.eof() ? QString() : sql::number(g.Fields(0).toLong()));
    });

    // Turns a value per unit into one per pound: a DonorValue of 15 for a unit of 10 pounds gives
    // 1.50. The tests for values above zero avoid a division by zero and leave all other lines at
    // what the new column starts with.
    r.run(QStringLiteral("value per pound"), [](Stage &s) {
        s.addFilledColumn(QStringLiteral("tblLogDet"), QStringLiteral("DVPerPound"),
                          {QStringLiteral("UPDATE tblLogDet d SET DVPerPound = d.DonorValue / "
                                          "p.UnitWeight FROM tblProduct p WHERE p.ProductID = "
                                          "d.ProductID AND d.DonorValue > 0 AND p.UnitWeight > 0")},
                          QStringLiteral("receipt values per pound"));
    });

    r.run(QStringLiteral("allocation batch status"), [](Stage &s) {
        s.exec(QStringLiteral("UPDATE tblAllocBatch SET Status = 'Active' WHERE Status IS NULL"));
    });

    r.run(QStringLiteral("national donor list"), [this](Stage &s) {
        // The table is the guard: once it exists, neither file is read again. Table and rows are
        // made in one transaction, so an unreadable file does not leave an empty table behind that
        // would block the next run.
        if (s.target().hasTable(QStringLiteral("tblFADonor")))
            return;
        s.createTable(QStringLiteral("tblFADonor"));
        QStringList values;
        const QStringList ids =
            programFileLines(s, m_options.programDir, QStringLiteral("FADonorIDs.txt"));
        const QStringList changes =
            programFileLines(s, m_options.programDir, QStringLiteral("FADonorChanges.txt"));
        // Writes the collected rows as one INSERT and empties the list. The early return matters
        // because VALUES with nothing after it is a syntax error.
        auto flushValues = [&] {
            if (values.isEmpty())
                return;
            s.exec(QStringLiteral("INSERT INTO tblFADonor (FADonorRef, FADonorName, EffectiveDate) "
                                  "VALUES ")
                   + values.join(QStringLiteral(", ")));
            values.clear();
        };
        // One row per donor id, whatever its letter case: a line that repeats an id gives the
        // donor its name, as loading the list again does.
        QList<QPair<QString, QString>> donors;
        // Maps the lower-cased id to its position in donors. A position stays valid when the list
        // grows, which a pointer into it would not.
        QHash<QString, qsizetype> seen;
        for (const QString &line : ids) {
            if (line.trimmed().isEmpty())
                continue;
            // The id stands before the first tab and the name before the second; the rest of the
            // line is ignored.
            const auto [ref, rest] = splitAtTab(line);
            QString name = splitAtTab(rest).first.trimmed();
            name.replace(QLatin1Char('\''), QLatin1Char('`'));
            const QString id = ref.trimmed();
            const auto at = seen.constFind(id.toLower());
            // With the lines "ab1<tab>Old" and "AB1<tab>New" the list keeps one donor, spelled
            // "ab1" as first seen and named "New". Two rows differing only in letter case are thus
            // avoided.
            if (at != seen.cend()) {
                donors[*at].second = name;
                continue;
            }
            seen.insert(id.toLower(), donors.size());
            donors.append({id, name});
        }
        for (const auto &[id, name] : std::as_const(donors)) {
            values << QStringLiteral("(%1, %2, '2009-10-01')").arg(sql::text(id), sql::text(name));
            // Batches keep a single statement from growing with the file: 1203 donors go out as
            // 500, 500 and, by the call after the loop, 203.
            if (values.size() == 500)
                flushValues();
        }
        flushValues();
        // The changes apply one after another, so a donor renumbered twice ends at the last id.
        QStringList updates;
        for (const QString &line : changes) {
            if (line.trimmed().isEmpty())
                continue;
            // The new id comes first on the line and the old one second. With "B<tab>A" followed
            // by "C<tab>B", a donor holding A moves to B and then to C, so the lines must be
            // applied in file order, within a batch and across batches.
            const auto [newId, oldId] = splitAtTab(line);
            updates << QStringLiteral("UPDATE tblDonor SET ASHDonorID = %1 WHERE ASHDonorID = %2")
                           .arg(sql::text(newId.trimmed()), sql::text(oldId.trimmed()));
            if (updates.size() == 200) {
                s.exec(updates.join(QStringLiteral(";\n")));
                updates.clear();
            }
        }
        if (!updates.isEmpty())
            s.exec(updates.join(QStringLiteral(";\n")));
        // Clears ids that the list does not know. This has to follow the renumbering, since an old
        // id that is about to be replaced is not in the list either and would be wiped first.
        s.exec(QStringLiteral("UPDATE tblDonor d SET ASHDonorID = '' WHERE d.ASHDonorID <> '' "
                              "AND NOT EXISTS (SELECT 1 FROM tblFADonor f "
                              "WHERE f.FADonorRef = d.ASHDonorID)"));
        s.conversion(QStringLiteral("national donor list"));
    });

    r.run(QStringLiteral("close and end dates"), [](Stage &s) {
        const QString bank = QStringLiteral("tblFoodBank");
        // Asked before createTable(), because afterwards the table is there in any case.
        const bool fresh = !s.target().hasTable(QStringLiteral("tblFoodbankAudit"));
        s.createTable(QStringLiteral("tblFoodbankAudit"));
        s.addColumn(bank, QStringLiteral("TransCloseDate"));
        s.addColumn(bank, QStringLiteral("TransEndDate"));
        // The wide-open period is written only along with the new audit table, so dates that a
        // site has set since then survive later runs.
        if (!fresh)
            return;
        s.exec(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = '2000-01-01', "
                              "TransEndDate = '2039-01-01'"));
        s.conversion(QStringLiteral("transaction close and end dates"));
    });
}

// The physical count's key and history, and the stock tables' first rows.
void BusinessUpgrade::countAndStockConversions(StageRunner &r)
{
    // The physical-count table gets its present key by being built anew with its rows.
    r.run(QStringLiteral("physical count key"), [](Stage &s) {
        const QString table = QStringLiteral("tblLogPhyInv");
        const QString old = QStringLiteral("tblLogPhyInvOld");
        // Three cases follow: no table, which is simply created; a table that already has the key,
        // which is left alone; and a table without the key, which is renamed, copied into a new
        // one and dropped.
        if (!s.target().hasTable(table)) {
            s.createTable(table);
            return;
        }
        if (s.target().hasConstraint(table, QStringLiteral("PK_tblLogPhyInv_1")))
            return;
        // This is a copy, not a reference, because the rename and the drops below change the
        // catalogue entry while its lists are still being walked and are needed for the column
        // match.
        const TableDef before = *s.target().table(table);
        s.renameTable(table, old);
        // Index names are the schema's: the old table's must make way for the new table's.
        for (const ConstraintDef &c : before.constraints) {
            s.exec(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2")
                       .arg(s.name(old), sql::identifier(c.name)));
            s.target().dropConstraint(old, c.name);
        }
        for (const IndexDef &i : before.indexes) {
            s.exec(QStringLiteral("DROP INDEX %1").arg(ddl::qualified(s.schema(), i.name)));
            s.target().dropIndex(old, i.name);
        }
        s.createTable(table);
        const TableDef &made = *s.target().table(table);
        QStringList into, from;
        // Only columns found in both tables are copied. One that is new takes its default, and one
        // that only the old table has is left behind with it.
        for (const ColumnDef &c : made.columns) {
            if (!before.column(c.name))
                continue;
            into << sql::identifier(c.name);
            // A key column may not stay empty: it takes its default.
            from << (c.notNull && !c.defaultExpr.isEmpty()
                         ? QStringLiteral("COALESCE(%1, %2)")
                               .arg(sql::identifier(c.name), c.defaultExpr)
                         : sql::identifier(c.name));
        }
        s.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                   .arg(s.name(made.name), into.join(QStringLiteral(", ")),
                        from.join(QStringLiteral(", ")), s.name(old)));
        // Copying explicit ids does not advance the sequence, so the next insert would repeat an
        // old number. A highest id of 57 sets it to 57 as used and the next is 58; an empty table
        // sets it to 1 as unused and the next is 1.
        for (const ColumnDef &c : made.columns)
            if (!c.identity.isNull() && before.column(c.name))
                s.exec(QStringLiteral(
                           "SELECT setval(pg_get_serial_sequence(%1, %2), "
                           "GREATEST(COALESCE(MAX(%3), 0), 1), MAX(%3) IS NOT NULL) FROM %4")
                           .arg(sql::text(s.name(made.name)), sql::text(c.name),
                                sql::identifier(c.name), s.name(made.name)));
        // Views still read the old table; the routine creators make them again over the new.
        s.dropTable(old, true);
        s.conversion(QStringLiteral("physical count table rebuilt with its key"));
    });

    // Two food-box orders counted at one location and pallet are two rows of the count: the key
    // takes the food-box order too. Every row is unique under the wider key already.
    r.run(QStringLiteral("physical count key with food-box orders"), [](Stage &s) {
        const QString table = QStringLiteral("tblLogPhyInv");
        const QString key = QStringLiteral("PK_tblLogPhyInv_1");
        const TableDef *t = s.target().table(table);
        const ConstraintDef *present = t ? t->constraint(key) : nullptr;
        // Nothing is done when the key is missing, already includes FBOID, or the table has no
        // such column. A table rebuilt by the stage before normally ends here as well if its
        // definition has the wider key.
        if (!present || present->columns.contains(QStringLiteral("fboid"), Qt::CaseInsensitive)
            || !t->column(QStringLiteral("FBOID")))
            return;
        const TableDef &ref = s.referenceTable(table);
        // present points into the target catalogue, so its name is used before the entry is
        // dropped. From there on the key comes from the reference definition.
        s.exec(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2")
                   .arg(s.name(t->name), sql::identifier(present->name)));
        s.target().dropConstraint(table, key);
        s.exec(ddl::addConstraint(s.schema(), ref.name, *ref.constraint(key)));
        s.target().putConstraint(table, *ref.constraint(key));
        s.conversion(QStringLiteral("physical count key with the food-box order"));
    });

    // The DEFAULT theme is added only if there is none and has to exist before the update looks up
    // its id. MIN picks one id should several themes bear that name.
    r.run(QStringLiteral("portal theme"), [](Stage &s) {
        s.addFilledColumn(
            QStringLiteral("tblFoodbankPortal"), QStringLiteral("CSSThemeID"),
            {
                QStringLiteral(
                    "INSERT INTO tblCSSTheme (CSSName) SELECT 'DEFAULT' "
                    "WHERE NOT EXISTS (SELECT 1 FROM tblCSSTheme WHERE CSSName = 'DEFAULT')"),
                QStringLiteral("UPDATE tblFoodbankPortal SET CSSThemeID = (SELECT MIN(CSSThemeID) "
                               "FROM tblCSSTheme WHERE CSSName = 'DEFAULT')"),
            },
            QStringLiteral("portal theme"));
    });

    // This repair is repeated on every run and compares against the product cast to the column's
    // own type. With two decimals, 3 x 0.333 = 0.999 is stored as 1.00; compared without the cast,
    // the row would differ each time and be rewritten forever. IS DISTINCT FROM also catches a
    // null weight, which <> would pass over.
    r.run(QStringLiteral("credit memo weights"), [](Stage &s) {
        const ColumnDef *w =
            s.target().table(QStringLiteral("tblLogAdjust"))->column(QStringLiteral("AdjWeight"));
        s.exec(
            QStringLiteral("UPDATE tblLogAdjust a SET AdjWeight = a.AdjQty * p.UnitWeight "
                           "FROM tblProduct p WHERE p.ProductID = a.ProductID "
                           "AND a.AdjReasonID = '**CreditMemo**' AND p.MixedProduct = 0 "
                           "AND a.AdjWeight IS DISTINCT FROM CAST(a.AdjQty * p.UnitWeight AS %1)")
                .arg(w->type));
    });

    // Takes the day of the donor's earliest dated receipt. A donor without one is not matched and
    // keeps what the new column starts with.
    r.run(QStringLiteral("donor creation dates"), [](Stage &s) {
        s.addFilledColumn(
            QStringLiteral("tblDonor"), QStringLiteral("CreatedDate"),
            {QStringLiteral("UPDATE tblDonor d SET CreatedDate = date_trunc('day', m.FirstDate) "
                            "FROM (SELECT DonorID, MIN(LogDate) AS FirstDate FROM tblLog "
                            "WHERE LogDate IS NOT NULL GROUP BY DonorID) m "
                            "WHERE m.DonorID = d.DonorID")},
            QStringLiteral("donor creation dates"));
    });

    // Tags made before tags carried their user are taken as printed, once: a tag made since
    // waits for its print and keeps Printed 0.
    r.run(QStringLiteral("pallet tags"), [](Stage &s) {
        s.addFilledColumn(QStringLiteral("tblPallet"), QStringLiteral("UserName"),
                          {QStringLiteral("UPDATE tblPallet SET Printed = 1 WHERE Printed = 0")},
                          QStringLiteral("earlier pallet tags printed"));
    });

    r.run(QStringLiteral("nutrition codes"), [](Stage &s) {
        if (s.target().hasTable(QStringLiteral("tblNutrition")))
            return;
        s.createTable(QStringLiteral("tblNutrition"), {}, {QStringLiteral("ix_tblnutritionvalue")});
        // Works together with the product nutrition key stage. All products get the value 0, which
        // is also the value of the row inserted here, so that stage finds this row for each of
        // them and stores its NutritionID.
        execAll(
            s, {
                   QStringLiteral("INSERT INTO tblNutrition (NutritionValue, NutritionDescription) "
                                  "VALUES (0, 'Non Food - No Value')"),
                   QStringLiteral("ALTER TABLE tblProduct ADD COLUMN IF NOT EXISTS NutritionValue "
                                  "double precision"),
                   QStringLiteral("UPDATE tblProduct SET NutritionValue = 0"),
               });
        // The column was added by plain SQL, so the catalogue has to be told by hand. Otherwise
        // the later hasColumn() test would miss it, and the products would get no NutritionID from
        // it.
        s.target().putColumn(QStringLiteral("tblProduct"),
                             {QStringLiteral("nutritionvalue"), QStringLiteral("double precision"),
                              QString(), false, QChar()});
        s.conversion(QStringLiteral("nutrition codes"));
    });

    r.run(QStringLiteral("physical-count history"), [](Stage &s) {
        if (s.target().hasTable(QStringLiteral("tblLogPhyInvHist")))
            return;
        s.createTable(QStringLiteral("tblLogPhyInvHist"));
        // The history table serves only as the guard here; the rows removed belong to allocation
        // groups and have nothing to do with the count.
        s.exec(QStringLiteral("DELETE FROM tblAllocXAgency WHERE AllocGroupID < 1"));
        s.conversion(QStringLiteral("allocation group members without a group removed"));
    });

    // Trims trailing blanks on every run; the WHERE test limits the writing to rows that still
    // have some.
    r.run(QStringLiteral("closed day reasons"), [](Stage &s) {
        s.exec(QStringLiteral("UPDATE tblClosedDate SET ClosedReason = rtrim(ClosedReason) "
                              "WHERE ClosedReason::text <> rtrim(ClosedReason)"));
    });

    r.run(QStringLiteral("product nutrition key"), [](Stage &s) {
        const QString product = QStringLiteral("tblProduct");
        if (!s.addNewColumns({{product, QStringLiteral("NutritionID")}}))
            return;
        // The old value is used to find the key and is dropped right after, so the order of these
        // two steps cannot be changed. A database without the old column just gets the new one.
        if (s.target().hasColumn(product, QStringLiteral("NutritionValue"))) {
            s.exec(QStringLiteral("UPDATE tblProduct p SET NutritionID = n.NutritionID "
                                  "FROM tblNutrition n WHERE n.NutritionValue = p.NutritionValue"));
            s.dropColumn(product, QStringLiteral("NutritionValue"));
        }
        s.conversion(QStringLiteral("products keyed to their nutrition code"));
    });

    // Uses the same cast and null-aware comparison as the credit memo weights, here on the counted
    // quantity. Mixed products are left out, so their recorded weight stays.
    r.run(QStringLiteral("count history weights"), [](Stage &s) {
        const ColumnDef *w = s.target()
                                 .table(QStringLiteral("tblLogPhyInvHist"))
                                 ->column(QStringLiteral("PhysicalWeight"));
        s.exec(
            QStringLiteral(
                "UPDATE tblLogPhyInvHist h SET PhysicalWeight = h.PhysicalCount * p.UnitWeight "
                "FROM tblProduct p WHERE p.ProductID = h.ProductID AND p.MixedProduct = 0 "
                "AND h.PhysicalWeight IS DISTINCT FROM CAST(h.PhysicalCount * p.UnitWeight AS %1)")
                .arg(w->type));
    });

    // Finished food boxes that exist when the box stock table arrives become its first rows.
    r.run(QStringLiteral("food-box stock"), [](Stage &s) {
        if (s.target().hasTable(QStringLiteral("tblFoodBoxInv")))
            return;
        s.createTable(QStringLiteral("tblFoodBoxInv"));
        // Two kinds of box order qualify. One is picked for an order but not picked up: if 50
        // boxes require 100 of a component, each takes 2, and 20 taken for the order line mean 10
        // boxes. The other has unshipped boxes and no order: 50 ordered less 30 shipped leaves 20.
        // NULLIF turns a zero divisor into null and COALESCE makes that 0. DISTINCT folds the
        // repeats that the component joins produce.
        Recordset boxes = s.query(QStringLiteral(R"(
SELECT DISTINCT f.FBOID,
       CASE WHEN o.OrderID IS NULL THEN 0 ELSE od.OrderDetID END AS OrderDetID,
       COALESCE(w.DefaultLocationID, 0) AS LocationID,
       COALESCE(CASE WHEN od.OrderDetID IS NULL THEN f.OrderQuantity - f.ShippedQuantity
                ELSE (SELECT SUM(q.Quantity) FROM tblLogDetDet q
                      WHERE q.OrderDetID = od.OrderDetID AND q.FBODetID = fd.FBODetID)
                     / NULLIF(fd.RequiredQuantity / NULLIF(f.OrderQuantity, 0), 0)
                END, 0) AS Quantity
FROM tblFBO f
JOIN tblWarehouse w ON w.WarehouseID = f.WarehouseID
LEFT JOIN tblFBODet fd ON fd.FBOID = f.FBOID
LEFT JOIN tblLogDetDet ldd ON ldd.FBODetID = fd.FBODetID
LEFT JOIN tblOrderDet od ON od.OrderDetID = ldd.OrderDetID AND ldd.OrderDetID <> 0
LEFT JOIN tblOrder o ON o.OrderID = od.OrderID
WHERE (f.Status = '6-Completed' AND o.PickedUp = 0 AND o.PickedCompleteDate IS NOT NULL)
   OR (f.OrderQuantity > f.ShippedQuantity AND o.OrderID IS NULL)
ORDER BY 1, 2)"));
        if (boxes.RecordCount() > 0) {
            Recordset opt = s.query(QStringLiteral("SELECT UseBarCode FROM tblFoodBank "
                                                   "ORDER BY FoodBankID LIMIT 1"));
            // Without a settings row bar codes count as off, and each box row is entered with
            // pallet 0. The numbering loop below is thus reached only when there is a counter row
            // to update.
            const bool barCode = !opt.eof() && opt.Fields(0).toLong() != 0;
            for (; !boxes.eof(); boxes.MoveNext()) {
                qint64 pallet = 0;
                if (barCode) {
                    // The next pallet number that no placement row carries yet.
                    do {
                        // The counter is raised and read in one statement, so each number is
                        // handed out once. With the counter at 100 and 101 already on a placement,
                        // the loop runs again and takes 102. A null counter starts at 1.
                        pallet =
                            s
                                .query(QStringLiteral(
                                    "UPDATE tblFoodBank SET PalletID = COALESCE(PalletID, 0) + 1 "
                                    "WHERE FoodBankID = (SELECT MIN(FoodBankID) FROM tblFoodBank) "
                                    "RETURNING PalletID"))
                                .Fields(0)
                                .toLong();
                    } while (s.query(QStringLiteral("SELECT EXISTS (SELECT 1 FROM tblLogDetDet "
                                                    "WHERE PalletID = $1)"),
                                     {pallet})
                                 .Fields(0)
                                 .toBool());
                }
                // The field numbers follow the SELECT list, where the order line is 1, the
                // location 2 and the quantity 3, while the INSERT names its columns in another
                // order. Changing either list means checking this one.
                s.exec(
                    QStringLiteral("INSERT INTO tblFoodBoxInv (FBOID, PalletID, Quantity, "
                                   "LocationID, OrderDetID) VALUES ($1, $2, $3, $4, $5)"),
                    {boxes.Fields(0), pallet, boxes.Fields(3), boxes.Fields(2), boxes.Fields(1)});
            }
        }
        // Takes the summary rows of food-box products away. The available products stage of
        // closingSteps() later works on pairs without a row, so these are summed anew by then.
        s.exec(QStringLiteral("DELETE FROM tblProductXWH2 x USING tblProduct p, tblProductCat c "
                              "WHERE p.ProductID = x.ProductID AND c.ProductCatID = p.ProductCatID "
                              "AND c.ProductCatName = 'Food Box'"));
        s.conversion(QStringLiteral("finished food boxes entered as box stock"));
    });
}

// Flags, receipts, retired objects, queries, defaults and the totals summed once.
void BusinessUpgrade::laterConversions(StageRunner &r)
{
    // The rescue flag OFR of agencies, donors and products becomes RP, once.
    r.run(QStringLiteral("agency pick-up flags"), [](Stage &s) {
        if (s.target().hasTable(QStringLiteral("tblAgencyXDonor")))
            return;
        s.createTable(QStringLiteral("tblAgencyXDonor"));
        // RP is set before OFR is cleared, because the second statement wipes the very flag the
        // first one tests. The new table is the guard, so an OFR set after this conversion is left
        // as it is.
        for (const char *t : {"tblAgency", "tblDonor", "tblProduct"})
            execAll(s,
                    {QStringLiteral("UPDATE %1 SET RP = 1 WHERE OFR <> 0").arg(QLatin1String(t)),
                     QStringLiteral("UPDATE %1 SET OFR = 0 WHERE OFR <> 0").arg(QLatin1String(t))});
        s.conversion(QStringLiteral("rescue flags moved to RP"));
    });

    r.run(QStringLiteral("confirmed receipts"), [](Stage &s) {
        const QString log = QStringLiteral("tblLog");
        if (!s.addNewColumns(
                {{log, QStringLiteral("LogConfirmed")}, {log, QStringLiteral("ConfirmedDate")}}))
            return;
        // There is no record of when a receipt was confirmed, so printed receipts and debit memos
        // take their own date as the confirmed date. Others stay unconfirmed.
        QStringList statements = {
            QStringLiteral("UPDATE tblLog SET LogConfirmed = 1, ConfirmedDate = LogDate "
                           "WHERE PrintedReceipt <> 0 AND LogType IN ('Receipt', 'DebitMemo')")};
        const QList<QPair<const char *, const char *>> renames = {
            {"WEBPassword", "OnLine Password"},
            {"Federal Code", "Federal District"},
            {"State Code", "State District"}};
        // Field names are stored as text in the saved queries and in the field list, so both
        // tables are changed with the same pairs. Each pair reads from, to, whereas the statement
        // takes the new name first.
        for (const char *t : {"tblUserQueryDet", "tblUserQueryFields"})
            for (const auto &[from, to] : renames)
                statements << QStringLiteral("UPDATE %1 SET QueryFieldName = '%2' "
                                             "WHERE QueryFieldName = '%3'")
                                  .arg(QLatin1String(t), QLatin1String(to), QLatin1String(from));
        statements << QStringLiteral("UPDATE tblUserQueryDet SET QueryFieldName = 'County' "
                                     "WHERE QueryFieldName = 'County Code'");
        execAll(s, statements);
        s.conversion(QStringLiteral("printed receipts confirmed"));
    });

    r.run(QStringLiteral("retired objects"), [](Stage &s) {
        s.dropColumn(QStringLiteral("tmpBatchSelect"), QStringLiteral("OrderID"));
        s.dropColumn(QStringLiteral("tmpBatchSelect"), QStringLiteral("OrderDetID"));
        s.dropColumn(QStringLiteral("tblProduct"), QStringLiteral("NutritionValue"));
        const QString nutrition = QStringLiteral("tblNutrition");
        const QString unique = QStringLiteral("IX_tblNutritionValue");
        // The unique rule may exist as a constraint or as a plain index. The constraint is tried
        // first, since dropping it removes its index as well; only if there was none is the index
        // dropped by name.
        if (!dropOldConstraint(s, nutrition, unique) && s.target().hasIndex(unique)) {
            s.exec(
                QStringLiteral("DROP INDEX %1").arg(ddl::qualified(s.schema(), unique.toLower())));
            s.target().dropIndex(nutrition, unique);
        }
        s.dropTable(QStringLiteral("tblOrderPallet"));
        // A closed day may begin more than one row: an update may move a row onto another's day.
        dropOldConstraint(s, QStringLiteral("tblClosedDate"),
                          QStringLiteral("UQ_tblClosedDate_ClosedDate"));
    });

    r.run(QStringLiteral("payment comments"), [](Stage &s) {
        const ColumnDef *c =
            s.target().table(QStringLiteral("tblOrderPayments"))->column(QStringLiteral("Comment"));
        // Once the column is NOT NULL there is nothing left to repair. Until then nulls are
        // replaced first, because SET NOT NULL fails while a single one remains.
        if (c->notNull)
            return;
        execAll(s,
                {QStringLiteral("UPDATE tblOrderPayments SET Comment = '' WHERE Comment IS NULL"),
                 QStringLiteral("ALTER TABLE tblOrderPayments ALTER COLUMN Comment SET NOT NULL")});
        // Copied before it is changed, so that the catalogue entry is replaced through putColumn()
        // and not altered through the pointer.
        ColumnDef changed = *c;
        changed.notNull = true;
        s.target().putColumn(QStringLiteral("tblOrderPayments"), changed);
    });

    r.run(QStringLiteral("live scheduling"), [](Stage &s) {
        const QString portal = QStringLiteral("tblFoodbankPortal");
        // Both new switches start from the one that covered them together, with null read as 0.
        // After that each can be set by itself, which is why this is not repeated.
        if (!s.addNewColumns({{portal, QStringLiteral("LiveSchedulePickup")},
                              {portal, QStringLiteral("LiveScheduleDelivery")}}))
            return;
        s.exec(QStringLiteral("UPDATE tblFoodbankPortal SET LiveSchedulePickup = "
                              "COALESCE(UseLiveScheduling, 0), LiveScheduleDelivery = "
                              "COALESCE(UseLiveScheduling, 0)"));
        s.conversion(QStringLiteral("live scheduling of pick-ups and deliveries"));
    });

    r.run(QStringLiteral("web update login"), [this](Stage &s) {
        ensurePortalLogin(s, m_options.webUpdateLogin, m_options.webUpdatePassword);
    });

    r.run(QStringLiteral("query condition numbers"), [](Stage &s) {
        if (s.target().hasIndex(QStringLiteral("IX_tblUserQueryDet_Section")))
            return;
        // A condition sharing its number with an earlier one of its query moves past the
        // query's highest number; the others keep theirs, gaps included.
        s.exec(QStringLiteral(R"(
WITH d AS (
    SELECT ctid, UserQueryID,
           row_number() OVER (PARTITION BY UserQueryID, SectionID ORDER BY ctid) AS n
    FROM tblUserQueryDet WHERE RecordType = 1 AND SectionID IS NOT NULL),
top AS (
    SELECT UserQueryID, max(SectionID) AS m FROM tblUserQueryDet
    WHERE RecordType = 1 GROUP BY UserQueryID),
moved AS (
    SELECT d.ctid, top.m + row_number() OVER (PARTITION BY d.UserQueryID ORDER BY d.ctid) AS s
    FROM d JOIN top ON top.UserQueryID = d.UserQueryID WHERE d.n > 1)
UPDATE tblUserQueryDet t SET SectionID = moved.s FROM moved WHERE t.ctid = moved.ctid)"));
        // The unique key comes after the renumbering, since PostgreSQL would refuse to build it
        // over duplicates. It is also the guard tested above.
        s.addKeys(QStringLiteral("tblUserQueryDet"));
    });

    r.run(QStringLiteral("user query role"), [](Stage &s) { ensureQueryRole(s); });

    r.run(QStringLiteral("donor and receipt defaults"), [](Stage &s) {
        // A donor's default code of a kind: that of its latest receipt, else the first code of
        // the kind that is not a "**" code, else the first; a default already set stays.
        const auto donorDefault = [](const char *column, const char *logColumn,
                                     const char *codeType) {
            // A receipt stores the code's name and a donor its id, so the first sub-query goes
            // from name back to id. NULLS LAST is needed because PostgreSQL puts nulls first in a
            // descending sort, and an undated receipt would count as the latest. The final d.%1
            // leaves the donor unchanged when there is no code at all.
            return QStringLiteral(R"(
UPDATE tblDonor d SET %1 = COALESCE(
    (SELECT c.CodeID FROM tblCode c
     WHERE c.CodeName = (SELECT l.%2 FROM tblLog l WHERE l.DonorID = d.DonorID
                         ORDER BY l.LogDate DESC NULLS LAST, l.LogID DESC LIMIT 1)
       AND c.CodeID NOT LIKE '**%' ORDER BY c.CodeTypeID, c.CodeID LIMIT 1),
    (SELECT c.CodeID FROM tblCode c WHERE c.CodeTypeID = '%3'
       AND c.CodeID NOT LIKE '**%' ORDER BY c.CodeID LIMIT 1),
    (SELECT c.CodeID FROM tblCode c WHERE c.CodeTypeID = '%3' ORDER BY c.CodeID LIMIT 1),
    d.%1)
WHERE COALESCE(d.%1, '') = '')")
                .arg(QLatin1String(column), QLatin1String(logColumn), QLatin1String(codeType));
        };
        // The order counts: a delivery method must exist before receipts can take its name, and
        // the receipts must be filled before the donors' delivery default is read from them. Each
        // statement touches only empty or missing values, so repeating the stage leaves existing
        // entries alone.
        execAll(s, {
                       donorDefault("DefRecDonationType", "DonationType", "RecDonationType"),
                       // Receipts without a delivery method take the first method's name.
                       QStringLiteral(
                           "INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) "
                           "SELECT 'RecDel', 'FoodbankTruck', 'Food Bank Truck' WHERE NOT EXISTS "
                           "(SELECT 1 FROM tblCode WHERE CodeTypeID = 'RecDel')"),
                       QStringLiteral(
                           "UPDATE tblLog SET DeliveryMethodID = (SELECT CodeName FROM tblCode "
                           "WHERE CodeTypeID = 'RecDel' ORDER BY CodeID LIMIT 1) "
                           "WHERE COALESCE(DeliveryMethodID, '') = ''"),
                       donorDefault("DefDeliveryMethodID", "DeliveryMethodID", "RecDel"),
                       QStringLiteral("UPDATE tblAgencyStats SET EffectiveDate = StatDate "
                                      "WHERE EffectiveDate IS NULL AND StatDate IS NOT NULL"),
                   });
    });

    r.run(QStringLiteral("order entry origin"), [](Stage &s) {
        const QString order = QStringLiteral("tblOrder");
        if (!s.addNewColumns({{order, QStringLiteral("EntryOrigin")},
                              {order, QStringLiteral("ReceiptToOrderLogID")}}))
            return;
        // Turns on all listed tabs for contacts with an on-line name, with the new order columns
        // as the guard. Tabs switched off later are therefore not turned on again.
        s.exec(
            QStringLiteral("UPDATE tblAgencyContact SET ShowAllocationsTab = 1, ShowOrdersTab = 1, "
                           "ShowAgencyPickupTab = 1, ShowGrantsTab = 1, ShowStatisticsTab = 1, "
                           "ShowInventoryTab = 1, ShowOtherAgencyInfoTab = 1 "
                           "WHERE COALESCE(OnlineName, '') <> ''"));
        s.conversion(QStringLiteral("portal tabs of on-line contacts"));
    });

    // The applied totals of grants and allotments, summed once from the application rows.
    r.run(QStringLiteral("grant totals"), [](Stage &s) {
        if (!s.addNewColumns({{QStringLiteral("tblGrant"), QStringLiteral("SumApplied")},
                              {QStringLiteral("tblGrantXAgency"), QStringLiteral("SumApplied")}}))
            return;
        // Each sum has its own COALESCE, because a null on one side would make the total null: 40
        // applied to order lines and no miscellaneous rows give 40 + 0. For an allotment, rows
        // count only if the order behind them belongs to the same agency.
        execAll(s, {QStringLiteral("UPDATE tblGrant g SET SumApplied = COALESCE((SELECT "
                                   "SUM(a.Applied) FROM tblOrderDetGrant a WHERE a.GrantID = "
                                   "g.GrantID), 0) + COALESCE((SELECT SUM(a.Applied) FROM "
                                   "tblOrderMiscGrant a WHERE a.GrantID = g.GrantID), 0)"),
                    QStringLiteral("UPDATE tblGrantXAgency x SET SumApplied = COALESCE((SELECT "
                                   "SUM(a.Applied) FROM tblOrderDetGrant a JOIN tblOrderDet d ON "
                                   "d.OrderDetID = a.OrderDetID JOIN tblOrder o ON o.OrderID = "
                                   "d.OrderID WHERE a.GrantID = x.GrantID AND o.AgencyID = "
                                   "x.AgencyID), 0) + COALESCE((SELECT SUM(a.Applied) FROM "
                                   "tblOrderMiscGrant a JOIN tblOrderMisc m ON m.OrderMiscID = "
                                   "a.OrderMiscID JOIN tblOrder o ON o.OrderID = m.OrderID WHERE "
                                   "a.GrantID = x.GrantID AND o.AgencyID = x.AgencyID), 0)")});
        s.conversion(QStringLiteral("applied totals of grants and allotments"));
    });

    r.run(QStringLiteral("record lock sessions"), [](Stage &s) {
        s.addColumn(QStringLiteral("tblRecordLocks"), QStringLiteral("SessionKey"));
    });

    // The ledger beside the business schema belongs to its own package: its header look-up
    // gets its index where this login may add one; elsewhere the upgrade says so and goes on.
    r.run(QStringLiteral("ledger look-ups"), [](Stage &s) {
        // Without the ledger's table nothing is attempted, so a site that has no ledger gets no
        // notice about an index.
        if (!s.query(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE "
                                    "table_schema = $1 AND table_name = 'tblgldaily'"),
                     {gl::ledgerSchemaName(s.schema())})
                 .eof())
            s.tolerate(gl::ledgerLookupIndex(s.connection()),
                       QStringLiteral("index of the ledger's journal entries"));
    });
}

bool BusinessUpgrade::closingSteps()
{
    StageRunner &r = *m_runner;
    if (!r.run(QStringLiteral("seed rows"), [](Stage &s) {
            for (const QString &file : definitionFiles(QStringLiteral("business/seed"))) {
                // The error is caught for the sake of its report: failing again with the file's
                // path tells which seed file was at fault.
                try {
                    s.exec(definitionText(QStringLiteral("business/seed"), file));
                } catch (const DataServerError &e) {
                    s.fail(QStringLiteral("business/seed/") + file, e.description());
                }
            }
        }))
        return false;

    // Starts from the caller's routine options; customer type and bar-code use are then
    // overwritten from the database, so those two always follow the settings row.
    m_ctx = m_options.routines;
    if (!r.run(QStringLiteral("settings row"), [this](Stage &s) {
            Recordset opt =
                s.query(QStringLiteral("SELECT CustomerType, UseBarCode FROM tblFoodBank "
                                       "ORDER BY FoodBankID LIMIT 1"));
            // The creators need the customer type, so a missing row ends the closing steps before
            // one of them runs.
            if (opt.eof())
                s.fail(QStringLiteral("SELECT CustomerType, UseBarCode FROM tblFoodBank"),
                       QStringLiteral("The business database has no settings row."));
            m_ctx.customerType = opt.Fields(0).toString();
            m_ctx.useBarCode = opt.Fields(1).toLong() != 0;
            // Sites of that customer type do not use these reports.
            if (m_ctx.customerType == QLatin1String("WLB")) {
                const QString files = QStringLiteral(
                    "('rptQPR.rpt', 'rptQPRCodingCheck.rpt', 'rptSHBlueReceipt.rpt', "
                    "'rptSHBlueReceiptDetail.rpt', 'rptSHBlueReceiptSum.rpt', "
                    "'rptReceiptsByA2HProdCat.rpt', 'rptDistByCountyForSharedServ.rpt')");
                // Detail rows go first, since they are found through the report's file name; once
                // the tblReport rows were gone, the join would match nothing.
                execAll(s, {QStringLiteral("DELETE FROM tblReportDet d USING tblReport r "
                                           "WHERE d.ReportID = r.ReportID AND r.FileName IN ")
                                + files,
                            QStringLiteral("DELETE FROM tblReport WHERE FileName IN ") + files});
            }
        }))
        return false;

    // Runs a creator outside the stage runner and collects its failures and notices. An exception
    // becomes one more entry in routineFailures, so a creator that breaks does not keep the others
    // from running. An empty siteScriptFailure is not copied, so it cannot erase one reported
    // earlier.
    auto create = [this](const char *name, routines::CreatorResult (*creator)(
                                               PgConnection &, const routines::RoutineContext &)) {
        try {
            const routines::CreatorResult res = creator(m_conn, m_ctx);
            m_report.routineFailures += res.failures;
            m_report.notices += res.notices;
            if (!res.siteScriptFailure.isEmpty())
                m_report.siteScriptFailure = res.siteScriptFailure;
        } catch (const std::exception &e) {
            m_report.routineFailures
                << QStringLiteral("%1: %2").arg(QLatin1String(name), QString::fromUtf8(e.what()));
        }
    };
    create("CreateAgencyProcs", routines::CreateAgencyProcs);
    create("CreateProductProcs", routines::CreateProductProcs);
    create("CreateUpdateSumProcs", routines::CreateUpdateSumProcs);

    if (m_options.progress)
        m_options.progress(QStringLiteral("Updating Available Product .... Please Wait!"));
    // Summary rows for product and warehouse pairs that have none.
    if (!r.run(QStringLiteral("available products"), [](Stage &s) {
            Recordset p = s.query(QStringLiteral(
                "SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                "WHERE n.nspname = current_schema() AND p.proname = 'procupdateavailableset'"));
            // A creator's failure does not stop the run, so the routine may be missing here; the
            // step is then passed over. The name is in lower case because that is how PostgreSQL
            // stores an unquoted name.
            if (p.eof())
                return;
            // All pairs in one call.
            s.exec(QStringLiteral(
                "SELECT procUpdateAvailableSet(array_agg(w.WarehouseID), array_agg(p.ProductID), "
                "0) FROM tblProduct p CROSS JOIN tblWarehouse w WHERE NOT EXISTS (SELECT 1 "
                "FROM tblProductXWH2 x WHERE x.ProductID = p.ProductID "
                "AND x.WarehouseID = w.WarehouseID)"));
        }))
        return false;

    create("CreateInventoryViews", routines::CreateInventoryViews);
    create("CreateReceiptViews", routines::CreateReceiptViews);
    create("CreateOrderProcs", routines::CreateOrderProcs);
    create("CreateROViews", routines::CreateROViews);
    create("CreateUserQueryViews", routines::CreateUserQueryViews);
    create("CreateUserDefViews", routines::CreateUserDefViews);
    create("CreateGrantViews", routines::CreateGrantViews);
    create("CreateGLViews", routines::CreateGLViews);

    // The web window's update login reaches what the creators made after its own stage.
    r.run(QStringLiteral("web update login rights"),
          [this](Stage &s) { grantPortalLoginRights(s, m_options.webUpdateLogin); });
    r.run(QStringLiteral("user query rights"), [](Stage &s) { grantQueryRoleRights(s); });
    r.run(QStringLiteral("site login rights"), [](Stage &s) { grantBusinessRights(s); });
    // The web portal's database user may run the routines.
    r.run(QStringLiteral("web portal rights"), [](Stage &s) {
        // A GRANT to a role that does not exist is an error, so the role is looked up first and
        // its absence is no failure.
        if (!s.query(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = 'webbrowser'")).eof())
            s.exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO webbrowser; "
                                  "GRANT EXECUTE ON ALL ROUTINES IN SCHEMA %1 TO webbrowser")
                       .arg(sql::identifier(s.schema())));
    });
    // The rights stages are not tested one by one; a failure in one of them shows here.
    return !r.failed();
}

} // namespace

UpgradeReport UpgradeBusinessDatabase(PgConnection &business, const UpgradeOptions &options,
                                      clsDataServer *)
{
    // The temporary object lives until run() has returned and the result is ready. Its lock is
    // therefore held through the closing steps and released by the destructor.
    return BusinessUpgrade(business, options).run();
}

} // namespace quiv::schema
