/*
 * Plays waves through ALSA on one worker thread. Callers queue jobs under m_mutex through
 * enqueueLocked; run pops each job, drops the lock and calls play, which opens the device, writes
 * paced chunks and then waits for the device to drain, checking m_stopCurrent between steps. A
 * clip or the alert clears the queue and stops the current sound, while a synchronous file blocks
 * on m_done until finishLocked stores its id in m_results. Clips are read on first use and cached,
 * failed reads as null. The destructor sets m_quit and joins, and run then finishes every queued
 * job unplayed.
 */
#include "platform/alsa/AlsaSoundSink.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm {

namespace {

using Clock = std::chrono::steady_clock;

// ALSA reports every failed open on stderr; a machine without sound is normal here.
void quietAlsa(const char*, int, const char*, int, const char*, ...)
{
}

// Two short tones, 16-bit mono at 22050 Hz, with soft edges so they do not click.
std::shared_ptr<const CWave> makeAlert()
{
    auto wave = std::make_shared<CWave>();
    wave->sampleRate = 22050;
    wave->bitsPerSample = 16;
    // At 22050 Hz this gives 1543 tone frames (70 ms), 661 gap frames (30 ms) and a 110-frame (5
    // ms) edge.
    const int toneFrames = wave->sampleRate * 70 / 1000;
    const int gapFrames = wave->sampleRate * 30 / 1000;
    const int edge = wave->sampleRate * 5 / 1000;
    for (double freq : {880.0, 1320.0}) {
        for (int i = 0; i < toneFrames; ++i) {
            // Linear ramp at both ends: 0 at the first and last frame, 0.5 at frame 55 from either
            // end, and clamped to 1 in between.
            const double env = std::min({1.0, double(i) / edge, double(toneFrames - 1 - i) / edge});
            const double v = 0.35 * env * std::sin(2 * std::numbers::pi * freq * i / wave->sampleRate);
            // A peak of 0.35 gives at most 11468 out of 32767.
            const auto s = static_cast<std::int16_t>(std::lround(v * 32767));
            // Low byte first, matching the SND_PCM_FORMAT_S16_LE that play picks for 16-bit waves.
            wave->samples.push_back(static_cast<std::uint8_t>(s & 0xFF));
            wave->samples.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
        }
        // Silence follows each tone, including the last, at two bytes per mono frame.
        wave->samples.insert(wave->samples.end(), static_cast<std::size_t>(gapFrames) * 2, 0);
    }
    return wave;
}

bool isPlainName(std::string_view name)
{
    // Only letters, digits, '_' and '-' pass, so the name cannot bring a '/' or '.' into the path
    // built in playClip.
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Closes the PCM on every way out of a playback.
struct PcmHandle {
    snd_pcm_t* pcm = nullptr;
    ~PcmHandle()
    {
        if (pcm) {
            // Dropping first discards frames still buffered, so an interrupted sound stops at once
            // rather than playing out.
            snd_pcm_drop(pcm);
            snd_pcm_close(pcm);
        }
    }
};

} // namespace

CAlsaSoundSink::CAlsaSoundSink(std::filesystem::path clipFolder, std::string device)
    : m_clipFolder(std::move(clipFolder))
    , m_device(std::move(device))
    , m_alert(makeAlert())
{
    // The handler is process-wide and silences every ALSA error message.
    snd_lib_error_set_handler(quietAlsa);
    // Started last, after every member run and play read has been initialised.
    m_worker = std::thread([this] { run(); });
}

CAlsaSoundSink::~CAlsaSoundSink()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        // Makes a sound in progress return Interrupted at play's next check, so join does not wait
        // for it to end.
        m_stopCurrent = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void CAlsaSoundSink::playClip(std::string_view name)
{
    if (!isPlainName(name))
        return;
    std::unique_lock lock(m_mutex);
    // The std::less<> comparator lets the string_view look up without building a string.
    auto it = m_clips.find(name);
    if (it == m_clips.end()) {
        // Read outside the lock: the worker must not wait on a disk.
        lock.unlock();
        std::optional<CWave> wave = readWaveFile(m_clipFolder / (std::string(name) + ".wav"));
        std::shared_ptr<const CWave> clip = wave ? std::make_shared<const CWave>(std::move(*wave)) : nullptr;
        lock.lock();
        // If another caller stored this name while the lock was released, emplace keeps that entry
        // and returns it. A null entry is also stored, so a missing clip is not read again.
        it = m_clips.emplace(std::string(name), std::move(clip)).first;
    }
    if (it->second)
        enqueueLocked(it->second, false);
}

void CAlsaSoundSink::playDefault()
{
    std::lock_guard lock(m_mutex);
    enqueueLocked(m_alert, false);
}

bool CAlsaSoundSink::playFileSync(const std::filesystem::path& file)
{
    std::optional<CWave> wave = readWaveFile(file);
    if (!wave)
        return false;
    std::unique_lock lock(m_mutex);
    // Once shutdown has begun no worker will serve the job, so waiting would never end.
    if (m_quit)
        return false;
    const std::uint64_t id = enqueueLocked(std::make_shared<const CWave>(std::move(*wave)), true);
    // finishLocked stores the result when the job completes, fails or is dropped by a newer clip,
    // which wakes this waiter with false.
    m_done.wait(lock, [&] { return m_results.count(id) > 0; });
    const bool played = m_results[id];
    // Erasing keeps m_results to results not yet collected.
    m_results.erase(id);
    return played;
}

std::uint64_t CAlsaSoundSink::enqueueLocked(std::shared_ptr<const CWave> wave, bool sync)
{
    // Only asynchronous sounds replace: queued synchronous jobs are finished as not played and
    // their waiters woken; a synchronous job just joins the queue.
    if (!sync) {
        for (const Job& job : m_queue)
            finishLocked(job, false);
        m_queue.clear();
        m_stopCurrent = true;
        m_done.notify_all();
    }
    // Ids start at 1 and only increase, so a waiter's id never matches an older result.
    const std::uint64_t id = m_nextId++;
    m_queue.push_back({std::move(wave), id, sync});
    m_wake.notify_one();
    return id;
}

void CAlsaSoundSink::finishLocked(const Job& job, bool played)
{
    // Asynchronous jobs have no waiter, so nothing is recorded for them.
    if (job.sync)
        m_results[job.id] = played;
}

CAlsaSoundSink::Counts CAlsaSoundSink::counts() const
{
    std::lock_guard lock(m_mutex);
    return m_counts;
}

bool CAlsaSoundSink::waitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // m_playing covers the job already popped but still sounding, so an empty queue alone is not
    // idle.
    return m_done.wait_for(lock, timeout, [&] { return m_queue.empty() && !m_playing; });
}

