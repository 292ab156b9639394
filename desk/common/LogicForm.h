#pragma once

#include "desk/common/EntryForm.h"

#include <utility>

namespace quiv::desk::common {

// An entry form that owns its logic: the logic is made from its services before any widget of
// the form, answers the base's entryLogic(), and stays reachable as logic() for the form's
// openers and tests. The form itself declares Q_OBJECT and its own hooks:
//
//     class frmBOM : public common::LogicForm<BOMLogic>
//     {
//         Q_OBJECT
//     public:
//         explicit frmBOM(BOMLogic::Services services, QWidget *parent = nullptr);
//         ...
//     };
//
//     frmBOM::frmBOM(BOMLogic::Services services, QWidget *parent)
//         : LogicForm(std::move(services), QStringLiteral("frmBOM"), caption,
//                     Lifetime::Closes, parent)
template<class Logic>
class LogicForm : public EntryForm
{
public:
    Logic &logic() { return m_logic; }

protected:
    LogicForm(typename Logic::Services services, const QString &name, const QString &caption,
              Lifetime lifetime, QWidget *parent = nullptr, Qt::WindowFlags flags = {})
        : EntryForm(name, caption, lifetime, parent, flags), m_logic(std::move(services))
    {}

    EntryLogic &entryLogic() override { return m_logic; }

    // The logic's opening of the opener's record (`request.selected`) as the step `name`; a
    // refused opening hides the form. True when the form is to be shown.
    bool openSelected(const QString &name, const OpenRequest &request)
    {
        bool shown = false;
        step(name, [&] { shown = m_logic.open(request.selected); });
        if (!shown)
            hideForm();
        return shown;
    }

    Logic m_logic;
};

} // namespace quiv::desk::common
