// dumpgen: writes Oracle export dumps (classic, versions 7 to 12, and Data
// Pump) for tests and benchmarks, with a manifest of what they hold.
#include <cstdio>
#include <exception>

#include "test/dumpgen/generate.h"
#include "test/dumpgen/options.h"

int main(int argc, char** argv) {
    try {
        dumpgen::options o = dumpgen::parse_options(argc, argv);
        if (o.help) {
            std::fputs(dumpgen::help_text().c_str(), stdout);
            return 0;
        }
        dumpgen::generate(o);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dumpgen: %s\n", e.what());
        return 2;
    }
}
