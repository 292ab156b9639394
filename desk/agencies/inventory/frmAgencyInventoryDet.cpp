/*
 * Edits one line of an inventory report: its product, six counts and a comment. When the user
 * leaves a field, its content goes to m_logic; display() then writes the logic's texts and button
 * states back, and takeFocus() goes to the field the logic asks for, if any. Buttons that leave
 * the window open and a refused close end in the same two steps. The opening must be set on
 * logic() before Pop_frmForm, which fills the product list, and exec() comes last.
 */
#include "desk/agencies/inventory/frmAgencyInventoryDet.h"

#include "desk/agencies/inventory/AgencyInvFields.h"
#include "desk/agencies/inventory/WindowSize.h"
#include "platform/ui/CommandGuard.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

namespace quiv::desk::agencies::inventory {
namespace {

const QString kWidthKey = QStringLiteral("AgencyInventoryDetWidth");
const QString kHeightKey = QStringLiteral("AgencyInventoryDetHeight");

// The event must be a focus event, as the cast is not checked. Losing the focus to another window
// or to a popup, such as the product list itself, does not count as leaving the field.
bool leftByUser(QEvent *event)
{
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

frmAgencyInventoryDet::frmAgencyInventoryDet(AgencyInvDetLogic::Services services, QWidget *parent)
    : QDialog(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmAgencyInventoryDet"));
    setWindowTitle(QStringLiteral("Inventory Detail"));
    auto *top = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    top->addLayout(g);

    cmbFields0 = new QComboBox(this);
    cmbFields0->setMinimumContentsLength(16);
    cmbFields0->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbFields0->installEventFilter(this);
    for (QLabel *&label : LabelDetail) {
        label = new QLabel(this);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    }
    // The list and the label share one place. Pop_frmForm shows one of them: the list for a new
    // line, the label for an existing one.
    auto *refBox = new QHBoxLayout;
    refBox->addWidget(cmbFields0);
    refBox->addWidget(LabelDetail[kLineProductRef]);
    g->addWidget(new QLabel(QStringLiteral("Product Ref :"), this), 0, 0);
    g->addLayout(refBox, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Product Name :"), this), 0, 3);
    g->addWidget(LabelDetail[kLineProductName], 0, 4, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Packing :"), this), 0, 8);
    g->addWidget(LabelDetail[kLinePacking], 0, 9, 1, 3);

    const char *captions[] = {
        "Begin Cases:", "Begin Units:", "Cases Received:", "End Cases:", "End Units:", "Damaged:"};
    // Count i takes columns 2i and 2i+1 of the second row, so "End Cases:" (3) has its caption in
    // column 6 and its box in column 7. The seventh box is the comment, which gets a row of its
    // own and spans the remaining 11 of the 12 columns.
    for (int i = 0; i < 7; ++i) {
        auto *box = new QLineEdit(this);
        box->installEventFilter(this);
        txtFields[size_t(i)] = box;
        if (i < 6) {
            box->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")));
            g->addWidget(new QLabel(QLatin1String(captions[i]), this), 1, i * 2);
            g->addWidget(box, 1, i * 2 + 1);
        }
    }
    g->addWidget(new QLabel(QStringLiteral("Comment:"), this), 2, 0);
    g->addWidget(txtFields[AgencyInvDetLogic::kComment], 2, 1, 1, 11);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const char *names[] = {"Save", "Cancel", "Delete"};
    // names and cmdButton are both indexed by these constants, so the order of the captions has to
    // match their values.
    for (int i : {kLineSave, kLineCancel, kLineDelete}) {
        auto *b = new QPushButton(QLatin1String(names[i]), this);
        b->setAutoDefault(false);
        cmdButton[size_t(i)] = b;
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] {
            AgencyInvDetLogic::After after = AgencyInvDetLogic::After::Stay;
            run(QStringLiteral("frmAgencyInventoryDet.cmdButton_Click"),
                [&] { after = m_logic.cmdButton_Click(i); });
            act(after);
        });
    }
    top->addLayout(buttons);

    restoreSize(*this, m_logic.services().common.programTitle, kWidthKey, kHeightKey);
}

void frmAgencyInventoryDet::run(const QString &name, const std::function<void()> &work)
{
    ui::runCommand(name, work);
}

bool frmAgencyInventoryDet::Pop_frmForm()
{
    bool shown = false;
    run(QStringLiteral("frmAgencyInventoryDet.Pop_frmForm"),
        [&] { shown = m_logic.Pop_frmForm(); });
    {
        QScopedValueRollback guard(m_showing, true);
        cmbFields0->clear();
        // The blank entry puts the list one ahead of the products: index 0 is no choice and index
        // 3 is products[2]. productChosen receives this list index unchanged.
        cmbFields0->addItem(QString(), 0);
        for (const queries::Product &p : m_logic.line().products)
            cmbFields0->addItem(p.ref, p.id);
        cmbFields0->setCurrentIndex(0);
    }
    const bool isNew = m_logic.isNew();
    cmbFields0->setVisible(isNew);
    LabelDetail[kLineProductRef]->setVisible(!isNew);
    display();
    return shown;
}

void frmAgencyInventoryDet::display()
{
    QScopedValueRollback guard(m_showing, true);
    const AgencyInvLine &l = m_logic.line();
    for (int i = 0; i < 3; ++i)
        LabelDetail[size_t(i)]->setText(l.LabelDetail[size_t(i)]);
    // Only differing text is set, since setText moves the cursor to the end and clears the box's
    // undo history.
    for (int i = 0; i < 7; ++i)
        if (txtFields[size_t(i)]->text() != l.txtFields[size_t(i)])
            txtFields[size_t(i)]->setText(l.txtFields[size_t(i)]);
    cmdButton[kLineSave]->setEnabled(l.saveEnabled);
    cmdButton[kLineDelete]->setEnabled(l.deleteEnabled);
}

void frmAgencyInventoryDet::takeFocus()
{
    const int field = m_logic.takeFocusField();
    QWidget *target = nullptr;
    // A value that is neither the product list nor 0 to 6 leaves target null, and the focus stays
    // where the user put it.
    if (field == AgencyInvDetLogic::kProductList)
        target = cmbFields0;
    else if (field >= 0 && field < 7)
        target = txtFields[size_t(field)];
    // This is often reached from within a focus-out, while Qt is still moving the focus to the
    // next widget, and a direct setFocus could be undone by that move. The zero timer waits until
    // the event is finished. With target as its context, the call is dropped if the widget is
    // destroyed first.
    if (target)
        QTimer::singleShot(0, target, [target] {
            target->setFocus();
            if (auto *box = qobject_cast<QLineEdit *>(target))
                box->selectAll();
        });
}

void frmAgencyInventoryDet::act(AgencyInvDetLogic::After after)
{
    // Closing through accept() bypasses reject(), so the size is kept here and Form_Unload is not
    // asked.
    if (after == AgencyInvDetLogic::After::Close) {
        storeSize();
        accept();
        return;
    }
    display();
    takeFocus();
}

void frmAgencyInventoryDet::storeSize()
{
    keepSize(*this, m_logic.services().common.programTitle, kWidthKey, kHeightKey);
}

void frmAgencyInventoryDet::reject()
{
    // Only an explicit false keeps the editor open. If Form_Unload ends without an answer, the
    // window closes.
    bool close = true;
    run(QStringLiteral("frmAgencyInventoryDet.Form_Unload"),
        [&] { close = m_logic.Form_Unload(); });
    if (!close) {
        display();
        takeFocus();
        return;
    }
    storeSize();
    QDialog::reject();
}

bool frmAgencyInventoryDet::eventFilter(QObject *watched, QEvent *event)
{
    // Filling or disabling widgets can itself cause a focus-out, which must not reach the logic as
    // if the user had left a field.
    if (m_showing)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched != cmbFields0) {
            // Moving on makes the box lose the focus with the Tab reason, so Enter also hands the
            // field to the logic through the focus-out branch below.
            focusNextChild();
            return true;
        }
    }
    if (event->type() != QEvent::FocusOut || !leftByUser(event))
        return QDialog::eventFilter(watched, event);
    if (watched == cmbFields0) {
        run(QStringLiteral("frmAgencyInventoryDet.cmbFields_LostFocus"),
            [&] { m_logic.productChosen(cmbFields0->currentIndex()); });
        display();
        takeFocus();
        return QDialog::eventFilter(watched, event);
    }
    for (int i = 0; i < 7; ++i)
        if (watched == txtFields[size_t(i)]) {
            // The text goes over as typed, and display() then shows whatever the logic made of it.
            run(QStringLiteral("frmAgencyInventoryDet.txtFields_LostFocus"),
                [&] { m_logic.fieldLeft(i, txtFields[size_t(i)]->text()); });
            display();
            takeFocus();
        }
    // The event is passed on so that the box still does its own focus-out work, such as hiding the
    // cursor.
    return QDialog::eventFilter(watched, event);
}

} // namespace quiv::desk::agencies::inventory
