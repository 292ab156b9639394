/*
 * Lays out the dialog that applies grants to an order and carries events between its widgets and
 * m_logic, which holds the draft and does the saving. Pop_frmForm reads an order and fills both
 * grids. A row chosen in either grid goes to the logic, and refresh then copies the draft back
 * into the entry boxes. Typing in the amount and picking in the covers list go straight to the
 * draft. A successful save runs Pop_frmForm again, so the grids show the stored state.
 */
#include "desk/finance/grants/frmOrderGrant.h"

#include "dataserver/facade/clsDataServer.h"
#include "desk/common/ClientContext.h"
#include "desk/finance/grants/GrantList.h"
#include "desk/finance/grants/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "grid/BandTreeModel.h"
#include "grid/BandTreeView.h"
#include "grid/GridView.h"
#include "platform/ui/CommandGuard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quiv::desk::finance::grants {

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setLineWidth(3);
    line->setStyleSheet(QStringLiteral("color: rgb(255, 128, 128);"));
    return line;
}

} // namespace

frmOrderGrant::frmOrderGrant(common::Services services, QWidget *parent)
    : QDialog(parent), m_logic(std::move(services)),
      m_orderModel(std::make_unique<grid::BandTreeModel>())
{
    setObjectName(QStringLiteral("frmOrderGrant"));
    setWindowTitle(QStringLiteral("Grant Application"));
    auto *top = new QVBoxLayout(this);

    auto *head = new QHBoxLayout;
    // The null entry gives the second header box no label of its own; it follows the agency
    // reference directly.
    const char *headCaptions[] = {"Agency Ref", nullptr, "Invoice"};
    for (size_t i = 0; i < m_header.size(); ++i) {
        m_header[i] = new QLineEdit(this);
        m_header[i]->setReadOnly(true);
        if (headCaptions[i])
            head->addWidget(new QLabel(QLatin1String(headCaptions[i]), this));
        head->addWidget(m_header[i]);
    }
    top->addLayout(head);
    top->addWidget(divider(this));

    m_orderView = new grid::BandTreeView(this);
    m_orderView->setBandModel(m_orderModel.get());
    m_orderView->setStyleSheet(QStringLiteral("QTreeView { background: rgb(255, 255, 160); }"));
    top->addWidget(m_orderView, 3);
    top->addWidget(divider(this));
    m_grants = new grid::GridView(this);
    m_grants->setStyleSheet(QStringLiteral("QTableView { background: rgb(200, 255, 255); }"));
    top->addWidget(m_grants, 2);
    top->addWidget(divider(this));

    auto *entry = new QGridLayout;
    const char *captions[] = {"Product",     "Category",   "Purchase Cost",
                              "Service Fee", "Grant Name", "Amount"};
    for (size_t i = 0; i < m_txt.size(); ++i) {
        m_txt[i] = new QLineEdit(this);
        // Only the amount is typed. The other boxes are filled by refresh from the row chosen in a
        // grid.
        m_txt[i]->setReadOnly(i != 5);
        m_labels[i] = new QLabel(QLatin1String(captions[i]), this);
        if (i == 2 || i == 3 || i == 5)
            m_txt[i]->setAlignment(Qt::AlignRight);
    }
    m_covers = new QComboBox(this);
    m_covers->addItems({QString(), QStringLiteral("Purchase Cost"), QStringLiteral("Service Fee")});
    m_coversLabel = new QLabel(QStringLiteral("Covers"), this);
    // Row and column of each label, with its box one column to the right. The amount's {3, 2} puts
    // its label in column 2 and its box in column 3, which leaves columns 0 and 1 of that row for
    // the covers list.
    const int place[6][2] = {{0, 0}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {3, 2}};
    for (size_t i = 0; i < m_txt.size(); ++i) {
        entry->addWidget(m_labels[i], place[i][0], place[i][1]);
        entry->addWidget(m_txt[i], place[i][0], place[i][1] + 1);
    }
    entry->addWidget(m_coversLabel, 3, 0);
    entry->addWidget(m_covers, 3, 1);
    top->addLayout(entry);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const std::pair<int, const char *> commands[] = {{kOrderGrantSave, "&Save"},
                                                     {kOrderGrantRemoveAll, "&Remove All"},
                                                     {kOrderGrantClose, "&Close"}};
    for (auto [index, caption] : commands) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        // Push buttons in a QDialog are auto-default, so Enter in the amount box would click one
        // of them instead of just moving the focus on.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, index = index] {
            ui::runCommand(QStringLiteral("frmOrderGrant.cmdAction_Click"),
                           [&] { cmdAction_Click(index); });
        });
    }
    top->addLayout(buttons);

    connect(m_orderModel.get(), &grid::BandTreeModel::activeRowChanged, this,
            [this](const QModelIndex &row) { orderRowActivated(row); });
    connect(m_grants, &grid::GridView::activeRowChanged, this,
            [this](int row) { grantRowActivated(row); });
    // A click on the row that is already active changes no row, so activeRowChanged alone would
    // not choose that grant again.
    connect(m_grants, &QTableView::clicked, this,
            [this] { grantRowActivated(m_grants->activeRow()); });
    connect(m_grants, &grid::GridView::userLayoutChanged, this, [this] {
        // Pop_frmForm changes columns itself while it loads; without the flag those changes could
        // be stored as the user's layout.
        if (!m_loading)
            m_grants->saveLayout(m_logic.layoutFile()); // a failure keeps no layout
    });
    // This signal also fires when code changes the selection, which is why refresh blocks it.
    connect(m_covers, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { m_logic.setCovers(text); });
    // textEdited fires for the user's typing only, so the setText in refresh does not come back to
    // the logic as an entry.
    connect(m_txt[kGrantAmount], &QLineEdit::textEdited, this,
            [this](const QString &text) { m_logic.setAmount(text); });
    // Enter in the amount moves on, as Tab does.
    connect(m_txt[kGrantAmount], &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    resize(900, 640);
}

