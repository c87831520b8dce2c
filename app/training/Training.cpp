/*
 * Runs training mode. It judges user moves against the moves stored in the game tree, installs the
 * positions file, and keeps the place where training stopped in the settings. command either stops
 * a running training or starts one: it asks whether to resume any stored place, and startAt then
 * opens the database, loads the game, starts the user clock and sets m_running. While training
 * runs, userMove arms the reply timer or the solved timer, and timer plays the stored reply or
 * offers the next position. stop kills both timers and stores the database name and the selected
 * game.
 */
#include "app/training/Training.h"

#include "app/settings/GeneralSettings.h"
#include "app/settings/Settings.h"
#include "game/GameNode.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <unistd.h>

namespace qm {

namespace {

// The glyphs that mark a move as no solution: "?", "??", "?!".
bool markedBad(const CGameNode& node)
{
    // These are PGN NAG numbers; any other nag, 0 included, leaves the move acceptable.
    return node.nag == 2 || node.nag == 4 || node.nag == 6;
}

} // namespace

CTrainingJudgement judgeTrainingMove(const CGameNode& node, CMove move)
{
    CTrainingJudgement j;
    // A leaf has nothing stored, so the verdict stays NoSolution and the move goes the normal way.
    if (node.childCount() == 0)
        return j;
    j.verdict = TrainingVerdict::Wrong;
    for (int i = 0; i < node.childCount(); ++i) {
        const CGameNode* c = node.child(i);
        // Child 0 is accepted even when marked bad; later children only when unmarked. A
        // bad-marked match does not end the loop, so a later unmarked child with the same move
        // still accepts it. For children e4 (index 0) and d4 with nag 2, e4 is Accepted and d4
        // Wrong.
        if (c->move == move && (i == 0 || !markedBad(*c))) {
            j.verdict = TrainingVerdict::Accepted;
            j.child = c;
            break;
        }
    }
    return j;
}

CTrainingPlace readTrainingPlace(CSettings& settings)
{
    CTrainingPlace place;
    settings.getString(SettingName::LastTrainingsDatabase, place.database);
    settings.getInt(SettingName::LastPositionOfTraining, place.position);
    return place;
}

void storeTrainingPlace(CSettings& settings, const CTrainingPlace& place)
{
    settings.setString(SettingName::LastTrainingsDatabase, place.database);
    settings.setInt(SettingName::LastPositionOfTraining, place.position);
}

std::filesystem::path defaultTrainingFile()
{
    return documentsFolder() / TrainingFileName;
}

bool installTrainingFile(const std::filesystem::path& shipped, const std::filesystem::path& target, std::string& error)
{
    std::error_code ec;
    // symlink_status counts a link at target as present, even a dangling one, so it is left alone.
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec)))
        return true;
    // Errors are not reported here; a missing folder makes the copy below fail instead.
    std::filesystem::create_directories(target.parent_path(), ec);
    std::random_device random;
    std::filesystem::path temporary = target;
    // A random suffix keeps concurrent installers from sharing one temporary file.
    temporary += ".tmp-" + std::to_string(random());
    // Without options, copy_file fails when the temporary name already exists, so no existing file
    // is overwritten.
    if (!std::filesystem::copy_file(shipped, temporary, ec)) {
        error = "Could not copy " + shipped.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    // link() never replaces a file: one made meanwhile stays as it is.
    const int linked = ::link(temporary.c_str(), target.c_str());
    // errno is saved at once, before remove can change it.
    const int reason = errno;
    std::filesystem::remove(temporary, ec);
    // EEXIST means target appeared meanwhile; that counts as success, and that file is kept.
    if (linked != 0 && reason != EEXIST) {
        error = "Could not write " + target.string() + ": " + std::strerror(reason);
        return false;
    }
    return true;
}

CTraining::CTraining(CSettings& settings, IDialogs& dialogs, ITrainingHost& host, std::string defaultFile)
    : m_settings(settings)
    , m_dialogs(dialogs)
    , m_host(host)
    , m_defaultFile(std::move(defaultFile))
{
}

