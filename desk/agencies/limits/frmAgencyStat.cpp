/*
 * Shows the survey held by StatLogic and passes the clerk's edits and commands to it. display()
 * fills the widgets from the survey, and edits come back through signals, with m_showing telling
 * the form's own filling from typing. An event filter turns plain Enter into a step to the next
 * box or cell. Leaving for another window saves, closing asks about unsaved changes, and the
 * function at the end registers how the form is opened.
 */
#include "desk/agencies/limits/frmAgencyStat.h"

#include "desk/agencies/limits/EnterDelegate.h"
#include "desk/common/ClientContext.h"
#include "desk/common/RecordCommands.h"
#include "desk/shell/FormRegistry.h"
#include "platform/text/TextFormats.h"
#include "platform/ui/CommandGuard.h"

#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

namespace quiv::desk::agencies::limits {
namespace {

// Enter without a modifier: the key that moves the clerk on.
bool isPlainEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *k = static_cast<const QKeyEvent *>(event);
    // Enter on the number pad carries KeypadModifier, so that one is disregarded. With Shift or
    // Ctrl the key is left to the widget.
    return isEnter(k) && !(k->modifiers() & ~Qt::KeypadModifier);
}

// The detail columns the clerk types in: the quantity and the row's comment.
constexpr int kQuantityColumn = 2;
constexpr int kCommentColumn = 3;

} // namespace

