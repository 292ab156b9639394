#include "desk/agencies/frmAgency.h"

#include "dataserver/DataServerError.h"
#include "desk/agencies/Registration.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/Globals.h"
#include "platform/dialogs/Dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace quiv::desk::agencies {
namespace {

constexpr int kTwipsPerPixel = 15;
const QString kTxt = QStringLiteral("txtFields");
const QString kChk = QStringLiteral("chkFields");
const QString kCmb = QStringLiteral("cmbFields");
const QString kMsk = QStringLiteral("mskFields");
const QString kDtp = QStringLiteral("dtpFields");

QString key(const QString &array, int index)
{
    return array + QLatin1Char(':') + QString::number(index);
}

// "#" of the form's masks is a digit that may be left out.
QString inputMaskOf(const QString &mask)
{
    if (mask.isEmpty())
        return {};
    QString m = mask;
    m.replace(QLatin1Char('#'), QLatin1Char('0'));
    return m + QStringLiteral(";_");
}

QString textOf(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        return p->toPlainText();
    return {};
}

// The shared pick list, shown modally. Its choice comes back through the list's write-back
// into AgencyLogic::pickListWrite.
void showPickList(const QString &name, const QString &statement)
{
    OpenRequest request;
    request.pass.insert(QStringLiteral("PassName"), name);
    request.pass.insert(QStringLiteral("PassSQL0"), statement);
    std::unique_ptr<QWidget> list(
        FormRegistry::instance().create(QStringLiteral("frmInquiry"), request));
    if (auto *dialog = qobject_cast<QDialog *>(list.get()))
        dialog->exec();
}

AgencyLogic::Services withPickList(AgencyLogic::Services s)
{
    if (!s.pickList)
        s.pickList = showPickList;
    return s;
}

} // namespace

// ---- DatePicker

DatePicker::DatePicker(const QString &displayFormat, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    box = new QCheckBox(this);
    box->setToolTip(QStringLiteral("Date set"));
    edit = new QDateTimeEdit(this);
    edit->setDisplayFormat(displayFormat);
    edit->setCalendarPopup(!displayFormat.startsWith(QLatin1String("hh")));
    edit->setMinimumDateTime(QDateTime(QDate(1753, 1, 1), QTime(0, 0)));
    edit->setSpecialValueText(QStringLiteral(" "));
    row->addWidget(box);
    row->addWidget(edit, 1);
    setFocusProxy(edit);
    connect(box, &QCheckBox::clicked, this, [this](bool on) {
        if (m_setting)
            return;
        setValue(on ? QDateTime::currentDateTime() : QDateTime());
        emit edited(value());
    });
    connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_setting && box->isChecked())
            emit edited(value());
    });
    setValue(QDateTime()); // no date until one is set
}

void DatePicker::setValue(const QDateTime &value)
{
    QScopedValueRollback guard(m_setting, true);
    box->setChecked(value.isValid());
    edit->setEnabled(value.isValid());
    edit->setDateTime(value.isValid() ? value : edit->minimumDateTime());
}

QDateTime DatePicker::value() const { return box->isChecked() ? edit->dateTime() : QDateTime(); }

// ---- frmAgency

frmAgency::frmAgency(QWidget *parent) : frmAgency(AgencyLogic::fromGlobals(), parent) {}

frmAgency::frmAgency(AgencyLogic::Services services, QWidget *parent)
    : QWidget(parent), m_logic(withPickList(std::move(services)))
{
    setObjectName(QStringLiteral("frmAgency"));
    setWindowTitle(QStringLiteral("Agency Maintenance"));
    build();
}

QLabel *frmAgency::label(const QString &caption, const QString &array, int index)
{
    auto *l = new QLabel(caption);
    labels.insert(key(array, index), l);
    return l;
}

