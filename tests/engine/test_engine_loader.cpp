// The engine loader against plug-ins built for the tests: a complete one,
// one missing an export, one that cannot be loaded, and files that are no
// libraries at all.
#include "engine/EngineLoader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qm;

namespace {

// Folder holding the built test plug-ins; SetUp copies them from here, so the tests never change
// it.
const std::string PluginDir = QM_TEST_PLUGIN_DIR;

// A fresh folder holding copies of the test plug-ins and a few impostors.
class EngineFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps concurrent test processes apart, and remove_all clears what an
        // earlier run with the same id left behind.
        m_dir = fs::temp_directory_path() / ("qm_loader_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        for (const char* name : {"complete.qme", "missing_export.qme", "unresolved.qme"})
            fs::copy_file(PluginDir + "/" + name, m_dir / name);
        // Impostors: a text file and a directory that both carry the .qme extension, and a file
        // with another extension; the listing test expects none of them listed.
        std::ofstream(m_dir / "text.qme") << "not a library\n";
        fs::create_directory(m_dir / "folder.qme");
        std::ofstream(m_dir / "readme.txt") << "ignored\n";
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string path(const char* name) const { return (m_dir / name).string(); }
    std::string folder() const { return m_dir.string(); }

    fs::path m_dir;
    CSystemLoader m_loader;
};

// What the callbacks received; the callbacks are lambdas without captures, so they write into this
// global.
struct Received {
    std::uint64_t nodes = 0;
    int depth = 0, selDepth = 0, index = 0, count = 0, score = 0;
    std::string move, pv;
};
Received g_received;

} // namespace

TEST_F(EngineFolder, LoadResultPerFile)
{
    struct Case {
        const char* file;
        LoadResult result;
        int error;
    };
    // error is the errno-style code: ENOEXEC for a file that exists but does not load as a
    // library, ENOENT for an absent one. It and the detail are checked only for LoadFailed.
    const Case cases[] = {
        {"complete.qme", LoadResult::Loaded, 0},
        {"missing_export.qme", LoadResult::MissingExport, 0},
        {"unresolved.qme", LoadResult::LoadFailed, ENOEXEC},
        {"text.qme", LoadResult::LoadFailed, ENOEXEC},
        {"absent.qme", LoadResult::LoadFailed, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<CEnginePlugin> plugin;
        LoadFailure failure;
        EXPECT_EQ(loadEnginePlugin(m_loader, path(c.file), plugin, failure), c.result);
        // Only a Loaded result hands out a plug-in; MissingExport leaves it null even though the
        // file opened.
        EXPECT_EQ(plugin != nullptr, c.result == LoadResult::Loaded);
        if (c.result == LoadResult::LoadFailed) {
            EXPECT_EQ(failure.error, c.error);
            EXPECT_FALSE(failure.detail.empty());
        }
    }
}

TEST_F(EngineFolder, ListingKeepsOnlyCompleteEngines)
{
    std::vector<CEngineFile> engines = listEngines(m_loader, folder());
    ASSERT_EQ(engines.size(), 1u);
    EXPECT_EQ(engines[0].fileName, "complete.qme");
    EXPECT_EQ(engines[0].name, "Scripted Engine");
    EXPECT_EQ(engines[0].path, path("complete.qme"));

    // A folder that does not exist yields an empty list rather than a failure.
    EXPECT_TRUE(listEngines(m_loader, folder() + "/nowhere").empty());

    struct Case {
        const char* wanted;
        bool found;
    };
    // The match is exact against the reported name, the file name without extension, or the whole
    // file name; a prefix such as "Scripted" or an empty name finds nothing, and missing_export
    // was never listed.
    for (const Case& c : {Case{"Scripted Engine", true}, Case{"complete", true}, Case{"complete.qme", true},
             Case{"missing_export", false}, Case{"Scripted", false}, Case{"", false}}) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ(findEngine(engines, c.wanted) != nullptr, c.found);
    }
}

TEST_F(EngineFolder, ChoosesByNameElseTheDefaultFile)
{
    std::unique_ptr<CEnginePlugin> plugin;
    LoadFailure failure;
    std::string tried;
    ASSERT_EQ(loadEngineNamed(m_loader, folder(), "Scripted Engine", plugin, failure, tried), LoadResult::Loaded);
    EXPECT_EQ(tried, path("complete.qme"));
    EXPECT_EQ(plugin->engineName(), "Scripted Engine");
    EXPECT_EQ(plugin->fileName(), "complete.qme");

    // Nothing reports the name, and there is no default engine in the folder.
    EXPECT_EQ(loadEngineNamed(m_loader, folder(), "Incomplete Engine", plugin, failure, tried), LoadResult::LoadFailed);
    // "Incomplete Engine" is the name missing_export.qme reports, but that file is not listed, so
    // the lookup falls back to the default file, which is absent here.
    EXPECT_EQ(tried, path("QuillEngine.qme"));
    EXPECT_EQ(plugin, nullptr);
    // The absent file gives ENOENT, whose value 2 appears in the message; the quote mark before
    // the t is U+00B4, not an apostrophe.
    EXPECT_EQ(loadFailureMessage(tried, failure.error), "Couldn\u00b4t load '" + tried + "'. Error #2");

    // With a default engine present, an unknown name falls back to it.
    fs::copy_file(path("complete.qme"), path("QuillEngine.qme"));
    ASSERT_EQ(loadEngineNamed(m_loader, folder(), "Nobody", plugin, failure, tried), LoadResult::Loaded);
    // The file name is the default's even though the engine reports the same name as complete.qme.
    EXPECT_EQ(plugin->fileName(), "QuillEngine.qme");
}

