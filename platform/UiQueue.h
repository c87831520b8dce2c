#pragma once
// Work handed to the user-interface thread by another thread (the engine
// thread plays its move there). post may be called from any thread; the work
// runs later on the user-interface thread, in the order posted.

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace qm {

class IUiQueue {
public:
    virtual ~IUiQueue() = default;
    virtual void post(std::function<void()> work) = 0;
};

// For tests and headless runs: the work waits until the loop that plays the
// user-interface thread calls pump().
class CPumpedUiQueue final : public IUiQueue {
public:
    void post(std::function<void()> work) override
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    // Runs what was posted before the call; returns how many ran.
    int pump()
    {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard lock(m_mutex);
            work.swap(m_work);
        }
        for (auto& w : work)
            w();
        return int(work.size());
    }

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_work;
};

} // namespace qm