void frmAgency::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_hidden = new QWidget(this);
    m_hidden->hide();

    // Tool bar, left to right: New Agency, Save and Close, Delete, UnDo, Search Grid, Hard Copy.
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("CoolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    struct Command
    {
        int index;
        const char *caption;
        QStyle::StandardPixmap icon;
    };
    const Command commands[] = {{2, "&New Agency", QStyle::SP_FileIcon},
                                {0, "&Save and Close", QStyle::SP_DialogSaveButton},
                                {1, "&Delete", QStyle::SP_TrashIcon},
                                {3, "&UnDo", QStyle::SP_ArrowBack},
                                {4, "Search &Grid", QStyle::SP_FileDialogContentsView},
                                {5, "Hard Co&py", QStyle::SP_FileDialogDetailedView}};
    bool first = true;
    for (const Command &c : commands) {
        if (!first)
            bar->addSeparator();
        first = false;
        auto *b = new QToolButton(bar);
        b->setObjectName(QStringLiteral("cmdAction_%1").arg(c.index));
        b->setText(QString::fromLatin1(c.caption));
        b->setIcon(style()->standardIcon(c.icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addWidget(b);
        cmdAction.insert(c.index, b);
        const int index = c.index;
        connect(b, &QToolButton::clicked, this, [this, index] { cmdAction_Click(index); });
    }
    layout->addWidget(bar);

    auto line = [this](int i, int width = 0) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        if (const int limit = AgencyLogic::maxLength(i))
            e->setMaxLength(limit);
        if (width)
            e->setMinimumWidth(e->fontMetrics().averageCharWidth() * width);
        txtFields[i] = e;
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this,
                [this, i](const QString &t) { m_logic.txtFields_Change(i, t); });
        return e;
    };
    auto multi = [this](int i) {
        auto *e = new QPlainTextEdit(this);
        e->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        e->setTabChangesFocus(true);
        e->setMinimumHeight(e->fontMetrics().lineSpacing() * 3 + 10);
        txtFields[i] = e;
        e->installEventFilter(this);
        connect(e, &QPlainTextEdit::textChanged, this, [this, i, e] {
            if (!m_showing)
                m_logic.txtFields_Change(i, e->toPlainText());
        });
        return e;
    };
    auto check = [this](int i, const QString &caption) {
        auto *c = new QCheckBox(caption, this);
        c->setObjectName(QStringLiteral("chkFields_%1").arg(i));
        chkFields[i] = c;
        c->installEventFilter(this);
        connect(c, &QCheckBox::clicked, this,
                [this, i](bool on) { step([&] { m_logic.chkFields_Click(i, on); }); });
        return c;
    };
    auto combo = [this](int i) {
        auto *c = new QComboBox(this);
        c->setObjectName(QStringLiteral("cmbFields_%1").arg(i));
        c->setMinimumContentsLength(14);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cmbFields[i] = c;
        c->installEventFilter(this);
        connect(c, &QComboBox::activated, this, [this, i, c](int row) {
            const QString k = c->itemData(row).toString();
            step([&] { m_logic.cmbFields_Click(i, k); });
        });
        return c;
    };
    auto masked = [this](int i) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("mskFields_%1").arg(i));
        e->setMinimumWidth(e->fontMetrics().averageCharWidth() * 15);
        mskFields[i] = e;
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this,
                [this, i](const QString &t) { m_logic.mskFields_Change(i, t); });
        return e;
    };
    auto picker = [this](int i, const QString &format) {
        auto *p = new DatePicker(format, this);
        p->setObjectName(QStringLiteral("dtpFields_%1").arg(i));
        dtpFields[i] = p;
        p->edit->installEventFilter(this);
        connect(p, &DatePicker::edited, this,
                [this, i](const QDateTime &v) { m_logic.dtpFields_Change(i, v); });
        return p;
    };
    const QString dateFormat = QStringLiteral("MM/dd/yyyy");

    // Header.
    auto *header = new QWidget(this);
    auto *h = new QGridLayout(header);
    h->setContentsMargins(8, 4, 8, 4);
    h->setHorizontalSpacing(8);
    h->setVerticalSpacing(4);
    h->addWidget(label(QStringLiteral("Agency"), kTxt, 0), 0, 0);
    h->addWidget(line(0, 18), 0, 1);
    h->addWidget(label(QStringLiteral("Name"), kTxt, 1), 0, 2);
    h->addWidget(line(1), 0, 3, 1, 3);
    h->addWidget(label(QStringLiteral("Addr 1"), kTxt, 2), 1, 0);
    h->addWidget(line(2), 1, 1);
    h->addWidget(label(QStringLiteral("Addr 2"), kTxt, 3), 1, 2);
    h->addWidget(line(3), 1, 3, 1, 3);
    h->addWidget(label(QStringLiteral("City"), kTxt, 4), 2, 0);
    h->addWidget(line(4), 2, 1);
    h->addWidget(label(QStringLiteral("State"), QStringLiteral("cmbFields1"), 0), 2, 2);
    cmbFields1 = new QComboBox(this);
    cmbFields1->setObjectName(QStringLiteral("cmbFields1"));
    cmbFields1->setEditable(true);
    cmbFields1->setInsertPolicy(QComboBox::NoInsert);
    cmbFields1->setMinimumContentsLength(4);
    cmbFields1->installEventFilter(this);
    connect(cmbFields1, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!m_showing)
            m_logic.cmbFields1_Change(t);
    });
    h->addWidget(cmbFields1, 2, 3);
    h->addWidget(label(QStringLiteral("Zip"), kTxt, 5), 2, 4);
    h->addWidget(line(5, 10), 2, 5);
    h->addWidget(label(QStringLiteral("Phone"), kMsk, 0), 3, 0);
    h->addWidget(masked(0), 3, 1);
    h->addWidget(label(QStringLiteral("Fax #"), kMsk, 1), 3, 2);
    h->addWidget(masked(1), 3, 3);
    h->addWidget(label(QStringLiteral("Contact"), kTxt, 7), 4, 0);
    h->addWidget(line(7), 4, 1);
    h->addWidget(label(QStringLiteral("E Mail"), kTxt, 6), 4, 2);
    h->addWidget(line(6), 4, 3, 1, 3);
    h->setColumnStretch(1, 2);
    h->setColumnStretch(3, 2);
    h->setColumnStretch(5, 1);
    line(29)->setParent(m_hidden); // the state as typed on older rows; never shown
    layout->addWidget(header);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setUsesScrollButtons(true);
    SSTab1->tabBar()->installEventFilter(this);
    const QStringList captions = {
        "General &1 ",          "General &2 ", "Status &3 ",       "&Hours ",
        "&Contacts ",           "Addr&esses ", "&Memo ",           "Product Categor&y ",
        "A&lternates ",         "Gran&ts ",    "Use&r Defined ",   "Statistics &4 ",
        "Programs &5",          "Acc&ounting", "Recurring Orders", "Actions",
        "&User Defined Groups", "Inventory",   "Documents",        "Agency Pickup Donors",
        "Misc Charges",         "County"};
    std::array<QWidget *, AgencyLogic::kTabs> pages{};
    for (int t = 0; t < AgencyLogic::kTabs; ++t) {
        pages[t] = new QWidget;
        SSTab1->addTab(pages[t], captions[t]);
        // The lists of the agency's contacts, addresses and the like come with their own
        // windows; until then their tabs are greyed.
        SSTab1->setTabEnabled(t, AgencyLogic::isFieldTab(t));
    }
    auto grid = [](QWidget *page) {
        auto *g = new QGridLayout(page);
        g->setContentsMargins(10, 10, 10, 10);
        g->setHorizontalSpacing(10);
        g->setVerticalSpacing(6);
        return g;
    };
    auto pair = [](QGridLayout *g, int row, int col, QLabel *l, QWidget *w, int span = 1) {
        g->addWidget(l, row, col * 2);
        g->addWidget(w, row, col * 2 + 1, 1, span);
    };
    auto checks = [](QGridLayout *g, int row, int columns,
                     std::initializer_list<QCheckBox *> boxes) {
        auto *strip = new QWidget;
        auto *s = new QHBoxLayout(strip);
        s->setContentsMargins(0, 0, 0, 0);
        s->setSpacing(16);
        for (QCheckBox *b : boxes)
            s->addWidget(b);
        s->addStretch(1);
        g->addWidget(strip, row, 0, 1, columns);
    };

    // Tab 0 "General 1".
    {
        QGridLayout *g = grid(pages[0]);
        pair(g, 0, 0, label(QStringLiteral("Service Fee"), kCmb, 7), combo(7));
        pair(g, 0, 1, label(QStringLiteral("Markup"), kCmb, 8), combo(8));
        pair(g, 1, 0, label(QStringLiteral("Agency Size"), kCmb, 4), combo(4));
        pair(g, 1, 1, label(QStringLiteral("Pantry Size"), kCmb, 5), combo(5));
        pair(g, 2, 0, label(QStringLiteral("On Site Size"), kCmb, 6), combo(6));
        pair(g, 2, 1, label(QStringLiteral("Group ID"), kCmb, 2), combo(2));
        pair(g, 3, 0, label(QStringLiteral("Type ID"), kCmb, 3), combo(3));
        pair(g, 3, 1, label(QStringLiteral("Locales Served"), kTxt, 16), line(16));
        pair(g, 4, 0, label(QStringLiteral("Def Ship Via"), kCmb, 17), combo(17));
        pair(g, 4, 1, label(QStringLiteral("Def. WHSE"), kCmb, 14), combo(14));
        pair(g, 5, 0, label(QStringLiteral("Def. Pickup"), kCmb, 15), combo(15));
        QLabel *project = label(QStringLiteral("Def. Project"), kCmb, 16);
        pair(g, 5, 1, project, combo(16));
        project->hide();
        cmbFields[16]->hide();
        checks(g, 6, 4,
               {check(22, QStringLiteral("Food Rescue")),
                check(32, QStringLiteral("Retail Pickup")),
                check(33, QStringLiteral("Agency Pickup"))});
        checks(g, 7, 4,
               {check(27, QStringLiteral("Default Retail Pickup")),
                check(31, QStringLiteral("Default Mobile Pantry Drop"))});
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        g->setRowStretch(8, 1);
    }
    // Tab 1 "General 2".
    {
        QGridLayout *g = grid(pages[1]);
        pair(g, 0, 0, label(QStringLiteral("Carrier Route"), kTxt, 15), line(15, 6));
        auto *password = line(28);
        password->setEchoMode(QLineEdit::Password);
        password->setContextMenuPolicy(Qt::NoContextMenu);
        pair(g, 0, 1, label(QStringLiteral("On Line Password"), kTxt, 28), password);
        pair(g, 1, 0, label(QStringLiteral("City Code"), kCmb, 9), combo(9));
        pair(g, 1, 1, label(QStringLiteral("County Code"), kCmb, 10), combo(10));
        pair(g, 2, 0, label(QStringLiteral("State District"), kCmb, 11), combo(11));
        pair(g, 2, 1, label(QStringLiteral("Fed Distict"), kCmb, 12), combo(12));
        pair(g, 3, 0, label(QStringLiteral("State Senator"), kCmb, 19), combo(19));
        pair(g, 3, 1, label(QStringLiteral("Activity"), kCmb, 0), combo(0));
        pair(g, 4, 0, label(QStringLiteral("Assigned To"), kCmb, 20), combo(20));
        pair(g, 4, 1, label(QStringLiteral("City Rep"), kCmb, 22), combo(22));
        pair(g, 5, 0, label(QStringLiteral("County Rep"), kCmb, 23), combo(23));
        g->addWidget(check(26, QStringLiteral("Agency Is a Warehouse")), 5, 2, 1, 2);
        auto *comments = new QWidget;
        auto *c = new QVBoxLayout(comments);
        c->setContentsMargins(0, 0, 0, 0);
        c->addWidget(label(QStringLiteral("Order Comments:"), kTxt, 20));
        auto *hint = new QLabel(QStringLiteral("(CTRL + Enter for a new line)"));
        hint->setEnabled(false);
        c->addWidget(hint);
        c->addStretch(1);
        g->addWidget(comments, 6, 0);
        g->addWidget(multi(20), 6, 1, 1, 3);
        auto *schedule = new QToolButton(pages[1]);
        schedule->setObjectName(QStringLiteral("cmdAction_11"));
        schedule->setText(QStringLiteral("Schedule"));
        schedule->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
        schedule->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        cmdAction.insert(11, schedule);
        connect(schedule, &QToolButton::clicked, this, [this] { cmdAction_Click(11); });
        g->addWidget(schedule, 7, 0);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        g->setRowStretch(6, 1);
    }
    // Tab 2 "Status 3".
    {
        QGridLayout *g = grid(pages[2]);
        g->addWidget(check(0, QStringLiteral("Suspended")), 0, 0);
        auto *reason = line(33);
        reason->setPlaceholderText(QStringLiteral("Reason"));
        g->addWidget(reason, 0, 1, 1, 3);
        g->addWidget(label(QStringLiteral("on Date"), kDtp, 8), 0, 4);
        g->addWidget(picker(8, dateFormat), 0, 5);
        checks(g, 1, 6,
               {check(1, QStringLiteral("Inactive")), check(2, QStringLiteral("On Site")),
                check(3, QStringLiteral("Off Site")), check(21, QStringLiteral("Free Food Only"))});
        checks(g, 2, 6,
               {check(23, QStringLiteral("C and C  Only")),
                check(24, QStringLiteral("Statistics Required")),
                check(25, QStringLiteral("Recurring Order"))});
        pair(g, 3, 0, label(QStringLiteral("Sched Pickup"), kTxt, 17), line(17));
        cmbFields2[0] = new QComboBox(this);
        cmbFields2[1] = new QComboBox(this);
        cmbFields2[0]->addItems(AgencyLogic::pickupDays());
        cmbFields2[1]->addItem(QString());
        cmbFields2[1]->addItems(AgencyLogic::offsetDays());
        for (int i = 0; i < 2; ++i) {
            cmbFields2[i]->setObjectName(QStringLiteral("cmbFields2_%1").arg(i));
            QComboBox *c = cmbFields2[i];
            connect(c, &QComboBox::activated, this,
                    [this, i, c](int row) { m_logic.cmbFields2_Click(i, c->itemText(row)); });
        }
        pair(g, 3, 1, label(QStringLiteral("Pickup Day"), QStringLiteral("cmbFields2"), 0),
             cmbFields2[0]);
        pair(g, 3, 2, label(QStringLiteral("Pickup Time"), kDtp, 7),
             picker(7, QStringLiteral("hh:mm AP")));
        pair(g, 4, 0, label(QStringLiteral("Last Pickup"), kDtp, 0), picker(0, dateFormat));
        pair(g, 4, 1, label(QStringLiteral("Next Monitored"), kDtp, 1), picker(1, dateFormat));
        pair(g, 4, 2, label(QStringLiteral("Last Monitored"), kDtp, 2), picker(2, dateFormat));
        pair(g, 5, 0, label(QStringLiteral("Last Site Visit"), kDtp, 3), picker(3, dateFormat));
        pair(g, 5, 1, label(QStringLiteral("RO Offset Days"), QStringLiteral("cmbFields2"), 1),
             cmbFields2[1]);
        pair(g, 5, 2, label(QStringLiteral("Schedule Location"), kCmb, 18), combo(18));
        for (int c : {1, 3, 5})
            g->setColumnStretch(c, 1);
        g->setRowStretch(6, 1);
    }
    // Tab 3 "Hours".
    {
        QGridLayout *g = grid(pages[3]);
        const QStringList heads = {"AM", "PM", "From", "To"};
        for (int c = 0; c < 4; ++c) {
            auto *head = new QLabel(heads[c]);
            head->setAlignment(Qt::AlignCenter);
            g->addWidget(head, 0, c + 1);
        }
        const QStringList days = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
        for (int d = 0; d < 7; ++d) {
            g->addWidget(new QLabel(days[d]), d + 1, 0);
            QCheckBox *am = check(4 + d, {});
            QCheckBox *pm = check(12 + d, {});
            am->setAccessibleName(days[d] + QStringLiteral(" AM"));
            pm->setAccessibleName(days[d] + QStringLiteral(" PM"));
            g->addWidget(am, d + 1, 1, Qt::AlignCenter);
            g->addWidget(pm, d + 1, 2, Qt::AlignCenter);
            g->addWidget(line(8 + d, 10), d + 1, 3);
            g->addWidget(line(21 + d, 10), d + 1, 4);
        }
        g->addWidget(check(19, QStringLiteral("Open 24 Hours")), 8, 0, 1, 3);
        auto *side = new QGridLayout;
        side->setHorizontalSpacing(10);
        side->setVerticalSpacing(6);
        side->addWidget(check(29, QStringLiteral("Get Food")), 0, 0);
        side->addWidget(check(28, QStringLiteral("Give Food")), 0, 1);
        side->addWidget(check(30, QStringLiteral("Home Delivery")), 0, 2);
        side->addWidget(label(QStringLiteral("Latitude"), kTxt, 35), 1, 0);
        side->addWidget(line(35, 12), 1, 1, 1, 2);
        side->addWidget(label(QStringLiteral("Longitude"), kTxt, 34), 2, 0);
        side->addWidget(line(34, 12), 2, 1, 1, 2);
        side->addWidget(label(QStringLiteral("Hours Comments"), kTxt, 30), 3, 0);
        side->addWidget(multi(30), 3, 1, 1, 2);
        side->addWidget(label(QStringLiteral("Donation Hours"), kTxt, 36), 4, 0);
        side->addWidget(multi(36), 4, 1, 1, 2);
        side->setColumnStretch(2, 1);
        g->addLayout(side, 0, 5, 10, 1); // to the stretch row, so the day rows stay together
        g->setColumnStretch(5, 1);
        g->setRowStretch(9, 1);
    }
    // Tab 13 "Accounting".
    {
        QGridLayout *g = grid(pages[13]);
        pair(g, 0, 0, label(QStringLiteral("Branch ID"), kCmb, 1), combo(1));
        pair(g, 0, 1, label(QStringLiteral("Parent (?)"), kCmb, 13), combo(13));
        pair(g, 1, 0, label(QStringLiteral("Acct Opened"), kDtp, 4), picker(4, dateFormat));
        pair(g, 1, 1, label(QStringLiteral("Last Order"), kDtp, 5), picker(5, dateFormat));
        pair(g, 2, 0, label(QStringLiteral("Last Payment"), kDtp, 6), picker(6, dateFormat));
        pair(g, 2, 1, label(QStringLiteral("Credit Limit"), kTxt, 18), line(18));
        auto *balance = line(19);
        balance->setReadOnly(true);
        balance->setEnabled(false);
        pair(g, 3, 0, label(QStringLiteral("A/R Balance"), kTxt, 19), balance);
        pair(g, 3, 1, label(QStringLiteral("Monthly Credit Limit"), kTxt, 31), line(31));
        pair(g, 4, 0, label(QStringLiteral("Monthly Weight Limit"), kTxt, 32), line(32));
        pair(g, 4, 1, label(QStringLiteral("EIN"), kMsk, 2), masked(2));
        QLabel *deliveries =
            label(QStringLiteral("Allocations Max Deliveries per Period"), kTxt, 37);
        deliveries->setWordWrap(true);
        pair(g, 5, 0, deliveries, line(37));
        checks(g, 6, 4,
               {check(11, QStringLiteral("Get Statements")),
                check(20, QStringLiteral("Late Charges"))});
        for (int i : {18, 19, 31, 32, 37})
            static_cast<QLineEdit *>(txtFields[i])->setAlignment(Qt::AlignRight);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        g->setRowStretch(7, 1);
    }
    // The "Stat Group" of the statistics tab's frame: kept with the agency, shown with that tab.
    combo(21)->setParent(m_hidden);

    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) {
        if (!m_showing)
            step([&] { m_logic.SSTab1_Click(tab); });
    });
    layout->addWidget(SSTab1, 1);

    for (const auto &[index, button] : cmdAction.asKeyValueRange())
        button->setEnabled(m_logic.commandAvailable(index));
    resize(980, 640);
}

