// kexo_xml_bound: the bound on what a description's entities expand to.
#include "KXR/datapump/kexo_xml_bound.h"

#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include <fmt/format.h>

#include "TK/tk_excep.h"
#include "port/sys/codepage.h"

namespace {

constexpr std::size_t longest_name = 4096;
constexpr std::size_t undeclared_names_kept = 4096;

// Calls `found("&name")` or `found("%name")` for each entity reference of
// the text; character references (&#...;) are none. Returns where a
// reference the text ends in starts (npos: none).
template <class Found>
std::size_t for_each_reference(std::string_view text, Found found) {
  auto ends_name = [](char c) {
    return c == ';' || c == '&' || c == '%' || c == '<' || c == '>' || c == '"' || c == '\'' || c == ' ' || c == '\t' ||
           c == '\r' || c == '\n';
  };
  for (std::size_t at = text.find_first_of("&%"); at != std::string_view::npos; at = text.find_first_of("&%", at + 1)) {
    std::size_t end = at + 1;
    while (end < text.size() && end - at <= longest_name && !ends_name(text[end])) ++end;
    if (end >= text.size() && end - at <= longest_name) return at;
    if (end == at + 1 || end >= text.size() || text[end] != ';' || text[at + 1] == '#') continue;
    found(text.substr(at, end - at));
  }
  return std::string_view::npos;
}

}  // namespace

kexo_bounded_sax_parser::kexo_bounded_sax_parser(std::size_t limit) : m_limit(limit) {}

void kexo_bounded_sax_parser::add_reference(std::string_view reference) {
  const std::string key(reference);
  auto declared = m_entities.find(key);
  // Names nothing declares are kept for a later declaration, up to a
  // number: a text of a million names must not cost a map of them.
  if (declared == m_entities.end() && !m_reference_counts.contains(key) &&
      m_reference_counts.size() >= undeclared_names_kept)
    return;
  ++m_reference_counts[key];
  // Expansions change only at a declaration: between two, each reference
  // adds its entity's.
  if (declared != m_entities.end() && declared->second.state == 2)
    m_bound = std::min(m_limit + 1, m_bound + declared->second.expansion);
}

bool kexo_bounded_sax_parser::count(std::string_view piece) {
  std::string joined;
  std::string_view text = piece;
  if (!m_carry.empty()) {
    joined = m_carry + std::string(piece);
    text = joined;
  }
  const std::size_t open = for_each_reference(text, [&](std::string_view reference) { add_reference(reference); });
  m_carry = open == std::string_view::npos ? std::string() : std::string(text.substr(open));
  return m_bound <= m_limit;
}

std::string kexo_bounded_sax_parser::over_limit() const {
  return fmt::format("its XML declares entities that would expand to more than {} MB of text", m_limit >> 20);
}

void kexo_bounded_sax_parser::entityDecl(const xercesc::DTDEntityDecl& decl, bool is_parameter_entity, bool ignored) {
  xercesc::SAXParser::entityDecl(decl, is_parameter_entity, ignored);
  // An external entity is never loaded (it reads as empty); a repeated
  // declaration is ignored by the library, and so here.
  if (ignored || decl.isExternal()) return;
  const std::string key =
      (is_parameter_entity ? "%" : "&") + port::utf16_to_utf8(reinterpret_cast<const char16_t*>(decl.getName()));
  if (m_entities.count(key)) return;
  if (m_entities.size() == kexo_entity_declaration_limit)
    throw tk_exception(fmt::format("its XML declares more than {} entities", kexo_entity_declaration_limit),
                       tk_level::recoverable);
  entity& e = m_entities[key];
  e.length = decl.getValueLen();
  if (decl.getValue())
    for_each_reference(port::utf16_to_utf8(
                           std::u16string_view(reinterpret_cast<const char16_t*>(decl.getValue()), decl.getValueLen())),
                       [&](std::string_view reference) { e.references.emplace_back(reference); });
  work_out_bound();
  if (m_bound > m_limit) throw tk_exception(over_limit(), tk_level::recoverable);
}

// Saturates just above the limit: beyond it, only "too much" matters.
std::uint64_t kexo_bounded_sax_parser::expansion_of(entity& e) {
  const std::uint64_t cap = m_limit + 1;
  if (e.state == 2) return e.expansion;
  if (e.state == 1) return cap;  // a loop never ends
  e.state = 1;
  std::uint64_t total = std::min(e.length, cap);
  for (const std::string& reference : e.references) {
    auto found = m_entities.find(reference);
    if (found != m_entities.end()) total = std::min(cap, total + expansion_of(found->second));
  }
  e.state = 2;
  e.expansion = total;
  return total;
}

// Every entity's expansion again: a declaration may complete one declared
// before it (a reference to a later entity is allowed in an entity's text).
void kexo_bounded_sax_parser::work_out_bound() {
  const std::uint64_t cap = m_limit + 1;
  for (auto& [key, e] : m_entities) e.state = 0;
  m_bound = 0;
  for (auto& [key, e] : m_entities) {
    const std::uint64_t each = expansion_of(e);
    auto counted = m_reference_counts.find(key);
    if (counted == m_reference_counts.end()) continue;
    const std::uint64_t times = counted->second;
    const std::uint64_t all = each != 0 && times > cap / each ? cap : each * times;
    m_bound = std::min(cap, m_bound + all);
  }
}
