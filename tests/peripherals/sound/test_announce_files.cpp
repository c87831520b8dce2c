// The committed announcement words: every word the announcements can
// produce has its file, beside the program too, each a mono PCM wave that is
// trimmed of silence and plays through ALSA's "null" device for 0.1..1.5 s.
#include "peripherals/sound/Announcements.h"
#include "peripherals/sound/WordFolder.h"
#include "platform/Wave.h"
#include "platform/alsa/AlsaSoundSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace qm;
using namespace std::chrono_literals;

namespace {

const std::filesystem::path CommittedWords
    = std::filesystem::path(QM_TEST_SOURCE_DIR) / ".." / ".." / ".." / "resources" / "announce";
const std::filesystem::path InstalledWords = std::filesystem::path(QM_BINARY_DIR) / "bin" / "announce";

// The loudest sample of frames [first, last) as a fraction of full scale.
double peak(const CWave& w, std::size_t first, std::size_t last)
{
    double loudest = 0;
    for (std::size_t i = first; i < last && i < w.frameCount(); ++i) {
        const std::size_t at = i * std::size_t(w.bytesPerFrame());
        const double v = w.bitsPerSample == 8 ? (int(w.samples[at]) - 128) / 128.0
                                              : std::int16_t(w.samples[at] | (w.samples[at + 1] << 8)) / 32768.0;
        loudest = std::max(loudest, v < 0 ? -v : v);
    }
    return loudest;
}

} // namespace

TEST(AnnounceFiles, EveryWordHasItsFileHereAndBesideTheProgram)
{
    for (const auto& folder : {CommittedWords, InstalledWords}) {
        const CWordFolder words(folder);
        for (const std::string& word : allAnnouncementWords())
            EXPECT_TRUE(words.fileFor(word)) << folder << " lacks " << word;
        EXPECT_TRUE(words.complete());
    }
}

TEST(AnnounceFiles, EachIsMonoPcmTrimmedAndOfSpeakingLength)
{
    const CWordFolder words(CommittedWords);
    for (const std::string& word : allAnnouncementWords()) {
        SCOPED_TRACE(word);
        const auto file = words.fileFor(word);
        ASSERT_TRUE(file);
        std::string error;
        const auto wave = readWaveFile(*file, &error);
        ASSERT_TRUE(wave) << error;
        EXPECT_EQ(wave->channels, 1);
        EXPECT_GE(wave->durationMs(), 100);
        EXPECT_LE(wave->durationMs(), 1500);
        // Trimmed: sound above the silence of the synthesiser (-46 dBFS)
        // within the first and the last 40 ms, and loud enough to be heard
        // at a normal volume.
        const std::size_t edge = std::size_t(wave->sampleRate) * 40 / 1000;
        EXPECT_GT(peak(*wave, 0, edge), 0.005);
        EXPECT_GT(peak(*wave, wave->frameCount() - edge, wave->frameCount()), 0.005);
        EXPECT_GT(peak(*wave, 0, wave->frameCount()), 0.5);
    }
}

// Real playback, paced at each sound's rate by the sink: each word plays to
// its end. Four sinks share the words so the test takes a quarter of the
// words' total length.
TEST(AnnounceFiles, EachPlaysThroughTheNullDevice)
{
    const CWordFolder words(CommittedWords);
    const std::vector<std::string>& all = allAnnouncementWords();
    constexpr std::size_t Players = 4;
    std::vector<std::thread> players;
    std::vector<std::vector<std::string>> failed(Players);
    std::vector<CAlsaSoundSink::Counts> counts(Players);
    for (std::size_t p = 0; p < Players; ++p)
        players.emplace_back([&, p] {
            CAlsaSoundSink sink(CommittedWords, "null");
            for (std::size_t i = p; i < all.size(); i += Players) {
                const auto file = words.fileFor(all[i]);
                if (!file || !sink.playFileSync(*file))
                    failed[p].push_back(all[i]);
            }
            counts[p] = sink.counts();
        });
    int completed = 0;
    for (std::size_t p = 0; p < Players; ++p) {
        players[p].join();
        EXPECT_TRUE(failed[p].empty()) << failed[p].front() << " did not play";
        EXPECT_EQ(counts[p].deviceFailures, 0);
        EXPECT_EQ(counts[p].interrupted, 0);
        completed += counts[p].completed;
    }
    EXPECT_EQ(completed, int(all.size()));
}