QWidget *frmAgency::fieldOf(const QString &array, int index) const
{
    if (array == kTxt && index >= 0 && index < AgencyLogic::kTxt)
        return txtFields[index];
    if (array == kChk && index >= 0 && index < AgencyLogic::kChk)
        return chkFields[index];
    if (array == kCmb && index >= 0 && index < AgencyLogic::kCmb)
        return cmbFields[index];
    if (array == kMsk && index >= 0 && index < AgencyLogic::kMsk)
        return mskFields[index];
    if (array == kDtp && index >= 0 && index < AgencyLogic::kDtp)
        return dtpFields[index];
    return nullptr;
}

int frmAgency::tabOf(QWidget *w) const
{
    for (int t = 0; t < SSTab1->count(); ++t)
        if (SSTab1->widget(t)->isAncestorOf(w))
            return t;
    return -1;
}

int frmAgency::txtIndex(QObject *o) const
{
    for (int i = 0; i < AgencyLogic::kTxt; ++i)
        if (txtFields[i] == o)
            return i;
    return -1;
}

int frmAgency::cmbIndex(QObject *o) const
{
    for (int i = 0; i < AgencyLogic::kCmb; ++i)
        if (cmbFields[i] == o)
            return i;
    return -1;
}

template<typename F>
void frmAgency::step(F &&work)
{
    try {
        work();
    } catch (const DataServerError &e) {
        m_logic.dialogs().inform(e.display(), {}, Dialogs::Icon::Warning);
    } catch (const std::exception &e) {
        m_logic.dialogs().inform(QString::fromLocal8Bit(e.what()), {}, Dialogs::Icon::Warning);
    }
    display();
    applyFocus();
}

