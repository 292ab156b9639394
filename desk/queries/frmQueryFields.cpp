/*
 * Shows a row of controls for each column of a query and hands the edited rows back to the logic
 * object. Form_Load() loads the logic first, then buildRows() makes the controls its rows ask for,
 * and the window takes its stored place. On OK, readRows() copies the controls back by index, so
 * rows and m_logic.rows() must keep the same order. An event filter steers the wheel and the focus
 * meanwhile, and done() stores the window's place on closing.
 */
#include "desk/queries/frmQueryFields.h"

#include "client/Twips.h"
#include "desk/queries/OkCancelRow.h"
#include "platform/settings/Settings.h"
#include "platform/ui/CommandGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quiv::desk::queries {
namespace {

// The headings and the rows share these widths, which keeps the columns lined up.
constexpr int kNameWidth = 200;
constexpr int kValueWidth = 215;
const QString kSection = QStringLiteral("Settings");
// restorePlace() and savePlace() go by index, so the order left, top, width, height must stay.
const char *const kPlaceKeys[] = {"QueryLeft", "QueryTop", "QueryWidth", "QueryHeight"};

QComboBox *listBox(QWidget *parent, const QStringList &items, bool editable)
{
    auto *box = new QComboBox(parent);
    box->setEditable(editable);
    box->setInsertPolicy(QComboBox::NoInsert);
    // The empty entry at index 0 means nothing chosen and is the fallback for a value the list
    // lacks.
    box->addItem(QString());
    box->addItems(items);
    box->setFixedWidth(kValueWidth);
    return box;
}

} // namespace

