#include "desk/receiving/placement/frmProductMove.h"

#include "desk/receiving/placement/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "platform/ui/CommandGuard.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quiv::desk::receiving::placement {
namespace {

void fill(QComboBox *box, const QList<MoveProductLogic::ListItem> &items)
{
    box->clear();
    for (const auto &i : items)
        box->addItem(i.name, int(i.key));
}

} // namespace

frmProductMove *frmProductMove::instance()
{
    static QPointer<frmProductMove> form;
    if (!form) {
        MoveProductLogic::Services s;
        s.common = common::fromGlobals();
        form = new frmProductMove(s);
        form->setAttribute(Qt::WA_DeleteOnClose);
    }
    return form;
}

frmProductMove::frmProductMove(MoveProductLogic::Services services, QWidget *parent)
    : QWidget(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmProductMove"));
    setWindowTitle(QStringLiteral("Move Product"));
    resize(460, 260);
    for (size_t i = 0; i < cmbFields.size(); ++i)
        cmbFields[i] = new QComboBox(this);
    for (size_t i = 0; i < txtFields.size(); ++i) {
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setMaxLength(50);
    }
    const std::array<const char *, 5> captions{"Location", "Pallet", "", "Location", "Pallet"};
    for (size_t i = 0; i < optFields.size(); ++i)
        optFields[i] = new QRadioButton(QLatin1String(captions[i]), this);
    optFields[2]->setVisible(false);
    cmdMove = new QPushButton(QStringLiteral("&Move"), this);

    const auto frame = [this](const QString &title, QRadioButton *loc, QRadioButton *pal,
                              QComboBox *list, QLineEdit *box) {
        auto *g = new QGroupBox(title, this);
        auto *group = new QButtonGroup(g);
        group->addButton(loc);
        group->addButton(pal);
        auto *l = new QHBoxLayout(g);
        l->addWidget(loc);
        l->addWidget(pal);
        l->addWidget(list, 1);
        l->addWidget(box, 1);
        return g;
    };
    auto *top = new QVBoxLayout(this);
    auto *wh = new QHBoxLayout;
    wh->addWidget(new QLabel(QStringLiteral("Warehouse"), this));
    wh->addWidget(cmbFields[1], 1);
    top->addLayout(wh);
    top->addWidget(frame(QStringLiteral(" Move From "), optFields[0], optFields[1], cmbFields[0],
                         txtFields[0]));
    top->addWidget(
        frame(QStringLiteral(" Move To "), optFields[3], optFields[4], cmbFields[2], txtFields[1]));
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(cmdMove);
    top->addLayout(bar);
    top->addStretch();

    connect(cmbFields[1], &QComboBox::activated, this, [this] {
        m_logic.setWarehouse(cmbFields[1]->currentData().toInt());
        toWidgets();
    });
    for (int i : {0, 1, 3, 4})
        connect(optFields[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            fromWidgets();
            if (i < 2)
                m_logic.setFromPallet(i == 1);
            else
                m_logic.setToPallet(i == 4);
            toWidgets();
        });
    connect(cmdMove, &QPushButton::clicked, this, [this] {
        ui::runCommand(
            QStringLiteral("frmProductMove.cmdAction"), [this] { cmdAction_Click(); },
            m_logic.dialogs());
    });
    m_logic.Form_Load();
    toWidgets();
}

void frmProductMove::cmdAction_Click()
{
    fromWidgets();
    m_logic.Move();
    toWidgets();
}

void frmProductMove::toWidgets()
{
    m_filling = true;
    const MoveProductLogic &l = m_logic;
    if (cmbFields[1]->count() != l.warehouses().size())
        fill(cmbFields[1], l.warehouses());
    cmbFields[1]->setCurrentIndex(cmbFields[1]->findData(int(l.warehouse)));
    fill(cmbFields[0], l.locations());
    fill(cmbFields[2], l.locations());
    cmbFields[0]->setCurrentIndex(cmbFields[0]->findData(int(l.fromLocation)));
    cmbFields[2]->setCurrentIndex(cmbFields[2]->findData(int(l.toLocation)));
    optFields[0]->setChecked(!l.fromPallet);
    optFields[1]->setChecked(l.fromPallet);
    optFields[3]->setChecked(!l.toPallet);
    optFields[4]->setChecked(l.toPallet);
    cmbFields[0]->setVisible(!l.fromPallet);
    txtFields[0]->setVisible(l.fromPallet);
    cmbFields[2]->setVisible(!l.toPallet);
    txtFields[1]->setVisible(l.toPallet);
    txtFields[0]->setText(l.fromPalletText);
    txtFields[1]->setText(l.toPalletText);
    m_filling = false;
    if (l.focusRequest == QLatin1String("txtFields(0)"))
        txtFields[0]->setFocus();
    else if (l.focusRequest == QLatin1String("txtFields(1)"))
        txtFields[1]->setFocus();
    m_logic.focusRequest.clear();
}

void frmProductMove::fromWidgets()
{
    MoveProductLogic &l = m_logic;
    l.fromLocation = cmbFields[0]->currentData().toInt();
    l.toLocation = cmbFields[2]->currentData().toInt();
    l.fromPalletText = txtFields[0]->text();
    l.toPalletText = txtFields[1]->text();
}

void registerProductMove()
{
    MenuCommands::instance().add(QStringLiteral("mnuActionsInvMove"), [] {
        FormRegistry::instance().host(frmProductMove::instance());
    });
    FormRegistry::instance().add(
        QStringLiteral("frmProductMove"),
        [](const OpenRequest &) -> QWidget * { return frmProductMove::instance(); });
}

} // namespace quiv::desk::receiving::placement