frmAgencyStat::frmAgencyStat(StatLogic::Services services, QWidget *parent)
    : QDialog(parent), m_logic(std::move(services))
{
    setWindowTitle(QStringLiteral("Agency Statistics"));
    auto *top = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    cmdAction[common::kSaveAndClose] =
        new QPushButton(QStringLiteral("     &Save and Close"), this);
    cmdAction[common::kDelete] = new QPushButton(QStringLiteral("     &Delete"), this);
    cmdAction[common::kSaveAndClose]->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    cmdAction[common::kDelete]->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    for (QPushButton *b : cmdAction) {
        // Enter in a QDialog presses an auto-default button, which could save or delete while the
        // clerk is only moving on.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch(1);
    top->addLayout(bar);
    auto *g = new QGridLayout;
    top->addLayout(g);
    auto line = [this](bool editable) {
        auto *e = new QLineEdit(this);
        e->setReadOnly(!editable);
        if (editable)
            e->setMaxLength(50);
        return e;
    };
    txtDisplay[StatLogic::kAgency] = line(false);
    txtDisplay[StatLogic::kEntered] = line(false);
    txtDisplay[StatLogic::kEntered]->setMinimumWidth(
        fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")));
    mskFields0 = line(false);
    // Without a focus policy the phone box is passed over by Tab and by the focusNextChild() of
    // Enter.
    mskFields0->setFocusPolicy(Qt::NoFocus);
    mskFields0->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("(000) 000-00000")));
    g->addWidget(new QLabel(QStringLiteral("Agency"), this), 0, 0);
    g->addWidget(txtDisplay[StatLogic::kAgency], 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Entered"), this), 0, 4);
    g->addWidget(txtDisplay[StatLogic::kEntered], 0, 5);
    g->addWidget(new QLabel(QStringLiteral("Phone"), this), 0, 6);
    g->addWidget(mskFields0, 0, 7);
    dtpFields0 = new QDateEdit(this);
    dtpFields0->setCalendarPopup(true);
    dtpFields0->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    g->addWidget(new QLabel(QStringLiteral("Effective Date"), this), 1, 0);
    g->addWidget(dtpFields0, 1, 1);
    const char *labels[] = {"Meals", "People", "Males", "Females"};
    // Each count takes two grid columns, label then box: Meals gets 2 and 3, Females 8 and 9. The
    // index i is also the one used in the survey's txtFields, so the order of labels matters.
    for (int i = 0; i < 4; ++i) {
        txtFields[size_t(i)] = line(true);
        txtFields[size_t(i)]->setMinimumWidth(
            fontMetrics().horizontalAdvance(QStringLiteral("000000000")));
        g->addWidget(new QLabel(QLatin1String(labels[i]), this), 1, 2 + i * 2);
        g->addWidget(txtFields[size_t(i)], 1, 3 + i * 2);
    }
    txtComment = new QPlainTextEdit(this);
    txtComment->setMaximumHeight(60);
    g->addWidget(new QLabel(QStringLiteral("Comment"), this), 2, 0);
    g->addWidget(txtComment, 2, 1, 1, 9);
    m_details = new QStandardItemModel(0, 4, this);
    m_details->setHorizontalHeaderLabels({QStringLiteral("Category"), QStringLiteral("StatGroup"),
                                          QStringLiteral("Quantity"), QStringLiteral("Comment")});
    gridOpen = new QTableView(this);
    gridOpen->setObjectName(QStringLiteral("gridOpen"));
    gridOpen->setModel(m_details);
    gridOpen->horizontalHeader()->setStretchLastSection(true);
    gridOpen->setItemDelegate(new EnterDelegate([this] { nextCell(); }, gridOpen));
    top->addWidget(gridOpen, 1);
    resize(760, 440);
    // Enter goes on to the next box as Tab does, and from cell to cell in the grid.
    for (QWidget *box : {static_cast<QWidget *>(dtpFields0), static_cast<QWidget *>(txtComment),
                         static_cast<QWidget *>(gridOpen)})
        box->installEventFilter(this);
    for (QLineEdit *box : txtFields)
        box->installEventFilter(this);

    for (int index : {common::kSaveAndClose, common::kDelete})
        connect(cmdAction[size_t(index)], &QPushButton::clicked, this, [this, index] {
            // Starts as Stay, so the dialog closes only when the command has run and answered
            // Hide.
            StatLogic::After after = StatLogic::After::Stay;
            run(QStringLiteral("frmAgencyStat.cmdAction_Click"),
                [&] { after = m_logic.cmdAction_Click(index); });
            // accept() does not pass through reject(), which would run Form_Unload() on a survey
            // already saved or deleted.
            if (after == StatLogic::After::Hide)
                accept();
        });
    // textEdited reports typing but not setText(), so these boxes need no m_showing test.
    for (int i = 0; i < 4; ++i)
        connect(txtFields[size_t(i)], &QLineEdit::textEdited, this,
                [this, i](const QString &t) { m_logic.txtFields_Change(i, t); });
    connect(txtComment, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            m_logic.txtFields_Change(StatLogic::kComment, txtComment->toPlainText());
    });
    // setDate() in display() can fire this too. Since dtpFields_Change() does not compare, a
    // survey merely shown would count as changed without the test.
    connect(dtpFields0, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_showing)
            m_logic.dtpFields_Change(d);
    });
    connect(m_details, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (m_showing || item->column() < 2)
            return;
        bool ok = true;
        const QString column =
            item->column() == 2 ? QStringLiteral("Quantity") : QStringLiteral("Comment");
        run(QStringLiteral("frmAgencyStat.gridOpen_AfterCellUpdate"),
            [&] { ok = m_logic.setDetail(item->row(), column, item->text()); });
        // The refused value is still in the cell, so the form is redrawn from the survey, which
        // has the former value and also the unsaved box edits. display() deletes the rows, so item
        // must not be used after it.
        if (!ok)
            display();
    });
}

void frmAgencyStat::run(const QString &name, const std::function<void()> &work)
{
    ui::runCommand(name, work);
}

bool frmAgencyStat::Pop_frmForm(qint64 agencyID, const QDate &date)
{
    bool shown = false;
    run(QStringLiteral("frmAgencyStat.Pop_frmForm"),
        [&] { shown = m_logic.Pop_frmForm(agencyID, date); });
    if (shown)
        display();
    return shown;
}

