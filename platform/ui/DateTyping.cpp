#include "platform/ui/DateTyping.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QValidator>

namespace quiv::ui {
namespace {

int fullYear(const QString &digits)
{
    const int y = digits.toInt();
    if (digits.size() != 2)
        return y;
    return y < 80 ? 2000 + y : 1900 + y; // "26" is 2026, "85" 1985
}

// The day, month and year of the date part; false when the text has no such shape.
bool dateParts(const QString &text, const DateRule &rule, int &year, int &month, int &day)
{
    static const QRegularExpression monthFirst(
        QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})(?:[/.-](\\d{2}|\\d{4}))?$"));
    static const QRegularExpression yearFirst(
        QStringLiteral("^(\\d{4})[/.-](\\d{1,2})[/.-](\\d{1,2})$"));
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d+$"));
    const int thisYear = rule.defaultYear > 0 ? rule.defaultYear : QDate::currentDate().year();
    if (const QRegularExpressionMatch m = yearFirst.match(text); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
        return true;
    }
    if (const QRegularExpressionMatch m = monthFirst.match(text); m.hasMatch()) {
        month = m.captured(1).toInt();
        day = m.captured(2).toInt();
        year = m.captured(3).isEmpty() ? thisYear : fullYear(m.captured(3));
        return true;
    }
    if (!digitsOnly.match(text).hasMatch())
        return false;
    switch (text.size()) {
    case 4: // MMdd of the box's year
        month = text.left(2).toInt();
        day = text.mid(2, 2).toInt();
        year = thisYear;
        return true;
    case 6:
    case 8: {
        const int yearDigits = int(text.size()) - 4;
        const QString y = rule.yearFirst ? text.left(yearDigits) : text.right(yearDigits);
        const QString md = rule.yearFirst ? text.right(4) : text.left(4);
        year = fullYear(y);
        month = md.left(2).toInt();
        day = md.mid(2, 2).toInt();
        return true;
    }
    default:
        return false;
    }
}

bool timeOfDay(const QString &text, QTime &time)
{
    static const QRegularExpression shape(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\s*([AaPp])[Mm]?)?$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return false;
    int hour = m.captured(1).toInt();
    const QString half = m.captured(4).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (half == QLatin1String("P") ? 12 : 0);
    }
    time = QTime(hour, m.captured(2).toInt(), m.captured(3).toInt());
    return time.isValid();
}

} // namespace

TypedDate readTypedDate(const QString &text, const DateRule &rule)
{
    TypedDate r;
    const QString typed = text.simplified();
    const QString quoted = QLatin1Char('"') + typed + QLatin1Char('"');
    QString datePart = typed;
    QString timePart;
    if (const qsizetype blank = typed.indexOf(QLatin1Char(' ')); blank > 0) {
        datePart = typed.left(blank);
        timePart = typed.mid(blank + 1);
    }
    const QString example = rule.yearFirst ? QStringLiteral("yyyy-mm-dd, for example 2026-10-15")
                                           : QStringLiteral("mm/dd/yyyy, for example 10/15/2026");
    int year = 0, month = 0, day = 0;
    if (!dateParts(datePart, rule, year, month, day)) {
        r.refusal = quoted + QStringLiteral(" is not a date. Type it as ") + example
                    + QLatin1Char('.');
        return r;
    }
    if (month < 1 || month > 12) {
        r.refusal = quoted + QStringLiteral(" is not a date: there is no month %1.").arg(month);
        return r;
    }
    const QDate first(year, month, 1);
    if (!first.isValid()) {
        r.refusal = quoted + QStringLiteral(" is not a date. Type it as ") + example
                    + QLatin1Char('.');
        return r;
    }
    if (day < 1) {
        r.refusal = quoted + QStringLiteral(" is not a date: there is no day %1.").arg(day);
        return r;
    }
    if (day > first.daysInMonth()) {
        r.refusal = quoted
                    + QStringLiteral(" is not a date: %1 %2 has %3 days.")
                          .arg(QLocale::c().monthName(month), QString::number(year),
                               QString::number(first.daysInMonth()));
        return r;
    }
    const QDate date(year, month, day);
    if ((rule.minimum.isValid() && date < rule.minimum)
        || (rule.maximum.isValid() && date > rule.maximum)) {
        r.refusal = quoted
                    + QStringLiteral(" is outside the dates this box takes, %1 to %2.")
                          .arg(text::paddedDate(rule.minimum.isValid() ? rule.minimum : date),
                               text::paddedDate(rule.maximum.isValid() ? rule.maximum : date));
        return r;
    }
    if (!timePart.isEmpty() && !timeOfDay(timePart, r.time)) {
        r.refusal = QLatin1Char('"') + timePart
                    + QStringLiteral("\" is not a time of day. Type it as 3:05 PM or 15:05.");
        return r;
    }
    r.date = date;
    return r;
}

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
        if (!m_typed.contains(edit)) {
            if (!plain || !digit || !takesTyping(edit))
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
        static const QString signs = QStringLiteral("/-. :aApPmM");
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
        m_typed.insert(edit, t);
        connect(edit, &QObject::destroyed, this, [this, edit] { m_typed.remove(edit); },
                Qt::UniqueConnection);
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
    static DateRule ruleOf(const QDateTimeEdit *edit)
    {
        DateRule rule;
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
        const TypedDate typed = readTypedDate(m_typed.value(edit).text, ruleOf(edit));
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
            if (!readTypedDate(m_typed.value(edit).text, ruleOf(edit)).date.isValid()) {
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