void frmAgency::Form_Load()
{
    step([&] { m_logic.Form_Load(); });
    fillLists();
    applyFieldChanges();
    txtFields[0]->setEnabled(m_logic.referenceEnabled());
    // The smallest size the form was laid out for.
    const QSize least(11295 / kTwipsPerPixel, 5715 / kTwipsPerPixel);
    if (!isMinimized() && !isMaximized())
        resize(size().expandedTo(least));
    display();
}

void frmAgency::fillLists()
{
    QScopedValueRollback guard(m_showing, true);
    for (int i = 0; i < AgencyLogic::kCmb; ++i) {
        QComboBox *c = cmbFields[i];
        c->clear();
        c->addItem(QString(), QString());
        for (const queries::ListRow &row : m_logic.list(i))
            c->addItem(row.name, row.key);
    }
    cmbFields[16]->setEnabled(m_logic.projectEnabled());
    const QString state = cmbFields1->currentText();
    cmbFields1->clear();
    cmbFields1->addItem(QString());
    cmbFields1->addItems(m_logic.stateList());
    cmbFields1->setEditText(state);
    m_listsShown = m_logic.listsVersion();
}

void frmAgency::applyFieldChanges()
{
    using W = AgencyLogic::FieldChange::What;
    for (const AgencyLogic::FieldChange &c : m_logic.fieldChanges()) {
        switch (c.what) {
        case W::HideTab:
            if (c.index >= 0 && c.index < SSTab1->count())
                SSTab1->setTabVisible(c.index, false);
            break;
        case W::TabCaption:
            if (c.index >= 0 && c.index < SSTab1->count())
                SSTab1->setTabText(c.index, c.text);
            break;
        case W::HideLabel:
            if (QLabel *l = labels.value(key(c.array, c.index)))
                l->hide();
            break;
        case W::Caption:
            if (QLabel *l = labels.value(key(c.array, c.index)))
                l->setText(c.text);
            else if (c.array == kChk && c.index >= 0 && c.index < AgencyLogic::kChk)
                chkFields[c.index]->setText(c.text);
            break;
        case W::HideControl:
            if (QWidget *w = fieldOf(c.array, c.index))
                w->hide();
            break;
        }
    }
}

