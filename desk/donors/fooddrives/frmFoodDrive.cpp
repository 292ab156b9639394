/*
 * Lays out the window of one food drive, its boxes above and the grid of its receipts below, and
 * carries values between the widgets and m_logic. pull copies the boxes into the logic; refresh
 * copies the logic's state back, with m_filling set so that the filling is not taken for the
 * user's edits. Grid cells take another path: the delegate hands the typed text to writeContainer,
 * and the cell changes once the logic has written the value. Which cells are open depends on the
 * drive's state, so refresh sets that again as well.
 */
#include "desk/donors/fooddrives/frmFoodDrive.h"

#include "desk/common/ClientContext.h"
#include "desk/common/CommandOutcome.h"
#include "desk/common/DatePicker.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/Reports.h"
#include "desk/donors/fooddrives/FoodDriveList.h"
#include "desk/donors/fooddrives/Registration.h"
#include "desk/lists/RecordServices.h"
#include "desk/lists/SearchLogic.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace quiv::desk::donors::fooddrives {
namespace {

// The closures keep a reference to context, so it must outlive the windows made with these
// services.
FoodDriveLogic::Services programServices(common::ClientContext &context)
{
    auto s = lists::listedServices<FoodDriveLogic::Services>(
        context, [](const lists::SearchServices &list) { ShowFoodDriveList(list); });
    s.printReport = [&context](const QString &formula) {
        common::Run_Report(context.services(), QStringLiteral("Print with Dialog"),
                           FoodDriveLogic::kReport, formula);
    };
    s.pickList = lists::pickListOf(context);
    s.openReceipt = [&context](long logID) {
        OpenRequest request;
        request.selected = Variant(qint64(logID));
        context.forms().open(QStringLiteral("frmReceipt"), request);
    };
    return s;
}

const QColor kLockedText{0x00, 0x00, 0xFF};

// The container cells take whole numbers from 0, and the weight cell a weight while the drive
// has no lines, each written as it is entered; the other cells are shown as locked.
class ReceiptsDelegate : public QStyledItemDelegate
{
public:
    // The form is both the delegate's parent and its m_form, so the pointer stays valid for as
    // long as the delegate exists.
    explicit ReceiptsDelegate(frmFoodDrive *form) : QStyledItemDelegate(form), m_form(form) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        // The editor must stay a QLineEdit, because setModelData casts it to one without a check.
        // The validator of a count stops at 999999999, which still fits an int.
        auto *box = new QLineEdit(parent);
        // A weight takes its decimals; the logic says what it refuses.
        if (!m_form->isWeightColumn(index.column()))
            box->setValidator(new QIntValidator(0, 999999999, box));
        return box;
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // Row and column are those of the view, which the user may have sorted; writeContainer
        // maps the row to the stored order. The database is written first and the model second, so
        // the grid does not show a value that was refused.
        const QString text = static_cast<QLineEdit *>(editor)->text();
        if (m_form->writeContainer(index.row(), index.column(), text))
            model->setData(index, text.trimmed());
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills the option from the model, so the locked colours have to be set
        // after it.
        QStyledItemDelegate::initStyleOption(option, index);
        // The weight column changes sides here: it looks open while the drive has no lines and
        // locked once they exist.
        if (!m_form->isContainerColumn(index.column())) {
            option->backgroundBrush = option->palette.button();
            option->palette.setColor(QPalette::Text, kLockedText);
        }
    }

private:
    frmFoodDrive *m_form;
};

} // namespace

