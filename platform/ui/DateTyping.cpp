#include "platform/ui/DateTyping.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/text/DateReading.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QValidator>

namespace quiv::ui {
namespace {

// The typing of the program's date boxes: what a box was given while the clerk types into it,
// and what the box had before.
class DateTypingFilter : public QObject
{
public:
    DateTypingFilter(QObject *parent, Dialogs *dialogs) : QObject(parent), m_dialogs(dialogs) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::FocusOut
            && type != QEvent::MouseButtonPress)
            return false;
        auto *edit = qobject_cast<QDateTimeEdit *>(watched);
        if (!edit)
            return false;
        if (type == QEvent::KeyPress)
            return keyPressed(edit, static_cast<QKeyEvent *>(event));
        if (!m_typed.contains(edit))
            return false;
        if (type == QEvent::MouseButtonPress)
            return !take(edit, true);
        leaving(edit, static_cast<QFocusEvent *>(event)->reason());
        return false;
    }

private:
    struct Typed
    {
        QString text;
        bool tracking = true;
        QPointer<const QValidator> validator;
        // Forgets the box when it is destroyed while being typed into.
        QMetaObject::Connection gone;
    };

    static bool takesTyping(const QDateTimeEdit *edit)
    {
        return edit->isEnabled() && !edit->isReadOnly()
               && (edit->displayedSections() & QDateTimeEdit::DateSections_Mask);
    }

    static QLineEdit *textOf(QDateTimeEdit *edit) { return edit->findChild<QLineEdit *>(); }

    Dialogs &dlg() const { return m_dialogs ? *m_dialogs : quiv::dialogs(); }

    bool keyPressed(QDateTimeEdit *edit, QKeyEvent *key)
    {
        const QString ch = key->text();
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier
                                                 | Qt::MetaModifier));
        const bool digit = ch.size() == 1 && ch[0].isDigit();
        // A sign begins the typing too, so that a signed year is refused as a file's is.
        const bool sign = ch == QLatin1String("-") || ch == QLatin1String("+");
        if (!m_typed.contains(edit)) {
            if (!plain || !(digit || sign) || !takesTyping(edit))
                return false;
            begin(edit);
            add(edit, ch);
            return true;
        }
        switch (key->key()) {
        case Qt::Key_Backspace: {
            Typed &t = m_typed[edit];
            t.text.chop(1);
            if (t.text.isEmpty())
                drop(edit);
            else
                show(edit);
            return true;
        }
        case Qt::Key_Escape:
            drop(edit);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // The key goes on (to the next box) only with a date that is taken.
            return !take(edit, true);
        default:
            break;
        }
        static const QString signs = QStringLiteral("/-+. :aApPmM");
        if (plain && ch.size() == 1 && (digit || signs.contains(ch[0]))) {
            add(edit, ch);
            return true;
        }
        return !take(edit, true);
    }

    void begin(QDateTimeEdit *edit)
    {
        Typed t;
        t.tracking = edit->keyboardTracking();
        // What is typed is read as a whole when the clerk is done, not section by section.
        edit->setKeyboardTracking(false);
        if (QLineEdit *line = textOf(edit)) {
            t.validator = line->validator();
            line->setValidator(nullptr);
        }
        t.gone = connect(edit, &QObject::destroyed, this, [this, edit] { m_typed.remove(edit); });
        m_typed.insert(edit, t);
    }

    void add(QDateTimeEdit *edit, const QString &ch)
    {
        m_typed[edit].text += ch;
        show(edit);
    }

    void show(QDateTimeEdit *edit)
    {
        if (QLineEdit *line = textOf(edit)) {
            line->setText(m_typed.value(edit).text);
            line->setCursorPosition(int(line->text().size()));
        }
    }

    // Typing over: the box as it was made, showing its own value again.
    void end(QDateTimeEdit *edit)
    {
        const Typed t = m_typed.take(edit);
        disconnect(t.gone);
        edit->setKeyboardTracking(t.tracking);
        if (QLineEdit *line = textOf(edit))
            line->setValidator(t.validator.data());
    }

    void drop(QDateTimeEdit *edit)
    {
        end(edit);
        edit->setDateTime(edit->dateTime());
        edit->selectAll();
    }

    // Reads what was typed into the box: true when the box took it. A refused date is told now
    // (`tellNow`) or once the focus has settled, and the box keeps the date it had.
    static text::DateRule ruleOf(const QDateTimeEdit *edit)
    {
        text::DateRule rule;
        rule.yearFirst = edit->displayFormat().startsWith(QLatin1Char('y'));
        rule.minimum = edit->minimumDate();
        rule.maximum = edit->maximumDate();
        // The lowest date stands for "no date" in the boxes that can hold none.
        if (edit->date() != edit->minimumDate())
            rule.defaultYear = edit->date().year();
        return rule;
    }

    bool take(QDateTimeEdit *edit, bool tellNow)
    {
        const text::DateRead typed = text::readDate(m_typed.value(edit).text, ruleOf(edit));
        if (!typed.date.isValid()) {
            drop(edit);
            if (tellNow) {
                dlg().inform(typed.refusal, {}, Dialogs::Icon::Warning);
                edit->setFocus(Qt::OtherFocusReason);
                edit->selectAll();
            } else {
                QTimer::singleShot(0, edit, [this, edit, why = typed.refusal] {
                    dlg().inform(why, {}, Dialogs::Icon::Warning);
                    edit->setFocus(Qt::OtherFocusReason);
                    edit->selectAll();
                });
            }
            return false;
        }
        const bool withTime = edit->displayedSections() & QDateTimeEdit::TimeSections_Mask;
        QTime time = edit->time();
        if (withTime && typed.time.isValid())
            time = typed.time;
        end(edit);
        edit->setDateTime(QDateTime(typed.date, withTime ? time : QTime(0, 0)));
        return true;
    }

    void leaving(QDateTimeEdit *edit, Qt::FocusReason reason)
    {
        // Another window or a menu took the focus: nothing was finished, nothing is told.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
            if (!text::readDate(m_typed.value(edit).text, ruleOf(edit)).ok()) {
                drop(edit);
                return;
            }
        }
        take(edit, false);
    }

    Dialogs *m_dialogs;
    QHash<QDateTimeEdit *, Typed> m_typed;
};

} // namespace

void installDateTyping(QCoreApplication *application, Dialogs *dialogs)
{
    if (!application)
        return;
    static const char *const kInstalled = "quivDateTyping";
    if (QObject *old = application->property(kInstalled).value<QObject *>()) {
        application->removeEventFilter(old);
        delete old;
    }
    auto *filter = new DateTypingFilter(application, dialogs);
    application->installEventFilter(filter);
    application->setProperty(kInstalled, QVariant::fromValue<QObject *>(filter));
}

} // namespace quiv::ui
