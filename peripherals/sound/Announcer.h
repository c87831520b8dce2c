#pragma once
// CAnnouncer: speaks announcements, one word file after the other, on a
// thread of its own, so the user-interface thread never waits for speech.

#include "peripherals/sound/Announcements.h"
#include "peripherals/sound/WordFolder.h"
#include "platform/Sound.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace qm {

// Each word plays through ISoundSink::playFileSync, so a word begins when
// the sound before it (a move's click, the word before) has ended. A new
// announcement replaces the one in progress: the words of the old one not
// yet begun are dropped; the word playing is left to end (or to be cut by
// the sink, as a move's click does). A word without a file is skipped
// silently, the others are still spoken. The sink must be safe to call from
// another thread; it must outlive the announcer.
class CAnnouncer {
public:
    CAnnouncer(ISoundSink& sink, CWordFolder words);
    // Drops what waits, lets the word playing end, joins the thread.
    ~CAnnouncer();
    CAnnouncer(const CAnnouncer&) = delete;
    CAnnouncer& operator=(const CAnnouncer&) = delete;

    const CWordFolder& words() const { return m_words; }
    // Starts speaking `words` (after the word playing now, if any); returns at once.
    void announce(Words words);
    // As announce, but the words wait for release() (the click of the move
    // they announce has been started), at most HoldLimit.
    void announceHeld(Words words);
    void release();
    // Drops the words not yet begun.
    void cancel();
    // Waits until nothing is spoken or waits to be; false after `timeout`.
    bool waitIdle(std::chrono::milliseconds timeout);

    // Longer than any move animation: held words are spoken even when the
    // click they wait for never comes (an animation cut short).
    static constexpr std::chrono::milliseconds HoldLimit{2000};

private:
    void run();

    ISoundSink& m_sink;
    const CWordFolder m_words;

    std::mutex m_mutex;
    std::condition_variable m_wake; // the worker: words or the end
    std::condition_variable m_idle; // waitIdle: the worker has nothing left
    std::deque<std::string> m_pending;
    bool m_speaking = false; // a word is playing
    bool m_held = false; // m_pending waits for release()
    std::chrono::steady_clock::time_point m_heldUntil;
    bool m_quit = false;
    std::thread m_worker;
};

} // namespace qm