void frmAgencyStat::display()
{
    // Puts m_showing back to its former value on leaving the function, also through an exception.
    QScopedValueRollback guard(m_showing, true);
    const StatSurvey &l = m_logic.survey();
    txtDisplay[StatLogic::kAgency]->setText(l.agencyName);
    txtDisplay[StatLogic::kEntered]->setText(text::paddedDate(m_logic.statsDate()));
    mskFields0->setText(l.phone);
    dtpFields0->setDate(l.effectiveDate);
    for (int i = 0; i < 4; ++i)
        txtFields[size_t(i)]->setText(l.txtFields[size_t(i)]);
    txtComment->setPlainText(l.txtFields[StatLogic::kComment]);
    // Removes the rows but keeps the column headings.
    m_details->setRowCount(0);
    for (const StatLogic::Detail &d : l.details) {
        auto *cat = new QStandardItem(d.category);
        auto *group = new QStandardItem(d.statGroup);
        // The category and its group are shown, never entered.
        for (QStandardItem *shownOnly : {cat, group}) {
            shownOnly->setEditable(false);
            shownOnly->setEnabled(false);
            shownOnly->setBackground(palette().button());
        }
        m_details->appendRow(
            {cat, group, new QStandardItem(d.quantity), new QStandardItem(d.comment)});
    }
    txtFields[StatLogic::kMeals]->setFocus();
}

bool frmAgencyStat::eventFilter(QObject *watched, QEvent *event)
{
    if (!isPlainEnter(event))
        return QDialog::eventFilter(watched, event);
    if (watched == gridOpen)
        nextCell();
    else
        focusNextChild();
    // The key is used up here. Passed on, it would also add a line break to the comment box.
    return true;
}

// Steps through the two typed columns row by row: from the quantity of row 0 to its comment, then
// to the quantity of row 1. From the category or group it goes to the quantity of the same row,
// and without a current cell to that of row 0.
void frmAgencyStat::nextCell()
{
    const QModelIndex at = gridOpen->currentIndex();
    int row = at.isValid() ? at.row() : 0;
    int column = kQuantityColumn;
    if (at.isValid() && at.column() == kQuantityColumn) {
        column = kCommentColumn;
    } else if (at.isValid() && at.column() == kCommentColumn) {
        // The last row's comment is the end, and the current cell stays where it is.
        if (row + 1 >= m_details->rowCount())
            return;
        ++row;
    }
    const QModelIndex next = m_details->index(row, column);
    // In an empty grid even row 0 gives an invalid index, so there is nothing to edit.
    if (!next.isValid())
        return;
    gridOpen->setCurrentIndex(next);
    gridOpen->edit(next);
}

// Escape and the close box of a visible QDialog both arrive here, so neither gets past the
// question about changes. Only a false from Form_Unload() keeps the dialog open.
void frmAgencyStat::reject()
{
    bool close = true;
    run(QStringLiteral("frmAgencyStat.Form_Unload"), [&] { close = m_logic.Form_Unload(); });
    if (close)
        QDialog::reject();
}

void frmAgencyStat::changeEvent(QEvent *event)
{
    // A message of the form's own (the save's refusal among them) takes the activation too:
    // only leaving for another window saves, and a save never starts inside another.
    QWidget *active = QApplication::activeWindow();
    const bool ownMessage = active && active != this && isAncestorOf(active);
    // A message box shown by a command is modal, and its activation must not count as leaving. The
    // form being the modal widget itself does not prevent the save.
    const bool modalOther =
        QApplication::activeModalWidget() && QApplication::activeModalWidget() != this;
    // ActivationChange also comes when the form gains activation, which isActiveWindow() rules
    // out. m_leaving blocks a second entry when the save itself shifts the activation.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && !ownMessage
        && !modalOther && !m_leaving) {
        const QScopedValueRollback leaving(m_leaving, true);
        run(QStringLiteral("frmAgencyStat.Form_Deactivate"), [&] { m_logic.Form_Deactivate(); });
    }
    QDialog::changeEvent(event);
}

void registerAgencyStat(common::ClientContext &context)
{
    // The function keeps a reference to context, so context has to outlive the registration.
    context.forms().add(
        QStringLiteral("ShowAgencyStat"), [&context](const OpenRequest &request) -> QWidget * {
            auto *form = new frmAgencyStat({context.services()});
            const qint64 agency = request.pass.value(QStringLiteral("PassAgencyID")).toLongLong();
            const QDate date = request.pass.value(QStringLiteral("PassStatsDate")).toDate();
            if (!form->Pop_frmForm(agency, date)) {
                // The form has no parent to delete it, so one that could not be opened is deleted
                // here. A form that opened is handed to the caller.
                delete form;
                return nullptr;
            }
            return form;
        });
}

} // namespace quiv::desk::agencies::limits