void frmAgency::display()
{
    if (m_listsShown != m_logic.listsVersion())
        fillLists();
    QScopedValueRollback guard(m_showing, true);
    for (int i = 0; i < AgencyLogic::kTxt; ++i) {
        const QString &v = m_logic.txtFields[i];
        if (auto *e = qobject_cast<QLineEdit *>(txtFields[i])) {
            if (e->text() != v)
                e->setText(v);
        } else if (auto *p = qobject_cast<QPlainTextEdit *>(txtFields[i])) {
            if (p->toPlainText() != v)
                p->setPlainText(v);
        }
    }
    for (int i = 0; i < AgencyLogic::kChk; ++i)
        chkFields[i]->setChecked(m_logic.chkFields[i].value);
    for (int i = 0; i < AgencyLogic::kCmb; ++i) {
        QComboBox *c = cmbFields[i];
        const AgencyLogic::Combo &v = m_logic.cmbFields[i];
        int row = v.bound.isEmpty() ? 0 : c->findData(v.bound);
        if (row < 0) {
            // A key its list lacks: shown as it stands, in a row of its own at the end.
            const int last = c->count() - 1;
            if (c->itemData(last, Qt::UserRole + 1).toBool()) {
                c->setItemText(last, v.text);
                c->setItemData(last, v.bound);
            } else {
                c->addItem(v.text, v.bound);
                c->setItemData(c->count() - 1, true, Qt::UserRole + 1);
            }
            row = c->count() - 1;
        }
        c->setCurrentIndex(row);
        if (i != 16 || m_logic.projectEnabled())
            c->setEnabled(v.enabled);
    }
    for (int i = 0; i < AgencyLogic::kMsk; ++i) {
        QLineEdit *e = mskFields[i];
        const QString mask = inputMaskOf(m_logic.mskFields[i].mask);
        if (e->inputMask() != mask)
            e->setInputMask(mask);
        if (m_logic.mskFields[i].text.isEmpty())
            e->clear();
        else if (e->text() != m_logic.mskFields[i].text)
            e->setText(m_logic.mskFields[i].text);
    }
    for (int i = 0; i < AgencyLogic::kDtp; ++i)
        if (dtpFields[i]->value() != m_logic.dtpFields[i])
            dtpFields[i]->setValue(m_logic.dtpFields[i]);
    if (cmbFields1->currentText() != m_logic.cmbFields1)
        cmbFields1->setEditText(m_logic.cmbFields1);
    for (int i = 0; i < 2; ++i) {
        const int row = cmbFields2[i]->findText(m_logic.cmbFields2[i]);
        cmbFields2[i]->setCurrentIndex(qMax(row, 0));
    }
    if (SSTab1->currentIndex() != m_logic.currentTab && SSTab1->isTabEnabled(m_logic.currentTab))
        SSTab1->setCurrentIndex(m_logic.currentTab);
    for (const auto &[index, button] : cmdAction.asKeyValueRange())
        button->setEnabled(m_logic.commandAvailable(index));
}

