#include "desk/common/EntryForm.h"
#include "desk/common/DatePicker.h"

#include "desk/common/EntryLogic.h"
#include "desk/common/FrontFrame.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/Services.h"
#include "grid/EditableTreeView.h"
#include "platform/ui/CommandGuard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quiv::desk::common {
namespace {

// What the form does with a watched widget's events, kept on the widget itself.
const char *const kBoxOptions = "quivEntryBoxOptions";
const char *const kRightClicks = "quivEntryRightClicks";

} // namespace

EntryForm::EntryForm(const QString &name, const QString &caption, Lifetime lifetime,
                     QWidget *parent, Qt::WindowFlags flags)
    : EntryWindow(parent, flags), m_name(name), m_lifetime(lifetime)
{
    setObjectName(name);
    setWindowTitle(caption);
}

// ---------------------------------------------------------------------------------- commands

QAbstractButton *EntryForm::commandButton(const Command &command, BarStyle style)
{
    QAbstractButton *button = nullptr;
    if (style == BarStyle::ToolBar) {
        auto *tool = new QToolButton(this);
        tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // As on any tool bar the buttons take no focus (their Alt keys reach them), so Tab past
        // a form's last control never rests on one, where the next blank typed would press it.
        tool->setFocusPolicy(Qt::NoFocus);
        button = tool;
    } else {
        button = new QPushButton(this);
    }
    button->setObjectName(QStringLiteral("cmdAction_%1").arg(command.index));
    button->setText(command.caption);
    if (command.icon != kNoIcon)
        button->setIcon(this->style()->standardIcon(command.icon));
    const int index = command.index;
    connect(button, &QAbstractButton::clicked, this, [this, index] { cmdAction_Click(index); });
    m_commands.insert(index, button);
    return button;
}

QWidget *EntryForm::commandBar(const QList<Command> &commands, BarStyle style)
{
    if (style == BarStyle::ToolBar) {
        auto *bar = new QToolBar(this);
        bar->setObjectName(QStringLiteral("CoolBar1"));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bool first = true;
        for (const Command &c : commands) {
            if (!first)
                bar->addSeparator();
            first = false;
            bar->addWidget(commandButton(c, style))->setVisible(c.shown);
        }
        return bar;
    }
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    for (const Command &c : commands) {
        QAbstractButton *button = commandButton(c, style);
        row->addWidget(button);
        button->setVisible(c.shown);
    }
    row->addStretch(1);
    return bar;
}

QList<EntryForm::Command> EntryForm::recordCommands(const QString &newCaption, NewAt at, int indent,
                                                    std::initializer_list<int> hidden)
{
    const QString blanks(indent, QLatin1Char(' '));
    const Command add{kNewRecord, blanks + newCaption, QStyle::SP_FileIcon};
    QList<Command> commands{
        {kSaveAndClose, blanks + QStringLiteral("&Save and Close"), QStyle::SP_DialogSaveButton},
        {kDelete, blanks + QStringLiteral("&Delete"), QStyle::SP_TrashIcon}};
    if (at == NewAt::First)
        commands.prepend(add);
    else
        commands.append(add);
    commands.append({kUnDo, blanks + QStringLiteral("&UnDo"), QStyle::SP_ArrowBack});
    commands.append(
        {kSearchGrid, blanks + QStringLiteral("Search &Grid"), QStyle::SP_FileDialogContentsView});
    for (Command &c : commands)
        c.shown = std::find(hidden.begin(), hidden.end(), c.index) == hidden.end();
    return commands;
}

EntryForm::Command EntryForm::hardCopyCommand(int indent)
{
    return {kHardCopy, QString(indent, QLatin1Char(' ')) + QStringLiteral("Hard Co&py"),
            QStyle::SP_FileDialogDetailedView};
}

void EntryForm::cmdAction_Click(int index)
{
    // Edits the user chose not to save on leaving are what a command acts on.
    entryLogic().resumeEdits();
    After after = After::Stay;
    step(m_name + QStringLiteral(".cmdAction_Click"), [&] { after = command(index); });
    finish(after);
}

bool EntryForm::step(const QString &name, const std::function<void()> &work)
{
    pull();
    const bool ended = ui::runCommand(name, work, entryLogic().entryServices().dlg());
    refresh();
    return ended;
}

