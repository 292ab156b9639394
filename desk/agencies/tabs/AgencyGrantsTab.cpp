/*
 * Shows an agency's grants in a grid with their total balance below, and opens a grant from its
 * row. ShowAgencyGrants is the centre: it reads the two tick boxes, builds one statement for the
 * total and one for the grid, and runs both. The Calculate button repeats it for the agency last
 * shown, which m_agencyID remembers. Double use is made of grantFilter, which picks a condition by
 * the ticks from the set belonging to each statement. Layout changes by the user are written to a
 * file in the user's folder.
 */
#include "desk/agencies/tabs/AgencyGrantsTab.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/agencies/tabs/AgencyTabQueries.h"
#include "desk/common/SqlText.h"
#include "desk/lists/SearchLogic.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridView.h"
#include "grid/RecordsetModel.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quiv::desk::agencies::tabs {

namespace {

// The closing space is needed, since WHERE or GROUP BY is added directly behind it.
const QString kJoin = QStringLiteral(
    "FROM tblGrant INNER JOIN tblGrantXAgency ON tblGrant.GrantID = tblGrantXAgency.GrantID ");

// The filters of the grants shown.
struct GrantFilters
{
    QString current;      // active, not expired and eligible; %1 is today
    QString withInactive; // not expired; %1 is today
    QString withExpired;  // active
};

// The filter for the grants asked for; none when the inactive and the expired ones both show.
QString grantFilter(bool includeInactive, bool includeExpired, const QString &today,
                    const GrantFilters &filters)
{
    // With both boxes clear the strictest filter applies, the only one that also tests Eligible.
    // Ticking Include Inactive drops the test on Active, ticking Include Expired the one on the
    // expiry date.
    if (!includeInactive && !includeExpired)
        return filters.current.arg(today);
    if (includeInactive && !includeExpired)
        return filters.withInactive.arg(today);
    if (!includeInactive && includeExpired)
        return filters.withExpired;
    // An empty filter still leaves both statements tied to one agency: the total by its HAVING,
    // the grid by its own WHERE.
    return {};
}

// For the agency's total: the WHERE of its statement.
const GrantFilters kTotalFilters = {
    QStringLiteral("WHERE (((tblGrant.Active) <> 0) AND ((tblGrant.Expires) Is Null "
                   "Or (tblGrant.Expires)>=%1)) AND tblGrantXAgency.Eligible <> 0 "),
    QStringLiteral("WHERE (((tblGrant.Expires Is Null) Or (tblGrant.Expires>=%1))) "),
    QStringLiteral("WHERE tblGrant.Active <> 0 ")};

// For the grid: conditions added after the agency's own.
const GrantFilters kGridFilters = {
    QStringLiteral(" AND tblGrant.Active <> 0 AND tblGrantXAgency.Eligible <> 0 AND "
                   "(tblGrant.Expires Is Null OR tblGrant.Expires >= %1)"),
    QStringLiteral(" AND (tblGrantXAgency.Expires Is Null OR tblGrantXAgency.Expires >=%1)"),
    QStringLiteral(" AND tblGrant.Active <> 0 ")};

} // namespace

AgencyGrantsTab::AgencyGrantsTab(common::Services services, QWidget *parent)
    : QWidget(parent), m_s(std::move(services))
{
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    gridGrants = new grid::GridView(this);
    gridGrants->setObjectName(QStringLiteral("gridGrants"));
    // The filter lets eventFilter see key presses before the grid does.
    gridGrants->installEventFilter(this);
    top->addWidget(gridGrants, 1);
    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame2"));
    auto *row = new QHBoxLayout(frame);
    chkExpired = new QCheckBox(QStringLiteral("Include Expired"), frame);
    chkActive = new QCheckBox(QStringLiteral("Include Inactive"), frame);
    cmdTotal = new QPushButton(QStringLiteral("Calculate"), frame);
    // Inside a dialog a push button is otherwise an auto-default one, and Enter could set off the
    // calculation.
    cmdTotal->setAutoDefault(false);
    txtTotal = new QLineEdit(frame);
    txtTotal->setReadOnly(true);
    txtTotal->setAlignment(Qt::AlignRight);
    row->addWidget(chkExpired);
    row->addWidget(chkActive);
    row->addWidget(cmdTotal);
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("Total Available :"), frame));
    row->addWidget(txtTotal);
    top->addWidget(frame);

    // Errors are caught here because an exception must not leave a slot and pass through Qt's
    // event loop. The message is shown only where a dialog service exists.
    connect(cmdTotal, &QPushButton::clicked, this, [this] {
        try {
            ShowAgencyGrants(m_agencyID);
        } catch (const std::exception &e) {
            if (m_s.dialogs)
                m_s.dialogs->inform(QString::fromUtf8(e.what()));
        }
    });
    connect(gridGrants, &grid::GridView::rowOpened, this, [this](int) { openGrant(); });
    connect(gridGrants, &grid::GridView::userLayoutChanged, this, [this] { saveLayout(); });
    connect(gridGrants, &grid::GridView::layoutInitialising, this, [this] {
        // Captions are taken from the text of the statement, so m_shownSQL must belong to the rows
        // now in the grid.
        gridGrants->spellCaptions(m_shownSQL);
        grid::RecordsetModel *model = gridGrants->recordsetModel();
        for (int c = 0; c < gridGrants->columnCount(); ++c) {
            model->setDisplayFormat(c, lists::SearchLogic::formatFor(model->columnKind(c),
                                                                     gridGrants->columnKey(c)));
        }
        // The id columns are hidden but stay in the rows, and openGrant reads GrantID from there.
        gridGrants->hideIdColumns();
    });
}

