/*
 * Wraps the sink in a noting sink that records each clip, word and alert before forwarding it, and
 * the announcer plays through that wrapper, so takePlayed reports what was heard in order. The
 * announce calls build words and, with sound effects on, hold them for the move's click. moveShown
 * plays the click, then releases the held words, or cancels them when a different move is shown.
 */
#include "peripherals/sound/MoveSoundOutput.h"

#include "peripherals/sound/MoveSounds.h"

#include <utility>

namespace qm {

void CMoveSoundOutput::CNotingSink::note(std::string what)
{
    // Locked because clips are noted on the user-interface thread and words on the announcer's
    // thread.
    std::lock_guard lock(m_mutex);
    m_played.push_back(std::move(what));
}

void CMoveSoundOutput::CNotingSink::playClip(std::string_view name)
{
    note(std::string(name));
    m_sink.playClip(name);
}

bool CMoveSoundOutput::CNotingSink::playFileSync(const std::filesystem::path& file)
{
    // The file name without its extension: "Knight.wav" is noted as "Knight".
    note(file.stem().string());
    return m_sink.playFileSync(file);
}

void CMoveSoundOutput::CNotingSink::playDefault()
{
    note("default");
    m_sink.playDefault();
}

std::vector<std::string> CMoveSoundOutput::CNotingSink::take()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_played, {});
}

// m_sink is declared before m_announcer, so the noting sink exists before the announcer's thread
// can use it.
CMoveSoundOutput::CMoveSoundOutput(ISoundSink& sink, CWordFolder words)
    : m_sink(sink)
    , m_announcer(m_sink, std::move(words))
{
}

void CMoveSoundOutput::speakAfterClick(CMove move, Words words, bool soundEffects)
{
    // An empty list leaves m_waitingFor and the words already queued untouched.
    if (words.empty())
        return;
    if (soundEffects) {
        m_waitingFor = move;
        m_announcer.announceHeld(std::move(words));
    } else {
        m_waitingFor = NoMove;
        m_announcer.announce(std::move(words));
    }
}

void CMoveSoundOutput::announceMove(CMove move, std::string_view san, CPosition& after, const Settings& settings)
{
    Words words = moveWords(move, san, settings.mode);
    // The game-state words follow the move's words in one announcement, so a later announcement
    // replaces both together.
    for (std::string& w : gameStateWords(move, after, settings.mode, settings.boardConfigured))
        words.push_back(std::move(w));
    speakAfterClick(move, std::move(words), settings.soundEffects);
}

void CMoveSoundOutput::announceGameState(CMove move, CPosition& after, const Settings& settings)
{
    speakAfterClick(move, gameStateWords(move, after, settings.mode, settings.boardConfigured), settings.soundEffects);
}

void CMoveSoundOutput::announceMoveFull(CMove move, const Settings& settings)
{
    speakAfterClick(move, moveFullWords(move, settings.mode), settings.soundEffects);
}

void CMoveSoundOutput::announceNow(CMove move, const Settings& settings)
{
    Words words = moveFullWords(move, settings.mode);
    if (!words.empty()) {
        m_waitingFor = NoMove;
        m_announcer.announce(std::move(words));
    }
}

void CMoveSoundOutput::moveShown(CMove move, bool soundEffects)
{
    // NoMove has its from-square off the board, so it neither cancels nor releases.
    const bool announced = onBoard(move.from) && move == m_waitingFor;
    // Another move on the board: what is left to say of the last one is stale.
    if (onBoard(move.from) && !announced)
        m_announcer.cancel();
    playMoveSound(m_sink, move, soundEffects);
    if (announced) {
        m_waitingFor = NoMove;
        // Released after playMoveSound, so the held words begin only after the click has been
        // started.
        m_announcer.release();
    }
}

std::vector<std::string> CMoveSoundOutput::takePlayed(std::chrono::milliseconds timeout)
{
    // The result is ignored: after a timeout, whatever has been noted so far is returned.
    m_announcer.waitIdle(timeout);
    return m_sink.take();
}

} // namespace qm