void frmAgency::applyFocus()
{
    const AgencyLogic::Focus f = m_logic.takeFocusRequest();
    QWidget *w = fieldOf(f.array, f.index);
    if (!w || !isVisible())
        return;
    const int tab = tabOf(w);
    if (tab >= 0 && tab != SSTab1->currentIndex()) {
        QScopedValueRollback guard(m_showing, true);
        SSTab1->setCurrentIndex(tab);
        m_logic.currentTab = tab;
    }
    w->setFocus(Qt::OtherFocusReason);
}

bool frmAgency::Pop_frmForm(const OpenRequest &request)
{
    PassParent = request.parent;
    bool shown = false;
    step([&] { shown = m_logic.Pop_frmForm(request); });
    if (!shown)
        hideWindow();
    return shown;
}

void frmAgency::hideWindow()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->hide();
    else
        hide();
}

bool frmAgency::pickListWrite(const QString &control, int index, bool held, const QString &value)
{
    bool written = false;
    step([&] { written = m_logic.pickListWrite(control, index, held, value); });
    return written;
}

void frmAgency::cmdAction_Click(int index)
{
    AgencyLogic::After after = AgencyLogic::After::Stay;
    step([&] { after = m_logic.cmdAction_Click(index); });
    if (after == AgencyLogic::After::Hide)
        hideWindow();
    else if (after == AgencyLogic::After::Unload)
        close();
}

