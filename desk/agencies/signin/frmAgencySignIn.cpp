/*
 * Builds a dialog with an agency's header, a tab bar and two pages, and refills it whenever its
 * window is activated. The activation runs Form_Load, which has the logic read the row, copies the
 * view into the boxes and calls showTab for the current tab. showTab either turns to the hours
 * page or has bindList put the tab's statement into the one grid that the list tabs share.
 * m_loading keeps an activation caused by the load from starting another. Opened by name, the
 * window gets its key from the open request before it is shown.
 */
#include "desk/agencies/signin/frmAgencySignIn.h"

#include "client/Twips.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/BoxTable.h"
#include "desk/common/ClientContext.h"
#include "desk/lists/SearchLogic.h"
#include "desk/shell/FormRegistry.h"
#include "grid/BandTreeModel.h"
#include "grid/BandTreeView.h"
#include "grid/GridLayout.h"
#include "platform/ui/UpdateLock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace quiv::desk::agencies::signin {

namespace {

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    return l;
}

} // namespace

frmAgencySignIn::frmAgencySignIn(AgencySignInLogic::Services services, QWidget *parent)
    : QDialog(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmAgencySignIn"));
    setWindowTitle(QStringLiteral("Agency Sign In"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    auto line = [this](int length) {
        auto *e = new QLineEdit(this);
        e->setMaxLength(length);
        return e;
    };
    const int lengths[8] = {10, 60, 35, 35, 24, 10, 50, 35};
    for (int i = 0; i < 8; ++i)
        txtFields[size_t(i)] = line(lengths[i]);
    cmbFields1 = new QComboBox(this);
    cmbFields1->setEditable(true);
    for (auto &m : mskFields) {
        m = line(13);
        // This mask has the same 13-character shape as kPhoneMask, with an underscore for each
        // open place, so a number that passed the logic's check falls straight into position.
        m->setInputMask(QStringLiteral("(999)999-9999;_"));
    }

    auto *top = new QVBoxLayout(this);
    auto *header = new QGridLayout;
    top->addLayout(header);
    common::layGrid(*header, this,
                    {{"Name", txtFields[kAgencyName], 0, 1, 5},
                     {"Addr 1", txtFields[kAddress1], 1, 1, 5},
                     {"Addr 2", txtFields[kAddress2], 2, 1, 5},
                     {"City", txtFields[kCity], 3, 1, 5},
                     {"State", cmbFields1, 4, 1},
                     {"Zip", txtFields[kZip], 4, 3},
                     {"E Mail", txtFields[kEmail], 4, 5},
                     {"Agency Ref", txtFields[kAgencyRef], 0, 7},
                     {"Phone", mskFields[kPhone], 1, 7},
                     {"Fax #", mskFields[kFax], 2, 7},
                     {"Contact", txtFields[kContact], 3, 7}});
    // Spare width goes to columns 5 and 7. The long boxes on the left span columns 1 to 5 and so
    // grow with the email box, while State and Zip keep their width.
    header->setColumnStretch(5, 1);
    header->setColumnStretch(7, 1);

    SSTab1 = new QTabBar(this);
    SSTab1->setExpanding(false);
    // Tabs are added in the order of the Tab enum, so the bar's index can be used as a Tab value
    // everywhere.
    for (int t = 0; t < AgencySignInLogic::kTabs; ++t)
        SSTab1->addTab(AgencySignInLogic::tabCaption(t));
    top->addWidget(SSTab1);

    m_pages = new QStackedWidget(this);
    m_rows = new grid::BandTreeModel(this);
    gridOpen = new grid::BandTreeView(this);
    gridOpen->setObjectName(QStringLiteral("gridOpen"));
    gridOpen->setBandModel(m_rows);
    // The order matters: showTab picks page 0 for the grid and page 1 for the hours.
    m_pages->addWidget(gridOpen);
    m_pages->addWidget(buildHours());
    top->addWidget(m_pages, 1);

    // The click signal is used, not the change of index: a click on the tab already showing reads
    // its list again, and setCurrentIndex in showTab does not call back here. A click beside the
    // tabs gives -1.
    connect(SSTab1, &QTabBar::tabBarClicked, this, [this](int tab) {
        if (tab >= 0)
            showTab(tab);
    });
    // The size is stated in twips, turned into pixels and enlarged by half.
    resize(8070 / client::kTwipsPerPixel * 3 / 2, 5295 / client::kTwipsPerPixel * 3 / 2);
}

frmAgencySignIn::~frmAgencySignIn() = default;

QWidget *frmAgencySignIn::buildHours()
{
    auto *page = new QWidget(this);
    auto *g = new QGridLayout(page);
    const char *const days[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
    // Two blocks of five columns stand side by side: day, AM, PM, From, To. The second starts at
    // column 5.
    for (int block = 0; block < 2; ++block) {
        const int col = block * 5;
        g->addWidget(heading(QStringLiteral("AM"), page), 0, col + 1);
        g->addWidget(heading(QStringLiteral("PM"), page), 0, col + 2);
        g->addWidget(heading(QStringLiteral("From"), page), 0, col + 3);
        g->addWidget(heading(QStringLiteral("To"), page), 0, col + 4);
    }
    // Sunday to Wednesday fill rows 1 to 4 of the left block, Thursday to Saturday rows 1 to 3 of
    // the right. Thursday is d = 4: row 1, column 5, ticks 8 and 16, texts 12 and 25. These
    // offsets must agree with the index tables of the logic.
    for (int d = 0; d < 7; ++d) {
        const int block = d < 4 ? 0 : 1;
        const int row = 1 + (d < 4 ? d : d - 4);
        const int col = block * 5;
        chkFields[size_t(4 + d)] = new QCheckBox(page);
        chkFields[size_t(12 + d)] = new QCheckBox(page);
        txtFields[size_t(8 + d)] = new QLineEdit(page);
        txtFields[size_t(21 + d)] = new QLineEdit(page);
        g->addWidget(new QLabel(QLatin1String(days[d]), page), row, col);
        g->addWidget(chkFields[size_t(4 + d)], row, col + 1);
        g->addWidget(chkFields[size_t(12 + d)], row, col + 2);
        g->addWidget(txtFields[size_t(8 + d)], row, col + 3);
        g->addWidget(txtFields[size_t(21 + d)], row, col + 4);
    }
    chkFields[AgencySignInLogic::kOpen24] = new QCheckBox(QStringLiteral("Open 24 Hours"), page);
    g->addWidget(chkFields[AgencySignInLogic::kOpen24], 5, 0, 1, 5);
    // The comments need several lines, so they get a box of their own and txtFields[30] stays
    // null.
    txtComments = new QPlainTextEdit(page);
    g->addWidget(new QLabel(QStringLiteral("Comments"), page), 4, 5);
    g->addWidget(txtComments, 5, 5, 2, 5);
    g->setRowStretch(7, 1);
    return page;
}

int frmAgencySignIn::currentTab() const { return SSTab1->currentIndex(); }

bool frmAgencySignIn::event(QEvent *e)
{
    // The base class handles the event first, and its answer is returned unchanged; the reload is
    // an addition. Text typed into the boxes is overwritten at the next activation.
    const bool handled = QDialog::event(e);
    // Every activation reads the agency again; the load itself may activate the window.
    if (e->type() == QEvent::WindowActivate && !m_loading)
        Form_Load();
    return handled;
}

void frmAgencySignIn::Form_Load()
{
    m_loading = true;
    {
        const ui::UpdateLock paint(this);
        m_logic.Load();
        // Indexes without a box are null in both arrays and must be skipped.
        for (int i = 0; i < AgencySignInLogic::kTxt; ++i)
            if (txtFields[size_t(i)])
                txtFields[size_t(i)]->setText(m_logic.view().txtFields[size_t(i)]);
        txtComments->setPlainText(m_logic.view().txtFields[kHoursComments]);
        for (int i = 0; i < AgencySignInLogic::kChk; ++i)
            if (chkFields[size_t(i)])
                chkFields[size_t(i)]->setChecked(m_logic.view().chkFields[size_t(i)]);
        cmbFields1->setEditText(m_logic.view().cmbFields1);
        for (int i = 0; i < 2; ++i) {
            // The box is cleared first because an empty number is not set afterwards; the previous
            // agency's number would otherwise stay.
            mskFields[size_t(i)]->clear();
            if (!m_logic.view().mskFields[size_t(i)].isEmpty())
                mskFields[size_t(i)]->setText(m_logic.view().mskFields[size_t(i)]);
        }
        // The tab in use survives a reload and only its list is read again.
        showTab(currentTab());
    }
    // This has to follow showTab, which gives the focus to the grid on a list tab.
    txtFields[kAgencyName]->setFocus();
    m_logic.services().common.setPointer(false);
    m_loading = false;
}

void frmAgencySignIn::showTab(int tab)
{
    if (SSTab1->currentIndex() != tab)
        SSTab1->setCurrentIndex(tab);
    // The hours were already filled by Form_Load, so this page needs no read of its own.
    if (tab == AgencySignInLogic::kHours) {
        m_pages->setCurrentIndex(1);
        return;
    }
    m_pages->setCurrentIndex(0);
    const common::Services &s = m_logic.services().common;
    s.setPointer(true);
    bindList(tab);
    gridOpen->setFocus();
    s.setPointer(false);
}

void frmAgencySignIn::bindList(int tab)
{
    const ui::UpdateLock paint(window());
    try {
        // The model needs its connection before the statement is bound.
        m_rows->setConnection(&m_logic.services().common.dataServer().connection());
        m_rows->bind(m_logic.statementOf(tab));
    } catch (const std::exception &e) {
        // A list that cannot be read stays empty; the view shows no message.
        qWarning("agency sign-in, tab %d: %s", tab, e.what());
        // Binding an empty statement without a connection removes the rows of the tab shown
        // before, which would otherwise stand under the wrong caption.
        m_rows->setConnection(nullptr);
        m_rows->bind(QString());
        return;
    }
    const QString layout = m_logic.layoutFile(tab);
    if (QFileInfo::exists(layout))
        gridOpen->applyLayout(grid::GridLayout::load(layout));
    // Formats and hidden columns are set after the saved layout is applied, so they have the last
    // word. The loop goes through the bands because the AR shape has more than one.
    m_rows->beginColumnChanges();
    for (int b = 0; b < m_rows->bandCount(); ++b)
        for (int c = 0; c < m_rows->bandColumnCount(b); ++c) {
            const grid::BandTreeModel::Column *column = m_rows->columnAt(b, c);
            m_rows->setDisplayFormat(b, c,
                                     lists::SearchLogic::formatFor(column->kind, column->key));
            if (tab == AgencySignInLogic::kContacts) {
                // The contacts' phone columns replace the general format chosen just above.
                if (column->key.compare(QLatin1String("Phone"), Qt::CaseInsensitive) == 0
                    || column->key.compare(QLatin1String("Fax"), Qt::CaseInsensitive) == 0)
                    m_rows->setDisplayFormat(b, c, grid::DisplayFormat::Phone);
                // The contacts statement selects every column, so this one has to be hidden by
                // name.
                if (column->key.compare(QLatin1String("OnlinePassword"), Qt::CaseInsensitive) == 0)
                    m_rows->setColumnHidden(b, column->key, true);
            }
            if (lists::SearchLogic::isHiddenIdCaption(column->caption))
                m_rows->setColumnHidden(b, column->key, true);
        }
    m_rows->endColumnChanges();
    gridOpen->fitColumns();
    if (tab == AgencySignInLogic::kContacts) {
        // The width is set by position among the visible columns, not by model index, hence the
        // lookup. A missing or hidden EMail gives -1 and is passed over. It comes after
        // fitColumns, which would otherwise size the column again.
        const QList<int> shown = m_rows->visibleColumns(0);
        const int email = int(shown.indexOf(m_rows->columnIndex(0, QStringLiteral("EMail"))));
        if (email >= 0)
            gridOpen->setColumnWidth(email, 3000 / client::kTwipsPerPixel);
    }
}

void registerAgencySignIn(common::ClientContext &context)
{
    context.forms().add(QStringLiteral("frmAgencySignIn"),
                        [&context](const OpenRequest &request) -> QWidget * {
                            // The form has no parent and deletes itself on closing. The lambda
                            // keeps a reference to the context, which must therefore outlive the
                            // registration.
                            auto *form = new frmAgencySignIn({context.services()});
                            form->setAttribute(Qt::WA_DeleteOnClose);
                            form->setPassSelected(request.selected);
                            return form;
                        });
}

} // namespace quiv::desk::agencies::signin