void CAlsaSoundSink::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // The worker holds m_mutex at all times except while play runs.
        m_wake.wait(lock, [&] { return m_quit || !m_queue.empty(); });
        if (m_quit)
            break;
        const Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // A stop asked before this job was taken was meant for an older sound.
        m_stopCurrent = false;
        m_playing = true;
        lock.unlock();
        const Outcome outcome = play(*job.wave);
        lock.lock();
        m_playing = false;
        switch (outcome) {
        case Outcome::Completed:
            ++m_counts.completed;
            break;
        case Outcome::Interrupted:
            ++m_counts.interrupted;
            break;
        case Outcome::Failed:
            ++m_counts.deviceFailures;
            break;
        }
        // Only Completed counts as played; Interrupted and Failed give a synchronous caller false.
        finishLocked(job, outcome == Outcome::Completed);
        m_done.notify_all();
    }
    // Jobs left at shutdown are finished unplayed so no playFileSync caller stays blocked.
    for (const Job& job : m_queue)
        finishLocked(job, false);
    m_queue.clear();
    m_done.notify_all();
}

CAlsaSoundSink::Outcome CAlsaSoundSink::play(const CWave& wave)
{
    // Non-blocking open, so a device held by another program fails at once
    // instead of waiting for it.
    PcmHandle h;
    if (snd_pcm_open(&h.pcm, m_device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        // Cleared so PcmHandle does not drop or close a handle that failed to open.
        h.pcm = nullptr;
        return Outcome::Failed;
    }
    // Any depth other than 16 bits is sent as unsigned 8-bit.
    const snd_pcm_format_t format = wave.bitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
    // Soft resampling is allowed and the requested latency is 100000 µs, a tenth of a second.
    if (snd_pcm_set_params(h.pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(wave.channels),
            static_cast<unsigned>(wave.sampleRate), 1, 100000)
        < 0)
        return Outcome::Failed;
    {
        std::lock_guard lock(m_mutex);
        // Counted only after setup succeeds, so a device failure never counts as started.
        ++m_counts.started;
    }

    const auto total = static_cast<snd_pcm_sframes_t>(wave.frameCount());
    const std::size_t frameBytes = static_cast<std::size_t>(wave.bytesPerFrame());
    // At 22050 Hz a chunk is 441 frames (20 ms) and the lead 2205 frames (100 ms); max keeps both
    // at least 1 for very low rates.
    const snd_pcm_sframes_t chunk = std::max(1, wave.sampleRate / 50);
    const snd_pcm_sframes_t lead = std::max(1, wave.sampleRate / 10);
    const Clock::time_point start = Clock::now();
    // Frames real time says should have played by now: 0.5 s at 22050 Hz gives 11025.
    auto framesDue = [&] {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        return static_cast<snd_pcm_sframes_t>(us * wave.sampleRate / 1000000);
    };
    auto nap = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };

    snd_pcm_sframes_t written = 0;
    while (written < total) {
        if (m_stopCurrent)
            return Outcome::Interrupted;
        // Writing pauses once more than the lead is ahead of the clock; at the start that is past
        // 2205 frames, about 0.1 s, so fast devices are paced at the sound's rate.
        if (written > framesDue() + lead) {
            nap();
            continue;
        }
        const snd_pcm_sframes_t n = std::min(chunk, total - written);
        snd_pcm_sframes_t r = snd_pcm_writei(h.pcm,
            wave.samples.data() + static_cast<std::size_t>(written) * frameBytes, static_cast<snd_pcm_uframes_t>(n));
        // The non-blocking open makes a full buffer return -EAGAIN; wait up to 10 ms for room.
        if (r == -EAGAIN) {
            snd_pcm_wait(h.pcm, 10);
            continue;
        }
        if (r < 0) {
            // An underrun or a suspended device; anything else ends the sound.
            if (snd_pcm_recover(h.pcm, static_cast<int>(r), 1) < 0)
                return Outcome::Failed;
            continue;
        }
        // A short write advances by the frames actually taken, and the rest is sent on the next
        // pass.
        written += r;
    }
    // A sound shorter than the start threshold has not started by itself.
    if (snd_pcm_state(h.pcm) == SND_PCM_STATE_PREPARED)
        snd_pcm_start(h.pcm);

    // Until both the device has played out and the sound's time has passed;
    // a device that never drains is given up a second after the sound's end.
    const Clock::time_point end = start + std::chrono::microseconds(std::int64_t{total} * 1000000 / wave.sampleRate);
    // For the alert's 4408 frames, end is 199909 µs after start and giveUp a second later.
    const Clock::time_point giveUp = end + std::chrono::seconds(1);
    for (;;) {
        if (m_stopCurrent)
            return Outcome::Interrupted;
        const Clock::time_point now = Clock::now();
        snd_pcm_sframes_t delay = 0;
        // A failed delay query counts as not busy, so the wait then ends at end.
        const bool deviceBusy
            = snd_pcm_state(h.pcm) == SND_PCM_STATE_RUNNING && snd_pcm_delay(h.pcm, &delay) == 0 && delay > 0;
        if ((!deviceBusy && now >= end) || now >= giveUp)
            break;
        nap();
    }
    // PcmHandle drops and closes the device on this and every other return.
    return Outcome::Completed;
}

} // namespace qm