void frmAgency::closeEvent(QCloseEvent *event)
{
    bool mayClose = false;
    step([&] { mayClose = m_logic.Form_Unload(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    if (g().gClosing) {
        event->accept();
        return;
    }
    // One window serves the whole run: closing it only hides it.
    event->ignore();
    hideWindow();
}

void frmAgency::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        // Inside the main window: leaving it for another child window is the deactivation.
        connect(
            sub, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                if ((before & Qt::WindowActive) && !(now & Qt::WindowActive))
                    deactivated();
            },
            Qt::UniqueConnection);
    }
}

void frmAgency::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || parentWidget())
        return;
    if (isActiveWindow()) {
        step([&] { m_logic.Form_Activate(); });
        return;
    }
    // Only another window of the program counts, not a question this window asked.
    if (QApplication::activeWindow() && !QApplication::activeModalWidget())
        deactivated();
}

void frmAgency::deactivated()
{
    if (m_deactivating || !isVisible())
        return;
    QScopedValueRollback guard(m_deactivating, true);
    step([&] { m_logic.Form_Deactivate(); });
}

void frmAgency::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    bool show = false;
    step([&] { show = m_logic.contextMenu(false); });
    if (show)
        showContextMenu();
}

void frmAgency::showContextMenu()
{
    g().gSelectedID = long(m_logic.agencyID());
    // The main window's shared context menu; the agency context acts on gSelectedID.
    LetsPopUpMenu(QStringLiteral("Agency"));
}

