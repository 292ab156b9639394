/*
 * Shows one agency inventory report in a dialog and hands what the user does to m_logic, which
 * holds the report's values. Buttons and the category box call the logic through run(); unless the
 * window closes, display() then copies the logic's values back into the widgets. Edited dates and
 * comment text go to the logic as they change. m_showing is set while display() writes, so that
 * the widgets' own signals are not taken for user input. The agency and the report key must be set
 * before Pop_frmForm, and the window is shown only when that returns true.
 */
#include "desk/agencies/inventory/frmAgencyInventory.h"

#include "desk/agencies/inventory/WindowSize.h"
#include "desk/agencies/inventory/frmAgencyInventoryDet.h"
#include "desk/common/ClientContext.h"
#include "desk/common/RecordCommands.h"
#include "desk/lists/RecordServices.h"
#include "desk/shell/FormRegistry.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"
#include "platform/ui/CommandGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QVBoxLayout>

namespace quiv::desk::agencies::inventory {
namespace {

const QString kWidthKey = QStringLiteral("AgencyInventoryWidth");
const QString kHeightKey = QStringLiteral("AgencyInventoryHeight");
const QString kProductRef = QStringLiteral("Product Ref");

// The pickers show the naive date-times of the database as they are.
QDateTime shown(const QDateTime &d) { return QDateTime(d.date(), d.time()); }
// Passes on just the date and clock time of the picker, so 08:00 on the screen goes to the logic
// as 08:00 with no zone conversion.
QDateTime naive(const QDateTime &d) { return naiveDateTime(d.date(), d.time()); }

// Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
bool isEnter(const QKeyEvent *k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

} // namespace

frmAgencyInventory::frmAgencyInventory(AgencyInvLogic::Services services, QWidget *parent)
    : QDialog(parent), m_logic([&] {
          // The callback has to be in place before m_logic is constructed from the services. It
          // holds only this, and uses the dialog's members when it is called, not here.
          services.addProduct = [this](qint64 report, qint64 agency) {
              showLineEditor(report, agency);
          };
          // services is captured by reference, so returning it would copy; the explicit move
          // avoids that.
          return std::move(services);
      }())
{
    setObjectName(QStringLiteral("frmAgencyInventory"));
    setWindowTitle(QStringLiteral("Agency Inventory"));
    auto *top = new QVBoxLayout(this);

    Picture1 = new QWidget(this);
    auto *bar = new QHBoxLayout(Picture1);
    bar->setContentsMargins(0, 0, 0, 0);
    struct Button
    {
        int index;
        const char *caption;
        QStyle::StandardPixmap icon;
    };
    // The order here is the order on the bar. The index is separate: it picks the slot in
    // cmdAction and is the number the logic receives on a click.
    const Button buttons[] = {
        {kInvAddProduct, "&Add Product", QStyle::SP_FileDialogNewFolder},
        {common::kSaveAndClose, "&Save and Close", QStyle::SP_DialogSaveButton},
        {common::kDelete, "&Delete", QStyle::SP_TrashIcon},
        {common::kUnDo, "&UnDo", QStyle::SP_ArrowBack},
        {common::kSearchGrid, "Search &Grid", QStyle::SP_FileDialogContentsView},
        {kInvSubmit, "Su&bmit", QStyle::SP_DialogApplyButton}};
    for (const Button &b : buttons) {
        auto *button =
            new QPushButton(QStringLiteral("     ") + QLatin1String(b.caption), Picture1);
        button->setIcon(style()->standardIcon(b.icon));
        // Push buttons in a QDialog are auto-default, so Enter in a field would press one of them.
        // Enter moves the focus in this window instead.
        button->setAutoDefault(false);
        cmdAction[size_t(b.index)] = button;
        bar->addWidget(button);
        // b refers into an array that is gone by the time of a click, so the handler keeps its own
        // copy of the index.
        const int index = b.index;
        connect(button, &QPushButton::clicked, this, [this, index] {
            // Stay holds unless the command returns something else, so a command that ends without
            // a result does not close the window.
            AgencyInvLogic::After after = AgencyInvLogic::After::Stay;
            run(QStringLiteral("frmAgencyInventory.cmdAction_Click"),
                [&] { after = m_logic.cmdAction_Click(index); });
            act(after);
        });
    }
    // Nothing to undo or search in this window.
    cmdAction[common::kUnDo]->hide();
    cmdAction[common::kSearchGrid]->hide();
    bar->addStretch(1);
    top->addWidget(Picture1);

    auto *g = new QGridLayout;
    top->addLayout(g);
    txtFields[kInvAgency] = new QLineEdit(this);
    txtFields[kInvAgency]->setMaxLength(50);
    txtFields[kInvAgency]->setEnabled(false);
    g->addWidget(new QLabel(QStringLiteral("Agency"), this), 0, 0);
    g->addWidget(txtFields[kInvAgency], 0, 1, 1, 3);
    Label1 = new QLabel(this);
    Label1->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    g->addWidget(Label1, 0, 4, 1, 2);

    cmbFields1 = new QComboBox(this);
    cmbFields1->setMinimumContentsLength(24);
    cmbFields1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbFields1->installEventFilter(this);
    g->addWidget(new QLabel(QStringLiteral("Product Category"), this), 1, 0);
    g->addWidget(cmbFields1, 1, 1);

    const char *captions[] = {"Report Date", "Submitted", "Begin Inventory", "End Inventory"};
    for (int i = 0; i < 4; ++i) {
        auto *picker = new QDateTimeEdit(this);
        picker->setDisplayFormat(i == kSubmittedOn ? QStringLiteral("MM/dd/yy hh:mm AP")
                                                   : QStringLiteral("MM/dd/yyyy hh:mm AP"));
        picker->setCalendarPopup(true);
        picker->installEventFilter(this);
        dtpFields[size_t(i)] = picker;
        dtpLabels[size_t(i)] = new QLabel(QLatin1String(captions[i]), this);
    }
    g->addWidget(dtpLabels[kBeginDate], 1, 2);
    g->addWidget(dtpFields[kBeginDate], 1, 3);
    g->addWidget(dtpLabels[kEndDate], 1, 4);
    g->addWidget(dtpFields[kEndDate], 1, 5);
    g->addWidget(dtpLabels[kReportDate], 2, 2);
    g->addWidget(dtpFields[kReportDate], 2, 3);
    g->addWidget(dtpLabels[kSubmittedOn], 2, 4);
    g->addWidget(dtpFields[kSubmittedOn], 2, 5);
    Command1 = new QPushButton(QStringLiteral("Add Inventory"), this);
    Command1->setAutoDefault(false);
    g->addWidget(Command1, 2, 1, Qt::AlignLeft);

    txtComment = new QPlainTextEdit(this);
    txtComment->setMaximumHeight(56);
    // Tab moves on instead of being typed into the comment, and eventFilter treats Enter the same
    // way.
    txtComment->setTabChangesFocus(true);
    txtComment->installEventFilter(this);
    g->addWidget(new QLabel(QStringLiteral("Comment"), this), 3, 0);
    g->addWidget(txtComment, 3, 1, 1, 5);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);

