#pragma once

#include "desk/common/LogicForm.h"
#include "desk/common/WindowRegistration.h"

#include <QLatin1String>

#include <utility>

namespace quiv::desk::common {

// A logic form whose closing questions are its logic's own Form_Unload(), as most forms' are:
//
//     class frmLogTransfer : public common::ClosingForm<TransferLogic>
//
// The form's constructor hands its arguments on as to LogicForm: ClosingForm(std::move(services),
// name, caption, lifetime, parent).
template<class Logic>
class ClosingForm : public LogicForm<Logic>
{
protected:
    using LogicForm<Logic>::LogicForm;

    bool unload() override { return this->m_logic.Form_Unload(); }
};

// A closing form that one window serves for every record: its opener opens the opener's record
// (`request.selected`) through the logic's open() as the step "<form name>.Pop_frmForm", and a
// refused opening hides the window. registerSelectedWindow() registers it.
template<class Logic>
class SelectedForm : public ClosingForm<Logic>
{
public:
    bool Pop_frmForm(const OpenRequest &request)
    {
        return this->openSelected(this->formName() + QLatin1String(".Pop_frmForm"), request);
    }

protected:
    using ClosingForm<Logic>::ClosingForm;
};

// The one window of `Form` for the program run, registered under `name`: made by `make` at its
// first opening and opened by the form's Pop_frmForm(request). Called once a form, at start-up;
// the window it gives is the context's.
template<class Form, class Make>
SingleWindow<Form> &registerSelectedWindow(ClientContext &context, const QString &name, Make make)
{
    return registerSingleWindow<Form>(
        context, {name}, std::move(make),
        [](Form &form, const OpenRequest &request) { return form.Pop_frmForm(request); });
}

} // namespace quiv::desk::common
