// kexo_dump_version: the version of a dump and the rules for each.
#include "KXR/kexo_dump_version.h"

#include <fmt/format.h>

#include <cstdio>

kexo_export_release kexo_dump_version::release() const {
  kexo_export_release release;
  if (is_classic())
    std::sscanf(m_header_word.c_str(), "EXPORT:V%02d.%02d.%02d", &release.major, &release.minor, &release.patch);
  return release;
}

std::string kexo_dump_version::label() const {
  if (is_classic()) return m_header_word;
  return fmt::format("Data Pump {}.{}", m_number, m_format_byte);
}

const kexo_version_rule* kexo_version_rule_of(const kexo_dump_version& version) {
  for (const kexo_version_rule& rule : kexo_version_rules) {
    if (rule.format == version.format() && rule.format_byte == version.format_byte() &&
        version.number() >= rule.first && version.number() <= rule.last)
      return &rule;
  }
  return nullptr;
}

tk_exception kexo_version_refusal(const kexo_version_rule& rule, const kexo_dump_version& version) {
  // The version is read from the header the file begins with.
  return tk_exception(fmt::format("{}: {}", kexo_text(rule.refusal), version.label()), tk_level::ends_operation)
      .at_byte(0);
}

namespace {

// Version 8 releases whose column description writes no LOB-section flag.
struct implied_lob_flag {
  kexo_export_release release;
  std::int16_t flag;
};

constexpr implied_lob_flag implied_lob_flags[] = {
    {{8, 0, 4}, 0},
    {{8, 0, 5}, 0},
    {{8, 0, 6}, 1},
};

}  // namespace

std::optional<std::int16_t> kexo_implied_lob_flag(const kexo_export_release& release) {
  for (const implied_lob_flag& entry : implied_lob_flags) {
    if (entry.release.major == release.major && entry.release.minor == release.minor &&
        entry.release.patch == release.patch)
      return entry.flag;
  }
  return std::nullopt;
}
