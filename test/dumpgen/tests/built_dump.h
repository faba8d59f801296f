// A preset's dump written into memory, with its manifest, for the tests.
#pragma once

#include <string>

#include "test/dumpgen/byte_sink.h"
#include "test/dumpgen/manifest.h"
#include "test/dumpgen/presets.h"

namespace dumpgen::testing {

struct built {
    dump_def dump;
    std::string bytes;
    std::string manifest_text;
};

// `write(dump, sink, manifest)` writes the dump in its format.
template <typename Write>
built build_in_memory(const preset_request& r, Write write) {
    built b{make_preset(r), "", ""};
    byte_sink out;
    manifest m(true);
    write(b.dump, out, m);
    b.bytes = out.bytes();
    b.manifest_text = m.text();
    return b;
}

}  // namespace dumpgen::testing
