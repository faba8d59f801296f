// The map's rules over a source tree: the layers table of
// docs/ARCHITECTURE.md says which folders each folder's production files may
// include, and the map names every folder of the tree. The table is read from
// the map itself, so the rules are written once and the check cannot drift
// from what the map tells the next engineer.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace layer_check {

// One row of the layers table.
struct layer {
  std::string folder;                // "port/sys", "app/agent" (no trailing '/')
  std::vector<std::string> allowed;  // what it may include: folders ("port/", "UDB/") or files
};

// The rows of the table under "## Layers" in `map` (the map's text); empty
// when the map has no such table. A row's allowed names are those written in
// backquotes in its third column, up to a "never" that names what it may
// not include; a folder that is not itself a layer
// ("port/") stands for every layer below it.
std::vector<layer> read_layers(std::string_view map);

// A quoted include that reaches a layer its file may not use.
struct upward_include {
  std::string file;  // relative to the tree's root
  int line;
  std::string included;  // as written
  std::string text() const;
};

// Every upward include of the production files below `root` (headers and
// sources of the layers' folders; `tests` folders are not production).
// Includes are written from the root ("TK/tk_log.h"); a file may always
// include its own layer.
std::vector<upward_include> upward_includes(const std::filesystem::path& root, const std::vector<layer>& layers);

// The folders below `root` that `map` never names in backquotes ("`KXR/classic`"
// or "`KXR/classic/`"). Hidden folders and build trees (a folder holding
// CMakeCache.txt) are not the tree's; a module's `tests` folder is named by
// the map's one line on tests.
std::vector<std::string> unnamed_folders(const std::filesystem::path& root, std::string_view map);

}  // namespace layer_check