void CTraining::command()
{
    if (m_running) {
        stop();
        // Stopping through the command also clears the user clock; stop alone does not.
        m_host.clearUserClock();
        return;
    }
    CTrainingPlace place = readTrainingPlace(m_settings);
    bool resume = true;
    // With a stored place the user chooses whether to resume. Without one, the default file at
    // position 0 is used without asking, and resume stays true.
    if (place.any()) {
        resume = m_dialogs.messageBox("Do you want to continue your last training session?", TrainingTitle,
                     Buttons::YesNo, BoxIcon::Question)
            == Answer::Yes;
    } else {
        m_dialogs.messageBox(
            "Loading training-positions from qmtactics.pgn!", TrainingTitle, Buttons::Ok, BoxIcon::Information);
        place.database = m_defaultFile;
        place.position = 0;
    }
    // Declining loads with step 0 in the database already open, without opening one.
    if (resume)
        startAt(place.database, place.position, true);
    else
        startAt({}, 0, false);
}

bool CTraining::startAt(const std::string& name, std::int32_t position, bool openFirst)
{
    if (openFirst && !m_host.openTrainingDatabase(name)) {
        m_dialogs.messageBox("Couldn't open last training database", TrainingTitle, Buttons::Ok, BoxIcon::Error);
        // The stored place is reset so the next command does not offer this database again.
        storeTrainingPlace(m_settings, {});
        m_host.clearDatabaseName();
        return false;
    }
    // When no game loads, training does not start and nothing is stored.
    if (!m_host.loadNeighbourGame(position))
        return false;
    m_host.startUserClock();
    start();
    return true;
}

void CTraining::start()
{
    m_running = true;
    m_host.turnBoardToSideToMove();
    m_host.setTrainingChecked(true);
}

void CTraining::stop(bool nextPosition)
{
    m_running = false;
    m_host.killTimer(TrainingReplyTimer);
    m_host.killTimer(TrainingSolvedTimer);
    CTrainingPlace place;
    place.database = m_host.databaseName();
    // With nextPosition the next session starts one game later: selected game 5 stores 6.
    place.position = m_host.selectedGame() + (nextPosition ? 1 : 0);
    storeTrainingPlace(m_settings, place);
    m_host.repaintStatus();
    m_host.setTrainingChecked(false);
}

bool CTraining::userMove(const CGameNode& node, CMove move)
{
    if (!m_running)
        return false;
    const CTrainingJudgement j = judgeTrainingMove(node, move);
    switch (j.verdict) {
    case TrainingVerdict::NoSolution:
        return false;
    case TrainingVerdict::Accepted:
        // A child with no children ends the line, so the solved timer is set; otherwise the reply
        // timer plays the stored answer. false is returned as for a move outside training.
        m_host.setTimer(j.child->childCount() == 0 ? TrainingSolvedTimer : TrainingReplyTimer, TrainingTimerMs);
        return false;
    case TrainingVerdict::Wrong:
        m_host.repaintMove(move);
        if (m_dialogs.messageBox(
                "Sorry wrong move. Do you need help?", TrainingTitle, Buttons::YesNo, BoxIcon::Question)
            == Answer::Yes)
            m_host.requestHint();
        // true: the move is refused and not played.
        return true;
    }
    return false;
}

void CTraining::timer(int id)
{
    if (id == TrainingReplyTimer) {
        // Each timer is killed when it fires, so one setTimer leads to one action.
        m_host.killTimer(id);
        m_host.forwardOne();
        return;
    }
    // While busy, the solved timer keeps running, and the question is asked at a later firing.
    if (id != TrainingSolvedTimer || m_host.busy())
        return;
    m_host.killTimer(id);
    if (m_dialogs.messageBox(
            "Solution found! Continue with next position?", TrainingTitle, Buttons::YesNo, BoxIcon::Question)
        == Answer::Yes) {
        m_host.loadNeighbourGame(+1);
        m_host.startUserClock();
        // Training ends, storing its place, when no database is open after the load.
        if (!m_host.databaseOpened())
            stop();
    } else {
        // Declining stores the next position, so the next session skips the solved one.
        stop(true);
    }
}

} // namespace qm