// Defined here because the header only forward-declares BandTreeModel, and the unique_ptr needs
// the complete type to delete it.
frmOrderGrant::~frmOrderGrant() = default;

// Runs at opening and again after each save, so all it sets must stand being set twice. When the
// logic cannot read the order it returns before any widget is touched.
bool frmOrderGrant::Pop_frmForm(long orderID, const QString &type)
{
    if (!m_logic.Pop_frmForm(orderID, type))
        return false;
    PgConnection &c = m_logic.services().dataServer().connection();
    m_orderModel->setConnection(&c);
    m_orderModel->bind(m_logic.orderSource());
    for (int band = 0; band < m_orderModel->bandCount(); ++band)
        for (int col = 0; col < m_orderModel->bandColumnCount(band); ++col) {
            const grid::BandTreeModel::Column *column = m_orderModel->columnAt(band, col);
            // Hidden columns stay readable by key, and orderRowActivated depends on that for
            // OrderDetID, OrderMiscID and GrantID. The test ignores case, so a caption such as
            // "Paid" would be hidden too.
            if (column->caption.endsWith(QLatin1String("ID"), Qt::CaseInsensitive))
                m_orderModel->setColumnHidden(band, column->key, true);
            else if (column->kind == Recordset::FieldKind::Currency)
                m_orderModel->setDisplayFormat(band, col, grid::DisplayFormat::Currency);
        }
    m_orderView->expandAll();
    m_orderView->fitColumns();
    m_loading = true;
    m_grants->setRecordset(c.query(m_logic.grantSQL()));
    // The grid's own formats and hidden keys win over the user's layout.
    const bool laidOut = m_grants->loadLayout(m_logic.layoutFile());
    showMoneyAndDates(*m_grants);
    m_grants->hideIdColumns();
    // Widths are fitted only when no stored layout was loaded; otherwise this would overwrite the
    // user's own.
    if (!laidOut)
        m_grants->resizeColumnsToContents();
    m_loading = false;

    const bool lines = m_logic.lines();
    m_labels[kTargetName]->setText(lines ? QStringLiteral("Product")
                                         : QStringLiteral("Misc Cost Name"));
    m_labels[kTargetCost]->setText(lines ? QStringLiteral("Purchase Cost")
                                         : QStringLiteral("Misc Cost"));
    // Misc charges have no category, service fee or choice of what the grant covers, so these
    // widgets show for order lines only.
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_txt[kTargetCategory], m_labels[kTargetCategory], m_txt[kTargetFee],
             m_labels[kTargetFee], m_covers, m_coversLabel})
        w->setVisible(lines);
    refresh();
    return true;
}

void frmOrderGrant::refresh()
{
    const OrderGrantDraft &d = m_logic.draft();
    for (size_t i = 0; i < m_header.size(); ++i)
        m_header[i]->setText(d.header[i]);
    // setText moves the cursor to the end, so a box that already holds the draft's text is left
    // alone.
    for (size_t i = 0; i < m_txt.size(); ++i)
        if (m_txt[i]->text() != d.txtFields[i])
            m_txt[i]->setText(d.txtFields[i]);
    const QSignalBlocker quiet(m_covers);
    // The draft's text has to be one of the list's items: on a list that cannot be edited,
    // setCurrentText keeps the old selection when nothing matches.
    m_covers->setCurrentText(d.covers);
    m_covers->setEnabled(d.coversEnabled);
}

