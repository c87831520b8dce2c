// The status area painted with the real fonts: every layout row, pictures in
// the build folder, and no ink outside the status area.

#include "app/status/StatusArea.h"
#include "platform/qt/QtCanvas.h"
#include "tests/common/QtApplication.h"
#include "tests/status/StatusFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qm;
using namespace qm::test;

TEST(StatusPaintQt, EveryLayoutRowWithRealText)
{
    const std::filesystem::path dir = std::filesystem::path(QM_BINARY_DIR) / "status";
    std::filesystem::create_directories(dir);
    constexpr Rgb Board = rgb(0, 128, 0);
    for (int row = 0; row < LayoutCount; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const StatusInput in = busyInput(row, ruyLopez());
        CQtCanvas canvas(in.client.width, in.client.height, Board);
        CStatusArea area;
        area.paint(canvas, in);
        const StatusGeometry g = statusGeometry(row, in.layout, in.client);
        ASSERT_NE(dynamic_cast<const CQtCanvas*>(area.offscreen()), nullptr);

        int outside = 0, black = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                const Rgb p = canvas.pixel(x, y);
                if (!g.area.contains({x, y}))
                    outside += !sameRgb(p, Board);
                else
                    black += sameRgb(p, RgbBlack);
            }
        }
        EXPECT_EQ(outside, 0);
        // Text was rasterised: the clocks and the lines leave a good deal of ink.
        EXPECT_GT(black, 200);
        std::string error;
        EXPECT_TRUE(canvas.snapshot().savePng(dir / ("qt-row" + std::to_string(row) + ".png"), &error)) << error;
    }
}
