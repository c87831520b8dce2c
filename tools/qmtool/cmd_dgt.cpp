// qmtool dgt-sim: a DGT electronic board simulated on a pseudo-terminal.
// qmtool-libs: qm_dgt_sim
#include "Registry.h"

#include "peripherals/dgt/DgtSimulator.h"

#include <iostream>
#include <unistd.h>

namespace qmtool {

namespace {

// The seed defaults to 1. Only "--seed N" is accepted; any other argument, including "--seed" with
// no value, is a usage error.
int simCommand(const Args& args)
{
    static const char* usage = "dgt-sim [--seed N]";
    long long seed = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--seed" && i + 1 < args.size()) {
            if (!parseInt(args[++i], 0, 0xFFFFFFFFLL, seed))
                return usageError(usage, "N must be a whole number from 0 to 4294967295");
        } else {
            return usageError(usage, "unknown argument '" + args[i] + "'");
        }
    }
    // The simulator reads from standard input and writes to the given streams; its return value is
    // the exit status.
    qm::CDgtSimulator simulator(static_cast<std::uint32_t>(seed));
    return qm::runDgtSimulator(simulator, STDIN_FILENO, std::cout, std::cerr);
}

} // namespace

void registerCommands_dgt(Registry& registry)
{
    registry.add({"dgt-sim"}, "[--seed N]", simCommand);
}

} // namespace qmtool