void EntryForm::finish(After after)
{
    switch (after) {
    case After::Stay:
        return;
    case After::Hide:
        hideForm();
        return;
    case After::Close:
        closeForm();
        return;
    case After::Closed: {
        const QScopedValueRollback done(m_closingDone, true);
        closeForm();
        return;
    }
    }
}

// ---------------------------------------------------------------------------------- window

QMdiSubWindow *EntryForm::frame() const { return qobject_cast<QMdiSubWindow *>(parentWidget()); }

void EntryForm::hideForm()
{
    if (QMdiSubWindow *sub = frame())
        sub->hide();
    else
        hide();
}

void EntryForm::closeForm()
{
    if (QMdiSubWindow *sub = frame())
        sub->close();
    else
        close();
}

bool EntryForm::mayClose()
{
    if (!m_closingDone) {
        bool agreed = false;
        step(m_name + QStringLiteral(".Form_Unload"), [&] { agreed = unload(); });
        if (!agreed)
            return false;
    }
    if (m_lifetime == Lifetime::HiddenForRun && !entryLogic().entryServices().isClosing()) {
        hideForm();
        return false;
    }
    return true;
}

void EntryForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (QMdiSubWindow *sub = frame(); sub && sub != m_hooked)
        hookFrame(sub);
}

void EntryForm::hookFrame(QMdiSubWindow *sub)
{
    m_hooked = sub;
    if (m_frameMinimum.isValid())
        sub->setMinimumSize(m_frameMinimum);
    connect(sub, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates was, Qt::WindowStates now) {
                if (!(was & Qt::WindowActive) && (now & Qt::WindowActive))
                    activated();
            });
    watchFrameLeft(sub, this, [this] { leave(); });
}

void EntryForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || frame() || !isWindow())
        return;
    if (isActiveWindow()) {
        activated();
        return;
    }
    // Another program taking the focus leaves no active window; a question of ours is modal.
    if (QApplication::activeWindow() && !QApplication::activeModalWidget())
        leave();
}

void EntryForm::deactivated()
{
    step(m_name + QStringLiteral(".Form_Deactivate"), [this] { entryLogic().Form_Deactivate(); });
}

void EntryForm::leave()
{
    if (m_leaving || !isVisible())
        return;
    const QScopedValueRollback leaving(m_leaving, true);
    deactivated();
}

// ---------------------------------------------------------------------------------- input

void EntryForm::watchBox(QWidget *box, int options)
{
    box->setProperty(kBoxOptions, options);
    box->installEventFilter(this);
}

QLineEdit *EntryForm::lineBox(const QString &array, int index, const LineBox &how,
                              std::function<void(const QString &)> edited)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("%1_%2").arg(array).arg(index));
    if (how.maxLength)
        e->setMaxLength(how.maxLength);
    if (how.widthChars)
        e->setMinimumWidth(e->fontMetrics().averageCharWidth() * how.widthChars);
    e->setReadOnly(how.readOnly);
    if (how.watch)
        watchBox(e, how.watch);
    connect(e, &QLineEdit::textEdited, this, std::move(edited));
    return e;
}

QPlainTextEdit *EntryForm::multiBox(const QString &array, int index, int lines,
                                    std::function<void(const QString &)> changed)
{
    auto *e = new QPlainTextEdit(this);
    e->setObjectName(QStringLiteral("%1_%2").arg(array).arg(index));
    e->setTabChangesFocus(true);
    e->setMinimumHeight(e->fontMetrics().lineSpacing() * lines + 10);
    watchBox(e);
    connect(e, &QPlainTextEdit::textChanged, this,
            [e, changed = std::move(changed)] { changed(e->toPlainText()); });
    return e;
}

QCheckBox *EntryForm::checkBox(const QString &array, int index, const QString &caption, int watch,
                               std::function<void(bool)> clicked)
{
    auto *c = new QCheckBox(caption, this);
    c->setObjectName(QStringLiteral("%1_%2").arg(array).arg(index));
    if (watch)
        watchBox(c, watch);
    connect(c, &QCheckBox::clicked, this, std::move(clicked));
    return c;
}

