#pragma once
// A sound sink for tests of what plays when: its synchronous files wait until
// the test lets each one end.
#include "platform/Sound.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace qm::test {

class CGatedSink final : public ISoundSink {
public:
    void playClip(std::string_view) override { }
    void playDefault() override { }
    bool playFileSync(const std::filesystem::path& file) override
    {
        std::unique_lock lock(m_mutex);
        m_files.push_back(file.filename().string());
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_released > 0; });
        --m_released;
        return true;
    }
    // Waits until `n` files have begun.
    bool waitBegun(std::size_t n)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_files.size() >= n; });
    }
    void release(int n)
    {
        std::lock_guard lock(m_mutex);
        m_released += n;
        m_changed.notify_all();
    }
    std::vector<std::string> files()
    {
        std::lock_guard lock(m_mutex);
        return m_files;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_files;
    int m_released = 0;
};

} // namespace qm::test
