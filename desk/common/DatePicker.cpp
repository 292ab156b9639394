/*
 * Couples a date editor with an optional check box that decides whether its date counts. Both the
 * box and the editor report user changes through edited(), while setValue() raises m_setting to
 * keep its own changes silent.
 */
#include "desk/common/DatePicker.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QScopedValueRollback>

namespace quiv::desk::common {

DatePicker::DatePicker(const QString &displayFormat, QWidget *parent, bool canBeEmpty)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    if (canBeEmpty) {
        box = new QCheckBox(this);
        box->setToolTip(QStringLiteral("Date set"));
        row->addWidget(box);
        // Follows clicked, which setChecked() does not emit. Since setValue() is silent, the
        // signal is sent here, once.
        connect(box, &QCheckBox::clicked, this, [this](bool on) {
            if (m_setting)
                return;
            setValue(on ? QDateTime::currentDateTime() : QDateTime());
            emit edited(value());
        });
    }
    edit = new QDateTimeEdit(this);
    edit->setDisplayFormat(displayFormat);
    // A format starting with "hh" shows a time first and gets no calendar.
    edit->setCalendarPopup(!displayFormat.startsWith(QLatin1String("hh")));
    edit->setMinimumDateTime(QDateTime(QDate(1753, 1, 1), QTime(0, 0)));
    // Shown in place of the minimum date, so a picker without a date looks blank.
    edit->setSpecialValueText(QStringLiteral(" "));
    row->addWidget(edit, 1);
    setFocusProxy(edit);
    connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_setting && (!box || box->isChecked()))
            emit edited(value());
    });
    setValue(canBeEmpty ? QDateTime() : QDateTime(QDate::currentDate(), QTime(0, 0)));
}

void DatePicker::setValue(const QDateTime &value)
{
    QScopedValueRollback guard(m_setting, true);
    if (!box) {
        if (value.isValid())
            edit->setDateTime(value);
        return;
    }
    box->setChecked(value.isValid());
    edit->setEnabled(value.isValid());
    // Without a date the editor rests on its minimum, which displays as the blank text above.
    edit->setDateTime(value.isValid() ? value : edit->minimumDateTime());
}

QDateTime DatePicker::value() const
{
    return !box || box->isChecked() ? edit->dateTime() : QDateTime();
}

} // namespace quiv::desk::common
