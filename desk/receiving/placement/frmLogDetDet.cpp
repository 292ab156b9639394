/*
 * Builds the placement window in code and carries values between its widgets and PlacementLogic,
 * which holds the record and makes the decisions. refresh() writes the logic's record and look
 * into the widgets, and pull() takes the widgets' contents back. Both work by the same field
 * indexes, so a box and its text in the record share one number. m_filling marks a running refresh
 * so that its own changes are not taken for edits, and m_closing keeps a box that loses the focus
 * during closing from starting another round. Pop_frmForm has to succeed before the window is
 * shown, since it loads the logic and does the first refresh.
 */
#include "desk/receiving/placement/frmLogDetDet.h"

#include "desk/common/ClientContext.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/WindowRegistration.h"
#include "desk/receiving/placement/PlacementFields.h"
#include "desk/receiving/placement/Registration.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quiv::desk::receiving::placement {
namespace {

// An absent or invalid entry becomes an empty Variant and text stays text. Anything else is read
// as a 64-bit integer, so a key passed as int or as qlonglong comes out alike.
Variant fromPass(const QVariantMap &pass, const char *name)
{
    const QVariant v = pass.value(QLatin1String(name));
    if (!v.isValid())
        return Variant();
    if (v.typeId() == QMetaType::QString)
        return Variant(v.toString());
    return Variant(qint64(v.toLongLong()));
}

} // namespace

