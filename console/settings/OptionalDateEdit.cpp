/*
 * Pairs a check box with a date editor to make a box that can be empty. The tick decides whether
 * there is a value; the editor's least date is only how an empty box is drawn. Code fills the box
 * through setValue(), which stays silent, while a tick or a changed date from the user ends in
 * valueEdited(). The flag m_setting tells the two apart. Values are naive on the outside and local
 * time inside the editor.
 */
#include "console/settings/OptionalDateEdit.h"

#include "dataserver/Variant.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QScopedValueRollback>

namespace quiv::console {

OptionalDateEdit::OptionalDateEdit(Kind kind, const QString &displayFormat, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_check(new QCheckBox(this)), m_edit(new QDateTimeEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_check);
    layout->addWidget(m_edit, 1);
    m_check->setToolTip(tr("Untick to leave the box empty"));
    m_edit->setDisplayFormat(displayFormat);
    m_edit->setCalendarPopup(kind != Kind::Time);
    // The least value stands for "no value" and shows as a blank.
    m_edit->setMinimumDateTime(QDateTime(QDate(1753, 1, 1), QTime(0, 0)));
    m_edit->setSpecialValueText(QStringLiteral(" "));
    m_check->installEventFilter(this);
    m_edit->installEventFilter(this);

    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        if (m_setting)
            return;
        // Filling the editor below sets off dateTimeChanged; with the flag raised that stays
        // silent, so one tick sends one valueEdited().
        QScopedValueRollback guard(m_setting, true);
        if (on) {
            // A time box drops the seconds and takes a fixed day: ticked at 14:37:52, it holds
            // 14:37 on 2000-01-01.
            const QDateTime now = nowLocal();
            m_edit->setDateTime(
                m_kind == Kind::Date ? QDateTime(now.date(), QTime(0, 0))
                : m_kind == Kind::Time
                    ? QDateTime(QDate(2000, 1, 1), QTime(now.time().hour(), now.time().minute()))
                    : now);
        }
        showValue(on);
        emit valueEdited();
        if (on)
            m_edit->setFocus();
    });
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_setting)
            emit valueEdited();
    });
    showValue(false);
}

void OptionalDateEdit::showValue(bool has)
{
    m_check->setChecked(has);
    // An empty box is filled through its check box, so that one takes the focus.
    setFocusProxy(has ? static_cast<QWidget *>(m_edit) : m_check);
    // The editor needs both a tick and an enabled outer widget; changeEvent() repeats this test
    // when the outer state changes.
    m_edit->setEnabled(has && isEnabled());
    if (!has)
        m_edit->setDateTime(m_edit->minimumDateTime());
}

void OptionalDateEdit::setValue(const QDateTime &value)
{
    QScopedValueRollback guard(m_setting, true);
    if (value.isValid()) {
        // The editor works in local time; the value is a naive date and time.
        m_edit->setDateTime(QDateTime(value.date(), value.time()));
        showValue(true);
    } else {
        showValue(false);
    }
}

bool OptionalDateEdit::hasValue() const { return m_check->isChecked(); }

QDateTime OptionalDateEdit::value() const
{
    if (!hasValue())
        return {};
    const QDateTime d = m_edit->dateTime();
    switch (m_kind) {
    case Kind::Date:
        return naiveDateTime(d.date());
    case Kind::Time:
        return naiveDateTime(QDate(2000, 1, 1), QTime(d.time().hour(), d.time().minute()));
    case Kind::DateTime:
        return naiveDateTime(d.date(), d.time());
    }
    return {};
}

bool OptionalDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    // The constructor filters both children, so a press on either lands here; it is reported and
    // still goes on to its target.
    if (event->type() == QEvent::MouseButtonPress && isEnabled())
        emit clicked();
    return QWidget::eventFilter(watched, event);
}

void OptionalDateEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        m_edit->setEnabled(isEnabled() && m_check->isChecked());
    QWidget::changeEvent(event);
}

} // namespace quiv::console
