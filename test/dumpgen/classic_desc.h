// The binary column description that follows a classic INSERT line, in the
// form of each export version, and whether that version's rows carry a LOB
// section behind their columns.
#pragma once

#include <string>
#include <vector>

#include "test/dumpgen/cell_codec.h"
#include "test/dumpgen/classic_version.h"
#include "test/dumpgen/model.h"

namespace dumpgen {

// Whether rows behind this description carry the LOB section.
bool rows_have_lob_section(const classic_version& v, const std::vector<const column_def*>& cols);

std::string column_description(const classic_version& v, const std::vector<const column_def*>& cols,
                               const text_sets& sets);

}  // namespace dumpgen
