// kexo_xml_filter: what the XML library is given of a description, so that
// no part of it costs more memory than a chunk, whatever its size.
//
// The library holds some texts whole before it hands them over: attribute
// values, comments, processing instructions, CDATA sections, tags, entity
// references and the document type declaration (element text it hands over
// in pieces, and the parser keeps only the texts it uses). The filter walks
// the UTF-8 text as it is read and
//   - cuts an attribute value, a comment, a processing instruction or a
//     CDATA section after `text` + 1 characters (none of them is read but a
//     CDATA section: cut, it is still longer than any text the parser
//     takes, so a used one is refused, never read short);
//   - refuses a tag (outside its values) or an entity reference longer than
//     `name` bytes, and a document type declaration longer than `dtd` bytes:
//     a description has none, and cutting one would change what it means.
// One filter per document; one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How much of a description the reader holds at once. Defaults far above
// what a real description needs; tests set smaller ones.
struct kexo_xml_limits {
  std::size_t text = 64 * 1024;  // characters of a text the reader uses
  std::size_t name = 64 * 1024;  // bytes of a tag outside its values, or of an entity reference
  std::size_t dtd = 4u << 20;    // bytes of the document type declaration
};

class kexo_xml_filter {
 public:
  explicit kexo_xml_filter(const kexo_xml_limits& limits) : m_limits(limits) {}

  // Appends to *out what the library may see of the next piece of the
  // text. False, from then on, when the text holds more than the limits
  // allow (why() says what).
  bool pass(std::string_view in, std::string* out);
  const std::string& why() const { return m_why; }

 private:
  enum class state { content, reference, markup_head, tag, value, comment, pi, cdata, doctype };
  void step(std::uint8_t b, std::string* out);
  void content(std::uint8_t b, std::string* out);
  void markup_head(std::uint8_t b, std::string* out);
  void tag(std::uint8_t b, std::string* out);
  void value(std::uint8_t b, std::string* out);
  // Comments, processing instructions and CDATA sections: their bodies cut
  // after the limit, their ends kept.
  void body(std::uint8_t b, std::string* out);
  void doctype(std::uint8_t b);
  void emit(std::uint8_t b, std::string* out);
  void fail(std::string why);
  void start_body(state s);

  kexo_xml_limits m_limits;
  state m_state = state::content;
  std::uint64_t m_read = 0;  // bytes read
  std::string m_why;
  std::string m_head;           // the bytes behind a "<" until they tell what follows
  std::size_t m_run = 0;        // bytes (or characters) of the current tag, reference, value or body
  std::size_t m_reference = 0;  // bytes of a reference inside a value
  bool m_in_reference = false;
  bool m_cutting = false;  // the rest of the value or body is left out
  std::uint8_t m_quote = 0;
  int m_closing = 0;  // end-marker characters seen in a row ("-" "?" "]")
  std::uint8_t m_last_out = 0;
  // The document type declaration: its quoted literal, comment or
  // processing instruction, its depth of "[", the last bytes read.
  bool m_dtd_comment = false;
  bool m_dtd_pi = false;
  int m_dtd_depth = 0;
  std::uint32_t m_dtd_tail = 0;
};
