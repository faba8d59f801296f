#include "test/layers/layer_check.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace layer_check {

namespace {

// The texts between backquotes in `cell`.
std::vector<std::string> quoted_names(std::string_view cell) {
  std::vector<std::string> names;
  for (std::size_t open = cell.find('`'); open != std::string_view::npos; open = cell.find('`', open)) {
    const std::size_t close = cell.find('`', open + 1);
    if (close == std::string_view::npos) break;
    names.emplace_back(cell.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return names;
}

std::vector<std::string_view> cells_of(std::string_view row) {
  std::vector<std::string_view> cells;
  for (std::size_t bar = row.find('|'); bar != std::string_view::npos;) {
    const std::size_t next = row.find('|', bar + 1);
    if (next == std::string_view::npos) break;
    cells.push_back(row.substr(bar + 1, next - bar - 1));
    bar = next;
  }
  return cells;
}

std::string without_slash(std::string name) {
  while (name.ends_with('/')) name.pop_back();
  return name;
}

bool is_below(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// The layer a path lies in: the longest folder of the table above it; null when none.
const layer* layer_of(std::string_view path, const std::vector<layer>& layers) {
  const layer* found = nullptr;
  for (const layer& l : layers)
    if (is_below(path, l.folder) && (!found || l.folder.size() > found->folder.size())) found = &l;
  return found;
}

bool is_layer(std::string_view folder, const std::vector<layer>& layers) {
  return std::any_of(layers.begin(), layers.end(), [&](const layer& l) { return l.folder == folder; });
}

bool may_include(const layer& from, std::string_view included, const std::vector<layer>& layers) {
  const layer* to = layer_of(included, layers);
  if (to == &from) return true;
  for (const std::string& name : from.allowed) {
    if (name == included) return true;  // one file of a layer
    const std::string folder = without_slash(name);
    if (!to) continue;
    if (to->folder == folder) return true;
    if (!is_layer(folder, layers) && is_below(to->folder, folder)) return true;
  }
  return false;
}

bool is_source(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".h" || ext == ".cpp";
}

bool in_tests(const fs::path& relative) {
  return std::any_of(relative.begin(), relative.end(), [](const fs::path& part) { return part == "tests"; });
}

bool is_build_tree(const fs::path& folder) { return fs::exists(folder / "CMakeCache.txt"); }

}  // namespace

std::vector<layer> read_layers(std::string_view map) {
  std::vector<layer> layers;
  const std::size_t heading = map.find("\n## Layers\n");
  if (heading == std::string_view::npos) return layers;
  std::istringstream in{std::string(map.substr(heading + 1))};
  std::string line;
  std::getline(in, line);  // the heading
  bool in_table = false;
  while (std::getline(in, line)) {
    if (!line.starts_with('|')) {
      if (in_table) break;
      continue;
    }
    in_table = true;
    const std::vector<std::string_view> cells = cells_of(line);
    if (cells.size() < 3) continue;
    const std::vector<std::string> folder = quoted_names(cells[0]);
    if (folder.size() != 1) continue;  // the header and its rule
    // "(never `KXR/`)" names what the layer may not include.
    const std::string_view allowed = cells[2].substr(0, cells[2].find("never"));
    layers.push_back({without_slash(folder[0]), quoted_names(allowed)});
  }
  return layers;
}

std::string upward_include::text() const { return file + ":" + std::to_string(line) + " includes " + included; }

std::vector<upward_include> upward_includes(const fs::path& root, const std::vector<layer>& layers) {
  static const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<upward_include> found;
  for (const layer& l : layers) {
    const fs::path folder = root / l.folder;
    if (!fs::is_directory(folder)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      const fs::path relative = fs::relative(entry.path(), root);
      if (!entry.is_regular_file() || !is_source(entry.path()) || in_tests(relative)) continue;
      if (layer_of(relative.generic_string(), layers) != &l) continue;  // a deeper layer's file
      std::ifstream file(entry.path());
      std::string text;
      for (int n = 1; std::getline(file, text); ++n) {
        std::smatch match;
        if (text.find("include") != std::string::npos && std::regex_search(text, match, include_line) &&
            !may_include(l, match[1].str(), layers))
          found.push_back({relative.generic_string(), n, match[1].str()});
      }
    }
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.text() < b.text(); });
  return found;
}

std::vector<std::string> unnamed_folders(const fs::path& root, std::string_view map) {
  std::vector<std::string> unnamed;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_directory()) continue;
    const fs::path& path = it->path();
    if (path.filename().string().starts_with('.') || is_build_tree(path)) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string relative = fs::relative(path, root).generic_string();
    if (path.filename() == "tests") continue;
    if (map.find("`" + relative + "`") == std::string_view::npos &&
        map.find("`" + relative + "/`") == std::string_view::npos)
      unnamed.push_back(relative);
  }
  std::sort(unnamed.begin(), unnamed.end());
  return unnamed;
}

}  // namespace layer_check
