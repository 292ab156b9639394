#include "desk/lists/frmInquiry.h"

#include "client/Twips.h"
#include "dataserver/ErrorDisplay.h"
#include "desk/lists/GridSearchRows.h"
#include "desk/lists/InquiryFields.h"

#include "dataserver/DataServerError.h"
#include "dataserver/facade/clsDataServer.h"
#include "grid/GridView.h"
#include "grid/clsExtendedMatching.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace quiv::desk::lists {
namespace {

const QString kWidthKey = QStringLiteral("InquiryWidth");
const QString kHeightKey = QStringLiteral("InquiryHeight");
const QColor kBlack(0, 0, 0);
const QColor kWhite(0xFF, 0xFF, 0xFF);

int px(int twips) { return twips / client::kTwipsPerPixel; }

} // namespace

frmInquiry::frmInquiry(PickListLogic &logic, QWidget *parent)
    : PickListWindow(logic, parent, QStringLiteral("frmInquiry"), QStringLiteral("gridInquiry"),
                     kWidthKey, kHeightKey)
{
    setWindowTitle(QStringLiteral("Inquiry"));

    gridInquiry = &grid();
    m_rows = std::make_unique<GridSearchRows>(*gridInquiry);
    connect(gridInquiry, &grid::GridView::layoutInitialising, this,
            [this] { gridInquiry->spellCaptions(m_logic.opening().PassSQL0); });
    connect(gridInquiry, &grid::GridView::rowOpened, this,
            ui::guarded(QStringLiteral("gridInquiry_DblClick"), [this] { choose(); }));
    connect(gridInquiry, &grid::GridView::userLayoutChanged, this, &frmInquiry::saveLayout);
    connect(gridInquiry, &grid::GridView::activeRowChanged, this, [this](int row) {
        // Leaving a row takes its back colour: a foreign product stays white on black.
        if (m_foreign.contains(m_lastActive)) {
            gridInquiry->recordsetModel()->setRowBackground(m_lastActive, kBlack);
        }
        m_lastActive = gridInquiry->sourceRow(row);
    });

    Label1 = new QLabel(
        QStringLiteral("Check the groups for which you would like to send an email:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(px(240), px(120));
    Label1->adjustSize();
    const std::array<QString, 2> boxes = {QStringLiteral("All Available Emails"),
                                          QStringLiteral("Main Contact/Email")};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QCheckBox(boxes[size_t(i)], this);
        b->setObjectName(QStringLiteral("chkFields_%1").arg(i));
        b->move(px(240), px(i == 0 ? 480 : 860));
        b->adjustSize();
        chkFields[size_t(i)] = b;
    }
    cmdAction = new QPushButton(QStringLiteral("Send Email"), this);
    cmdAction->setObjectName(QStringLiteral("cmdAction_0"));
    cmdAction->move(px(4080), px(480));
    cmdAction->adjustSize();
    connect(
        cmdAction, &QPushButton::clicked, this,
        ui::guarded(QStringLiteral("cmdAction_Click"), [this] { cmdAction_Click(kSendEmail); }));
    showGroupEmail(false);

    resize(px(9900), px(6300));
}

frmInquiry::~frmInquiry() = default;

void frmInquiry::failLoad(const QString &message)
{
    m_loadFailed = true;
    m_logic.services().dlg().inform(message, QStringLiteral("frmInquiry Form_Load"),
                                    Dialogs::Icon::None);
}

void frmInquiry::Form_Load()
{
    m_loaded = true;
    m_loading = true;
    m_loadFailed = false;
    const auto done = qScopeGuard([this] { m_loading = false; });
    m_foreign.clear();
    m_lastActive = -1;
    qDeleteAll(typeBoxes);
    typeBoxes.clear();
    startTypeAhead();
    restoreSize();
    try {
        if (m_logic.groupEmailMode()) {
            loadGroupEmail();
            return;
        }
        showGroupEmail(false);
        bindRows(m_logic.opening().PassSQL0);
        prepareColumns();
        setWindowTitle(m_logic.caption());
        if (m_logic.availableProducts())
            prepareAvailableProducts();
    } catch (const DataServerError &e) {
        failLoad(numberedText(e, Joiner::Dash));
    } catch (const std::exception &e) {
        failLoad(numberedText(e));
    }
    // A list that failed to load has chosen nothing; "Available Products" must not leave the
    // agency key behind as if it were a product.
    if (!m_logic.groupEmailMode() && (m_loadFailed || m_logic.availableProducts()))
        m_logic.services().selected() = 0;
    gridInquiry->setFocus();
}

void frmInquiry::prepareColumns()
{
    if (!m_logic.availableProducts()) {
        // Nothing is chosen until a row is.
        m_logic.services().selected() = 0;
        const QString path = layoutFilePath();
        if (!path.isEmpty() && QFileInfo::exists(path))
            gridInquiry->loadLayout(path);
    } else {
        const int name = gridInquiry->columnIndex(QStringLiteral("ProductName"));
        if (name >= 0)
            gridInquiry->setColumnWidth(name, px(3300));
    }
    const QString sort = m_logic.sortColumn();
    if (!sort.isEmpty()) {
        const int c = gridInquiry->columnIndex(sort);
        if (c >= 0)
            gridInquiry->sortByColumn(c, Qt::AscendingOrder);
    }
    for (const QString &key : m_logic.hiddenColumns()) {
        const int c = gridInquiry->columnIndex(key);
        if (c >= 0)
            gridInquiry->setColumnHidden(c, true);
    }
}

void frmInquiry::prepareAvailableProducts()
{
    const long agency = m_logic.takeAgency();
    const int rows = m_rows->allRows();
    if (rows == 0)
        return;
    const auto categories = m_logic.agencyCategories(agency);
    if (!categories)
        return;
    grid::RecordsetModel *model = gridInquiry->recordsetModel();
    const int cat = gridInquiry->columnIndex(QStringLiteral("ProductCatID"));
    for (int r = 0; r < rows; ++r) {
        const Variant v = cat < 0 ? Variant::null() : gridInquiry->cellValue(r, cat);
        bool ok = false;
        const long key = v.isNull() ? 0 : v.toString().toLong(&ok);
        if (ok && categories->contains(key))
            continue;
        // Still listed and choosable, only drawn apart.
        const int source = gridInquiry->sourceRow(r);
        m_foreign.insert(source);
        model->setRowBackground(source, kBlack);
        model->setRowForeground(source, kWhite);
    }
    const QString &lookup = m_logic.opening().PassLookup;
    if (lookup.isEmpty()) {
        const int c = gridInquiry->columnIndex(QStringLiteral("ProductName"));
        if (c >= 0)
            gridInquiry->sortByColumn(c, Qt::AscendingOrder);
    } else {
        const int c = gridInquiry->columnIndex(QStringLiteral("Product Ref"));
        if (c >= 0) {
            gridInquiry->sortByColumn(c, Qt::AscendingOrder);
            for (int r = 0; r < gridInquiry->rowCount(); ++r) {
                const Variant v = gridInquiry->cellValue(r, c);
                if (!v.isNull() && v.toString().compare(lookup, Qt::CaseInsensitive) >= 0) {
                    gridInquiry->setActiveRow(r);
                    break;
                }
            }
        }
    }
    m_logic.services().selected() = 0;
}

void frmInquiry::showGroupEmail(bool shown)
{
    gridInquiry->setVisible(!shown);
    Label1->setVisible(shown);
    for (QCheckBox *b : chkFields)
        b->setVisible(shown);
    cmdAction->setVisible(shown);
}

void frmInquiry::loadGroupEmail()
{
    setWindowTitle(m_logic.caption());
    showGroupEmail(true);
    cmdAction->move(px(4080), px(480));
    // Without the main window's sender there is nothing the button could do.
    cmdAction->setEnabled(m_logic.canSendEmail());
    Recordset rs;
    m_logic.services().dataServer().GetRst_Static(m_logic.opening().PassSQL0, rs);
    if (!rs.isOpen() || rs.RecordCount() == 0) {
        m_logic.services().dlg().inform(
            QStringLiteral("There are no record types set for this group!"), {},
            Dialogs::Icon::None);
        return;
    }
    int top = 1260;
    int position = 1;
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext(), ++position) {
        auto *b = new QCheckBox(rs.Fields(QStringLiteral("CodeName")).toString(), this);
        b->setObjectName(QStringLiteral("chkFieldsM") + QString::number(position));
        b->setGeometry(px(240), px(top), px(3000), px(300));
        b->show();
        typeBoxes.append(b);
        top += 400;
    }
    cmdAction->move(px(4080), px(top - 400));
    resize(width(), px(top + 1000));
}

