#pragma once
// Sound output: move clips played asynchronously, announcement words synchronously.

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class ISoundSink {
public:
    virtual ~ISoundSink() = default;
    // A wave resource by name ("MOVE1".."MOVE8"); returns at once.
    virtual void playClip(std::string_view name) = 0;
    // A wave file, returning when it has played; false when it cannot be played.
    virtual bool playFileSync(const std::filesystem::path& file) = 0;
    // The desktop's default alert sound.
    virtual void playDefault() = 0;
};

// Records what would have been played: "clip:NAME", "file:PATH",
// "default". Safe to call from several threads, as the real sink is.
class CRecordingSoundSink final : public ISoundSink {
public:
    void playClip(std::string_view name) override { record("clip:" + std::string(name)); }
    bool playFileSync(const std::filesystem::path& file) override
    {
        record("file:" + file.string());
        return std::filesystem::exists(file);
    }
    void playDefault() override { record("default"); }
    std::vector<std::string> played() const
    {
        std::lock_guard lock(m_mutex);
        return m_played;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_played.clear();
    }

private:
    void record(std::string entry)
    {
        std::lock_guard lock(m_mutex);
        m_played.push_back(std::move(entry));
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_played;
};

} // namespace qm
