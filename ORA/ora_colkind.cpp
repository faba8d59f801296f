#include "ORA/ora_colkind.h"

#include <string>

namespace {

bool starts_with(const std::u16string& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (text[i] != static_cast<unsigned char>(prefix[i])) return false;
  return true;
}

// The text as a name of the table of Oracle types; empty when it holds a
// character no Oracle type name has.
std::string ascii_name(const std::u16string& text) {
  std::string name;
  name.reserve(text.size());
  for (char16_t c : text) {
    if (c == 0 || c > 0x7f) return {};
    name += static_cast<char>(c);
  }
  return name;
}

// The first words of a date-time type's name, before its precisions and
// their fields: "INTERVAL YEAR" of "INTERVAL YEAR TO MONTH".
std::string_view leading_words(oracle_code code, std::size_t words) {
  const std::string_view name = oracle_type_of(code)->name;
  std::size_t end = 0;
  for (std::size_t n = 0; n < words && end != std::string_view::npos; ++n) end = name.find(' ', end == 0 ? 0 : end + 1);
  return end == std::string_view::npos ? name : name.substr(0, end);
}

}  // namespace

oracle_type_match ora_type_named(const std::u16string& data_type) {
  const std::string name = ascii_name(data_type);
  return name.empty() ? oracle_type_match{} : oracle_type_named(name);
}

bool is_national_sized_text(const std::u16string& data_type) {
  const oracle_type_match match = ora_type_named(data_type);
  return match && match.national && match.type->word_size == oracle_word_one_size;
}

bool is_long_type(const std::u16string& data_type) {
  const oracle_type_match match = ora_type_named(data_type);
  return match && !match.national && oracle_reader_facts_of(match.type->reader).long_;
}

ora_column_kind ora_kind_of(const std::u16string& type) {
  using k = ora_column_kind;
  // A type named exactly (CLOB, NUMBER, NVARCHAR2 ...).
  if (const oracle_type_match match = ora_type_named(type)) {
    const ora_column_kind kind = match.type->writer;
    if (kind != k::plain) return kind;
    if (match.national) return k::national;
  }
  // The date-time types carry their precisions inside their names
  // (TIMESTAMP(6) WITH TIME ZONE, INTERVAL DAY(2) TO SECOND(6)): told by
  // how the text starts, and a TIMESTAMP's zone by the words after.
  if (starts_with(type, leading_words(oracle_code::interval_ym, 2))) return k::interval_ym;
  if (starts_with(type, leading_words(oracle_code::interval_ds, 2))) return k::interval_ds;
  if (starts_with(type, oracle_type_of(oracle_code::timestamp)->name)) {
    const std::string_view zoned = oracle_type_of(oracle_code::timestamp_tz)->name;
    const std::string_view zone_words = zoned.substr(zoned.find(' ') + 1);  // WITH TIME ZONE
    const bool has_zone = type.find(std::u16string(zone_words.begin(), zone_words.end())) != std::u16string::npos;
    return has_zone ? k::timestamp_tz : k::timestamp;
  }
  return k::plain;
}