QComboBox *EntryForm::comboBox(const QString &array, int index, int contents,
                               std::function<void(int)> activated)
{
    auto *c = new QComboBox(this);
    c->setObjectName(QStringLiteral("%1_%2").arg(array).arg(index));
    c->setMinimumContentsLength(contents);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    watchBox(c, EnterMovesOn);
    connect(c, &QComboBox::activated, this, std::move(activated));
    return c;
}

DatePicker *EntryForm::pickerBox(const QString &array, int index, const QString &format,
                                 bool canBeEmpty, std::function<void(const QDateTime &)> edited)
{
    auto *p = new DatePicker(format, this, canBeEmpty);
    p->setObjectName(QStringLiteral("%1_%2").arg(array).arg(index));
    watchBox(p->edit, EnterMovesOn);
    connect(p, &DatePicker::edited, this, std::move(edited));
    return p;
}

void EntryForm::watchRightClick(QWidget *widget)
{
    widget->setProperty(kRightClicks, true);
    widget->installEventFilter(this);
}

QTabWidget *EntryForm::recordTabs(std::initializer_list<QWidget *> built,
                                  std::span<const char *const> captions, int margin)
{
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    watchRightClick(tabs->tabBar());
    std::size_t t = 0;
    for (QWidget *page : built)
        tabs->addTab(page, QString::fromLatin1(captions[t++]));
    for (; t < captions.size(); ++t) {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        if (margin >= 0)
            layout->setContentsMargins(margin, margin, margin, margin);
        tabs->addTab(page, QString::fromLatin1(captions[t]));
    }
    return tabs;
}

EntryForm::DetailBox EntryForm::detailBox(grid::EditableTreeModel &model,
                                          const std::function<QList<QWidget *>(QWidget *)> &more)
{
    DetailBox d;
    d.box = new QWidget(this);
    d.layout = new QVBoxLayout(d.box);
    d.layout->setContentsMargins(0, 0, 0, 0);
    d.add = new QPushButton(d.box);
    d.add->setObjectName(QStringLiteral("cmdAddRow"));
    auto *adds = new QHBoxLayout;
    adds->addWidget(d.add);
    if (more)
        for (QWidget *button : more(d.box))
            adds->addWidget(button);
    adds->addStretch(1);
    d.layout->addLayout(adds);
    d.grid = new grid::EditableTreeView(d.box);
    d.grid->setObjectName(QStringLiteral("gridOpen"));
    d.grid->setGridModel(&model);
    watchRightClick(d.grid->viewport());
    d.layout->addWidget(d.grid, 1);
    d.box->hide();
    return d;
}

QLineEdit *EntryForm::hiddenBox()
{
    auto *hidden = new QLineEdit(this);
    hidden->hide();
    return hidden;
}

void EntryForm::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    rightClick(this);
}

bool EntryForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu && watched->property(kRightClicks).toBool()) {
        event->accept();
        rightClick(static_cast<QWidget *>(watched));
        return true;
    }
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int options = watched->property(kBoxOptions).toInt();
    if (event->type() == QEvent::FocusIn && (options & SelectOnFocus)) {
        if (auto *line = qobject_cast<QLineEdit *>(watched))
            QMetaObject::invokeMethod(line, &QLineEdit::selectAll, Qt::QueuedConnection);
        else if (auto *text = qobject_cast<QPlainTextEdit *>(watched))
            QMetaObject::invokeMethod(text, &QPlainTextEdit::selectAll, Qt::QueuedConnection);
        return false;
    }
    if (event->type() == QEvent::KeyPress && (options & EnterMovesOn)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // An open list takes its own Enter.
        if (auto *combo = qobject_cast<QComboBox *>(watched); combo && combo->view()->isVisible())
            return false;
        focusNextChild();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool isPutAway(const QWidget *form)
{
    if (form->isVisible())
        return false;
    const auto *frame = qobject_cast<const QMdiSubWindow *>(form->parentWidget());
    return !frame || !frame->isVisible();
}

void moveOntoPage(QWidget *box, QWidget *page)
{
    if (box->parentWidget() == page)
        return;
    if (!page->layout())
        new QVBoxLayout(page);
    box->setParent(page);
    page->layout()->addWidget(box);
}

void retireWindow(QWidget *form)
{
    if (!form)
        return;
    form->hide();
    if (auto *frame = qobject_cast<QMdiSubWindow *>(form->parentWidget()))
        frame->deleteLater();
    else
        form->deleteLater();
}

} // namespace quiv::desk::common
