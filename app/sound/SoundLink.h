#pragma once
// CSoundLink: the move sounds and spoken announcements in the program, by
// the settings "Sound effects", "Announce move" and the DGT board's port.

#include "app/state/AppState.h"
#include "peripherals/sound/MoveSoundOutput.h"
#include "platform/Sound.h"
#include "rules/Move.h"
#include "rules/Position.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class CSoundLink {
public:
    // `sink` (null: silent) must outlive the link; the words are the files
    // of `wordFolder`.
    CSoundLink(const CAppState& app, ISoundSink* sink, std::filesystem::path wordFolder);

    // The board shows a move; NoMove: a drag that made no move.
    void playMoveSound(CMove move);
    // Right after a move was made, before the board shows it: its SAN as
    // the game recorded it and the position it made.
    void announceMove(CMove move, std::string_view san, const CPosition& after);
    void announceGameState(CMove move, const CPosition& after);
    // A move of a replay or of training about to be shown.
    void announceMoveFull(CMove move);
    // A move that is not shown after its words (a hint, a threat).
    void announceNow(CMove move);

    // Every word of the announcements has its file.
    bool wordsInstalled() const { return m_output.announcer().words().complete(); }
    // What was played since the last call (clips, "default", words), after
    // the words still to come; for the script driver.
    std::vector<std::string> takePlayed();

private:
    class CSilentSink final : public ISoundSink {
    public:
        void playClip(std::string_view) override { }
        bool playFileSync(const std::filesystem::path&) override { return false; }
        void playDefault() override { }
    };
    CMoveSoundOutput::Settings settings() const;

    const CAppState& m_app;
    CSilentSink m_silent;
    CMoveSoundOutput m_output;
};

} // namespace qm
