/*
 * Picks, among the candidate screen sizes, the one whose whole-factor enlargement covers most of
 * the window, and centres it.
 */
#include "platform/ScreenFit.h"

#include <algorithm>

namespace qm {

ScreenFit fitScreen(Size window, const std::vector<Size>& screens, Size current)
{
    const auto area = [](Size s) { return static_cast<long long>(s.width) * s.height; };
    // A zero best picture lets the first screen that fits win; when none fits, current at factor 1
    // is returned unchanged.
    ScreenFit best{current, 1, {}};
    long long bestPicture = 0;
    for (const Size s : screens) {
        if (s.width <= 0 || s.height <= 0)
            continue;
        // Window 500x700 and screen 240x320 give min(2, 2) = 2 and origin (10, 30).
        const int scale = std::min(window.width / s.width, window.height / s.height);
        if (scale < 1)
            continue;
        const long long picture = area(s) * scale * scale;
        const bool better = picture > bestPicture
            || (picture == bestPicture
                && (area(s) > area(best.screen) || (area(s) == area(best.screen) && s == current)));
        if (better) {
            best = {s, scale, {(window.width - s.width * scale) / 2, (window.height - s.height * scale) / 2}};
            bestPicture = picture;
        }
    }
    return best;
}

} // namespace qm
