// Presets whose rows are written out by hand: SCOTT's sample schema, the
// statements collection around it, and the keys-and-indexes schema.
#pragma once

#include "test/dumpgen/model.h"
#include "test/dumpgen/presets.h"

namespace dumpgen {

dump_def sample_preset(const preset_request& r);
dump_def statements_preset(const preset_request& r);
dump_def destructive_preset(const preset_request& r);
dump_def keys_preset(const preset_request& r);

}  // namespace dumpgen
