#pragma once
// IShellHost: what the main frame asks of the program around it, grouped by
// the start-up step, window event or exit step that asks. Every function has
// a default that does nothing (or answers "no"), as for a program without
// the feature; the program (CProgram) overrides what its features answer.

#include "platform/Canvas.h"
#include "platform/Geometry.h"
#include "platform/Window.h"

#include <string>

namespace qm {

class IShellHost {
public:
    virtual ~IShellHost() = default;

    // ---- Start-up, in the order of the steps ----
    // "main window": the window exists (not shown yet); the features that
    // need it are made here.
    virtual void windowCreated(IWindowHost&) { }
    // "engine link and timer 100": the engine's callback record and events.
    virtual void prepareEngineLink() { }
    // "command line": a PGN file named on the command line (also when a
    // second start hands one over).
    virtual void openPgnFile(const std::string&) { }
    // "board bitmaps".
    virtual void loadBoardBitmaps() { }
    // "databases".
    virtual void createDatabases() { }
    // "autosaved game".
    virtual void restoreAutosavedGame() { }
    // "dgt board", when a DGT port is set.
    virtual void startDgt() { }
    // "engine": loads the engine named in the settings; false ends the
    // program. Without an engine library the program is a board for two.
    virtual bool loadEngine() { return true; }
    // "engine", and again after a hibernate ended the thread.
    virtual void startEngineThread() { }

    // ---- Window events while the program runs ----
    // Board and status drawing into the client area.
    virtual void paint(CCanvas&, const Rect&) { }
    virtual void pointerDown(Point) { }
    virtual void pointerMove(Point) { }
    virtual void pointerUp(Point) { }
    // Whether a hold at the client point goes to holdOnBoard (move input);
    // elsewhere it opens the popup menu. holdOnBoard answers whether the
    // hold was a gesture after all (it opened a menu); a hold on the squares
    // is none, so the press goes on as a slow tap or drag.
    virtual bool isOnBoard(Point) { return false; }
    virtual bool holdOnBoard(Point) { return false; }
    // The tool buttons of the current layout row (after start-up and every
    // size change) and the drawing of one of them.
    virtual void createToolbarButtons() { }
    virtual void drawToolButton(int /*id*/, CCanvas&, bool /*pressed*/) { }

    // ---- Timers (ids in board/Commands.h) ----
    virtual void repaintStatus() { } // 100, clocks and engine output
    virtual void animationStep() { } // 102
    virtual void replayStep() { } // 103, while a replay runs
    virtual void pollDgt() { } // 105
    virtual void trainingMove() { } // 106
    virtual void trainingSolved() { } // 107
    // A timer the frame does not know: a feature's own.
    virtual void featureTimer(int /*id*/) { }

    // ---- What the frame asks while it runs ----
    // A move animation runs: the one-shot timers wait for its end.
    virtual bool animationRunning() const { return false; }
    virtual bool replayRunning() const { return false; }
    // The GUI book's short name for the about box.
    virtual std::string bookShortName() const { return "none"; }
    // Help and exit stop a running replay.
    virtual void stopReplay() { }

    // ---- Exit, in this order (the frame also ends the replay first) ----
    virtual void stopSearch() { }
    virtual void tellEngineThreadToEnd() { }
    virtual void stopTraining() { }
    // At the closing animation's step before last.
    virtual void autosave() { }
    virtual void waitForEngineThread() { }
    virtual void closeDgt() { }
    // After the event loop.
    virtual void deleteDatabases() { }
};

} // namespace qm