QList<int> frmInquiry::foreignRows() const
{
    QList<int> rows;
    for (int r = 0; r < gridInquiry->rowCount(); ++r)
        if (m_foreign.contains(gridInquiry->sourceRow(r)))
            rows.append(r);
    return rows;
}

void frmInquiry::choose()
{
    // A failed write is skipped; the window closes in every case.
    try {
        m_logic.choose(*m_rows, gridInquiry->activeRow());
    } catch (...) {
        ui::journal(QStringLiteral("frmInquiry choose: ")
                    + ui::describeFailure(std::current_exception()));
    }
    accept();
}

void frmInquiry::cmdAction_Click(int index)
{
    if (index == kSendEmail) {
        QStringList checked;
        for (QCheckBox *b : typeBoxes)
            if (b->isChecked())
                checked.append(b->text());
        const auto close = qScopeGuard([this] { accept(); });
        m_logic.sendGroupEmail(chkFields[kAllAvailableEmails]->isChecked(),
                               chkFields[kMainContactEmail]->isChecked(), checked);
        return;
    }
    accept();
}

void frmInquiry::find() { m_logic.finder().find(*m_rows, windowTitle()); }

void frmInquiry::keyPressEvent(QKeyEvent *event)
{
    // Escape is the type-ahead's: the window closes on a choice or with its close button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmInquiry::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    gridInquiry->setGeometry(0, 0, width(), height());
}

