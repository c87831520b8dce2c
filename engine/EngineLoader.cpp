/*
 * Binds a loaded library's exports, wraps it in a plug-in object, and scans folders for ".qme"
 * files. loadEnginePlugin opens the path through the given loader, then binds all fifteen names.
 * listEngines loads each candidate only to ask its name and releases it again. loadEngineNamed
 * picks a path from that list and loads it once more for real. The remaining functions build the
 * texts shown to the user.
 */
#include "engine/EngineLoader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace qm {

namespace {

// The symbol's address is stored as the function pointer type Fn; a missing symbol leaves it
// nullptr and gives false.
template <typename Fn>
bool bindOne(IDynamicLibrary& library, const char* name, Fn& out)
{
    void* address = library.symbol(name);
    out = reinterpret_cast<Fn>(address);
    return address != nullptr;
}

std::string joinPath(const std::string& folder, const std::string& file)
{
    if (folder.empty())
        return file;
    return folder.back() == '/' ? folder + file : folder + "/" + file;
}

} // namespace

bool CEngineExports::bind(IDynamicLibrary& library)
{
    const char* const* n = EngineExportNames;
    // Each later lookup is called before "&& ok" is tested, so every export is looked up even
    // after a miss; ok ends as the AND of all fifteen.
    bool ok = bindOne(library, n[0], startEngine);
    ok = bindOne(library, n[1], exitEngine) && ok;
    ok = bindOne(library, n[2], startAnalyse) && ok;
    ok = bindOne(library, n[3], stopAnalyse) && ok;
    ok = bindOne(library, n[4], setPonderOff) && ok;
    ok = bindOne(library, n[5], clearHashtables) && ok;
    ok = bindOne(library, n[6], setPosition) && ok;
    ok = bindOne(library, n[7], setBook) && ok;
    ok = bindOne(library, n[8], enterMove) && ok;
    ok = bindOne(library, n[9], setLevel) && ok;
    ok = bindOne(library, n[10], setTimeControl) && ok;
    ok = bindOne(library, n[11], getEngineName) && ok;
    ok = bindOne(library, n[12], getParameterList) && ok;
    ok = bindOne(library, n[13], setParameter) && ok;
    ok = bindOne(library, n[14], getInterfaceVersion) && ok;
    // On any miss every pointer goes back to nullptr, so a partly bound set is never kept.
    if (!ok)
        *this = CEngineExports{};
    return ok;
}

CEnginePlugin::CEnginePlugin(std::unique_ptr<IDynamicLibrary> library, const CEngineExports& exports, std::string path)
    : m_library(std::move(library))
    , m_exports(exports)
    , m_path(std::move(path))
{
}

std::string CEnginePlugin::fileName() const
{
    return std::filesystem::path(m_path).filename().string();
}

std::string CEnginePlugin::engineName() const
{
    const char* name = m_exports.getEngineName();
    return name ? std::string(name) : std::string();
}

LoadResult loadEnginePlugin(
    IDynamicLoader& loader, const std::string& path, std::unique_ptr<CEnginePlugin>& plugin, LoadFailure& failure)
{
    // Cleared first, so any failure leaves the caller with no plug-in.
    plugin.reset();
    std::unique_ptr<IDynamicLibrary> library = loader.open(path, failure);
    if (!library)
        return LoadResult::LoadFailed;
    CEngineExports exports;
    // On a miss the library is released here, as its owning pointer goes out of scope.
    if (!exports.bind(*library))
        return LoadResult::MissingExport;
    plugin = std::make_unique<CEnginePlugin>(std::move(library), exports, path);
    return LoadResult::Loaded;
}

