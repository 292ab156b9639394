#pragma once

#include "desk/batch/BatchFrame.h"
#include "desk/shell/FormRegistry.h"
#include "tests/desk/receiving/common/ReceivingFixture.h"

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

namespace quiv::desk::lists {
class frmSearch;
}

namespace quiv::test {

// The receiving fixture with what the batch lists and runs need: the inventory views, an agency
// "A1" with a ship-via code, a product "P-1" with stock on receipt "R-STOCK", the batch services
// on a fixed clock (2024-06-30 10:00) with recorded report prints, and the list windows kept
// out of any main window.
class BatchDb : public ReceivingDb
{
protected:
    void SetUp() override;
    void TearDown() override;

    desk::batch::BatchServices batchServices(const QString &user = QStringLiteral("ann"),
                                             Dialogs *answers = nullptr);
    desk::lists::SearchServices listServices(const QString &user = QStringLiteral("ann"),
                                             Dialogs *answers = nullptr);

    // An agency order with one line of 2 units committed from R-STOCK, reviewed and released
    // unless told otherwise.
    long readyOrder(const QString &ref, const QDate &pickup, bool released = true);

    // The reference column's texts of the list's rows (only the ticked ones), sorted.
    static QStringList listed(desk::lists::frmSearch &w, const QString &refColumn,
                              bool tickedOnly = false);
    // Ticks exactly the rows whose reference is one of `refs`.
    static void tick(desk::lists::frmSearch &w, const QString &refColumn, const QStringList &refs);

    QTemporaryDir configDir;
    QTemporaryDir layouts;
    desk::FormRegistry registry;
    QWidget host;
    long agency = 0;
    long product = 0;
    long stockLog = 0;
    QStringList printed; // "file|formula" of every report printed
    bool printResult = true;
};

} // namespace quiv::test
