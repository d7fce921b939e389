// taxiprog-sim: a simulated taximeter on a pseudo-terminal, for the tests and the demo.
#include <cstdio>
#include <string>
#include <vector>

#include "sim/pty_server.h"
#include "sim/sim_options.h"

int main(int argc, char** argv)
{
    using namespace taxi::sim;
    const std::vector<std::string> args(argv + 1, argv + argc);
    SimOptions options;
    std::string error;
    if (!parseSimOptions(args, options, error)) {
        std::fprintf(stderr, "taxiprog-sim: %s\nTry taxiprog-sim --help.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(simHelp().c_str(), stdout);
        return 0;
    }
    SimulatedMeter meter;
    if (!prepareMeter(options, meter, error)) {
        std::fprintf(stderr, "taxiprog-sim: %s\n", error.c_str());
        return 2;
    }
    return servePty(meter, options);
}
