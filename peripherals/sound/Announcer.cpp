/*
 * A worker thread takes words one at a time from a mutex-guarded queue and plays each through the
 * sink's blocking call with the lock released. It signals waitIdle once the queue is empty and no
 * word plays. announce and announceHeld replace the queue instead of appending to it. Held words
 * wait until release() or the hold deadline. Callers only ever hold the lock briefly.
 */
#include "peripherals/sound/Announcer.h"

namespace qm {

// m_worker is the last member declared, so the thread starts only after the mutex, queue and flags
// exist.
CAnnouncer::CAnnouncer(ISoundSink& sink, CWordFolder words)
    : m_sink(sink)
    , m_words(std::move(words))
    , m_worker([this] { run(); })
{
}

CAnnouncer::~CAnnouncer()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so the worker cannot miss it between its check and its wait; join
        // then waits for any word playing, since playFileSync blocks.
        m_quit = true;
        m_pending.clear();
    }
    m_wake.notify_all();
    m_worker.join();
}

void CAnnouncer::announce(Words words)
{
    {
        std::lock_guard lock(m_mutex);
        // Replaces the queue: words of the previous announcement not yet begun are dropped.
        m_pending.assign(std::make_move_iterator(words.begin()), std::make_move_iterator(words.end()));
        m_held = false;
    }
    m_wake.notify_all();
}

void CAnnouncer::announceHeld(Words words)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending.assign(std::make_move_iterator(words.begin()), std::make_move_iterator(words.end()));
        // An empty list is never held. The deadline is HoldLimit (2000 ms) from now.
        m_held = !m_pending.empty();
        m_heldUntil = std::chrono::steady_clock::now() + HoldLimit;
    }
    m_wake.notify_all();
}

void CAnnouncer::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
    }
    m_wake.notify_all();
}

void CAnnouncer::cancel()
{
    std::lock_guard lock(m_mutex);
    m_pending.clear();
    m_held = false;
    // While a word plays, the worker sends the idle signal itself when it finishes and finds the
    // queue empty.
    if (!m_speaking)
        m_idle.notify_all();
}

bool CAnnouncer::waitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, timeout, [this] { return m_pending.empty() && !m_speaking; });
}

void CAnnouncer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || !m_pending.empty(); });
        if (m_quit)
            return;
        // Sleeps until the deadline or a notify from release, announce or cancel, then rechecks
        // from the top, since the queue may have been replaced or cleared meanwhile.
        if (m_held && std::chrono::steady_clock::now() < m_heldUntil) {
            m_wake.wait_until(lock, m_heldUntil);
            continue;
        }
        m_held = false; // released, or the click never came
        // Taken out of the queue before unlocking, so the queue can be replaced while this word
        // plays.
        const std::string word = std::move(m_pending.front());
        m_pending.pop_front();
        m_speaking = true;
        lock.unlock();
        // Looked up and played without the lock: announce() and cancel()
        // must never wait for a word to end.
        if (const auto file = m_words.fileFor(word))
            m_sink.playFileSync(*file);
        lock.lock();
        m_speaking = false;
        if (m_pending.empty())
            m_idle.notify_all();
    }
}

} // namespace qm
