// Export versions of classic dumps: the header word (EXPORT:V10.02.01) and
// what each version can hold.
#pragma once

#include <string>
#include <string_view>

#include "test/dumpgen/model.h"

namespace dumpgen {

struct classic_version {
    int major = 10, minor = 2, patch = 1;

    std::string header_word() const;  // EXPORT:Vmm.nn.pp
    std::string text() const;         // mm.nn.pp
    // Whether this export version knows the column type.
    bool supports(col_kind k) const;
};

// "7", "8.0.5", "8.1", "9", "10", "10.2.1", "12.1.0" ...; throws
// std::invalid_argument for versions outside 7..12.
classic_version parse_classic_version(std::string_view text);

}  // namespace dumpgen
