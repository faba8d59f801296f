/*
 * Copies UTF-8 XML byte by byte through a state machine, dropping the excess of long values and
 * bodies and failing on overlong tags, references and document type declarations. pass() hands
 * each byte to step(), which calls the handler of the current state; the handlers write through
 * emit() and choose the next state. That state lives in the members, so a construct may be split
 * between calls at any byte, and the pieces must arrive in document order. The first fail() ends
 * all further output.
 */
#include "KXR/datapump/kexo_xml_filter.h"

#include <fmt/format.h>

namespace {

// True for any byte but a UTF-8 continuation byte (10xxxxxx), so counting these bytes counts
// characters: C3 A9 counts once.
bool is_lead(std::uint8_t b) { return (b & 0xC0) != 0x80; }

}  // namespace

bool kexo_xml_filter::pass(std::string_view in, std::string* out) {
  for (char c : in) {
    if (!m_why.empty()) return false;
    step(static_cast<std::uint8_t>(c), out);
  }
  return m_why.empty();
}

void kexo_xml_filter::fail(std::string why) {
  if (m_why.empty()) m_why = std::move(why);
}

void kexo_xml_filter::emit(std::uint8_t b, std::string* out) {
  out->push_back(static_cast<char>(b));
  m_last_out = b;
}

void kexo_xml_filter::step(std::uint8_t b, std::string* out) {
  ++m_read;
  switch (m_state) {
    case state::content:
    case state::reference: return content(b, out);
    case state::markup_head: return markup_head(b, out);
    case state::tag: return tag(b, out);
    case state::value: return value(b, out);
    case state::comment:
    case state::pi:
    case state::cdata: return body(b, out);
    case state::doctype: emit(b, out); return doctype(b);
  }
}

void kexo_xml_filter::content(std::uint8_t b, std::string* out) {
  emit(b, out);
  if (b == '<') {
    m_state = state::markup_head;
    m_head.clear();
  } else if (b == '&') {
    m_state = state::reference;
    m_run = 0;
  } else if (m_state == state::reference) {
    if (b == ';') m_state = state::content;
    else if (++m_run > m_limits.name)
      fail(fmt::format("its XML holds an entity reference longer than {} bytes", m_limits.name));
  }
}

void kexo_xml_filter::start_body(state s) {
  m_state = s;
  m_run = 0;
  m_closing = 0;
  m_cutting = false;
}

void kexo_xml_filter::markup_head(std::uint8_t b, std::string* out) {
  m_head.push_back(static_cast<char>(b));
  static constexpr std::string_view kinds[] = {"!--", "![CDATA[", "!DOCTYPE"};
  if (m_head == kinds[0]) return emit(b, out), start_body(state::comment);
  if (m_head == kinds[1]) return emit(b, out), start_body(state::cdata);
  if (m_head == kinds[2]) {
    emit(b, out);
    m_state = state::doctype;
    // The 9 bytes of "<!DOCTYPE" count towards the dtd limit: 8 in m_head and the "<" before them.
    m_run = m_head.size() + 1;
    m_quote = 0;
    m_dtd_depth = 0;
    m_dtd_comment = m_dtd_pi = false;
    m_dtd_tail = 0;
    return;
  }
  // The XML declaration is read by the library, never cut: it is held to
  // the length of a tag.
  if (m_head == "?" && m_read != 2) return emit(b, out), start_body(state::pi);
  for (std::string_view kind : kinds)
    if (kind.starts_with(m_head)) return emit(b, out);
  // A start or end tag (or markup the library refuses): this byte is its.
  m_state = state::tag;
  // tag() counts the current byte itself, so only those before it are added here: for "<!-x",
  // m_head holds 3 bytes and m_run starts at 2.
  m_run = m_head.size() - 1;
  tag(b, out);
}

