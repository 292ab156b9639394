#pragma once

#include "client/EntryWindow.h"
#include "desk/common/ClientContext.h"
#include "desk/common/CodeWatch.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridFwd.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QStyle>
#include <QWidget>

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <span>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateTime;
class QLineEdit;
class QMdiSubWindow;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace quiv::desk::common {

class DatePicker;
class EntryLogic;

// The skeleton every entry form of the client shares: the command bar, the guarded command
// handler, closing with its questions (or hiding for a window that serves the whole run), the
// questions when the user leaves the form for another window of the program, the right click,
// Enter moving to the next box, and the registration under the form's names.
//
// A new entry form (the donor form here) is built on it in four steps:
//
// 1. The logic class derives from EntryLogic (EntryLogic.h): `editMode` (EditMode, not the
//    "AddNew"/"Update" strings) and `booChanged` are its state, saveEntry() runs its one write
//    path, releaseEntryLock() gives back its record lock, and its closing and leaving are the
//    shared steps:
//
//        bool DonorLogic::Form_Unload() { return unloadEntry(); }
//        void DonorLogic::Form_Deactivate() // override
//        {
//            askOnLeaving(QStringLiteral("Do you want to save changes to Donor No= ")
//                         + txtFields[kDonorRef] + QStringLiteral("?"));
//        }
//
// 2. The widget class derives from EntryForm, builds its bar from a table of index, caption and
//    picture, and marks the boxes Enter leaves:
//
//        frmDonor::frmDonor(DonorLogic::Services s, QWidget *parent)
//            : EntryForm(QStringLiteral("frmDonor"), QStringLiteral("Donor Maintenance"),
//                        Lifetime::HiddenForRun, parent),
//              m_logic(std::move(s))
//        {
//            auto *top = new QVBoxLayout(this);
//            top->addWidget(commandBar({{0, QStringLiteral("&Save and Close"),
//                                        QStyle::SP_DialogSaveButton},
//                                       {1, QStringLiteral("&Delete"), QStyle::SP_TrashIcon}}));
//            ... each box: watchBox(box) (Enter moves on, the text is selected on entry);
//            the tab strip: watchRightClick(tabs->tabBar()) ...
//        }
//
// 3. It answers the base's hooks: entryLogic(), refresh() (the logic's values into the
//    widgets), command() (the logic's cmdAction_Click: the form stays, hides or closes),
//    unload() (the logic's Form_Unload), and where it has them pull(), activated() and
//    rightClick(). Leaving the form runs the logic's Form_Deactivate by itself. Every other
//    step of the logic runs through step(), which guards it and shows the values afterwards.
//
// 4. It registers its names, one window for the run or a new one at each opening:
//
//        const common::SingleWindow<frmDonor> donor{
//            {QStringLiteral("frmDonor")}, [] { return new frmDonor(programServices()); },
//            [](frmDonor &form, const OpenRequest &request) { return form.open(request); }};
//
// What the user sees: a close (the window's X, or a command that closes) with unsaved edits
// always asks; answering No when leaving for another window keeps the edits unsaved, and a
// command or the close acts on them. Leaving the program for another one asks nothing.
class EntryForm : public client::EntryWindow<QWidget>
{
    Q_OBJECT

public:
    // A command of the bar: its index in the form's command array, caption and picture.
    struct Command
    {
        int index = 0;
        QString caption;
        QStyle::StandardPixmap icon = kNoIcon;
        bool shown = true;
    };
    static constexpr QStyle::StandardPixmap kNoIcon = QStyle::SP_CustomBase;
    // Where New stands on a record bar: after Delete, or first.
    enum class NewAt { AfterDelete, First };
    // The commands that begin a record bar (RecordCommand up to Search Grid) with their pictures,
    // left to right: "&Save and Close", "&Delete", `newCaption` ("&New BOM"), "&UnDo" and
    // "Search &Grid", or `newCaption` first; each caption after `indent` blanks, the commands
    // `hidden` not shown.
    static QList<Command> recordCommands(const QString &newCaption, NewAt at = NewAt::AfterDelete,
                                         int indent = 0, std::initializer_list<int> hidden = {});
    // "Hard Co&py" of a record bar, after `indent` blanks.
    static Command hardCopyCommand(int indent = 0);

    // What the form does once a command has run.
    enum class After {
        Stay,   // stays as it is
        Hide,   // is hidden; the logic has given back what it held
        Close,  // closes through its closing questions (unload())
        Closed, // closes at once: the logic has been through its closing already
    };