std::vector<CEngineFile> listEngines(
    IDynamicLoader& loader, const std::string& folder, std::vector<std::string>* outOfMemory)
{
    std::vector<std::string> files;
    std::error_code ec;
    // An iteration error ends the scan quietly, so an unreadable folder gives no engines; an empty
    // folder string means the current directory.
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        // At least one character must come before ".qme", so a file named only ".qme" is skipped;
        // the match is case-sensitive.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".qme") == 0 && !it->is_directory(ec))
            files.push_back(name);
    }
    // Sorting makes the result independent of the directory's enumeration order; loadEngineNamed
    // takes the first match in this order.
    std::sort(files.begin(), files.end());

    std::vector<CEngineFile> engines;
    for (const std::string& file : files) {
        std::unique_ptr<CEnginePlugin> plugin;
        LoadFailure failure;
        // joinPath adds a slash only when the folder lacks one; an empty folder leaves the bare
        // file name.
        std::string path = joinPath(folder, file);
        if (loadEnginePlugin(loader, path, plugin, failure) != LoadResult::Loaded) {
            // Only ENOMEM failures are collected; every other failure is skipped without a trace.
            if (outOfMemory && failure.error == ENOMEM)
                outOfMemory->push_back(path);
            continue;
        }
        // The name is asked while the plug-in is loaded; the plug-in is destroyed at the end of
        // this iteration, which unloads the library.
        engines.push_back({path, file, plugin->engineName()});
    }
    return engines;
}

std::vector<CEngineFile> listEngines(
    IDynamicLoader& loader, const std::vector<std::string>& folders, std::vector<std::string>* outOfMemory)
{
    std::vector<CEngineFile> engines;
    for (const std::string& folder : folders) {
        std::vector<CEngineFile> more = listEngines(loader, folder, outOfMemory);
        engines.insert(engines.end(), more.begin(), more.end());
    }
    return engines;
}

const CEngineFile* findEngine(const std::vector<CEngineFile>& engines, const std::string& wanted)
{
    // Reported names are matched across all engines before any file name, so a reported name equal
    // to another engine's file name wins.
    for (const CEngineFile& engine : engines)
        if (engine.name == wanted)
            return &engine;
    for (const CEngineFile& engine : engines)
        if (engine.fileName == wanted || engine.fileName == wanted + ".qme")
            return &engine;
    return nullptr;
}

LoadResult loadEngineNamed(IDynamicLoader& loader, const std::vector<std::string>& folders,
    const std::string& wantedName, std::unique_ptr<CEnginePlugin>& plugin, LoadFailure& failure, std::string& triedPath)
{
    // The fallback is the default file in the first folder, or the bare file name when no folders
    // are given; it stays when no engine reports wantedName.
    std::string chosen = joinPath(folders.empty() ? std::string() : folders.front(), DefaultEngineFile);
    // Every engine of every folder is loaded and released once here, then the chosen file is
    // loaded again.
    for (const CEngineFile& engine : listEngines(loader, folders)) {
        if (engine.name == wantedName) {
            chosen = engine.path;
            break;
        }
    }
    triedPath = chosen;
    return loadEnginePlugin(loader, chosen, plugin, failure);
}

LoadResult loadEngineNamed(IDynamicLoader& loader, const std::string& folder, const std::string& wantedName,
    std::unique_ptr<CEnginePlugin>& plugin, LoadFailure& failure, std::string& triedPath)
{
    return loadEngineNamed(loader, std::vector<std::string>{folder}, wantedName, plugin, failure, triedPath);
}

std::string loadFailureMessage(const std::string& path, int error)
{
    char number[16];
    // The number is formatted on its own, e.g. error 2 gives "... Error #2".
    std::snprintf(number, sizeof number, "%d", error);
    return "Couldn\u00b4t load '" + path + "'. Error #" + number;
}

std::string outOfMemoryMessage(const std::string& path)
{
    return "Our of memory. Couldn\u00b4t load '" + path + "'.";
}

std::string engineWindowTitle(const std::string& engineName)
{
    // A name containing either word gets a fixed title; every other name is prefixed.
    if (engineName.find("Tobrin") != std::string::npos || engineName.find("Serpello") != std::string::npos)
        return "Quillmarsh";
    return "QMS: " + engineName;
}

} // namespace qm
