#pragma once

#include "desk/queries/QueryFieldsLogic.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace quiv::desk::queries {

// A date-and-time picker with its tick: unticked, it holds no date.
class CheckedDateTime : public QWidget
{
    Q_OBJECT

public:
    explicit CheckedDateTime(const QTime &startTime, QWidget *parent = nullptr);

    std::optional<QDateTime> value() const;
    void setValue(const std::optional<QDateTime> &value);

    QCheckBox *tick = nullptr;
    QDateTimeEdit *edit = nullptr;
};

// "Query Fields": the display columns and run-time ranges of a user query, one row per column
// of its view, in a scrolling area. The opener sets PassUserQuery, calls Form_Load (false: the
// window has nothing to show, told) and shows it modally; PassOKPaintQuery() then says whether
// "&OK" wrote new rows, after which the query runs again.
class frmQueryFields : public QDialog
{
    Q_OBJECT

public:
    explicit frmQueryFields(UserQueryServices services, QWidget *parent = nullptr);

    QString PassUserQuery;
    bool PassOKPaintQuery() const { return m_logic.PassOKPaintQuery(); }
    QueryFieldsLogic &logic() { return m_logic; }

    bool Form_Load();
    // 0 "&OK", 1 "&Cancel".
    void cmdAction_Click(int index);

    // The controls of one row; those its column's kind has no use for are nullptr.
    struct Row
    {
        QCheckBox *display = nullptr;
        QLineEdit *fromText = nullptr;
        QLineEdit *toText = nullptr;
        QComboBox *fromList = nullptr; // data list or choice combo
        QComboBox *toList = nullptr;
        CheckedDateTime *fromDate = nullptr;
        CheckedDateTime *toDate = nullptr;
    };
    QList<Row> rows;
    QScrollArea *Picture1 = nullptr;
    std::array<QPushButton *, 2> cmdAction{};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void buildRows();
    void watchWheel(QWidget *control);
    void readRows();
    void restorePlace();
    void savePlace() const;

    QueryFieldsLogic m_logic;
    QWidget *Picture2 = nullptr;
};

} // namespace quiv::desk::queries
