/*
 * Prepares the database for the physical inventory tests: two warehouses, locations, a category
 * and two products, plus receipts with placed stock. It builds the form logic with scripted
 * dialogs and a report runner that records what it was asked for instead of printing. A test first
 * places stock and writes its settings, then calls opened() and add(), and finally looks at
 * tblLogPhyInv, the dialogs and the recorded reports.
 */
#pragma once

#include "dataserver/PgConnection.h"
#include "desk/products/phyinv/PhyInvLogic.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/StockRows.h"

#include <QList>
#include <QPair>

#include <memory>

namespace quiv::test {

namespace pi = desk::products::phyinv;
using pi::PhyInvLogic;

inline const QString kAdded0 = QStringLiteral("There were 0 Logs added to the file.");

inline QString added(int n)
{
    return QStringLiteral("There were %1 Logs added to the file.").arg(n);
}

class PhyInvDb : public CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        wh = rows.warehouse(QStringLiteral("Main"));
        other = rows.warehouse(QStringLiteral("North"));
        dry = rows.category(QStringLiteral("Dry"));
        bulk = rows.location(wh, QStringLiteral("B1"));
        pick = rows.location(wh, QStringLiteral("P1"), QStringLiteral("PICK"));
        beans = rows.product(QStringLiteral("BEANS"), dry, 2);
        rice = rows.product(QStringLiteral("RICE"), dry, 1);
    }

    // Null arguments keep the shared dialogs and data server; a second workstation passes its own.
    // The warehouse is taken from wh, so SetUp() must have run. The report callback holds this
    // fixture, so a form made from these services must not outlive it.
    PhyInvLogic::Services piServices(Dialogs *answers = nullptr, clsDataServer *server = nullptr)
    {
        PhyInvLogic::Services s;
        s.common = services();
        s.common.warehouseID = wh;
        if (answers)
            s.common.dialogs = answers;
        if (server)
            s.common.data = server;
        s.runReport = [this](const QString &file, const QString &formula) {
            reports.append({file, formula});
            return reportRuns;
        };
        return s;
    }
    std::unique_ptr<PhyInvLogic> opened(Dialogs *answers = nullptr, clsDataServer *server = nullptr)
    {
        auto f = std::make_unique<PhyInvLogic>(piServices(answers, server));
        f->Form_Load();
        return f;
    }
    // A receipt line with stock placed: its sums are kept by the database's own routine.
    long stock(long product, int quantity, long location, long pallet = 0, long orderDet = 0,
               const QString &ref = QStringLiteral("R1"), long warehouse = 0)
    {
        // Warehouse 0 stands for the main one. The running number appended to the reference keeps
        // receipts apart, even when the same reference is passed twice.
        const long w = warehouse ? warehouse : wh;
        const long log = rows.receipt(w, ref + QString::number(++receipts));
        rows.line({log, product, dry, quantity, quantity});
        db.data_db().execute(QStringLiteral("UPDATE tblLogDet SET DonorValue = 3 WHERE "
                                            "LogID = $1"),
                             {qint64(log)});
        rows.placement({log, product, dry, w, location, pallet, quantity,
                        product == beans ? 2.0 : 1.0, orderDet});
        // Comes last, as the sums are formed from the line and the placement written above.
        sums(log, product);
        return log;
    }
    void sums(long log, long product)
    {
        db.data_db().execute(QStringLiteral("CALL procUpdateSumLogDet($1, $2)"),
                             {qint64(log), qint64(product)});
    }
    // Follows the order of a user's steps: what to select by, how, the two bounds, then the
    // button.
    void add(PhyInvLogic &f, int by, int how, const QString &from = {}, const QString &to = {})
    {
        f.Option1_Click(by);
        f.Option2_Click(how);
        f.setFromText(from);
        f.setToText(to);
        f.cmdAction_Click(pi::kAddItems);
    }
    // The condition is pasted into the statement as it stands, so it has to be complete SQL.
    long fileRows(const QString &where = QStringLiteral("TRUE"))
    {
        return long(
            dataValue(QStringLiteral("SELECT count(*) FROM tblLogPhyInv WHERE ") + where).toLong());
    }

    StockRows rows{db};
    long wh = 0, other = 0, dry = 0, bulk = 0, pick = 0, beans = 0, rice = 0;
    int receipts = 0;
    QList<QPair<QString, QString>> reports;
    // Set to false, it makes the recorded report count as not run; the request is still listed.
    bool reportRuns = true;
};

} // namespace quiv::test