CheckedDateTime::CheckedDateTime(const QTime &startTime, QWidget *parent) : QWidget(parent)
{
    tick = new QCheckBox(this);
    edit = new QDateTimeEdit(QDateTime(QDate::currentDate(), startTime), this);
    edit->setDisplayFormat(QStringLiteral("MM/dd/yyyy hh:mm:ss AP"));
    edit->setCalendarPopup(true);
    // Matches the unticked box by hand: toggled fires on a change only, so the connection below
    // does not cover the starting state.
    edit->setEnabled(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(tick);
    layout->addWidget(edit, 1);
    connect(tick, &QCheckBox::toggled, edit, &QWidget::setEnabled);
}

std::optional<QDateTime> CheckedDateTime::value() const
{
    if (!tick->isChecked())
        return std::nullopt;
    return edit->dateTime();
}

void CheckedDateTime::setValue(const std::optional<QDateTime> &value)
{
    // Ticking enables the picker through the toggled signal. Without a value the old date stays in
    // the disabled picker, but value() returns none.
    tick->setChecked(value.has_value());
    if (value)
        edit->setDateTime(*value);
}

frmQueryFields::frmQueryFields(UserQueryServices services, QWidget *parent)
    : QDialog(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmQueryFields"));
    setWindowTitle(QStringLiteral("Query Fields"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    auto *headings = new QHBoxLayout;
    const struct
    {
        const char *text;
        int width;
    } heads[] = {{"Column Names to Display", kNameWidth},
                 {"Selection From:", kValueWidth},
                 {"Selection To:", kValueWidth}};
    for (const auto &h : heads) {
        auto *label = new QLabel(QLatin1String(h.text), this);
        label->setFixedWidth(h.width);
        headings->addWidget(label);
    }
    headings->addStretch(1);

    Picture1 = new QScrollArea(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setWidgetResizable(true);
    Picture1->setBackgroundRole(QPalette::Base);
    Picture2 = new QWidget(Picture1);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture1->setWidget(Picture2);

    QHBoxLayout *buttons = okCancelRow(
        this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), cmdAction, [this](int i) {
            ui::runCommand(QStringLiteral("frmQueryFields_cmdAction"),
                           [this, i] { cmdAction_Click(i); });
        });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(headings);
    layout->addWidget(Picture1, 1);
    layout->addLayout(buttons);
}

bool frmQueryFields::Form_Load()
{
    m_logic.setUserQuery(PassUserQuery);
    if (!m_logic.load())
        return false;
    // The rows must exist before the sizes are worked out, since the size hint of Picture2 comes
    // from them. The stored place comes last, over the default size.
    buildRows();
    // The rows are never cut at the side: the area is as wide as they are, scroll bar included.
    Picture1->setMinimumWidth(Picture2->sizeHint().width()
                              + Picture1->verticalScrollBar()->sizeHint().width()
                              + 2 * Picture1->frameWidth());
    // The default size is given in twips: at 15 to a pixel, for example, 8000 by 6000 is 533 by
    // 400. The width grows if the contents need more.
    resize(qMax(8000 / client::kTwipsPerPixel, sizeHint().width()), 6000 / client::kTwipsPerPixel);
    restorePlace();
    return true;
}

// Runs once for each window: Picture2 can hold one layout, and rows.clear() empties the list
// without deleting widgets. Pointers a row's kind does not set stay nullptr, which readRows()
// relies on.
void frmQueryFields::buildRows()
{
    auto *grid = new QGridLayout(Picture2);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(2);
    rows.clear();
    for (int i = 0; i < m_logic.rows().size(); ++i) {
        const FieldsRow &f = m_logic.rows()[i];
        Row r;
        r.display = new QCheckBox(f.column, Picture2);
        r.display->setObjectName(QStringLiteral("chkFields_%1").arg(i));
        r.display->setFixedWidth(kNameWidth);
        r.display->setToolTip(f.column);
        r.display->setChecked(f.display);
        grid->addWidget(r.display, i, 0);
        switch (f.controls) {
        case FieldsRow::TextBoxes:
            r.fromText = new QLineEdit(f.from, Picture2);
            r.toText = new QLineEdit(f.to, Picture2);
            for (QLineEdit *e : {r.fromText, r.toText})
                e->setFixedWidth(kValueWidth);
            r.fromText->installEventFilter(this);
            grid->addWidget(r.fromText, i, 1);
            grid->addWidget(r.toText, i, 2);
            break;
        case FieldsRow::DataLists:
            r.fromList = listBox(Picture2, f.items, false);
            r.toList = listBox(Picture2, f.items, false);
            // A stored value missing from the list gives -1, which qMax() turns into 0, the empty
            // entry.
            r.fromList->setCurrentIndex(qMax(r.fromList->findText(f.from), 0));
            r.toList->setCurrentIndex(qMax(r.toList->findText(f.to), 0));
            grid->addWidget(r.fromList, i, 1);
            grid->addWidget(r.toList, i, 2);
            break;
        case FieldsRow::Choice:
            r.fromList = listBox(Picture2, f.items, true);
            // The box is editable, so a stored text outside the items still shows. There is no To
            // control, and readRows() returns an empty text for it.
            r.fromList->setCurrentText(f.from);
            grid->addWidget(r.fromList, i, 1);
            break;
        case FieldsRow::DatePickers:
            // The start times make a range of whole days: the same day on both sides runs from
            // 00:00:00 to 23:59:59.
            r.fromDate = new CheckedDateTime(QTime(0, 0), Picture2);
            r.toDate = new CheckedDateTime(QTime(23, 59, 59), Picture2);
            r.fromDate->setValue(f.fromDate);
            r.toDate->setValue(f.toDate);
            for (CheckedDateTime *d : {r.fromDate, r.toDate})
                d->setFixedWidth(kValueWidth);
            grid->addWidget(r.fromDate, i, 1);
            grid->addWidget(r.toDate, i, 2);
            break;
        }
        for (QWidget *w : std::initializer_list<QWidget *>{r.fromList, r.toList})
            if (w)
                watchWheel(w);
        for (CheckedDateTime *d : {r.fromDate, r.toDate})
            if (d)
                watchWheel(d->edit);
        rows.append(r);
    }
    grid->setColumnStretch(3, 1);
    // The row after the last takes the spare height: with 12 rows, 0 to 11, row 12 stretches and
    // the others stay packed at the top.
    grid->setRowStretch(int(m_logic.rows().size()), 1);
}

void frmQueryFields::watchWheel(QWidget *control)
{
    // StrongFocus leaves out focus by wheel, which these controls accept by default. With it,
    // turning the wheel over one would make it the focused control and defeat the test in
    // eventFilter().
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(this);
}

void frmQueryFields::readRows()
{
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        // Carries only what the user can enter; the column, kind and items stay at their defaults.
        FieldsRow f;
        f.display = r.display->isChecked();
        f.from = r.fromText   ? r.fromText->text()
                 : r.fromList ? r.fromList->currentText()
                              : QString();
        f.to = r.toText ? r.toText->text() : r.toList ? r.toList->currentText() : QString();
        f.fromDate = r.fromDate ? r.fromDate->value() : std::nullopt;
        f.toDate = r.toDate ? r.toDate->value() : std::nullopt;
        m_logic.setEntry(i, f);
    }
}

bool frmQueryFields::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel over a list or a picker the user is not in scrolls the rows: it never changes
    // a value on the way.
    if (event->type() == QEvent::Wheel) {
        auto *control = qobject_cast<QWidget *>(watched);
        if (control && !control->hasFocus()) {
            // Returning true keeps the event from the control. A focused control skips this branch
            // and handles the wheel itself.
            QCoreApplication::sendEvent(Picture1->verticalScrollBar(), event);
            return true;
        }
    }
    // Leaving a From text box copies it into the row's To box, which takes the focus.
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching windows or opening a popup also sends FocusOut, though the user has not left
        // the box; copying then would overwrite the To text. Rows without text boxes have a null
        // fromText and do not match.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            for (const Row &r : std::as_const(rows))
                if (r.fromText == watched) {
                    r.toText->setText(r.fromText->text());
                    r.toText->setFocus();
                    break;
                }
    }
    return QDialog::eventFilter(watched, event);
}

