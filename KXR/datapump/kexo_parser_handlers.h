// The element handlers of kexo_parser: one small object per XML element the
// parser understands, kept on the parser's stack while the element is open.
//
// A handler sees the start and end tags of the elements below its own that
// no handler above it took, and the text of its element (joined, at its end
// tag). The default end pops the handler when its own element ends. Element
// names compare without regard to ASCII case. Owned by the parser's stack;
// one thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <optional>

#include "KXR/datapump/kexo_parser.h"

class kexo_parser::elem_handler {
 public:
  elem_handler(kexo_parser& parser, std::u16string name) : m_parser(parser), m_name(std::move(name)) {}
  virtual ~elem_handler() = default;
  elem_handler(const elem_handler&) = delete;
  elem_handler& operator=(const elem_handler&) = delete;

  virtual void startElement(const std::u16string& name) { (void)name; }
  // Whether the handler reads the text of its element; other texts are
  // never kept.
  virtual bool wants_text() const { return false; }
  // Whether a text longer than the parser's limit is only dropped (the
  // handler then sees text_cut()), not a reason to stop the parse.
  virtual bool may_drop_long_text() const { return false; }
  // Default: pop this handler at its own end tag.
  virtual void endElement(const std::u16string& name);

  const std::u16string& name() const { return m_name; }

 protected:
  bool is_own(const std::u16string& name) const;
  kexo_parser& m_parser;
  std::u16string m_name;
};

// ASCII case-insensitive comparison of an element name with a keyword.
bool kexo_same_name(std::u16string_view name, std::string_view keyword);
// "CON" + at least 6 more characters + "_LIST" (CON1_LIST, CON2_LIST).
bool kexo_is_con_list(std::u16string_view name);
// "CON" + at least 11 more characters + "_LIST_ITEM".
bool kexo_is_con_list_item(std::u16string_view name);
// The C runtime's reading of a number: blanks skipped, optional sign,
// digits; no digits gives 0; out of range is clamped.
int kexo_text_to_int(std::u16string_view text);
// A character-set id written whole: digits alone (blanks around them
// allowed), at most 65535; none for any other text.
std::optional<int> kexo_text_to_id(std::u16string_view text);
// The id a column gets whose CHARSETID is no id: one no set has.
inline constexpr int kexo_unreadable_charset_id = 0xFFFF;
// Whether a column's PROPERTY flags (decimal text) mark a length given in
// characters (VARCHAR2(10 CHAR)).
bool kexo_has_char_semantics(std::u16string_view property);

// The handler that starts the stack.
std::unique_ptr<kexo_parser::elem_handler> kexo_make_root_handler(kexo_parser& parser);
