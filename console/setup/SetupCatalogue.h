#pragma once

#include <QList>
#include <QString>

namespace quiv::console::setup {

class CodeFormLogic;

// One entry of the setup catalogue: the main window's menu entry and the key it passes.
struct CatalogueKey
{
    const char *menuName;    // mnuSetupGeneral, ...
    const char *menuCaption; // "&General", ...
    const char *key;         // "General", ...
};

// The entries of the Setup menu after "&Foodbank", in menu order, then the Actions menu's
// "&Set A2H PCs in Product".
const QList<CatalogueKey> &catalogueKeys();

// The key that opens the agency statistics groups window instead of the code form.
inline const QString kStatGroupKey = QStringLiteral("AgyStatGroup");

// The key's entry on a fresh code form: its preparation, PassName, PassSQL, the first touch and
// the settings of the loaded grid. False (nothing done) for the statistics groups' key and for
// keys outside the catalogue.
bool configureCodeForm(CodeFormLogic &form, const QString &key);

} // namespace quiv::console::setup