frmFoodDrive::frmFoodDrive(FoodDriveLogic::Services services, QWidget *parent)
    : ClosingForm(std::move(services), QStringLiteral("frmFoodDrive"),
                  QStringLiteral("Food Drive Maintenance"), Lifetime::Closes, parent)
{
    QList<Command> commands =
        recordCommands(QStringLiteral("&New Drive"), NewAt::First, 5, {common::kUnDo});
    // The search command is last only until Print is appended in the next statement, so its icon
    // is set first.
    commands.last().icon = QStyle::SP_FileDialogDetailedView; // Search Grid
    QWidget *bar = commandBar(commands << Command{kPrint, QStringLiteral("     &Print"),
                                                  QStyle::SP_FileDialogContentsView});

    for (auto &t : txtFields)
        t = new QLineEdit(this);
    // The reference is shown but not typed, and pull does not read it back.
    txtFields[kRef]->setEnabled(false);
    txtFields[kName]->setMaxLength(100);
    for (auto &d : DTPFields) {
        d = new common::DatePicker(QStringLiteral("MM/dd/yyyy"), this, false);
        d->setMinimumWidth(130);
    }
    chkInactive = new QCheckBox(QStringLiteral("Inactive"), this);

    auto *drive = new QGridLayout;
    const auto label = [this](const QString &text) { return new QLabel(text, this); };
    drive->addWidget(label(QStringLiteral("Ref")), 0, 0);
    drive->addWidget(txtFields[kRef], 0, 1);
    drive->addWidget(label(QStringLiteral("Name")), 0, 2);
    // The name spans two columns, which leaves room below for the end date and "Add Details" and
    // puts the check box above "Copy".
    drive->addWidget(txtFields[kName], 0, 3, 1, 2);
    drive->addWidget(chkInactive, 0, 5);
    drive->addWidget(label(QStringLiteral("Begin")), 1, 0);
    drive->addWidget(DTPFields[kBegin], 1, 1);
    drive->addWidget(label(QStringLiteral("End")), 1, 2);
    drive->addWidget(DTPFields[kEnd], 1, 3, Qt::AlignLeft);
    drive->addWidget(commandButton({kAddDetails, QStringLiteral("Add Details")}), 1, 4);
    drive->addWidget(commandButton({kCopy, QStringLiteral("Copy")}), 1, 5);
    drive->setColumnStretch(3, 1);

    gridFoodDrive = new grid::GridView(this);
    // setItemDelegate does not take ownership; the delegate is freed with the form, its parent.
    gridFoodDrive->setItemDelegate(new ReceiptsDelegate(this));
    // These triggers apply to the whole grid. styleGrid decides by column which cells really open
    // an editor.
    gridFoodDrive->setEditTriggers(
        QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(commandButton({kAddDonor, FoodDriveLogic::kAddRowCaption}));
    addRow->addStretch(1);

    auto *top = new QVBoxLayout(this);
    top->addWidget(bar);
    top->addLayout(drive);
    top->addWidget(gridFoodDrive, 1);
    top->addLayout(addRow);
    resize(820, 480);

    watchBox(txtFields[kName]);
    // textEdited, unlike textChanged, is emitted for typing and not for setText. The check box
    // uses clicked for the same reason.
    connect(txtFields[kName], &QLineEdit::textEdited, this, [this] { edited(); });
    for (common::DatePicker *d : DTPFields)
        connect(d, &common::DatePicker::edited, this, [this] { edited(); });
    connect(chkInactive, &QCheckBox::clicked, this, [this] { edited(); });

    // The editable flags are set again when the grid lays itself out, so new columns do not keep
    // default ones.
    connect(gridFoodDrive, &grid::GridView::layoutInitialising, this, [this] { styleGrid(); });
    connect(gridFoodDrive, &grid::GridView::userLayoutChanged, this,
            [this] { gridFoodDrive->saveLayout(m_logic.layoutFile()); });
    // A double click on a count edits the count (the DoubleClicked trigger); elsewhere it opens
    // the row's receipt. Typing after a double click on a count thus goes into the count, not
    // into a receipt window that opened over it.
    connect(gridFoodDrive, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) {
                // An open weight counts as a container column here, so a double click on it edits
                // while the drive has no lines and opens the receipt afterwards.
                if (!index.isValid() || isContainerColumn(index.column()))
                    return;
                // The logic knows the receipts in the order they were read: after sorting, view
                // row 0 may be source row 4.
                const int row = gridFoodDrive->sourceRow(index.row());
                step(QStringLiteral("frmFoodDrive.gridFoodDrive_DblClick"),
                     [this, row] { m_logic.openReceipt(row); });
            });
}

void frmFoodDrive::activated()
{
    // A count being typed is written first by its own editor; the rows are read after it.
    const QWidget *focus = QApplication::focusWidget();
    // A cell editor is a descendant of the viewport. The grid itself having the focus does not
    // match, so the rows are read again in that case.
    if (focus && gridFoodDrive->viewport()->isAncestorOf(focus))
        return;
    step(QStringLiteral("frmFoodDrive.Form_Activate"), [this] { m_logic.Form_Activate(); });
}

void frmFoodDrive::edited()
{
    // Values put in by refresh must not mark the drive as changed.
    if (!m_filling)
        m_logic.edited();
}

bool frmFoodDrive::isContainerColumn(int column) const
{
    return containerColumns().contains(gridFoodDrive->columnKey(column), Qt::CaseInsensitive)
           || isWeightColumn(column);
}

bool frmFoodDrive::isWeightColumn(int column) const
{
    // The receipts' weights are typed here until "Add Details" has put them on lines.
    return m_logic.boxes().detailsEnabled
           && gridFoodDrive->columnKey(column).compare(QLatin1String("TotalPounds"),
                                                       Qt::CaseInsensitive)
                  == 0;
}

