#pragma once

#include <QDateTime>
#include <QWidget>

class QCheckBox;
class QDateTimeEdit;

namespace quiv::console {

// A date, date-and-time or time box that may hold no value: a check box in front says whether
// it holds one; unticked, the box shows nothing.
class OptionalDateEdit : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Date, DateTime, Time };

    OptionalDateEdit(Kind kind, const QString &displayFormat, QWidget *parent = nullptr);

    // An invalid value empties the box.
    void setValue(const QDateTime &value);
    QDateTime value() const;
    bool hasValue() const;

    QCheckBox *checkBox() const { return m_check; }
    QDateTimeEdit *editor() const { return m_edit; }

signals:
    // The user changed the value (or took it away).
    void valueEdited();
    // The user pressed the mouse on the box.
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showValue(bool has);

    Kind m_kind;
    QCheckBox *m_check;
    QDateTimeEdit *m_edit;
    bool m_setting = false;
};

} // namespace quiv::console