void frmQueryFields::cmdAction_Click(int index)
{
    if (index != kOk) {
        reject();
        return;
    }
    // The logic works on its own rows, so they must be updated before ok(). If that returns false,
    // the window stays open.
    readRows();
    if (m_logic.ok())
        accept();
}

void frmQueryFields::done(int result)
{
    // Both accept() and reject() end here, so a cancelled window keeps its place too. A minimized
    // one leaves the stored place alone.
    if (!isMinimized())
        savePlace();
    QDialog::done(result);
}

void frmQueryFields::restorePlace()
{
    // Twips, as the window's place was always kept; a missing or unreadable one stays as it is.
    const QString &app = m_logic.services().programTitle;
    QPoint at = pos();
    QSize size = this->size();
    bool moved = false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const double twips =
            settings::getSetting(app, kSection, QLatin1String(kPlaceKeys[i])).toDouble(&ok);
        if (!ok)
            continue;
        const int pixels = int(twips / client::kTwipsPerPixel);
        // Left and top may be negative, as on a screen to the left of the main one; a width or
        // height must be above 0.
        if (i == 0)
            at.setX(pixels);
        else if (i == 1)
            at.setY(pixels);
        else if (i == 2 && pixels > 0)
            size.setWidth(pixels);
        else if (i == 3 && pixels > 0)
            size.setHeight(pixels);
        moved = moved || i < 2;
    }
    // The size is applied in any case, but the window moves only if a left or top was read. An
    // explicit move() would otherwise stop Qt from placing the dialog itself.
    resize(size);
    if (moved)
        move(at);
}

void frmQueryFields::savePlace() const
{
    // pos() pairs with move() and width() and height() with resize(), so the window does not creep
    // by its frame. At 15 twips to a pixel, 100 pixels are stored as 1500 and read back as 100.
    const int values[] = {pos().x(), pos().y(), width(), height()};
    for (int i = 0; i < 4; ++i)
        settings::saveSetting(m_logic.services().programTitle, kSection,
                              QLatin1String(kPlaceKeys[i]),
                              QString::number(qint64(values[i] * client::kTwipsPerPixel)));
}

} // namespace quiv::desk::queries
