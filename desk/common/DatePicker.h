#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>

class QCheckBox;
class QDateTimeEdit;

namespace quiv::desk::common {

// A date picker of the entry forms. One that can hold no date has a box beside it that says
// whether there is one; without the box it always holds a date.
class DatePicker : public QWidget
{
    Q_OBJECT

public:
    explicit DatePicker(const QString &displayFormat, QWidget *parent = nullptr,
                        bool canBeEmpty = true);

    void setValue(const QDateTime &value); // invalid: no date (kept as it was without the box)
    QDateTime value() const;

    QCheckBox *box = nullptr; // nullptr for a picker that always holds a date
    QDateTimeEdit *edit = nullptr;

signals:
    // The user changed the date or its box.
    void edited(const QDateTime &value);

private:
    bool m_setting = false;
};

} // namespace quiv::desk::common
