#pragma once

#include "client/KeptWindows.h"
#include "console/core/WindowHost.h"

#include <QString>

namespace quiv::console {

// Opens the maintenance window the program keeps one of under `name`: the first opening makes
// it with the host's context, puts it into the host and loads it; every opening brings it forward.
template<class Form>
void showLoadedOnce(WindowHost &host, const QString &name)
{
    bool made = false;
    auto *form = host.keptWindows().keep<Form>(
        name, [&host] { return new Form(host.context()); }, &made);
    if (made) {
        host.addChild(form, true);
        form->Form_Load();
    }
    host.bringToFront(form);
}

} // namespace quiv::console
