#pragma once

#include "desk/common/ClientContext.h"
#include "desk/common/EntryForm.h"

#include <initializer_list>
#include <utility>

namespace quiv::desk::common {

// The one window of `Form` that the context keeps for the run, opened by `names`: made by `make`
// at its first opening and asked by `open` to open each request (by default the form's
// open(request)). Called once a form, at start-up; the window it gives is the context's.
template<typename Form>
SingleWindow<Form> &registerSingleWindow(
    ClientContext &context, std::initializer_list<QString> names,
    typename SingleWindow<Form>::Make make,
    typename SingleWindow<Form>::Open open = [](Form &form, const OpenRequest &request) {
        return form.open(request);
    })
{
    return context.registration<SingleWindow<Form>>([&] {
        return new SingleWindow<Form>{context, names, std::move(make), std::move(open)};
    });
}

// A new window of `Form` at each opening by `names`, made by `make` for the request and asked by
// `open` to open it (by default the form's open(request)); one that refuses is deleted. Called
// once a form, at start-up.
template<typename Form>
void registerEachOpening(
    ClientContext &context, std::initializer_list<QString> names,
    typename EachOpening<Form>::Make make,
    typename EachOpening<Form>::Open open = [](Form &form, const OpenRequest &request) {
        return form.open(request);
    })
{
    context.registration<EachOpening<Form>>([&] {
        return new EachOpening<Form>{context, names, std::move(make), std::move(open)};
    });
}

} // namespace quiv::desk::common