    gridOpen = new grid::EditableTreeView(this);
    gridOpen->setObjectName(QStringLiteral("gridOpen"));
    gridOpen->setGridModel(&m_logic.lines().grid());
    gridOpen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    top->addWidget(gridOpen, 1);
    // Keeps the header at the top while a new report has no grid.
    top->addStretch();

    // The designed size comes first because restoreSize leaves a side alone when it has no usable
    // kept value for it.
    resize(pixels(kDesignedWidth), pixels(kDesignedHeight));
    restoreSize(*this, m_logic.services().common.programTitle, kWidthKey, kHeightKey);

    connect(Command1, &QPushButton::clicked, this, [this] {
        run(QStringLiteral("frmAgencyInventory.Command1_Click"), [&] { m_logic.Command1_Click(); });
        display();
        // The focus is moved after display(), since display() decides whether the category box is
        // enabled and a disabled box cannot take the focus.
        if (m_logic.takeCategoryFocus())
            cmbFields1->setFocus();
    });
    // Only slots 2 and 3, begin and end, feed the logic. The report and submitted dates are for
    // display and have no handler.
    for (int i : {2, 3})
        connect(dtpFields[size_t(i)], &QDateTimeEdit::dateTimeChanged, this,
                [this, i](const QDateTime &d) {
                    if (m_showing)
                        return;
                    if (i == 2)
                        m_logic.beginChanged(naive(d));
                    else
                        m_logic.endChanged(naive(d));
                });
    // The comment is handed over at each change, so a button or closing the window finds the
    // current text in the logic without waiting for the box to lose the focus.
    connect(txtComment, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            m_logic.commentChanged(txtComment->toPlainText());
    });
    connect(gridOpen, &grid::EditableTreeView::deleteKeyPressed, this, [this] {
        run(QStringLiteral("frmAgencyInventory.gridOpen_BeforeRowsDeleted"),
            [&] { m_logic.lines().deleteRows(); });
    });
    connect(gridOpen, &grid::EditableTreeView::listPicked, this,
            [this](const QModelIndex &) { gridOpen->moveToNextCell(); });
    connect(gridOpen, &grid::EditableTreeView::characterTyped, this, [this](int character) {
        grid::EditableTreeModel &model = m_logic.lines().grid();
        const QString key = model.keyAt(gridOpen->currentIndex());
        // In the Product Ref column '?' is a request to look a product up and is not typed into
        // the cell. The cursor moves on only when the lookup set a product; otherwise it stays for
        // another try.
        if (character == '?' && key == kProductRef) {
            bool set = false;
            run(QStringLiteral("Error_gridOpen_KeyDown"),
                [&] { set = m_logic.lines().lookupProduct(); });
            if (set)
                gridOpen->moveToNextCell();
            return;
        }
        if (!AgencyInvLines::isEditable(key))
            return;
        // The editor must be open before the focus widget is read, because the line edit found
        // there is the cell's editor. The typed character replaces the old text: '5' on a cell
        // holding 12 gives 5, not 125. With another kind of editor the cell is just opened.
        gridOpen->editActiveCell();
        if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            editor->setText(QString(QChar(character)));
    });
}