bool frmAgency::eventFilter(QObject *watched, QEvent *event)
{
    if (SSTab1 && watched == SSTab1->tabBar() && event->type() == QEvent::ContextMenu) {
        bool show = false;
        step([&] { show = m_logic.contextMenu(true); });
        if (show)
            showContextMenu();
        return true;
    }
    const int txt = txtIndex(watched);
    if (event->type() == QEvent::FocusIn && txt >= 0) {
        if (auto *e = qobject_cast<QLineEdit *>(txtFields[txt]))
            QTimer::singleShot(0, e, &QLineEdit::selectAll);
        else if (auto *p = qobject_cast<QPlainTextEdit *>(txtFields[txt]))
            QTimer::singleShot(0, p, &QPlainTextEdit::selectAll);
        return false;
    }
    if (event->type() == QEvent::FocusOut && txt == 1) {
        m_logic.txtFields_LostFocus(1);
        QTimer::singleShot(0, this, [this] { applyFocus(); });
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const int combo = cmbIndex(watched);
    if (combo >= 0
        && (key->key() == Qt::Key_Question
            || (key->key() == Qt::Key_Slash && key->modifiers() == Qt::ShiftModifier))) {
        step([&] { m_logic.openPickList(combo); });
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (auto *p = qobject_cast<QPlainTextEdit *>(watched);
        p && key->modifiers() == Qt::ControlModifier) {
        p->insertPlainText(QStringLiteral("\n"));
        return true;
    }
    if (auto *c = qobject_cast<QComboBox *>(watched); c && c->view()->isVisible())
        return false;
    focusNextChild();
    return true;
}

// ---- One window for the whole run, opened by name.

namespace {

QPointer<frmAgency> &instance()
{
    static QPointer<frmAgency> form;
    return form;
}

QWidget *openAgency(const OpenRequest &request)
{
    QPointer<frmAgency> &form = instance();
    if (!form) {
        form = new frmAgency;
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->Form_Load();
    }
    return form->Pop_frmForm(request) ? form.data() : nullptr;
}

} // namespace

void registerAgencyForm()
{
    FormRegistry::instance().add(QStringLiteral("frmAgency"), openAgency);
}

} // namespace quiv::desk::agencies