void kexo_xml_filter::tag(std::uint8_t b, std::string* out) {
  emit(b, out);
  if (b == '"' || b == '\'') {
    m_state = state::value;
    m_quote = b;
    m_run = 0;
    m_cutting = false;
    m_in_reference = false;
  } else if (b == '>') {
    m_state = state::content;
  } else if (++m_run > m_limits.name) {
    fail(fmt::format("its XML holds a tag longer than {} bytes", m_limits.name));
  }
}

void kexo_xml_filter::value(std::uint8_t b, std::string* out) {
  if (b == m_quote) {
    m_state = state::tag;
    return emit(b, out);
  }
  // A reference the cut would split is kept whole.
  if (is_lead(b) && !m_cutting && !m_in_reference && m_run > m_limits.text) m_cutting = true;
  // With a text limit of 4, "abcdefg" leaves as "abcde": "f" arrives with m_run at 5 and starts
  // the cut. The closing quote is tested above, so it still ends the value.
  if (m_cutting) return;
  if (b == '&') {
    m_in_reference = true;
    m_reference = 0;
  } else if (m_in_reference && b == ';') {
    m_in_reference = false;
  } else if (m_in_reference && ++m_reference > m_limits.name) {
    return fail(fmt::format("its XML holds an entity reference longer than {} bytes", m_limits.name));
  }
  if (is_lead(b)) ++m_run;
  emit(b, out);
}

void kexo_xml_filter::body(std::uint8_t b, std::string* out) {
  const std::uint8_t mark = m_state == state::comment ? '-' : m_state == state::pi ? '?' : ']';
  const int marks_needed = m_state == state::pi ? 1 : 2;
  if (b == '>' && m_closing >= marks_needed) {
    if (m_cutting) {
      // The end as the body was cut: no "-" may stand before a comment's.
      if (m_state == state::comment && m_last_out == '-') emit(' ', out);
      // Marks read after the cut were not written, so the end is written anew. With a text limit
      // of 4, the comment body "abcd" followed by "-->" has one "-" written before the cut and
      // leaves as "abcd- -->".
      for (int i = 0; i < marks_needed; ++i) emit(mark, out);
    }
    emit(b, out);
    m_state = state::content;
    return;
  }
  // Counted before the cut returns, so the end marker is found in the part left out too.
  m_closing = b == mark ? m_closing + 1 : 0;
  if (is_lead(b) && !m_cutting && m_run > m_limits.text) m_cutting = true;
  if (m_cutting) return;
  if (is_lead(b)) ++m_run;
  emit(b, out);
}

void kexo_xml_filter::doctype(std::uint8_t b) {
  if (++m_run > m_limits.dtd)
    return fail(fmt::format("its XML holds a document type declaration longer than {} bytes", m_limits.dtd));
  m_dtd_tail = m_dtd_tail << 8 | b;
  // Inside a comment quotes and brackets mean nothing: an apostrophe there must not open a literal
  // that would hide the closing ">".
  if (m_dtd_comment) {
    if ((m_dtd_tail & 0xFFFFFF) == ('-' << 16 | '-' << 8 | '>')) m_dtd_comment = false;
  } else if (m_dtd_pi) {
    if ((m_dtd_tail & 0xFFFF) == ('?' << 8 | '>')) m_dtd_pi = false;
  } else if (m_quote != 0) {
    if (b == m_quote) m_quote = 0;
  } else if (b == '"' || b == '\'') {
    m_quote = b;
  } else if (b == '[') {
    ++m_dtd_depth;
  } else if (b == ']') {
    if (m_dtd_depth > 0) --m_dtd_depth;
  } else if (b == '>' && m_dtd_depth == 0) {
    m_state = state::content;
  } else if (m_dtd_tail == (static_cast<std::uint32_t>('<') << 24 | '!' << 16 | '-' << 8 | '-')) {
    m_dtd_comment = true;
    // Cleared so that the opening dashes cannot serve as the closing ones: "<!-->" leaves the
    // comment open.
    m_dtd_tail = 0;
  } else if ((m_dtd_tail & 0xFFFF) == ('<' << 8 | '?')) {
    m_dtd_pi = true;
    m_dtd_tail = 0;
  }
}
