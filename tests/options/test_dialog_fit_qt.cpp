// Every dialog fits the handheld screen it opens on: the options sheet (the
// compact pages on the square screen), "Levels...", "Add line" with long
// lines, the position editor's board page, and a message box, each measured while it is open on Qt's
// offscreen platform, on the narrow, the wide and the square screen.
#include "app/editor/PositionEditor.h"
#include "app/flow/LineDialogForms.h"
#include "app/levels/LevelsDialog.h"
#include "app/options/OptionsDialog.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/qt/QtDialogs.h"
#include "tests/common/QtApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

using namespace qm;

namespace {

// Measures the first modal dialog that opens and closes it.
class CMeasure {
public:
    CMeasure()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            size = modal->size();
            modal->close();
        });
        m_timer.start(20);
    }
    QSize size;

private:
    QTimer m_timer;
};

TEST(DialogFit, NoDialogIsLargerThanTheScreen)
{
    for (const QSize screen : {QSize(240, 320), QSize(320, 240), QSize(240, 240)}) {
        SCOPED_TRACE(std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
        QWidget parent;
        parent.resize(screen);
        CQtDialogs dialogs(&parent, "missing-help.htm");
        const auto fits = [&](const char* what, const std::function<void()>& open) {
            SCOPED_TRACE(what);
            CMeasure measure;
            open();
            ASSERT_TRUE(measure.size.isValid());
            EXPECT_LE(measure.size.width(), screen.width());
            EXPECT_LE(measure.size.height(), screen.height());
        };
        fits("options", [&] {
            CGeneralSettings settings;
            OptionsChoices choices;
            choices.compact = screen == QSize(240, 240);
            choices.hashLimitKb = 1 << 20;
            choices.engines = {"QuillEngine 1.0", "Stockfish 15.1"};
            choices.engineName = "QuillEngine 1.0";
            COptionsSheet sheet(settings, choices, 0);
            dialogs.formDialog(sheet.form());
        });
        fits("levels", [&] {
            CLevelsSheet sheet{CLevel()};
            dialogs.formDialog(sheet.form());
        });
        fits("add line", [&] {
            CLineDialogForms lines(dialogs);
            lines.newLine({"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7", "1. d4 d5 2. c4"}, "Nf3", 0);
        });
        fits("setup board", [&] {
            CManualClock clock;
            const Size size{screen.width(), screen.height()};
            CHeadlessWindow window(size, 26, clock);
            CGeneralSettings settings;
            IBoardClient client;
            CBoardView view(window, settings, client);
            view.selectLayout(0, 1);
            CPosition position;
            position.setStartPosition();
            const Size area = boardPageClient(view, window.clientSize());
            CEditorBoardPage page(view, position, position.writeFen(), area);
            dialogs.canvasDialog({"121", "Setup board", "SetupBoard", {0, 0}, area}, page);
        });
        fits("message", [&] {
            dialogs.messageBox("Our of memory. Couldn\u00b4t load '/a/rather/long/path/of/an/engine/Stockfish.qme'.",
                "Quillmarsh", Buttons::OkCancel, BoxIcon::Error);
        });
    }
}

} // namespace