// work returns nothing, so handlers that need an answer let it set a captured variable. The value
// that variable starts with is the answer when work ends early.
void frmAgencyInventory::run(const QString &name, const std::function<void()> &work)
{
    ui::runCommand(name, work);
}

// The widgets are filled even when the answer is false. The caller must then drop the dialog
// without showing it, as registerAgencyInventory does.
bool frmAgencyInventory::Pop_frmForm()
{
    bool shown = false;
    run(QStringLiteral("frmAgencyInventory.Pop_frmForm"), [&] { shown = m_logic.Pop_frmForm(); });
    display();
    return shown;
}

void frmAgencyInventory::display()
{
    QScopedValueRollback guard(m_showing, true);
    const AgencyInvReport &l = m_logic.report();
    const bool isNew = m_logic.isNew();
    txtFields[kInvAgency]->setText(l.agencyName);
    cmbFields1->clear();
    if (isNew) {
        for (const queries::Entry &e : l.categories)
            cmbFields1->addItem(e.text, e.id);
        cmbFields1->setCurrentIndex(l.categoryIndex);
    } else {
        // The category of a stored report is fixed, so the box gets its text as the one entry and
        // is disabled below.
        cmbFields1->addItem(l.categoryText);
        cmbFields1->setCurrentIndex(0);
    }
    // Disabling the box while it has the focus makes it lose the focus. m_showing keeps
    // eventFilter from taking that for a choice of category.
    cmbFields1->setEnabled(isNew);
    for (int i : {2, 3}) {
        const QDateTime &value = i == 2 ? l.begin : l.end;
        // A picker cannot show "no date", so an invalid value leaves the previous one standing.
        if (value.isValid())
            dtpFields[size_t(i)]->setDateTime(shown(value));
        dtpFields[size_t(i)]->setEnabled(isNew);
    }
    dtpFields[kReportDate]->setDateTime(shown(l.reportDate));
    if (l.submitted.isValid())
        dtpFields[kSubmittedOn]->setDateTime(shown(l.submitted));
    dtpFields[kReportDate]->setVisible(!isNew);
    dtpLabels[kReportDate]->setVisible(!isNew);
    dtpFields[kSubmittedOn]->setVisible(!isNew && l.submittedShown);
    dtpLabels[kSubmittedOn]->setVisible(!isNew && l.submittedShown);
    // The stored dates are not written back from these two.
    dtpFields[kReportDate]->setReadOnly(true);
    dtpFields[kSubmittedOn]->setReadOnly(true);
    Label1->setText(l.status);
    Label1->setVisible(!isNew && l.statusShown);
    Command1->setVisible(isNew);
    Picture1->setVisible(!isNew);
    gridOpen->setVisible(!isNew);
    // Equal text is not set again, because setPlainText puts the cursor back at the start and
    // clears the undo history.
    if (txtComment->toPlainText() != l.comment)
        txtComment->setPlainText(l.comment);
    if (!isNew)
        gridOpen->fitColumns();
}

