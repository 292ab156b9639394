#pragma once

#include <QLoggingCategory>

// Programming errors ("cannot happen" branches) are reported and recovered from, not crashed on:
//
//     QUIV_ASSERT(row < count, return Variant());
//
// When the condition is false the place goes to the journal (category "quiv.diag", critical)
// and the action runs, usually a return with a harmless value. QUIV_CHECK only reports.
namespace quiv::diag {

inline const QLoggingCategory &category()
{
    static const QLoggingCategory c("quiv.diag");
    return c;
}

inline void reportBroken(const char *condition, const char *file, int line, const char *function)
{
    qCCritical(category(), "SOFT ASSERT: \"%s\" in %s:%d (%s)", condition, file, line, function);
}

} // namespace quiv::diag

#define QUIV_ASSERT(condition, action)                                                             \
    if (Q_LIKELY(condition)) {                                                                     \
    } else {                                                                                       \
        ::quiv::diag::reportBroken(#condition, __FILE__, __LINE__, Q_FUNC_INFO);                   \
        action;                                                                                    \
    }                                                                                              \
    do {                                                                                           \
    } while (false)

#define QUIV_CHECK(condition) QUIV_ASSERT(condition, (void)0)