// Searches the lower grid for the grant's balance. A grant that was applied earlier but is not
// listed there gives an empty Variant, which chooseApplied receives as it is.
Variant frmOrderGrant::listedBalance(long grantID) const
{
    const int id = m_grants->columnIndex(QStringLiteral("GrantID"));
    const int balance = m_grants->columnIndex(QStringLiteral("Balance"));
    for (int row = 0; row < m_grants->rowCount(); ++row)
        if (m_grants->cellValue(row, id).toLong() == grantID)
            return m_grants->cellValue(row, balance);
    return {};
}

void frmOrderGrant::orderRowActivated(const QModelIndex &row)
{
    if (!row.isValid())
        return;
    auto v = [&](const char *key) { return m_orderModel->value(row, QLatin1String(key)); };
    // Band 0 holds the order's lines or misc charges, and such a row becomes the target of the
    // application. A row of the band below is a grant already applied, which is loaded with its
    // applied amount for changing. The column keys differ by mode: OrderDetID and ProductName for
    // lines, OrderMiscID and MiscChargeName for charges.
    if (m_orderModel->bandOf(row) == 0) {
        const bool lines = m_logic.lines();
        m_logic.chooseTarget(long(v(lines ? "OrderDetID" : "OrderMiscID").toLong()),
                             v(lines ? "ProductName" : "MiscChargeName").toString(),
                             lines ? v("ProductCatName").toString() : QString(),
                             v(lines ? "Purchase Cost" : "MiscCost"),
                             lines ? v("Service Fee") : Variant());
    } else {
        const long grant = long(v("GrantID").toLong());
        m_logic.chooseApplied(grant, v("GrantName").toString(), v("Applied"),
                              m_logic.lines() ? v("CostType").toString() : QString(),
                              listedBalance(grant));
        m_txt[kGrantAmount]->setFocus();
    }
    refresh();
}

// Pairs the grant with the target already in the draft and moves to the amount. A negative row
// means that no row is active.
void frmOrderGrant::grantRowActivated(int row)
{
    if (row < 0)
        return;
    m_logic.chooseGrant(
        long(m_grants->cellValue(row, m_grants->columnIndex(QStringLiteral("GrantID"))).toLong()),
        m_grants->cellText(row, m_grants->columnIndex(QStringLiteral("GrantName"))),
        m_grants->cellValue(row, m_grants->columnIndex(QStringLiteral("Balance"))));
    refresh();
    m_txt[kGrantAmount]->setFocus();
}

// Close and a successful Remove All both end in accept(), so the dialog's result does not tell
// them apart. Save leaves the window open for a further application.
void frmOrderGrant::cmdAction_Click(int index)
{
    switch (index) {
    case kOrderGrantClose:
        accept();
        break;
    case kOrderGrantSave:
        // Takes the amount as the box shows it now, so the save does not depend on an earlier
        // textEdited.
        m_logic.setAmount(m_txt[kGrantAmount]->text());
        if (m_logic.SaveOrderGrant()) {
            Pop_frmForm(m_logic.orderID(),
                        m_logic.lines() ? QStringLiteral("OrderDet") : QStringLiteral("OrderMisc"));
        } else if (m_logic.focus() == kGrantAmount) {
            // After a refused save the logic names the field at fault; the selected text is
            // replaced by the next typing.
            m_txt[kGrantAmount]->setFocus();
            m_txt[kGrantAmount]->selectAll();
        } else if (m_logic.focus() == kCoversFocus) {
            m_covers->setFocus();
        }
        break;
    case kOrderGrantRemoveAll:
        if (m_logic.RemoveAll())
            accept();
        break;
    default:
        break;
    }
}

void registerOrderGrantForm(common::ClientContext &context)
{
    // The opener keeps a reference to the context, which must outlive the registration.
    context.forms().add(
        QStringLiteral("frmOrderGrant"), [&context](const OpenRequest &request) -> QWidget * {
            // The unique_ptr destroys the form when the order cannot be read, and the caller gets
            // null. On success, release() hands the form over to the caller. A missing order value
            // converts to 0.
            auto form = std::make_unique<frmOrderGrant>(context.services());
            const long order =
                long(request.pass.value(QStringLiteral("PassSelectedOrder")).toLongLong());
            const QString type = request.pass.value(QStringLiteral("PassType")).toString();
            if (!form->Pop_frmForm(order, type))
                return nullptr;
            return form.release();
        });
}

} // namespace quiv::desk::finance::grants