    // What closing the window does.
    enum class Lifetime {
        Closes,       // the window closes (and goes, when it is deleted on close)
        HiddenForRun, // one window serves the whole run: closing hides it, unless the program
                      // is ending
    };

    enum class BarStyle { Buttons, ToolBar };

    // A button of the command bar by its index; nullptr for an index the form has not.
    QAbstractButton *cmdAction(int index) const { return m_commands.value(index); }
    // Runs a command as its button does (also for the main window's context commands).
    Q_INVOKABLE void cmdAction_Click(int index);

protected:
    EntryForm(const QString &name, const QString &caption, Lifetime lifetime,
              QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    virtual EntryLogic &entryLogic() = 0;
    // Shows the logic's values in the widgets.
    virtual void refresh() = 0;
    // Reads the widgets into the logic, for forms that take their values at a step rather than
    // as they are typed.
    virtual void pull() {}
    // Runs the logic's command of the bar.
    virtual After command(int index) = 0;
    // The logic's closing questions; true when the window may close.
    virtual bool unload() = 0;
    // The window became the active one. Forms run their logic's step through step().
    virtual void activated() {}
    // The user left the window for another window of the program (not for another program,
    // nor for a question the window asked): by default the logic's Form_Deactivate.
    virtual void deactivated();
    // A right click on the form, or on a widget given to watchRightClick().
    virtual void rightClick(QWidget *where) { Q_UNUSED(where) }

    // The bar of commands, left to right; a click runs cmdAction_Click(index).
    QWidget *commandBar(const QList<Command> &commands, BarStyle style = BarStyle::Buttons);

    // A command button the form places itself, looking like the buttons of its bar.
    QAbstractButton *commandButton(const Command &command, BarStyle style = BarStyle::Buttons);

    // Runs a step of the logic in the command guard (an escaped failure is one message and a
    // journal line), then shows the values again. True when the step ended normally.
    bool step(const QString &name, const std::function<void()> &work);
    // Acts on what a step asked of the window.
    void finish(After after);

    // Boxes of the form: Enter moves to the next one (an open list keeps its Enter), and the
    // text is selected when the box gets the focus.
    enum BoxOption { EnterMovesOn = 1, SelectOnFocus = 2 };
    void watchBox(QWidget *box, int options = EnterMovesOn | SelectOnFocus);

    // The boxes of a control array, named after the array and the box's index ("txtFields_3"),
    // watched with `watch` (0: not at all); each hands its change to the form's function.
    struct LineBox
    {
        int maxLength = 0;  // 0: the box's own
        int widthChars = 0; // the least width in average characters; 0: the box's own
        bool readOnly = false;
        int watch = EnterMovesOn | SelectOnFocus;
    };
    QLineEdit *lineBox(const QString &array, int index, const LineBox &how,
                       std::function<void(const QString &)> edited);
    // Several lines high; Tab moves on. `changed` gets the whole text at each change.
    QPlainTextEdit *multiBox(const QString &array, int index, int lines,
                             std::function<void(const QString &)> changed);
    QCheckBox *checkBox(const QString &array, int index, const QString &caption, int watch,
                        std::function<void(bool)> clicked);
    // As wide as `contents` characters; `activated` gets the row picked.
    QComboBox *comboBox(const QString &array, int index, int contents,
                        std::function<void(int)> activated);
    DatePicker *pickerBox(const QString &array, int index, const QString &format, bool canBeEmpty,
                          std::function<void(const QDateTime &)> edited);
    // Right clicks on `widget` reach rightClick(widget) rather than the form's.
    void watchRightClick(QWidget *widget);

    // The record's tab strip "SSTab1": the `built` pages under the first captions, then an empty
    // page with a vertical layout (`margin` wide, the style's when negative) under each caption
    // left. A right click on a tab reaches rightClick().
    QTabWidget *recordTabs(std::initializer_list<QWidget *> built,
                           std::span<const char *const> captions, int margin = -1);
    // The box of a record's detail grid, hidden until a list tab shows it: the add button
    // "cmdAddRow" with the buttons `more` makes in the box after it, and below them the grid
    // "gridOpen" over `model`, whose right clicks reach rightClick().
    struct DetailBox
    {
        QWidget *box = nullptr;
        QVBoxLayout *layout = nullptr;
        QPushButton *add = nullptr;
        grid::EditableTreeView *grid = nullptr;
    };
    DetailBox detailBox(grid::EditableTreeModel &model,
                        const std::function<QList<QWidget *>(QWidget *box)> &more = {});
    // The boxes of a control array that no page shows (`skip` aside): a hidden line box each,
    // so that every index has its box.
    template<class Box, std::size_t N>
    void hideUnplaced(std::array<Box *, N> &boxes, int skip = -1)
    {
        for (std::size_t i = 0; i < N; ++i)
            if (!boxes[i] && int(i) != skip)
                boxes[i] = hiddenBox();
    }
    // The frame's least size inside the main window.
    void setFrameMinimumSize(const QSize &size) { m_frameMinimum = size; }

    // The MDI frame the form sits in; nullptr for a window of its own.
    QMdiSubWindow *frame() const;
    // Hides the window, or its frame inside the main window.
    void hideForm();
    // Closes the window (its frame with it) through its closing questions.
    void closeForm();
    const QString &formName() const { return m_name; }

    // The closing questions, unless the logic has been through them; a window kept for the run
    // is hidden instead of closed.
    bool mayClose() override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *hiddenBox();
    void leave();
    void hookFrame(QMdiSubWindow *sub);

    QString m_name;
    Lifetime m_lifetime;
    QHash<int, QAbstractButton *> m_commands;
    QSize m_frameMinimum;
    QPointer<QMdiSubWindow> m_hooked;
    bool m_closingDone = false;
    bool m_leaving = false;
};

// Whether a form kept for the run is put away: neither it nor its frame in the main window (a
// minimised frame hides the form inside) is on screen.
bool isPutAway(const QWidget *form);
// Deletes a form kept hidden for the run, with its frame in the main window.
void retireWindow(QWidget *form);
// Puts `box` (a form's detail grid and its buttons) onto the tab page `page`, below what the
// page holds.
void moveOntoPage(QWidget *box, QWidget *page);

// One window of a form for the whole run, registered under the form's names in the context's
// forms: made at the first opening (and again once it is gone), asked to open each request,
// handed out only when it agreed.
template<typename Form>
class SingleWindow
{
public:
    using Make = std::function<Form *()>;
    using Open = std::function<bool(Form &, const OpenRequest &)>;

