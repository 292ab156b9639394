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
// write: the table's unique key then refuses the write, which comes back as the refusal `inUse`
// at `focus`. Any other failure is shown, with the pointer back to normal, and comes back as
// nothing.
template<typename Save>
std::optional<std::invoke_result_t<Save &>> saveUnderReference(PgConnection &c,
                                                               const Services &services,
                                                               const QString &inUse,
                                                               const QString &focus, Save &&save)
{
    using Outcome = std::invoke_result_t<Save &>;
    static_assert(std::is_base_of_v<ReferenceSave, Outcome>);
    try {
        return perform(c, std::forward<Save>(save));
    } catch (const DataServerError &e) {
        services.setPointer(false);
        if (e.kind() != ErrorKind::UniqueViolation) {
            showError(services.dlg(), e, Joiner::Quote);
            return std::nullopt;
        }
        Outcome refused;
        refused.refusal = inUse;
        refused.focus = focus;
        return refused;
    }
}

} // namespace quiv::desk::common