void frmInquiry::saveLayout()
{
    if (!m_loading && !m_logic.groupEmailMode())
        saveGridLayout(layoutFilePath());
}

bool frmInquiry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == gridInquiry && event->type() == QEvent::KeyPress)
        return handleGridKey(static_cast<QKeyEvent *>(event));
    return QDialog::eventFilter(watched, event);
}

bool frmInquiry::handleGridKey(QKeyEvent *key)
{
    const Qt::KeyboardModifiers mods =
        key->modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier && key->key() == Qt::Key_F)
        ui::runCommand(
            QStringLiteral("gridInquiry Ctrl+F"), [this] { find(); }, m_logic.services().dlg());
    else if (mods == Qt::ControlModifier || mods == Qt::AltModifier) {
        gridInquiry->setFocus();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        ui::runCommand(
            QStringLiteral("gridInquiry Enter"), [this] { choose(); }, m_logic.services().dlg());
        return true;
    }
    if (m_typeAhead)
        m_typeAhead->ProcessKeycode(grid::clsExtendedMatching::keyCodeOf(key->key()));
    if (mods == Qt::ControlModifier)
        return true;
    const QString text = key->text();
    if (text.isEmpty() || !m_typeAhead)
        return false;
    const char32_t ch = text.toUcs4().value(0);
    if (ch == 8 || ch == 27) {
        m_typeAhead->ProcessKeypress(*gridInquiry, int(ch));
        return ch == 27;
    }
    if (ch < 32 || ch == 127)
        return false;
    m_typeAhead->ProcessKeypress(*gridInquiry, int(ch));
    return true;
}

} // namespace quiv::desk::lists
