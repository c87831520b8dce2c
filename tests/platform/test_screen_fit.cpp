// The screen a desktop window shows: the largest picture of a screen at a
// whole factor, centred; a turned or exact window keeps its screen.
#include "platform/ScreenFit.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

const std::vector<Size> Small = {{240, 320}, {320, 240}, {240, 240}};
const std::vector<Size> Vga = {{480, 640}, {640, 480}, {480, 480}};

TEST(ScreenFit, TheLargestPictureAtAWholeFactorCentred)
{
    // Each case holds the window size, the screens on offer, the current screen and the expected
    // fit. In the 1280 x 1000 case, 320 x 240 times 4 is 1280 x 960, larger than 240 x 320 times 3
    // (720 x 960) or the square times 4 (960 x 960). It is centred at (0, (1000 - 960) / 2) = (0,
    // 20).
    const struct {
        const char* name;
        Size window;
        const std::vector<Size>& screens;
        Size current;
        ScreenFit expected;
    } cases[] = {
        {"the screen's own size", {240, 320}, Small, {240, 320}, {{240, 320}, 1, {0, 0}}},
        {"turned by the desktop", {320, 240}, Small, {240, 320}, {{320, 240}, 1, {0, 0}}},
        {"a little larger: centred", {250, 330}, Small, {240, 320}, {{240, 320}, 1, {5, 5}}},
        {"1280 x 1000", {1280, 1000}, Small, {240, 320}, {{320, 240}, 4, {0, 20}}},
        {"1280 x 1000, VGA", {1280, 1000}, Vga, {480, 640}, {{640, 480}, 2, {0, 20}}},
        {"a square window", {1000, 970}, Small, {240, 320}, {{240, 240}, 4, {20, 5}}},
        {"VGA in a tall window", {760, 1000}, Vga, {480, 640}, {{480, 640}, 1, {140, 180}}},
        {"equal pictures keep the current side", {700, 700}, Small, {240, 320}, {{240, 320}, 2, {110, 30}}},
        {"... either side", {700, 700}, Small, {320, 240}, {{320, 240}, 2, {30, 110}}},
        {"nothing fits: the current screen, clipped", {200, 200}, Small, {240, 320}, {{240, 320}, 1, {0, 0}}},
    };
    for (const auto& c : cases) {
        // At 700 x 700, portrait and landscape times 2 give equal areas (480 x 640 and 640 x 480),
        // so the current screen wins; the square times 2 is only 480 x 480.
        const ScreenFit fit = fitScreen(c.window, c.screens, c.current);
        EXPECT_EQ(fit.screen, c.expected.screen) << c.name;
        EXPECT_EQ(fit.scale, c.expected.scale) << c.name;
        EXPECT_EQ(fit.origin, c.expected.origin) << c.name;
    }
}

} // namespace