// Starts from false, so the cell keeps its old value unless the logic reports the write as done.
// Weights go to setTotalPounds because they are refused once the receipt has lines, which does not
// hold for counts.
bool frmFoodDrive::writeContainer(int viewRow, int column, const QString &text)
{
    const int row = gridFoodDrive->sourceRow(viewRow);
    const QString key = gridFoodDrive->columnKey(column);
    bool written = false;
    step(QStringLiteral("frmFoodDrive.gridFoodDrive_AfterCellUpdate"), [&] {
        written = isWeightColumn(column) ? m_logic.setTotalPounds(row, text)
                                         : m_logic.setContainer(row, key, text);
    });
    return written;
}

void frmFoodDrive::styleGrid()
{
    // Uses the same test as the delegate's colouring, so a cell shown as locked is also one that
    // takes no input.
    grid::RecordsetModel *model = gridFoodDrive->recordsetModel();
    for (int c = 0; c < gridFoodDrive->columnCount(); ++c)
        model->setColumnEditable(c, isContainerColumn(c));
}

bool frmFoodDrive::Pop_frmForm(const OpenRequest &request)
{
    bool opened = false;
    step(QStringLiteral("frmFoodDrive.Pop_frmForm"),
         [&] { opened = m_logic.Pop_frmForm(request.selected); });
    // The request is kept only after a successful open, so passed() goes on describing the drive
    // that was opened last.
    if (opened)
        m_passed = request;
    return opened;
}

common::EntryForm::After frmFoodDrive::command(int index)
{
    return common::afterCommand(m_logic.cmdAction_Click(index));
}

void frmFoodDrive::refresh()
{
    const QScopedValueRollback filling(m_filling, true);
    const FoodDriveLogic &l = m_logic;
    const FoodDriveBoxes &b = l.boxes();
    // Writes a box only when its text differs, because setText would move the cursor to the end
    // while the user is typing.
    for (size_t i = 0; i < txtFields.size(); ++i)
        if (txtFields[i]->text() != b.txtFields[i])
            txtFields[i]->setText(b.txtFields[i]);
    for (size_t i = 0; i < DTPFields.size(); ++i)
        if (DTPFields[i]->value().date() != b.DTPFields[i])
            DTPFields[i]->setValue(QDateTime(b.DTPFields[i], QTime(0, 0)));
    chkInactive->setChecked(b.chkInactive);
    cmdAction(kCopy)->setEnabled(b.copyEnabled);
    cmdAction(kAddDetails)->setEnabled(b.detailsEnabled);
    cmdAction(kPrint)->setEnabled(l.canPrint());
    cmdAction(common::kSearchGrid)->setEnabled(l.canSearch());

    // The grid is filled again only after a new reading of the receipts, so other refreshes leave
    // the selection and scroll position alone. m_shownRead starts at -1 so that a first reading
    // numbered 0 is shown too.
    if (m_shownRead != l.receiptsRead()) {
        m_shownRead = l.receiptsRead();
        gridFoodDrive->setRecordset(l.receipts());
        gridFoodDrive->spellCaptions(receiptsQuery(0));
        // The layout needs the new columns in place. The ID columns are hidden after it, so a
        // stored layout does not bring them back.
        gridFoodDrive->loadLayout(l.layoutFile());
        gridFoodDrive->hideIdColumns();
    }
    styleGrid(); // the weights stay open while the drive has no lines

    // The logic names a control by array and index. Two names are known here; any other leaves the
    // focus where it is.
    const QString f = m_logic.takeFocusRequest();
    if (f == QLatin1String("txtFields(1)"))
        txtFields[kName]->setFocus();
    else if (f == QLatin1String("DTPFields(1)"))
        DTPFields[kEnd]->setFocus();
}

// The counterpart of refresh: hands over the boxes' values whether or not they changed, except the
// reference, which the user cannot edit.
void frmFoodDrive::pull()
{
    m_logic.setName(txtFields[kName]->text());
    for (size_t i = 0; i < DTPFields.size(); ++i)
        m_logic.setDate(int(i), DTPFields[i]->value().date());
    m_logic.setInactive(chkInactive->isChecked());
}

void registerFoodDriveForm(common::ClientContext &context)
{
    common::registerSelectedWindow<frmFoodDrive>(
        context, QStringLiteral("frmFoodDrive"),
        [&context] { return new frmFoodDrive(programServices(context)); });
}

} // namespace quiv::desk::donors::fooddrives
