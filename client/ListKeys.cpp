/*
 * Passes one key press to the type-ahead matcher, first as a key code and then as a character.
 */
#include "client/ListKeys.h"

#include "grid/clsExtendedMatching.h"

#include <QKeyEvent>

namespace quiv::client {

bool feedTypeAhead(grid::clsExtendedMatching &typeAhead, const QKeyEvent &key,
                   const std::function<void(int character)> &press)
{
    typeAhead.ProcessKeycode(grid::clsExtendedMatching::keyCodeOf(key.key()));
    const QString text = key.text();
    if (text.isEmpty())
        return false;
    // toUcs4 joins a surrogate pair into one code point; only the first of the text is used.
    const char32_t ch = text.toUcs4().value(0);
    if (ch == 8 || ch == 27) {
        press(int(ch));
        return false;
    }
    if (ch < 32 || ch == 127)
        return false;
    press(int(ch));
    return true;
}

} // namespace quiv::client