QString AgencyGrantsTab::totalSQL(qint64 agencyID, bool includeInactive, bool includeExpired,
                                  const QString &today)
{
    // This filter brings its own WHERE and a closing space, because GROUP BY follows at once.
    const QString filter = grantFilter(includeInactive, includeExpired, today, kTotalFilters);
    return QStringLiteral("SELECT tblGrantXAgency.AgencyID, Sum(")
           + queries::byGrantPool(QStringLiteral("%1.Balance"))
           + QStringLiteral(") AS Balance ") + kJoin + filter
           + QStringLiteral("GROUP BY tblGrantXAgency.AgencyID HAVING tblGrantXAgency.AgencyID = ")
           + sql::number(agencyID);
}

QString AgencyGrantsTab::gridSQL(qint64 agencyID, bool includeInactive, bool includeExpired,
                                 const QString &today)
{
    // This filter begins with AND, so it can only stand after the agency condition at the end of
    // the statement.
    const QString filter = grantFilter(includeInactive, includeExpired, today, kGridFilters);
    return QStringLiteral("SELECT tblGrant.GrantID, tblGrant.GrantRef, tblGrant.GrantName, "
                          "tblGrantXAgency.AgencyID, tblGrant.AgencyPooled AS Pooled, "
                          "tblGrant.Active, tblGrantXAgency.Effective, tblGrantXAgency.Expires, "
                          "tblGrantXAgency.Eligible, ")
           + queries::grantAmountColumns() + QLatin1Char(' ') + kJoin
           + QStringLiteral("WHERE tblGrantXAgency.AgencyID = ") + sql::number(agencyID) + filter;
}

void AgencyGrantsTab::ShowAgencyGrants(qint64 agencyID)
{
    // The key is stored before anything can fail, so Calculate can try the same agency again.
    m_agencyID = agencyID;
    // Clearing first means that a failing query leaves no total of an earlier agency or choice of
    // ticks.
    txtTotal->clear();
    // The date and both ticks are read once and passed to both statements, so total and grid
    // answer the same choice.
    const QString today = common::SQLDate(QDate::currentDate());
    const bool inactive = chkActive->isChecked();
    const bool expired = chkExpired->isChecked();
    PgConnection &c = m_s.dataServer().connection();
    const Recordset total = c.query(totalSQL(agencyID, inactive, expired, today));
    // The text is stored before the rows are handed over, so a layoutInitialising raised by them
    // finds the matching statement.
    m_shownSQL = gridSQL(agencyID, inactive, expired, today);
    gridGrants->setRecordset(c.query(m_shownSQL));
    // An agency with no grant under the filter gives no group and therefore no row; the total then
    // stays blank, as it does for a null sum.
    if (!total.eof()) {
        const Variant balance = total.Fields(QStringLiteral("Balance"));
        txtTotal->setText(balance.isNull() ? QString()
                                           : text::groupedNumber(balance.toDouble(), 2));
    }
}

void AgencyGrantsTab::openGrant()
{
    // Without an active row there is nothing to open, and the method ends before any permission is
    // asked for.
    const int row = gridGrants->activeRow();
    if (row < 0 || row >= gridGrants->rowCount())
        return;
    if (!common::Check_Permission(m_s, QStringLiteral("mnuMaintGrant"), true))
        return;
    // The column is looked up by key, so its position in the grid does not matter.
    const int column = gridGrants->columnIndex(QStringLiteral("GrantID"));
    if (column < 0)
        return;
    m_s.setPointer(true);
    OpenRequest request;
    request.selected = gridGrants->cellValue(row, column);
    // The opened window is told which grant to show through selected, and the top-level window,
    // not this tab, becomes its parent.
    request.parent = window();
    m_s.registry().open(QStringLiteral("frmGrant"), request);
    m_s.setPointer(false);
}

bool AgencyGrantsTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == gridGrants && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return is the main key and Enter the one on the keypad. Answering true ends the key
        // press here, so it reaches neither the grid nor a default button of the dialog.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            openGrant();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AgencyGrantsTab::saveLayout() const
{
    // A layout that cannot be written is passed over.
    const QString folder = common::Get_UserFolder(m_s.userName);
    // An empty name must be stopped here, since QDir would take it as the current directory.
    // mkpath creates missing folders and also succeeds when the folder is already there.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    gridGrants->saveLayout(QDir(folder).filePath(QStringLiteral("frmAgencyTab9.ugd")));
}

} // namespace quiv::desk::agencies::tabs
