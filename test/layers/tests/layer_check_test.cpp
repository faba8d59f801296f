// The map's rules hold over this tree, and the check finds a break of each:
// an upward include in a small tree beside the real one, and a folder the
// map does not name.
#include "test/layers/layer_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testsupport/test_env.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::vector<std::string> texts(const std::vector<layer_check::upward_include>& found) {
  std::vector<std::string> lines;
  for (const auto& include : found) lines.push_back(include.text());
  return lines;
}

const fs::path root = test_env::source_path("");
const std::string map_text = read_file(root / "docs/ARCHITECTURE.md");

// A map of four layers in the table's form, prose around it as in the real one.
const std::string small_map =
    "# A map\n\n## Layers\n\nIncludes run one way.\n\n"
    "| folder | what it is | may include |\n"
    "|---|---|---|\n"
    "| `port/sys` | the system | the standard library |\n"
    "| `port/ole` | values | `port/sys` |\n"
    "| `TK/` | toolkit | `port/` |\n"
    "| `KXR/` | the reader | `TK/`, `port/ole/ole_types.h` (never `app/`) |\n"
    "| `app/` | the conversion | `KXR/` |\n"
    "| `app/agent` | the console | `app/`, `TK/` |\n"
    "\n## File prefixes\n\n| prefix | where |\n|---|---|\n| `tk_` | `TK/` |\n";

}  // namespace

TEST(layer_check, the_map_table_is_read_row_by_row) {
  const std::vector<layer_check::layer> layers = layer_check::read_layers(small_map);
  ASSERT_EQ(layers.size(), 6u);
  EXPECT_EQ(layers[0].folder, "port/sys");
  EXPECT_TRUE(layers[0].allowed.empty());
  EXPECT_EQ(layers[2].folder, "TK");
  EXPECT_EQ(layers[3].allowed, (std::vector<std::string>{"TK/", "port/ole/ole_types.h"}));
  EXPECT_TRUE(layer_check::read_layers("# A map without the table\n").empty());
}

TEST(layer_check, the_real_map_has_its_layers_and_no_production_file_includes_upwards) {
  const std::vector<layer_check::layer> layers = layer_check::read_layers(map_text);
  ASSERT_GE(layers.size(), 10u) << "the table under \"## Layers\" in docs/ARCHITECTURE.md was not read";
  for (const auto& l : layers) EXPECT_TRUE(fs::is_directory(root / l.folder)) << l.folder;
  EXPECT_EQ(texts(layer_check::upward_includes(root, layers)), std::vector<std::string>{});
}

TEST(layer_check, an_include_above_its_layer_is_named_with_its_file_and_line) {
  const fs::path tree = test_env::make_temp_dir("layers");
  write_file(tree / "port/sys/files.h", "#pragma once\n#include <string>\n");
  write_file(tree / "port/ole/ole_types.h", "#include \"port/sys/files.h\"\n");
  write_file(tree / "port/ole/date.h", "#include \"port/sys/files.h\"\n");
  write_file(tree / "TK/tk_log.h", "#include \"port/ole/date.h\"\n#include \"port/sys/files.h\"\n");
  write_file(tree / "TK/tk_bad.cpp", "#include \"TK/tk_log.h\"\n\n  #  include \"KXR/kexo_reader.h\" // upward\n");
  write_file(tree / "KXR/kexo_reader.h",
             "#include \"port/ole/ole_types.h\"\n#include \"port/ole/date.h\"\n#include \"app/run.h\"\n");
  write_file(tree / "KXR/tests/reader_test.cpp", "#include \"app/agent/agent.h\"\n");  // tests may
  write_file(tree / "app/run.cpp", "#include \"KXR/kexo_reader.h\"\n#include \"app/agent/agent.h\"\n");
  write_file(tree / "app/agent/agent.h", "#include \"app/run.h\"\n#include \"TK/tk_log.h\"\n#include \"KXR/x.h\"\n");
  EXPECT_EQ(texts(layer_check::upward_includes(tree, layer_check::read_layers(small_map))),
            (std::vector<std::string>{
                "KXR/kexo_reader.h:2 includes port/ole/date.h",  // one file of a layer, not the layer
                "KXR/kexo_reader.h:3 includes app/run.h",        // what the map says it may never
                "TK/tk_bad.cpp:3 includes KXR/kexo_reader.h",
                "app/agent/agent.h:3 includes KXR/x.h",      // what app may include is not app/agent's
                "app/run.cpp:2 includes app/agent/agent.h",  // a deeper layer is not the same layer
            }));
}

TEST(layer_check, every_folder_of_the_tree_is_named_in_the_map) {
  EXPECT_EQ(layer_check::unnamed_folders(root, map_text), std::vector<std::string>{})
      << "name each folder in docs/ARCHITECTURE.md (\"Folders\")";

  const fs::path tree = test_env::make_temp_dir("folders");
  for (const char* folder : {"KXR/classic", "KXR/tests", "docs", ".git/objects", "build/bin"})
    fs::create_directories(tree / folder);
  write_file(tree / "build/CMakeCache.txt", "");
  EXPECT_EQ(layer_check::unnamed_folders(tree, "`KXR/` and `docs/`"), std::vector<std::string>{"KXR/classic"});
}
