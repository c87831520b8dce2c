#pragma once
// Training: tactical positions from a PGN database presented one after
// another. The user must find the moves stored in each game (child 0 of each
// node, or a variation not marked "?", "??" or "?!"); the program plays the
// stored replies; where training stopped is remembered in the settings
// (LastTrainingsDatabase, LastPositionOfTraining) for the next session.
//
// CTraining holds the flag and the flow; the program supplies the rest
// through ITrainingHost and the message boxes through IDialogs.

#include "platform/Dialogs.h"
#include "rules/Move.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace qm {

class CGameNode;
class CSettings;

// The training timers of the main window.
inline constexpr int TrainingReplyTimer = 106; // plays the stored reply
inline constexpr int TrainingSolvedTimer = 107; // the solution is complete
inline constexpr int TrainingTimerMs = 100;
inline constexpr const char* TrainingTitle = "Training";
inline constexpr const char* TrainingFileName = "qmtactics.pgn";

enum class TrainingVerdict {
    Accepted, // a stored move: child is the node it leads to
    Wrong, // the position has stored moves, and this is none of them
    NoSolution, // nothing is stored here: the move takes the normal way
};

struct CTrainingJudgement {
    TrainingVerdict verdict = TrainingVerdict::NoSolution;
    const CGameNode* child = nullptr;
};

// Judges a move made at node: the first child's move, or another child's
// move unless that child is marked "?", "??" or "?!".
CTrainingJudgement judgeTrainingMove(const CGameNode& node, CMove move);

// Where the last training stopped; "" and -1 mean nowhere.
struct CTrainingPlace {
    std::string database;
    std::int32_t position = -1;
    bool any() const { return !database.empty() && position >= 0; }
};
CTrainingPlace readTrainingPlace(CSettings& settings);
void storeTrainingPlace(CSettings& settings, const CTrainingPlace& place);

// The training positions in the documents folder.
std::filesystem::path defaultTrainingFile();
// Copies the shipped positions to target when target is absent, never
// over a file that is there (also one made meanwhile). False with the
// reason when the copy failed; true when there was nothing to do.
bool installTrainingFile(const std::filesystem::path& shipped, const std::filesystem::path& target, std::string& error);

class ITrainingHost {
public:
    virtual ~ITrainingHost() = default;
    // Makes the named file the current database (the current one closed and
    // its name cleared first) and refreshes the database view.
    virtual bool openTrainingDatabase(const std::string& name) = 0;
    virtual void clearDatabaseName() = 0;
    // The game selected in the current database moved by step, loaded as
    // the current game; false when nothing was loaded.
    virtual bool loadNeighbourGame(std::int32_t step) = 0;
    virtual bool databaseOpened() const = 0;
    virtual std::string databaseName() const = 0;
    virtual std::int32_t selectedGame() const = 0;
    virtual void startUserClock() = 0;
    virtual void clearUserClock() = 0;
    // Turns the board so that the side to move is at the bottom.
    virtual void turnBoardToSideToMove() = 0;
    virtual void setTrainingChecked(bool on) = 0;
    virtual void repaintStatus() = 0;
    virtual void setTimer(int id, int milliseconds) = 0;
    virtual void killTimer(int id) = 0;
    // Puts the piece of a rejected move back (repaints its squares).
    virtual void repaintMove(CMove move) = 0;
    virtual void requestHint() = 0;
    // Plays the next stored move as the opponent's reply.
    virtual void forwardOne() = 0;
    // An animation runs or a modal dialog is open.
    virtual bool busy() const = 0;
};

class CTraining {
public:
    CTraining(CSettings& settings, IDialogs& dialogs, ITrainingHost& host, std::string defaultFile);

    bool running() const { return m_running; }
    // The "Training" command: stops a running training, else starts one
    // where the last stopped (when the user wants to) or at the beginning of
    // the default file.
    void command();
    void start();
    // nextPosition: the place stored is the position after the selected one.
    void stop(bool nextPosition = false);
    // A user move at node while training runs. Returns true when training
    // took the move (accepted: the caller plays it, and the timers follow;
    // wrong: it was refused); false when it goes the normal way.
    bool userMove(const CGameNode& node, CMove move);
    // Timers 106 and 107; other ids are not training's.
    void timer(int id);

private:
    bool startAt(const std::string& name, std::int32_t position, bool openFirst);

    CSettings& m_settings;
    IDialogs& m_dialogs;
    ITrainingHost& m_host;
    std::string m_defaultFile;
    bool m_running = false;
};

} // namespace qm