TEST_F(EngineFolder, TheUsersEnginesFollowTheProgramsAndTheDefaultIsTheProgramsOwn)
{
    // The program's folder with its default engine, and a user folder with
    // another engine under a different name.
    const fs::path user = m_dir / "user";
    fs::create_directories(user);
    fs::copy_file(path("complete.qme"), path("QuillEngine.qme"));
    fs::copy_file(path("complete.qme"), user / "mine.qme");
    // Order matters: the program folder comes before the user folder.
    const std::vector<std::string> folders{folder(), user.string()};

    std::vector<std::string> listed;
    for (const CEngineFile& e : listEngines(m_loader, folders))
        listed.push_back(e.path);
    // All three copies report "Scripted Engine" and all are listed, the program folder's files
    // first.
    EXPECT_EQ(listed,
        (std::vector<std::string>{path("QuillEngine.qme"), path("complete.qme"), (user / "mine.qme").string()}));

    std::unique_ptr<CEnginePlugin> plugin;
    LoadFailure failure;
    std::string tried;
    // A name is looked up in the program's folder first.
    ASSERT_EQ(loadEngineNamed(m_loader, folders, "Scripted Engine", plugin, failure, tried), LoadResult::Loaded);
    // Both program files report the name; the first one listed, QuillEngine.qme, is the one
    // loaded.
    EXPECT_EQ(tried, path("QuillEngine.qme"));
    // The default engine is the program's, never a user file of that name.
    fs::remove(path("QuillEngine.qme"));
    fs::copy_file(path("complete.qme"), user / "QuillEngine.qme");
    // The user folder's QuillEngine.qme is not taken as the default, so the fallback fails on the
    // program folder's path.
    EXPECT_EQ(loadEngineNamed(m_loader, folders, "Nobody", plugin, failure, tried), LoadResult::LoadFailed);
    EXPECT_EQ(tried, path("QuillEngine.qme"));
}

TEST_F(EngineFolder, ExportsAndCallbackRecordWork)
{
    std::unique_ptr<CEnginePlugin> plugin;
    LoadFailure failure;
    ASSERT_EQ(loadEnginePlugin(m_loader, path("complete.qme"), plugin, failure), LoadResult::Loaded);
    // The raw export table is called directly, so the log shows exactly the calls made below.
    const CEngineExports& e = plugin->exports();

    g_received = Received{};
    QmEngineCallbacks callbacks{};
    // The count arrives as two 32-bit halves; complete.qme sends lo 5, hi 1, which rebuilds to
    // 2^32 + 5 = 4294967301.
    callbacks.nodes = [](std::uint32_t lo, std::uint32_t hi) { g_received.nodes = (std::uint64_t(hi) << 32) | lo; };
    callbacks.depth = [](int d, int s) { g_received.depth = d, g_received.selDepth = s; };
    callbacks.currentMove
        = [](const char* m, int i, int n) { g_received.move = m, g_received.index = i, g_received.count = n; };
    callbacks.pv = [](const char* pv, int score) { g_received.pv = pv, g_received.score = score; };
    callbacks.identity = [](int v) { return v; };

    // complete.qme keeps the pointer and uses it in startAnalyse, so the record must live until
    // then; it is a local that lasts the whole test.
    e.startEngine(1024, &callbacks);
    e.setPosition("8/8/8/8/8/8/8/K1k5 w - - 0 1");
    e.enterMove("a1a2");
    // The empty book path shows up in the log as two spaces in "SetBook  0;".
    e.setBook("", 0);
    e.setTimeControl(40, 600);
    e.setLevel(0, 300, 2, 99);
    e.startAnalyse(0);
    e.exitEngine();
    // In complete.qme the parameter list is the call log, every call appending its name, arguments
    // and a semicolon.
    EXPECT_EQ(std::string(e.getParameterList()),
        "StartEngine 1024;SetPosition 8/8/8/8/8/8/8/K1k5 w - - 0 1;EnterMove a1a2;SetBook  0;"
        "SetTimeControl 40 600;SetLevel 0 300 2 99;StartAnalyse 0;ExitEngine;");
    EXPECT_EQ(g_received.nodes, (std::uint64_t(1) << 32) + 5);
    EXPECT_EQ(g_received.depth, 3);
    EXPECT_EQ(g_received.selDepth, 7);
    EXPECT_EQ(g_received.move, "e2e4");
    EXPECT_EQ(g_received.index, 1);
    EXPECT_EQ(g_received.count, 20);
    EXPECT_EQ(g_received.pv, "e2e4 e7e5");
    EXPECT_EQ(g_received.score, 31);
    EXPECT_EQ(e.getInterfaceVersion(), EngineInterfaceVersion);
}

TEST(EngineTexts, WindowTitleAndMessages)
{
    struct Case {
        const char* name;
        const char* title;
    };
    // "Tobrin 2" and "The Serpello engine" get the plain title while "tobrin" keeps the prefix, so
    // the match is case-sensitive; an empty name still gets "QMS: ".
    for (const Case& c : {Case{"QuillEngine 1.0", "QMS: QuillEngine 1.0"}, Case{"Tobrin 2", "Quillmarsh"},
             Case{"The Serpello engine", "Quillmarsh"}, Case{"tobrin", "QMS: tobrin"}, Case{"", "QMS: "}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engineWindowTitle(c.name), c.title);
    }
    EXPECT_EQ(outOfMemoryMessage("a.qme"), "Our of memory. Couldn\u00b4t load 'a.qme'.");
}