frmLogDetDet::frmLogDetDet(PlacementLogic::Services services, QWidget *parent)
    : LogicForm(std::move(services), QStringLiteral("frmLogDetDet"), QString(), Lifetime::Closes,
                parent, Qt::Dialog)
{
    setWindowTitle(m_logic.look().caption);
    setWindowModality(Qt::ApplicationModal);
    resize(600, 380);

    QWidget *bar = commandBar({
        {common::kNewRecord, QStringLiteral("     &New Detail")},
        {common::kSaveAndClose, QStringLiteral("     &Save and Close")},
        {common::kDelete, QStringLiteral("     &Delete")},
        {common::kUnDo, QStringLiteral("     &UnDo")},
        {kPrintTag, QStringLiteral("    &Print Tag")},
        {common::kSearchGrid, QStringLiteral("     Search &Grid"), kNoIcon, false},
    });

    for (int i = 0; i < PlacementLogic::kTexts; ++i) {
        auto *t = new QLineEdit(this);
        t->setMaxLength(50);
        // A box stays hidden unless the layout below places it. Hidden boxes still take part in
        // refresh() and pull(), so the texts they stand for survive the round trip through the
        // window.
        t->setVisible(false);
        watchBox(t);
        txtFields[size_t(i)] = t;
        if (i == kQuantity || i == kQtyPerPallet || i == kPalletID || i == kBoxWeight
            || i == kCaseWeight || i == kTotalWeight)
            t->setAlignment(Qt::AlignRight);
        connect(t, &QLineEdit::textEdited, this, [this] {
            if (!m_filling)
                m_logic.edited();
        });
        // The order matters: the logic must have the typed text before it does the weight
        // arithmetic, and refresh() then shows the results. The m_filling test is needed because
        // disabling the focused box during a refresh can end its editing, and a pull at that
        // moment would read half-filled controls. The index is captured by value, as the loop
        // variable is gone when the signal arrives.
        connect(t, &QLineEdit::editingFinished, this, [this, i] {
            if (m_filling || m_closing)
                return;
            pull();
            m_logic.txtFields_LostFocus(i);
            refresh();
        });
    }
    for (int i = 0; i < 2; ++i) {
        auto *c = new QComboBox(this);
        watchBox(c, EnterMovesOn);
        cmbFields[size_t(i)] = c;
        // activated reports a choice made by the user, not the setCurrentIndex calls of refresh().
        connect(c, &QComboBox::activated, this, [this] {
            if (!m_filling)
                m_logic.edited();
        });
    }
    chkOnHold = new QCheckBox(QStringLiteral("On Hold"), this);
    // clicked is not emitted by setChecked, so a refresh cannot count as an edit here and no
    // m_filling test is needed.
    connect(chkOnHold, &QCheckBox::clicked, this, [this] { m_logic.edited(); });
    chkExpire = new QCheckBox(this);
    dtpExpire = new QDateEdit(this);
    dtpExpire->setCalendarPopup(true);
    dtpExpire->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    connect(chkExpire, &QCheckBox::clicked, this, [this](bool on) {
        dtpExpire->setEnabled(on);
        m_logic.edited();
    });
    // dateChanged also fires when the program sets the date, so without the m_filling test a mere
    // refresh would mark the placement as changed.
    connect(dtpExpire, &QDateEdit::dateChanged, this, [this] {
        if (!m_filling)
            m_logic.edited();
    });
    for (size_t i = 0; i < Label1.size(); ++i)
        Label1[i] = new QLabel(this);
    Label1[kLabelLocation]->setText(QStringLiteral("Location"));
    Label1[kLabelQuantity]->setText(QStringLiteral("Adjust Quantity"));
    Label1[kLabelQtyPerPallet]->setText(QStringLiteral("Qty Per Pallet"));
    Label1[kLabelPalletID]->setText(QStringLiteral("Pallet ID"));
    Label1[kLabelBoxWeight]->setText(QStringLiteral("Box Weight"));
    Label1[kLabelCaseWeight]->setText(QStringLiteral("Case Weight"));
    Label1[kLabelTotalWeight]->setText(QStringLiteral("Adjust Total Weight"));
    Label1[kLabelExpireDate]->setText(QStringLiteral("Expire Date"));
    Label1[kLabelReason]->setText(QStringLiteral("Reason"));
    Label1[kLabelComments]->setText(QStringLiteral("Comments"));
    Label1[kLabelEnteredBy]->setText(QStringLiteral("Entered By"));
    Label1[kLabelProductRef]->setText(QStringLiteral("Product Ref:"));
    Label1[kLabelProductName]->setText(QStringLiteral("Product Name:"));
    Label1[kLabelReceipt]->setText(QStringLiteral("Receipt:"));
    Label1[kLabelOrder]->setText(QStringLiteral("Order:"));
    Label1[kLabelDonorValue]->setText(QStringLiteral("Donor Value:"));

    auto *head = new QGridLayout;
    head->addWidget(Label1[kLabelProductRef], 0, 0);
    head->addWidget(Label1[kShownProductRef], 0, 1);
    head->addWidget(Label1[kLabelReceipt], 0, 2);
    head->addWidget(Label1[kShownReceipt], 0, 3);
    head->addWidget(Label1[kLabelProductName], 1, 0);
    head->addWidget(Label1[kShownProductName], 1, 1, 1, 3);
    head->addWidget(Label1[kLabelOrder], 2, 0);
    head->addWidget(Label1[kShownOrder], 2, 1);
    head->addWidget(Label1[kLabelDonorValue], 2, 2);
    head->addWidget(Label1[kShownDonorValue], 2, 3);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 1);

    auto *g = new QGridLayout;
    // Places a label and its control side by side, with each logical column taking two grid
    // columns: col 1 puts the label in grid column 2 and the control in 3. It also shows the
    // control, which undoes the hiding done when the text boxes were created.
    const auto field = [&](PlacementLabel label, QWidget *w, int row, int col) {
        g->addWidget(Label1[label], row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
        w->setVisible(true);
    };
    field(kLabelLocation, cmbFields[kLocation], 0, 0);
    field(kLabelPalletID, txtFields[kPalletID], 0, 1);
    field(kLabelQuantity, txtFields[kQuantity], 1, 0);
    field(kLabelQtyPerPallet, txtFields[kQtyPerPallet], 1, 1);
    field(kLabelCaseWeight, txtFields[kCaseWeight], 2, 0);
    field(kLabelBoxWeight, txtFields[kBoxWeight], 2, 1);
    field(kLabelTotalWeight, txtFields[kTotalWeight], 3, 0);
    auto *expire = new QHBoxLayout;
    expire->addWidget(chkExpire);
    expire->addWidget(dtpExpire, 1);
    g->addWidget(Label1[kLabelExpireDate], 3, 2);
    g->addLayout(expire, 3, 3);
    field(kLabelReason, cmbFields[kReason], 4, 0);
    g->addWidget(chkOnHold, 4, 3);
    g->addWidget(Label1[kLabelComments], 5, 0);
    // Placed by hand because it spans three columns, so it must also be made visible by hand.
    g->addWidget(txtFields[kComments], 5, 1, 1, 3);
    txtFields[kComments]->setVisible(true);
    field(kLabelEnteredBy, txtFields[kEnteredBy], 6, 0);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    // Tab in reading order, row by row: the location, then its pallet, then the quantities.
    QWidget *const chain[] = {cmbFields[kLocation],
                              txtFields[kPalletID],
                              txtFields[kQuantity],
                              txtFields[kQtyPerPallet],
                              txtFields[kCaseWeight],
                              txtFields[kBoxWeight],
                              txtFields[kTotalWeight],
                              chkExpire,
                              dtpExpire,
                              cmbFields[kReason],
                              chkOnHold,
                              txtFields[kComments],
                              txtFields[kEnteredBy]};
    // Each step links a control to the one before it, so the loop starts at 1. A control added to
    // the grid has to be put into the chain as well to keep its place in the tab order.
    for (size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    auto *top = new QVBoxLayout(this);
    top->addWidget(bar);
    top->addLayout(head);
    top->addLayout(g);
    top->addStretch();
}

bool frmLogDetDet::Pop_frmForm(const OpenRequest &request)
{
    // Keeps "not passed" apart from "passed but empty". A name missing from the request gives
    // nullopt, which leaves the logic's earlier value in place, while a name that is present
    // replaces it even with an empty Variant.
    const auto given = [&request](const char *name) -> std::optional<Variant> {
        if (!request.pass.contains(QString::fromLatin1(name)))
            return std::nullopt;
        return fromPass(request.pass, name);
    };
    PlacementLogic::Opening opening(
        request.selected, given("PassSelectedLog"), given("PassSelectedProductID"),
        given("PassSelectedProductCatID"),
        request.pass.value(QStringLiteral("PassSelectedAuditYN")).toBool());
    // On refusal the widgets are left unfilled and the caller gets false.
    if (!m_logic.Pop_frmForm(opening))
        return false;
    refresh();
    return true;
}

common::EntryForm::After frmLogDetDet::command(int index)
{
    if (!m_logic.cmdAction_Click(index))
        return After::Stay;
    // Set before the window starts to close, so that the focused box losing the focus does not
    // pull and recalculate a placement the logic has finished with.
    m_closing = true;
    return After::Close;
}

bool frmLogDetDet::unload()
{
    // Follows the answer in both directions: if the logic refuses to close, the flag goes back to
    // false and the boxes react to losing the focus again.
    m_closing = m_logic.Form_Unload();
    return m_closing;
}

void frmLogDetDet::refresh()
{
    m_filling = true;
    const PlacementLogic &l = m_logic;
    setWindowTitle(l.look().caption);
    for (int i = 0; i < PlacementLogic::kTexts; ++i) {
        // Written only when different, because setText moves the cursor to the end and drops the
        // selection and undo history even for equal text.
        if (txtFields[size_t(i)]->text() != l.record().txtFields[size_t(i)])
            txtFields[size_t(i)]->setText(l.record().txtFields[size_t(i)]);
        txtFields[size_t(i)]->setEnabled(l.look().txtEnabled[size_t(i)]);
    }
    if (cmbFields[kLocation]->count() != l.locations().size()) {
        cmbFields[kLocation]->clear();
        // The key is stored as qlonglong, the same form the lookup below uses. Reason keys are
        // stored and looked up as text instead, since leading zeros count in them.
        for (const auto &i : l.locations())
            cmbFields[kLocation]->addItem(i.text, QVariant::fromValue(qlonglong(i.key.toLong())));
    }
    if (cmbFields[kReason]->count() != l.reasons().size()) {
        cmbFields[kReason]->clear();
        for (const auto &i : l.reasons())
            cmbFields[kReason]->addItem(i.text, i.key.toString());
    }
    // Index -1 shows an empty combo. It results from a Null or empty key, and also from findData
    // when the key is not in the list.
    cmbFields[kLocation]->setCurrentIndex(
        l.record().location.isNull() || l.record().location.isEmpty()
            ? -1
            : cmbFields[kLocation]->findData(
                QVariant::fromValue(qlonglong(l.record().location.toLong()))));
    cmbFields[kReason]->setCurrentIndex(
        l.record().reason.isNull() || l.record().reason.isEmpty()
            ? -1
            : cmbFields[kReason]->findData(l.record().reason.toString()));
    chkOnHold->setChecked(l.record().onHold);
    // An invalid date means "no date", which a QDateEdit cannot show. The tick box carries that
    // fact, and the disabled editor shows today's date as a filler that pull() ignores while the
    // box is unticked.
    chkExpire->setChecked(l.record().expireDate.isValid());
    dtpExpire->setEnabled(l.record().expireDate.isValid());
    dtpExpire->setDate(l.record().expireDate.isValid() ? l.record().expireDate
                                                       : QDate::currentDate());
    // The casts give the elements of the braced list one common type, which the loop needs to
    // deduce it.
    for (QWidget *w :
         {static_cast<QWidget *>(chkOnHold), static_cast<QWidget *>(chkExpire),
          static_cast<QWidget *>(dtpExpire), static_cast<QWidget *>(Label1[kLabelExpireDate])})
        w->setVisible(l.look().barcodeFieldsVisible);
    for (QWidget *w :
         {static_cast<QWidget *>(cmbFields[kReason]), static_cast<QWidget *>(txtFields[kComments]),
          static_cast<QWidget *>(Label1[kLabelReason]),
          static_cast<QWidget *>(Label1[kLabelComments])})
        w->setVisible(l.look().reasonVisible);
    Label1[kLabelQtyPerPallet]->setText(l.look().qtyCaption);
    Label1[kLabelBoxWeight]->setText(l.look().weightCaption);
    Label1[kShownProductRef]->setText(l.look().productRef);
    Label1[kShownProductName]->setText(l.look().productName);
    Label1[kShownReceipt]->setText(l.look().logRef);
    Label1[kShownOrder]->setText(l.look().orderRef);
    Label1[kShownDonorValue]->setText(l.look().donorValue);
    // Cleared before the focus is moved: setFocus can make another box finish editing, and its
    // handler must run normally then. That handler may call refresh() again, but the nested call
    // finds the focus request already taken, so the chain ends.
    m_filling = false;
    applyFocus();
}

void frmLogDetDet::pull()
{
    PlacementLogic &l = m_logic;
    for (int i = 0; i < PlacementLogic::kTexts; ++i)
        l.setText(i, txtFields[size_t(i)]->text());
    // No selection is handed over as Null, not as key 0, which toLongLong would give for missing
    // data.
    l.setLocation(cmbFields[kLocation]->currentIndex() < 0
                      ? Variant::null()
                      : Variant(qint64(cmbFields[kLocation]->currentData().toLongLong())));
    l.setReason(cmbFields[kReason]->currentIndex() < 0
                    ? Variant::null()
                    : Variant(cmbFields[kReason]->currentData().toString()));
    l.setOnHold(chkOnHold->isChecked());
    // The tick box decides, not the editor, which has some date in it at all times.
    l.setExpireDate(chkExpire->isChecked() ? dtpExpire->date() : QDate());
}

void frmLogDetDet::applyFocus()
{
    const QString f = m_logic.takeFocusRequest();
    if (f.startsWith(QLatin1String("txtFields("))) {
        // The prefix "txtFields(" is 10 characters long, and the closing bracket makes 11 that are
        // not digits. "txtFields(12)" has 13 characters, so mid(10, 2) gives "12". The range test
        // below keeps a wrong number from indexing outside the array.
        const int i = f.mid(10, f.size() - 11).toInt();
        if (i >= 0 && i < PlacementLogic::kTexts)
            txtFields[size_t(i)]->setFocus();
    } else if (f == QLatin1String("cmbFields(0)")) {
        cmbFields[kLocation]->setFocus();
    } else if (f == QLatin1String("cmbFields(1)")) {
        cmbFields[kReason]->setFocus();
    }
}

void registerPlacementForm(common::ClientContext &context)
{
    // The receipt line form opens it by its own name, the find commands by the other.
    common::registerEachOpening<frmLogDetDet>(
        context, {QStringLiteral("frmLogDetDet"), QStringLiteral("frmReceiptDetDet")},
        [&context](const OpenRequest &) {
            // permitted is left empty, which makes the logic use the client's own permission
            // check.
            PlacementLogic::Services s;
            s.common = context.services();
            auto *form = new frmLogDetDet(s);
            // The form frees itself when it closes, so no pointer to it may be kept beyond that.
            form->setAttribute(Qt::WA_DeleteOnClose);
            return form;
        },
        [](frmLogDetDet &form, const OpenRequest &request) { return form.Pop_frmForm(request); });
}

} // namespace quiv::desk::receiving::placement