    SingleWindow(ClientContext &context, std::initializer_list<QString> names, Make make, Open open)
        : m_make(std::move(make)), m_open(std::move(open)), m_watch(&context.codeWatch())
    {
        for (const QString &name : names)
            context.forms().add(name, [this](const OpenRequest &request) -> QWidget * {
                Form *form = instance();
                ++m_opening;
                const bool shown = m_open(*form, request);
                --m_opening;
                return shown ? form : nullptr;
            });
    }
    SingleWindow(const SingleWindow &) = delete;
    SingleWindow &operator=(const SingleWindow &) = delete;

    // The window, made at the first call. A window that was put away while the setup codes
    // changed (it lists the codes it read when it was made) is made afresh: the form holds
    // nothing then, its record was given back when it was closed.
    Form *instance()
    {
        CodeWatch &codes = *m_watch;
        codes.look();
        if (m_form && m_codes != codes.generation() && isPutAway(m_form) && m_opening == 0) {
            retireWindow(m_form);
            m_form = nullptr;
        }
        if (!m_form) {
            m_form = m_make();
            m_codes = codes.generation();
        }
        return m_form;
    }
    // The window when it was made and is not gone; nullptr otherwise. Never makes one.
    Form *current() const { return m_form; }

private:
    Make m_make;
    Open m_open;
    CodeWatch *m_watch;
    QPointer<Form> m_form;
    quint64 m_codes = 0;
    int m_opening = 0;
};

// A new window of a form at each opening, registered under the form's names in the context's
// forms; a window that refused to open is deleted.
template<typename Form>
class EachOpening
{
public:
    using Make = std::function<Form *(const OpenRequest &)>;
    using Open = std::function<bool(Form &, const OpenRequest &)>;

    EachOpening(ClientContext &context, std::initializer_list<QString> names, Make make, Open open)
    {
        for (const QString &name : names)
            context.forms().add(name, [make, open](const OpenRequest &request) -> QWidget * {
                Form *form = make(request);
                if (open(*form, request))
                    return form;
                delete form;
                return nullptr;
            });
    }
};

} // namespace quiv::desk::common
