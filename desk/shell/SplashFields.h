#pragma once

namespace quiv::desk {

// The index of the splash form's text box (txtFields): the help comments path the About box shows.
enum SplashText : int {
    kHelpCommentsPath = 0,
};

} // namespace quiv::desk
