#pragma once

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "desk/common/Services.h"

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace quiv::desk::common {

// What a save of a record kept under its own reference brings back: a refusal to show with the
// field the cursor goes to, or the reference it wrote and the record's key.
struct ReferenceSave
{
    QString refusal;
    QString focus;
    QString reference;
    long id = 0;
};

// Runs `save` as one unit of work on `c` and gives back what it returned. The save tests its
// reference itself, but another workstation may write the same one between that test and this
// write: the table's unique key then refuses the write, as the refusal `inUse` at `focus`. A
// refusal, the save's own or the key's, is told through `refuse` (the text and the field) and
// comes back as nothing; any other failure is shown, with the pointer back to normal, and comes
// back as nothing too.
template<typename Save, typename Refuse>
std::optional<std::invoke_result_t<Save &>>
saveUnderReference(PgConnection &c, const Services &services, const QString &inUse,
                   const QString &focus, Save &&save, Refuse &&refuse)
{
    using Outcome = std::invoke_result_t<Save &>;
    static_assert(std::is_base_of_v<ReferenceSave, Outcome>);
    std::optional<Outcome> out;
    try {
        out = perform(c, std::forward<Save>(save));
    } catch (const DataServerError &e) {
        services.setPointer(false);
        if (e.kind() != ErrorKind::UniqueViolation) {
            showError(services.dlg(), e, Joiner::Quote);
            return std::nullopt;
        }
        out.emplace();
        out->refusal = inUse;
        out->focus = focus;
    }
    if (!out->refusal.isEmpty()) {
        refuse(out->refusal, out->focus);
        return std::nullopt;
    }
    return out;
}

} // namespace quiv::desk::common
