// Presets whose rows are written out by hand: SCOTT's sample schema, the
// statements collection around it, the keys-and-indexes schema and the
// awkward names.
#pragma once

#include "test/dumpgen/model.h"
#include "test/dumpgen/presets.h"

namespace dumpgen {

dump_def sample_preset(const preset_request& r);
dump_def statements_preset(const preset_request& r);
dump_def destructive_preset(const preset_request& r);
dump_def foreign_statements_preset(const preset_request& r);
dump_def beyond_number_preset(const preset_request& r);
dump_def keys_preset(const preset_request& r);
dump_def structure_preset(const preset_request& r);
dump_def schemas_preset(const preset_request& r);
// Names a target may refuse or confuse: two tables differing only in case,
// names of 30, 40 and 128 characters, quotes, `&`, a leading digit, non-ASCII letters.
dump_def names_preset(const preset_request& r);

}  // namespace dumpgen
