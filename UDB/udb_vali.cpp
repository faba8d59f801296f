// Name rules: acceptance, duplicates and safe names.
#include "UDB/udb_vali.h"

#include <algorithm>
#include <charconv>

#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "UDB/udb_text.h"
#include "port/sys/unicase.h"

void t_names_map::add(const std::u16string& old_name, const std::u16string& new_name) { emplace(old_name, new_name); }

std::u16string t_names_map::get_mapped_name(const std::u16string& name, bool exact) const {
  for (const auto& [old_name, new_name] : *this) {
    if (udb_same_name(old_name, name, exact)) return new_name;
  }
  return name;
}

udb_name_list::udb_name_list(std::initializer_list<std::u16string> names) {
  for (const auto& name : names) push_back(name);
}

udb_name_list& udb_name_list::operator=(std::initializer_list<std::u16string> names) {
  names_.clear();
  by_folded_.clear();
  for (const auto& name : names) push_back(name);
  return *this;
}

void udb_name_list::push_back(const std::u16string& name) {
  names_.push_back(name);
  by_folded_.emplace(port::fold_case(name), names_.size() - 1);  // the first of a folded name stays
}

void udb_name_list::erase(const std::u16string& name) {
  if (std::erase(names_, name) == 0) return;
  // Positions after the removed entries moved: the index is made again.
  by_folded_.clear();
  for (std::size_t i = 0; i < names_.size(); ++i) by_folded_.emplace(port::fold_case(names_[i]), i);
}

const std::u16string* udb_name_list::find_nocase(const std::u16string& name) const {
  auto same = by_folded_.find(port::fold_case(name));
  return same == by_folded_.end() ? nullptr : &names_[same->second];
}

udb_validator::udb_validator(int max_length) : max_length(max_length) { tk_trace(1, "udb_validator::ctor"); }

udb_validator::~udb_validator() = default;

void udb_validator::add_mapped_pair(const std::u16string& old_name, const std::u16string& new_name) {
  tk_trace(1, "udb_validator::add_mapped_pair({},{})", old_name, new_name);
  mapped_pairs.add(old_name, new_name);
}

void udb_validator::add_existing_name(const std::u16string& name) {
  tk_trace(1, "udb_validator::add_existing_name({})", name);
  existing_names.push_back(name);
}

std::size_t udb_validator::length_of(const std::u16string& name) const { return name.size(); }

std::u16string udb_validator::cut_to_length(const std::u16string& name, std::size_t limit) const {
  // Half a surrogate pair is no character at all.
  auto drop_lone_lead = [](std::u16string& text) {
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
  };
  std::u16string cut = name;
  if (cut.size() > limit) {  // no measure counts a unit as less than one
    cut.resize(limit);
    drop_lone_lead(cut);
  }
  while (!cut.empty() && length_of(cut) > limit) {
    cut.pop_back();
    drop_lone_lead(cut);
  }
  return cut;
}

bool udb_validator::is_acceptable(const std::u16string& name) {
  tk_trace(1, "udb_validator::is_acceptable({})", name);
  if (max_length != 0 && length_of(name) > static_cast<std::size_t>(max_length)) {
    tk_trace(1, "The name is too long");
    return false;
  }
  if (restricted_names.find_nocase(name)) {
    tk_trace(1, "The name is restricted");
    return false;
  }
  for (char16_t illegal : illegal_characters) {
    if (name.find(illegal) != std::u16string::npos) {
      tk_trace(1, "The name contains illegal: {}", std::u16string(1, illegal));
      return false;
    }
  }
  return true;
}

bool udb_validator::is_duplicated(const std::u16string& name) {
  tk_trace(1, "udb_validator::is_duplicated({})", name);
  if (existing_names.find_nocase(name)) {
    tk_trace(1, "Name is duplicated");
    return true;
  }
  return false;
}

namespace {

// `number` as five decimal digits with leading zeros.
std::u16string five_digits(int number) {
  char digits[8];
  auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  std::u16string text(5 - (end - digits), u'0');
  text.append(digits, end);
  return text;
}

}  // namespace

bool udb_validator::is_free(const std::u16string& name) { return is_acceptable(name) && !is_duplicated(name); }

std::u16string udb_validator::get_safe_name(const std::u16string& name) {
  tk_trace(1, "udb_validator::get_safe_name({})", name);
  std::u16string safe = name;
  if (max_length != 0 && length_of(safe) > static_cast<std::size_t>(max_length)) {
    safe = cut_to_length(safe, max_length - 1);
  }
  for (char16_t& c : safe) {
    if (std::find(illegal_characters.begin(), illegal_characters.end(), c) != illegal_characters.end()) {
      c = u'_';
    }
  }
  if (is_free(safe)) return safe;
  if (max_length > 5 && length_of(safe) > static_cast<std::size_t>(max_length - 5)) {
    safe = cut_to_length(safe, max_length - 6);
  }
  for (int i = 0; i <= 99999; ++i) {
    std::u16string candidate = safe + five_digits(i);
    if (is_free(candidate)) return candidate;
  }
  throw tk_mail_assertion("udb_vali", 54);
}
