#pragma once

#include "console/setup/SetupServices.h"

class QMdiArea;

namespace quiv::console::setup {

class frmCode;

// The setup catalogue's entry point from the main window's menus: closes an open code form
// (which writes its pending row; when it refuses to close it stays in front and nothing else
// happens), then opens the code form configured for the key, or the agency statistics groups
// window for its key.
void ShowCodeForm(QMdiArea &mdi, const QString &key, const SetupServices &services);

// The code merge window ("&Clean Up Codes").
void ShowCleanUp(QMdiArea &mdi, const SetupServices &services);

// The open code form of the area, if any.
frmCode *openCodeForm(QMdiArea &mdi);

} // namespace quiv::console::setup
