#pragma once
// CMoveSoundOutput: the move sounds and announcements of the program over
// one sound sink, as the game flow and the board ask for them.

#include "peripherals/sound/Announcements.h"
#include "peripherals/sound/Announcer.h"
#include "platform/Sound.h"
#include "rules/Move.h"
#include "rules/Position.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// A move's words wait for its click: the game flow makes the move and asks
// for its announcement before the board shows it (at once, or at the end of
// its animation) with the click. The click of any other move drops what is
// left of an announcement: the game has gone on. Called on the
// user-interface thread; speaking runs on the announcer's own thread.
class CMoveSoundOutput {
public:
    struct Settings {
        bool soundEffects = true;
        AnnounceMode mode = AnnounceMode::Off;
        bool boardConfigured = false; // a DGT board: "Check" is spoken
    };

    // `sink` must outlive the output and take calls from two threads.
    CMoveSoundOutput(ISoundSink& sink, CWordFolder words);

    // The move just made, its SAN as the game recorded it, the position
    // after it: the words of the mode, then the game state.
    void announceMove(CMove move, std::string_view san, CPosition& after, const Settings& settings);
    // The game state alone (a user's move with a DGT board configured).
    void announceGameState(CMove move, CPosition& after, const Settings& settings);
    // The full form of a move about to be shown (a replay, training).
    void announceMoveFull(CMove move, const Settings& settings);
    // Words with no move shown after them (a hint): spoken at once.
    void announceNow(CMove move, const Settings& settings);

    // The board shows `move` (NoMove: a drag that made no move).
    void moveShown(CMove move, bool soundEffects);

    CAnnouncer& announcer() { return m_announcer; }
    const CAnnouncer& announcer() const { return m_announcer; }
    // What was played since the last call, in order: clips ("MOVE5"), the
    // alert ("default") and words (their file names without ".wav"). Waits
    // first, at most `timeout`, for the words still to come.
    std::vector<std::string> takePlayed(std::chrono::milliseconds timeout);

private:
    // Words that wait for the click of `move`; without sound effects there
    // is no click to wait for.
    void speakAfterClick(CMove move, Words words, bool soundEffects);

    // Forwards to the sink and notes what it was given, for takePlayed.
    class CNotingSink final : public ISoundSink {
    public:
        explicit CNotingSink(ISoundSink& sink)
            : m_sink(sink)
        {
        }
        void playClip(std::string_view name) override;
        bool playFileSync(const std::filesystem::path& file) override;
        void playDefault() override;
        std::vector<std::string> take();

    private:
        void note(std::string what);
        ISoundSink& m_sink;
        std::mutex m_mutex;
        std::vector<std::string> m_played;
    };

    CNotingSink m_sink;
    CAnnouncer m_announcer;
    CMove m_waitingFor = NoMove; // the move whose click releases the held words
};

} // namespace qm
