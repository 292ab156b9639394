/*
 * Shows the choices of a stock move and passes them to a MoveProductLogic member that holds the
 * state. Data runs in a cycle: fromWidgets copies the boxes into the logic, the logic acts, and
 * toWidgets redraws all boxes from it. Since toWidgets overwrites what was typed, input worth
 * keeping has to be read back first. The menu entry and the form registry both reach the window
 * through instance().
 */
#include "desk/receiving/placement/frmProductMove.h"

#include "desk/common/ClientContext.h"
#include "desk/common/FocusTarget.h"
#include "desk/common/KeptWindows.h"
#include "desk/receiving/placement/MoveProductFields.h"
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

// Clears the box first, so the selection is lost and the caller has to restore it. The key is
// stored as an int in the item data, which findData and currentData work with later.
void fill(QComboBox *box, const QList<MoveProductLogic::ListItem> &items)
{
    box->clear();
    for (const auto &i : items)
        box->addItem(i.text, int(i.key));
}

} // namespace

frmProductMove *frmProductMove::instance(common::ClientContext &context)
{
    // The lambda builds the form for keptWindows. Qt deletes the window when it closes, so a
    // pointer to it must not be held beyond that.
    return context.keptWindows().keep<frmProductMove>(QStringLiteral("frmProductMove"), [&context] {
        MoveProductLogic::Services s;
        s.common = context.services();
        auto *form = new frmProductMove(s);
        form->setAttribute(Qt::WA_DeleteOnClose);
        return form;
    });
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
    // Slot 2 has no caption: its button is hidden, joins no frame and gets no click handler, which
    // keeps 0 and 1 for the source and 3 and 4 for the target.
    const std::array<const char *, 5> captions{"Location", "Pallet", "", "Location", "Pallet"};
    for (size_t i = 0; i < optFields.size(); ++i)
        optFields[i] = new QRadioButton(QLatin1String(captions[i]), this);
    optFields[kUnusedOption]->setVisible(false);
    cmdMove = new QPushButton(QStringLiteral("&Move"), this);

    const auto frame = [this](const QString &title, QRadioButton *loc, QRadioButton *pal,
                              QComboBox *list, QLineEdit *box) {
        auto *g = new QGroupBox(title, this);
        // Each frame has its own button group, so a choice under Move From does not clear the one
        // under Move To.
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
    wh->addWidget(cmbFields[kMoveWarehouse], 1);
    top->addLayout(wh);
    top->addWidget(frame(QStringLiteral(" Move From "), optFields[kFromLocationOption],
                         optFields[kFromPalletOption], cmbFields[kFromLocation],
                         txtFields[kFromPallet]));
    top->addWidget(frame(QStringLiteral(" Move To "), optFields[kToLocationOption],
                         optFields[kToPalletOption], cmbFields[kToLocation], txtFields[kToPallet]));
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(cmdMove);
    top->addLayout(bar);
    top->addStretch();

    // activated fires on a user's choice only, not on setCurrentIndex, so the redraw cannot start
    // this handler again.
    connect(cmbFields[kMoveWarehouse], &QComboBox::activated, this, [this] {
        m_logic.setWarehouse(cmbFields[kMoveWarehouse]->currentData().toInt());
        toWidgets();
    });
    for (int i : {0, 1, 3, 4})
        connect(optFields[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            // Typed pallet numbers are saved into the logic before the redraw replaces them.
            // Button 1 then gives setFromPallet(true) and button 0 false; button 4 gives
            // setToPallet(true) and button 3 false.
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
    // The logic loads its lists and choices before the first redraw, which needs both and the
    // widgets made above.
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
    // The warehouse list is refilled only when its length differs from the logic's, while the
    // location lists are rebuilt on each redraw.
    if (cmbFields[kMoveWarehouse]->count() != l.warehouses().size())
        fill(cmbFields[kMoveWarehouse], l.warehouses());
    cmbFields[kMoveWarehouse]->setCurrentIndex(
        cmbFields[kMoveWarehouse]->findData(int(l.choice().warehouse)));
    fill(cmbFields[kFromLocation], l.locations());
    fill(cmbFields[kToLocation], l.locations());
    // findData returns -1 for a key that is not in the list, which leaves the box with no
    // selection.
    cmbFields[kFromLocation]->setCurrentIndex(
        cmbFields[kFromLocation]->findData(int(l.choice().fromLocation)));
    cmbFields[kToLocation]->setCurrentIndex(
        cmbFields[kToLocation]->findData(int(l.choice().toLocation)));
    optFields[kFromLocationOption]->setChecked(!l.choice().fromPallet);
    optFields[kFromPalletOption]->setChecked(l.choice().fromPallet);
    optFields[kToLocationOption]->setChecked(!l.choice().toPallet);
    optFields[kToPalletOption]->setChecked(l.choice().toPallet);
    cmbFields[kFromLocation]->setVisible(!l.choice().fromPallet);
    txtFields[kFromPallet]->setVisible(l.choice().fromPallet);
    cmbFields[kToLocation]->setVisible(!l.choice().toPallet);
    txtFields[kToPallet]->setVisible(l.choice().toPallet);
    txtFields[kFromPallet]->setText(l.choice().fromPalletText);
    txtFields[kToPallet]->setText(l.choice().toPalletText);
    m_filling = false;
    // The focus request is taken last, after the boxes have been shown or hidden for the current
    // choice. Without a matching target the focus stays where it is.
    if (QWidget *target = common::focusTarget(
            m_logic.takeFocusRequest(),
            {{"txtFields(0)", txtFields[kFromPallet]}, {"txtFields(1)", txtFields[kToPallet]}}))
        target->setFocus();
}

void frmProductMove::fromWidgets()
{
    MoveProductLogic &l = m_logic;
    // With no selection currentData is an invalid QVariant, so the logic receives 0 as the
    // location.
    l.setFromLocation(cmbFields[kFromLocation]->currentData().toInt());
    l.setToLocation(cmbFields[kToLocation]->currentData().toInt());
    l.setFromPalletText(txtFields[kFromPallet]->text());
    l.setToPalletText(txtFields[kToPallet]->text());
}

void registerProductMove(common::ClientContext &context)
{
    // Both lambdas keep a reference to the context, which therefore has to outlive the menu and
    // the form registry.
    context.menu().add(QStringLiteral("mnuActionsInvMove"),
                       [&context] { context.forms().host(frmProductMove::instance(context)); });
    context.forms().add(
        QStringLiteral("frmProductMove"),
        [&context](const OpenRequest &) -> QWidget * { return frmProductMove::instance(context); });
}

} // namespace quiv::desk::receiving::placement
