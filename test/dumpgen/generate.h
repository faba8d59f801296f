// From options to files: builds the preset, writes the dump in the chosen
// format and the manifest beside it.
#pragma once

#include "test/dumpgen/options.h"

namespace dumpgen {

// Throws std::invalid_argument for options that do not fit together.
void generate(const options& o);

}  // namespace dumpgen