void frmAgencyInventory::act(AgencyInvLogic::After after)
{
    // accept() does not pass through reject(), so Form_Unload is not asked on this way out and the
    // size has to be kept here.
    if (after == AgencyInvLogic::After::Close) {
        m_closing = true;
        storeSize();
        accept();
        return;
    }
    display();
}

void frmAgencyInventory::storeSize()
{
    keepSize(*this, m_logic.services().common.programTitle, kWidthKey, kHeightKey);
}

void frmAgencyInventory::reject()
{
    // Escape and the window's close button both arrive here, since QDialog's close event calls
    // reject(). Starting with true means that only an explicit false from Form_Unload keeps the
    // window open; if the call ends without an answer, the window still closes.
    bool close = true;
    run(QStringLiteral("frmAgencyInventory.Form_Unload"), [&] { close = m_logic.Form_Unload(); });
    if (!close) {
        display();
        return;
    }
    storeSize();
    QDialog::reject();
}

bool frmAgencyInventory::eventFilter(QObject *watched, QEvent *event)
{
    // Enter acts like Tab in the pickers and the comment. Returning true ends the event here, so
    // no line break gets into the comment. The category box is left out and handles Enter itself.
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event))
        && watched != cmbFields1) {
        focusNextChild();
        return true;
    }
    if (watched == cmbFields1 && event->type() == QEvent::FocusOut && !m_showing) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another window or opening the box's own list also takes the focus away, but
        // the user has not left the field then, so no category is chosen.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            run(QStringLiteral("frmAgencyInventory.cmbFields1_LostFocus"),
                [&] { m_logic.categoryChosen(cmbFields1->currentIndex()); });
            display();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAgencyInventory::showLineEditor(qint64 agencyInvID, qint64 agencyID)
{
    // The editor lives on the stack and exec() returns only when it is closed, so the addProduct
    // callback does not return to the logic before the user is done. When Pop_frmForm gives false,
    // nothing is shown and the callback returns at once.
    frmAgencyInventoryDet editor({m_logic.services().common}, this);
    editor.logic().setOpening(Variant(AgencyInvDetLogic::kNew), agencyInvID, agencyID);
    editor.resize(pixels(frmAgencyInventoryDet::kCallerWidth),
                  pixels(frmAgencyInventoryDet::kCallerHeight));
    if (editor.Pop_frmForm())
        editor.exec();
}

void registerAgencyInventory(common::ClientContext &context)
{
    // The factory keeps a reference to the context, which must therefore outlive the registry
    // entry. Services are fetched anew at each opening.
    context.forms().add(
        QStringLiteral("frmAgencyInventory"), [&context](const OpenRequest &request) -> QWidget * {
            AgencyInvLogic::Services s;
            s.common = context.services();
            s.pickList = lists::pickListOf(context);
            auto *form = new frmAgencyInventory(std::move(s), request.parent);
            form->setPassSelectedAgency(
                request.pass.value(QStringLiteral("PassSelectedAgency")).toLongLong());
            const QVariant key = request.pass.value(QStringLiteral("PassSelectedAgencyInv"));
            // A text key such as "NewAgencyInv" stays text, and anything else becomes a whole
            // number: 42 goes on as 42, a missing key as 0.
            form->setPassSelectedAgencyInv(key.typeId() == QMetaType::QString
                                               ? Variant(key.toString())
                                               : Variant(qint64(key.toLongLong())));
            // The caller gets a null pointer in this case and has nothing to delete, so the form
            // is deleted here instead of lingering with its parent.
            if (!form->Pop_frmForm()) {
                delete form;
                return nullptr;
            }
            return form;
        });
}

} // namespace quiv::desk::agencies::inventory
