#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/common/SelectedForm.h"
#include "desk/products/recall/RecallLogic.h"

#include <array>

namespace quiv::desk::products::recall {

// A date that may be empty: the tick says whether there is one.
class RecallDatePicker : public QWidget
{
    Q_OBJECT
public:
    explicit RecallDatePicker(QWidget *parent = nullptr);

    void setValue(const QDate &value); // invalid: no date
    QDate value() const;

    QCheckBox *box = nullptr;
    QDateEdit *edit = nullptr;

signals:
    void edited();
};

// "Recall Maintenance": one recall above, the scanning station below. Layout and wiring only;
// RecallLogic does the work. One window serves every recall.
class frmRecallList : public common::ClosingForm<RecallLogic>
{
    Q_OBJECT
public:
    explicit frmRecallList(RecallLogic::Services services, QWidget *parent = nullptr);

    bool Pop_frmForm(const OpenRequest &request);
    // The Pass properties a list hands over, kept as they came.
    const OpenRequest &passed() const { return m_passed; }

    std::array<QLineEdit *, 6> txtFields{};
    QLineEdit *mskFields = nullptr;
    std::array<RecallDatePicker *, 4> DTPFields{};
    std::array<QCheckBox *, 2> chkFields{};
    QWidget *toolBar = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh() override;
    void pull() override;
    After command(int index) override;
    void edited();

    OpenRequest m_passed;
    bool m_filling = false;
};

} // namespace quiv::desk::products::recall
