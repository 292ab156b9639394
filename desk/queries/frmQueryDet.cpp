/*
 * Edits one condition in a dialog and hands it to a logic object that loads and saves it. The
 * constructor only builds and connects the controls; Form_Load() then fills the boxes and, for a
 * change, has loadChange() put the stored row into them. Choosing a column goes through
 * cmbFields1_Click() to the logic, and applyChoice() turns the answer into a tab and, for a list
 * column, its items. Save packs the controls with entry() and closes the window when the logic
 * accepts them. Form_Load() appends to the boxes, so it should run once for each window.
 */
#include "desk/queries/frmQueryDet.h"

#include "desk/queries/QueryDetFields.h"

#include "platform/ui/CommandGuard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quiv::desk::queries {
namespace {

// The index of an entry is its number of brackets: 0 is none, 4 is "((((".
const QStringList kOpenParens = {QString(), QStringLiteral("("), QStringLiteral("(("),
                                 QStringLiteral("((("), QStringLiteral("((((")};
const QStringList kCloseParens = {QString(), QStringLiteral(")"), QStringLiteral("))"),
                                  QStringLiteral(")))"), QStringLiteral("))))")};
// loadChange() looks stored operators up among these texts, so rewording one means that rows
// spelled the old way are no longer matched. The Text tab adds "Like".
const QStringList kOperators = {QString(), QStringLiteral("="), QStringLiteral(">="),
                                QStringLiteral("<="), QStringLiteral("Not =")};

QComboBox *chooseOnly(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

// An entry of a choose-only box, letter case ignored; the first (empty) one when it has none.
void choose(QComboBox *box, const QString &text)
{
    // findText() gives -1 for no match and qMax() lifts that to 0. Among the Text operators "LIKE"
    // finds entry 5, while "<>" is not there and ends on entry 0.
    box->setCurrentIndex(qMax(box->findText(text, Qt::MatchFixedString), 0));
}

QWidget *operatorRow(QWidget *parent, QComboBox *box)
{
    auto *row = new QWidget(parent);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("Is :"), row));
    l->addWidget(box, 1);
    return row;
}

} // namespace

