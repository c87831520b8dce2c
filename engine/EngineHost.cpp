/*
 * Routes the context-free engine callbacks to the host that owns a slot, and keeps the latest
 * search report under a mutex. Each host claims a free entry of a global atomic table in its
 * constructor. A template instantiated per slot index gives each slot its own static functions,
 * which load that entry and forward to the host's receive methods. think clears the report, runs
 * the blocking analysis, then returns a snapshot. The destructor ends the engine before releasing
 * its slot, so a callback cannot reach a destroyed host.
 */
#include "engine/EngineHost.h"

#include <atomic>
#include <stdexcept>

namespace qm {

namespace {

std::atomic<CEngineHost*> g_hosts[CEngineHost::MaxHosts];

// Each N yields distinct function addresses tied to g_hosts[N], which is how a record without a
// context pointer finds its host.
template <int N>
struct Trampolines {
    // The engine splits the 64-bit count; high 1 and low 5 give 4294967301.
    static void nodes(std::uint32_t low, std::uint32_t high)
    {
        if (CEngineHost* h = g_hosts[N].load())
            h->receiveNodes(std::uint64_t(high) << 32 | low);
    }
    static void depth(int d, int s)
    {
        if (CEngineHost* h = g_hosts[N].load())
            h->receiveDepth(d, s);
    }
    static void currentMove(const char* m, int i, int n)
    {
        if (CEngineHost* h = g_hosts[N].load())
            h->receiveCurrentMove(m, i, n);
    }
    static void pv(const char* text, int score)
    {
        if (CEngineHost* h = g_hosts[N].load())
            h->receivePv(text, score);
    }
    static int identity(int v) { return v; }
    // Entries follow the order of QmEngineCallbacks: reserved 0, then nodes, depth, currentMove,
    // pv, identity.
    static QmEngineCallbacks record() { return {0, nodes, depth, currentMove, pv, identity}; }
};

QmEngineCallbacks recordFor(int slot)
{
    switch (slot) {
    case 0:
        return Trampolines<0>::record();
    case 1:
        return Trampolines<1>::record();
    case 2:
        return Trampolines<2>::record();
    // Slots run 0..MaxHosts-1, so 3 is the only value left here.
    default:
        return Trampolines<3>::record();
    }
}

// Returns the n-th space-separated word, counting from 0; runs of spaces are skipped, and running
// out of words yields "". For "e2e4  e7e5" and n 1 it gives "e7e5".
std::string word(const std::string& text, int n)
{
    std::size_t pos = 0;
    for (;;) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        std::size_t end = text.find(' ', pos);
        if (end == std::string::npos)
            end = text.size();
        if (pos >= end)
            return "";
        if (n-- == 0)
            return text.substr(pos, end - pos);
        pos = end;
    }
}

} // namespace

std::string CSearchReport::bestMove() const
{
    return word(pv, 0);
}
std::string CSearchReport::ponderMove() const
{
    return word(pv, 1);
}

CEngineHost::CEngineHost(std::unique_ptr<CEnginePlugin> plugin)
    : m_plugin(std::move(plugin))
{
    for (int i = 0; i < MaxHosts; ++i) {
        CEngineHost* expected = nullptr;
        // compare_exchange takes only an empty entry, so two hosts constructed at once on
        // different threads cannot share a slot.
        if (g_hosts[i].compare_exchange_strong(expected, this)) {
            m_slot = i;
            break;
        }
    }
    if (m_slot < 0)
        throw std::runtime_error("too many engines at once");
    m_callbacks = recordFor(m_slot);
}

CEngineHost::~CEngineHost()
{
    exit();
    // Done after exit has returned, so no engine callback can still look this host up.
    g_hosts[m_slot].store(nullptr);
}

void CEngineHost::start(int hashKilobytes)
{
    if (m_started)
        return;
    exports().startEngine(hashKilobytes, &m_callbacks);
    m_started = true;
}

void CEngineHost::exit()
{
    if (!m_started)
        return;
    exports().exitEngine();
    m_started = false;
}

CSearchReport CEngineHost::think(bool ponder)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared before the search so the returned report holds no values of the previous one.
        m_report = CSearchReport{};
    }
    exports().startAnalyse(ponder ? 1 : 0);
    return report();
}

CSearchReport CEngineHost::report() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_report;
}

void CEngineHost::receiveNodes(std::uint64_t nodes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_report.nodes = nodes;
}

void CEngineHost::receiveDepth(int depth, int selectiveDepth)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_report.depth = depth;
    m_report.selectiveDepth = selectiveDepth;
}

void CEngineHost::receiveCurrentMove(const char* move, int index, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_report.currentMove = move ? move : "";
    m_report.currentIndex = index;
    m_report.rootMoves = count;
}

void CEngineHost::receivePv(const char* pv, int score)
{
    int depth;
    std::string text = pv ? pv : "";
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_report.pv = text;
        m_report.score = score;
        // The depth is read under the same lock; the listener runs outside it, so it may call
        // report() without deadlocking.
        depth = m_report.depth;
    }
    if (m_pvListener)
        m_pvListener(depth, score, text);
}

} // namespace qm
