/*
 * Connects the program's settings to the move sound output. Each call reads the current settings
 * for sound on, announce mode and whether a DGT port is set, and passes them with the move, so a
 * changed option takes effect on the next move. A null sink is replaced by an internal silent
 * sink, and the output is always given a real one.
 */
#include "app/sound/SoundLink.h"

namespace qm {

CSoundLink::CSoundLink(const CAppState& app, ISoundSink* sink, std::filesystem::path wordFolder)
    : m_app(app)
    , m_output(sink ? *sink : m_silent, CWordFolder(std::move(wordFolder)))
{
}

CMoveSoundOutput::Settings CSoundLink::settings() const
{
    return {m_app.general.sound != 0, announceModeFromSetting(m_app.general.announce), m_app.general.dgtPort != 0};
}

void CSoundLink::playMoveSound(CMove move)
{
    m_output.moveShown(move, m_app.general.sound != 0);
}

void CSoundLink::announceMove(CMove move, std::string_view san, const CPosition& after)
{
    // The game-end test makes and takes back moves: on a copy.
    CPosition position = after;
    m_output.announceMove(move, san, position, settings());
}

void CSoundLink::announceGameState(CMove move, const CPosition& after)
{
    CPosition position = after;
    m_output.announceGameState(move, position, settings());
}

void CSoundLink::announceMoveFull(CMove move)
{
    m_output.announceMoveFull(move, settings());
}

void CSoundLink::announceNow(CMove move)
{
    m_output.announceNow(move, settings());
}

std::vector<std::string> CSoundLink::takePlayed()
{
    // Longer than any announcement: seven words of at most 1.5 s.
    return m_output.takePlayed(std::chrono::seconds(15));
}

} // namespace qm
