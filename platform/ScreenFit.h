#pragma once
// How a desktop window shows the handheld screen: one of the screens the
// program draws, enlarged by a whole factor and centred, so that a window
// made larger (maximised, or dragged bigger) shows a larger board instead
// of a screen that no layout row describes.

#include "platform/Geometry.h"

#include <vector>

namespace qm {

struct ScreenFit {
    Size screen;
    int scale = 1;
    Point origin; // the picture's top-left corner in the window
    friend bool operator==(const ScreenFit&, const ScreenFit&) = default;
};

// Of `screens`, the one whose picture at the largest whole factor that fits
// a window of `window` pixels is the largest; equal pictures go to the larger
// screen, then to `current` (a turned screen keeps its side), then to the
// earlier one. The picture is centred. When no screen fits, `current` at
// factor 1 in the top-left corner (the window clips it).
ScreenFit fitScreen(Size window, const std::vector<Size>& screens, Size current);

} // namespace qm