frmQueryDet::frmQueryDet(UserQueryServices services, QWidget *parent)
    : QDialog(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmQueryDet"));
    setWindowTitle(QStringLiteral("Query Conditions"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *frame = new QGroupBox(QStringLiteral("Select Query Column"), this);
    frame->setObjectName(QStringLiteral("Frame2"));
    cmbFields1[kOpenParen] = chooseOnly(frame, QStringLiteral("cmbFields1_0"));
    cmbFields1[kCloseParen] = chooseOnly(frame, QStringLiteral("cmbFields1_1"));
    cmbFields1[kColumnName] = chooseOnly(frame, QStringLiteral("cmbFields1_2"));
    cmbFields1[kColumnName]->setMinimumContentsLength(24);
    for (QComboBox *paren : {cmbFields1[kOpenParen], cmbFields1[kCloseParen]})
        paren->setMinimumContentsLength(4);
    // Slot 0 stays nullptr, so a loop over optFields1 has to skip it. Sharing the frame as parent
    // makes the two buttons exclusive.
    optFields1[kJoinAnd] = new QRadioButton(QStringLiteral("And"), frame);
    optFields1[kJoinAnd]->setObjectName(QStringLiteral("optFields1_1"));
    optFields1[kJoinOr] = new QRadioButton(QStringLiteral("Or"), frame);
    optFields1[kJoinOr]->setObjectName(QStringLiteral("optFields1_2"));
    auto *grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(QStringLiteral("Open"), frame), 0, 0);
    grid->addWidget(cmbFields1[kOpenParen], 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Column Name:"), frame), 0, 1);
    grid->addWidget(cmbFields1[kColumnName], 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Close"), frame), 0, 2);
    grid->addWidget(cmbFields1[kCloseParen], 1, 2);
    auto *join = new QHBoxLayout;
    join->addWidget(new QLabel(QStringLiteral("With Previous Condition(if one exists)"), frame));
    join->addWidget(optFields1[kJoinAnd]);
    join->addWidget(optFields1[kJoinOr]);
    join->addStretch(1);
    grid->addLayout(join, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The pages do not exist yet, so the boxes start under the tab widget; operatorRow() puts each
    // into a layout on its page, which also changes its parent.
    for (int i = 0; i < 3; ++i)
        cmbFields2[size_t(i)] = chooseOnly(SSTab1, QStringLiteral("cmbFields2_%1").arg(i));

    auto *text = new QWidget(SSTab1);
    txtFields1[kTextValue] = new QLineEdit(text);
    txtFields1[kTextValue]->setObjectName(QStringLiteral("txtFields1_0"));
    Label4 = new QLabel(QStringLiteral("Use wild card charater % for example    Like %food%   will "
                                       "return \"Wholefoods\" while Like  Food% will return  "
                                       "\"Foodbank\""),
                        text);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);
    // The hint comes and goes without the window changing its size.
    QSizePolicy keep = Label4->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Label4->setSizePolicy(keep);
    Label4->setHidden(true);
    auto *textLayout = new QVBoxLayout(text);
    textLayout->addWidget(operatorRow(text, cmbFields2[kTextOperator]));
    textLayout->addWidget(txtFields1[kTextValue]);
    textLayout->addWidget(Label4);
    textLayout->addStretch(1);
    // Pages are known by index: the tab values of QueryDetLogic are used as indexes and cast back
    // in entry(). The order of the addTab() calls, Text 0, Date 1, True False 2, List 3, must
    // therefore match that enum.
    SSTab1->addTab(text, QStringLiteral("Text"));

    auto *date = new QWidget(SSTab1);
    dtpFields[kDateValue] = new QDateEdit(date);
    dtpFields[kDateValue]->setObjectName(QStringLiteral("dtpFields_0"));
    dtpFields[kDateValue]->setCalendarPopup(true);
    dtpFields[kDateValue]->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    auto *dateLayout = new QVBoxLayout(date);
    dateLayout->addWidget(operatorRow(date, cmbFields2[kDateOperator]));
    dateLayout->addWidget(dtpFields[kDateValue]);
    dateLayout->addStretch(1);
    SSTab1->addTab(date, QStringLiteral("Date"));

    auto *truth = new QWidget(SSTab1);
    optFields[kTruthTrue] = new QRadioButton(QStringLiteral("True"), truth);
    optFields[kTruthTrue]->setObjectName(QStringLiteral("optFields_0"));
    optFields[kTruthFalse] = new QRadioButton(QStringLiteral("False"), truth);
    optFields[kTruthFalse]->setObjectName(QStringLiteral("optFields_1"));
    auto *truthLayout = new QHBoxLayout(truth);
    truthLayout->addWidget(new QLabel(QStringLiteral("Selected Column Is :"), truth));
    truthLayout->addWidget(optFields[kTruthTrue]);
    truthLayout->addWidget(optFields[kTruthFalse]);
    truthLayout->addStretch(1);
    SSTab1->addTab(truth, QStringLiteral("True False"));

    auto *list = new QWidget(SSTab1);
    cmbFields3[kStatementList] = new QComboBox(list);
    cmbFields3[kStatementList]->setObjectName(QStringLiteral("cmbFields3_0"));
    cmbFields4[kFixedList] = new QComboBox(list);
    cmbFields4[kFixedList]->setObjectName(QStringLiteral("cmbFields4_0"));
    for (QComboBox *c : {cmbFields3[kStatementList], cmbFields4[kFixedList]}) {
        // Editable, so a stored value can be shown even when the list lacks it. NoInsert keeps
        // Enter from adding typed text to the items.
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
    }
    // One of the two lists is in use at a time. entry() asks this box's own hidden flag which one
    // counts, and that flag does not depend on which tab is in front.
    cmbFields3[kStatementList]->setHidden(true);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->addWidget(operatorRow(list, cmbFields2[kListOperator]));
    listLayout->addWidget(cmbFields3[kStatementList]);
    listLayout->addWidget(cmbFields4[kFixedList]);
    listLayout->addStretch(1);
    SSTab1->addTab(list, QStringLiteral("List"));

    cmdAction[kSaveCondition] = new QPushButton(QStringLiteral("&Save"), this);
    cmdAction[kSaveCondition]->setObjectName(QStringLiteral("cmdAction_0"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAction[kSaveCondition]);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(buttons);

    // The activated signal comes from a choice by the user, not from setCurrentIndex(), so
    // loadChange() has to call cmbFields1_Click() itself.
    connect(cmbFields1[kColumnName], &QComboBox::activated, this,
            [this](int index) { ui::runCommand(objectName(), [&] { cmbFields1_Click(index); }); });
    // Unlike activated, currentTextChanged also follows changes made in code, so the hint appears
    // when loadChange() picks "Like".
    for (QComboBox *op : cmbFields2)
        connect(op, &QComboBox::currentTextChanged, this, [this] { showLikeHint(); });
    connect(cmdAction[kSaveCondition], &QPushButton::clicked, this,
            ui::guarded(QStringLiteral("frmQueryDet_cmdAction"),
                        [this] { cmdAction_Click(kSaveCondition); }));
}

void frmQueryDet::Form_Load()
{
    cmbFields1[kOpenParen]->addItems(kOpenParens);
    cmbFields1[kCloseParen]->addItems(kCloseParens);
    cmbFields2[kTextOperator]->addItems(kOperators + QStringList{QStringLiteral("Like")});
    cmbFields2[kDateOperator]->addItems(kOperators);
    cmbFields2[kListOperator]->addItems(kOperators);
    // The picker cannot be empty, so it starts on a fixed date. loadChange() replaces it if the
    // stored value can be read as a date, and otherwise this one stays.
    dtpFields[kDateValue]->setDate(QDate(2008, 2, 5));
    // A failed load does not stop the set-up: the controls still get their starting state and only
    // loadChange() is skipped.
    const bool loaded = m_logic.load();
    cmbFields1[kColumnName]->addItems(m_logic.columns());
    // Filling an empty box makes its first item current; -1 undoes that, so no column counts as
    // chosen before the user picks one.
    cmbFields1[kColumnName]->setCurrentIndex(-1);
    for (QComboBox *c :
         {cmbFields1[kOpenParen], cmbFields1[kCloseParen], cmbFields2[kTextOperator]})
        c->setCurrentIndex(0);
    txtFields1[kTextValue]->clear();
    optFields1[kJoinAnd]->setChecked(true);
    cmbFields1[kColumnName]->setEnabled(true);
    SSTab1->setCurrentIndex(QueryDetLogic::TextTab);
    if (loaded && m_logic.isChange())
        loadChange();
}

// Needs a successful load in change mode, since selectedRow() is dereferenced untested. The column
// goes first, because choosing it can clear a list box; the stored operator and value follow.
void frmQueryDet::loadChange()
{
    const ConditionCells &row = *m_logic.selectedRow();
    choose(cmbFields1[kOpenParen], row.open);
    // A column the view no longer has stays unchosen: Save refuses the change.
    const int column = cmbFields1[kColumnName]->findText(row.field, Qt::MatchFixedString);
    if (column < 0 || m_logic.columnMissing())
        return;
    cmbFields1[kColumnName]->setCurrentIndex(column);
    cmbFields1_Click(column);
    // Only an exact "AND" checks And; other text, an empty one included, checks Or.
    optFields1[row.andOr == QLatin1String("AND") ? kJoinAnd : kJoinOr]->setChecked(true);
    choose(cmbFields1[kCloseParen], row.close);
    cmbFields1[kColumnName]->setEnabled(false);

    // The stored kind decides the tab here, over the one applyChoice() has just set. An unknown
    // kind leaves that tab in front and fills in no value.
    const QString type = row.fieldType.toUpper();
    if (type == QLatin1String("TEXT")) {
        SSTab1->setCurrentIndex(QueryDetLogic::TextTab);
        choose(cmbFields2[kTextOperator], row.queryOperator);
        txtFields1[kTextValue]->setText(row.value);
    } else if (type == QLatin1String("DATE")) {
        SSTab1->setCurrentIndex(QueryDetLogic::DateTab);
        choose(cmbFields2[kDateOperator], row.queryOperator);
        if (const std::optional<QDateTime> at = readStoredDate(row.value))
            dtpFields[kDateValue]->setDate(at->date());
    } else if (type == QLatin1String("BOOL")) {
        SSTab1->setCurrentIndex(QueryDetLogic::BoolTab);
        // Only "1" is True; an empty value checks False.
        optFields[row.value == QLatin1String("1") ? kTruthTrue : kTruthFalse]->setChecked(true);
    } else if (type == QLatin1String("LIST")) {
        SSTab1->setCurrentIndex(QueryDetLogic::ListTab);
        choose(cmbFields2[kListOperator], row.queryOperator);
        // Both boxes get the text, so it is right whichever one applyChoice() has shown. Set any
        // earlier, it would be wiped by the clearing there.
        cmbFields3[kStatementList]->setEditText(row.value);
        cmbFields4[kFixedList]->setEditText(row.value);
    }
}

void frmQueryDet::cmbFields1_Click(int index)
{
    if (index < 0)
        return;
    // When the logic returns no choice, the tab and the lists stay as they were.
    if (const auto choice = m_logic.chooseColumn(cmbFields1[kColumnName]->itemText(index)))
        applyChoice(*choice);
}

void frmQueryDet::applyChoice(const QueryDetLogic::ColumnChoice &choice)
{
    SSTab1->setCurrentIndex(choice.tab);
    if (choice.tab != QueryDetLogic::ListTab)
        return;
    QComboBox *shown = choice.fixedList ? cmbFields4[kFixedList] : cmbFields3[kStatementList];
    QComboBox *other = choice.fixedList ? cmbFields3[kStatementList] : cmbFields4[kFixedList];
    other->setHidden(true);
    shown->setHidden(false);
    shown->clear();
    shown->addItems(choice.items);
    // Filling the cleared box would leave its first item chosen. It has to start blank, so that an
    // item nobody picked is not saved.
    shown->setCurrentIndex(-1);
    shown->setEditText(QString());
}

void frmQueryDet::showLikeHint()
{
    Label4->setHidden(cmbFields2[kTextOperator]->currentText() != QLatin1String("Like"));
}

// The value controls are read whatever the tab is, and e.tab tells which of them applies. The
// operator comes from the box of the current tab; the True False tab has none, so there it is not
// assigned.
QueryDetLogic::Entry frmQueryDet::entry() const
{
    QueryDetLogic::Entry e;
    e.openParen = cmbFields1[kOpenParen]->currentText();
    e.closeParen = cmbFields1[kCloseParen]->currentText();
    e.column = cmbFields1[kColumnName]->currentText();
    e.andChosen = optFields1[kJoinAnd]->isChecked();
    e.tab = QueryDetLogic::Tab(SSTab1->currentIndex());
    switch (e.tab) {
    case QueryDetLogic::TextTab:
        e.queryOperator = cmbFields2[kTextOperator]->currentText();
        break;
    case QueryDetLogic::DateTab:
        e.queryOperator = cmbFields2[kDateOperator]->currentText();
        break;
    case QueryDetLogic::ListTab:
        e.queryOperator = cmbFields2[kListOperator]->currentText();
        break;
    case QueryDetLogic::BoolTab:
        break;
    }
    e.text = txtFields1[kTextValue]->text();
    e.date = dtpFields[kDateValue]->date();
    // With neither button checked, truth keeps its initial value, which sets "nothing chosen"
    // apart from False.
    if (optFields[kTruthTrue]->isChecked() || optFields[kTruthFalse]->isChecked())
        e.truth = optFields[kTruthTrue]->isChecked();
    e.listText = (cmbFields3[kStatementList]->isHidden() ? cmbFields4[kFixedList]
                                                         : cmbFields3[kStatementList])
                     ->currentText();
    return e;
}

void frmQueryDet::cmdAction_Click(int index)
{
    // A refused save leaves the window open with the entries as typed.
    if (index == kSaveCondition && m_logic.save(entry()))
        accept();
}

} // namespace quiv::desk::queries
