// Small helpers shared by the presets: column definitions and row makers
// over rows written out by hand.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "test/dumpgen/model.h"

namespace dumpgen {

column_def col(std::string name, col_kind k, int length = 0, int precision = -1, int scale = -1);
column_def id_col();  // ID NUMBER(10) NOT NULL
column_def not_null(column_def c);

// A row maker over fixed rows of canonical texts; "\\N" stands for NULL.
row_maker fixed_rows(std::vector<std::vector<std::string>> rows);

}  // namespace dumpgen
