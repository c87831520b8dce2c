#pragma once
// The part of the scripted driver that is the same on every platform: pen
// input goes to the platform's window as the desktop would send it (so the
// window's own pen handling runs), keys and commands to the main frame as
// the window would send them; printing reads the program and its features,
// settings the application state. A feature's own script lines are
// answered here.

#include "app/program/Program.h"
#include "app/shell/Script.h"
#include "platform/PenPress.h"

namespace qm {

class CProgramScriptTarget : public IScriptTarget {
public:
    explicit CProgramScriptTarget(CProgram& program)
        : m_program(program)
        , m_frame(program.frame())
    {
    }

    void tap(Point p) override;
    void drag(Point from, Point to) override;
    void hold(Point p) override;
    void press(Point p) override;
    void move(Point p) override;
    void release(Point p) override;
    void key(Key k) override;
    void command(int id) override;
    std::string fen() override;
    std::string pgn() override;
    std::string status() override;
    std::string title() override;
    std::string sounds() override;
    std::string level() override;
    std::string database() override;
    std::string dgt() override;
    std::string dgtEvents() override;
    std::string engine() override;
    bool waitEngine(int ms) override;
    bool setSetting(const std::string& name, const std::string& value, std::string& error) override;
    void quit() override { m_frame.onCommand(40001); }

protected:
    // Before pen input, a key or a command: what the last input left open on
    // the screen and would take the pen (a popup menu) is closed.
    virtual void beforeInput() { }
    // Lets the window process what the input caused (painting, timers due now).
    virtual void settle() = 0;
    // One step of the pen, sent to the window at a client point.
    virtual void pen(PenStep step, Point p) = 0;
    // Nothing animates, replays or searches (what wait-idle waits for).
    bool idle() const;
    // The engine has played its move or has nothing to do (see wait-engine).
    bool engineSettled() const;
    CProgram& m_program;
    CMainFrame& m_frame;
};

// Changes one general setting in memory, by its stored name, with the range
// rules the settings store applies when reading. False for an unknown name
// or a value of the wrong kind.
bool setGeneralSetting(
    CGeneralSettings& general, const std::string& name, const std::string& value, std::string& error);

} // namespace qm
