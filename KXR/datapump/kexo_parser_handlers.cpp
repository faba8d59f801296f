// The element handlers of kexo_parser, from the root down to the values.
#include "KXR/datapump/kexo_parser_handlers.h"

#include <climits>
#include <cstdint>
#include <functional>

#include "TK/tk_log.h"

namespace {

using handler_ptr = std::unique_ptr<kexo_parser::elem_handler>;
using value_action = std::function<void(kexo_parser&, const std::u16string&)>;

char ascii_upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char>(c - 32) : static_cast<char>(c); }

bool starts_ends(std::u16string_view name, std::string_view head, std::string_view tail, std::size_t longer_than) {
  if (name.size() <= longer_than || name.size() < head.size() + tail.size()) return false;
  return kexo_same_name(name.substr(0, head.size()), head) &&
         kexo_same_name(name.substr(name.size() - tail.size()), tail);
}

// An element whose text is a value: the action runs at its end tag with
// the whole text.
class value_handler : public kexo_parser::elem_handler {
 public:
  value_handler(kexo_parser& p, std::u16string name, value_action action)
      : elem_handler(p, std::move(name)), m_action(std::move(action)) {}
  bool wants_text() const override { return true; }
  void endElement(const std::u16string& name) override {
    if (is_own(name)) m_action(m_parser, m_parser.text());
    elem_handler::endElement(name);
  }

 private:
  value_action m_action;
};

handler_ptr value(kexo_parser& p, const std::u16string& name, value_action action) {
  return std::make_unique<value_handler>(p, name, std::move(action));
}
handler_ptr name_handler(kexo_parser& p, const std::u16string& n) {
  return value(p, n, [](kexo_parser& q, const std::u16string& t) { q.set_name(t); });
}
handler_ptr owner_handler(kexo_parser& p, const std::u16string& n) {
  return value(p, n, [](kexo_parser& q, const std::u16string& t) { q.owner_ref() = t; });
}
handler_ptr int_handler(kexo_parser& p, const std::u16string& n, int kexo_column_record::*field) {
  return value(p, n, [field](kexo_parser& q, const std::u16string& t) { q.current.*field = kexo_text_to_int(t); });
}
// DEFAULT_VAL: the column's default as its DDL writes it. One longer than
// the reader keeps is dropped, and the column says so, not the table.
class default_handler : public kexo_parser::elem_handler {
 public:
  using elem_handler::elem_handler;
  bool wants_text() const override { return true; }
  bool may_drop_long_text() const override { return true; }
  void endElement(const std::u16string& name) override {
    if (is_own(name)) {
      m_parser.current.default_cut = m_parser.text_cut();
      if (!m_parser.text_cut()) m_parser.current.default_text = m_parser.text();
    }
    elem_handler::endElement(name);
  }
};

handler_ptr plain(kexo_parser& p, const std::u16string& n) { return std::make_unique<kexo_parser::elem_handler>(p, n); }

// Handlers whose own element holds a NAME and an OWNER_NAME.
class baseobj_handler : public kexo_parser::elem_handler {
 public:
  using elem_handler::elem_handler;
  void startElement(const std::u16string& name) override {
    if (kexo_same_name(name, "NAME")) m_parser.push(name_handler(m_parser, name));
    if (kexo_same_name(name, "OWNER_NAME")) m_parser.push(owner_handler(m_parser, name));
  }
};

class schema_handler : public baseobj_handler {
 public:
  using baseobj_handler::baseobj_handler;
  void endElement(const std::u16string& name) override {
    if (is_own(name) && m_parser.section == kexo_parser::sec_schema_obj) m_parser.section = kexo_parser::sec_constraint;
    elem_handler::endElement(name);
  }
};

class col_handler : public kexo_parser::elem_handler {
 public:
  using elem_handler::elem_handler;
  void startElement(const std::u16string& name) override {
    if (kexo_same_name(name, "NAME")) m_parser.push(name_handler(m_parser, name));
    if (kexo_same_name(name, "COL_NUM")) m_parser.push(int_handler(m_parser, name, &kexo_column_record::col_num));
    if (kexo_same_name(name, "SEGCOL_NUM")) m_parser.push(int_handler(m_parser, name, &kexo_column_record::segcol_num));
  }
};

class col_list_item_handler : public kexo_parser::elem_handler {
 public:
  using elem_handler::elem_handler;
  void startElement(const std::u16string& name) override {
    kexo_parser& p = m_parser;
    if (kexo_same_name(name, "NAME") || kexo_same_name(name, "BASE_COL_NAME")) {
      p.push(name_handler(p, name));
    } else if (kexo_same_name(name, "COL")) {
      p.push(std::make_unique<col_handler>(p, name));
    } else if (kexo_same_name(name, "COL_NUM")) {
      p.push(int_handler(p, name, &kexo_column_record::col_num));
    } else if (kexo_same_name(name, "SEGCOL_NUM")) {
      p.push(int_handler(p, name, &kexo_column_record::segcol_num));
    } else if (kexo_same_name(name, "POS_NUM")) {
      p.push(int_handler(p, name, &kexo_column_record::pos_num));
    } else if (kexo_same_name(name, "CHARSETID")) {
      // Read whole: a damaged id (8O3) is not the id of its first digits.
      p.push(value(p, name, [](kexo_parser& q, const std::u16string& t) {
        const auto id = kexo_text_to_id(t);
        q.current.charset_id = id ? *id : kexo_unreadable_charset_id;
        q.current.charset_text = id ? std::u16string() : t;
      }));
    } else if (kexo_same_name(name, "CHARSETFORM")) {
      p.push(int_handler(p, name, &kexo_column_record::charset_form));
    } else if (kexo_same_name(name, "TYPE_NUM")) {
      p.push(int_handler(p, name, &kexo_column_record::type_num));
    } else if (kexo_same_name(name, "LENGTH")) {
      p.push(int_handler(p, name, &kexo_column_record::length));
    } else if (kexo_same_name(name, "PRECISION_NUM")) {
      p.push(int_handler(p, name, &kexo_column_record::precision));
    } else if (kexo_same_name(name, "SCALE")) {
      p.push(value(p, name, [](kexo_parser& q, const std::u16string& t) {
        q.current.scale = kexo_text_to_int(t);
        q.current.has_scale = true;
      }));
    } else if (kexo_same_name(name, "CHARLENGTH")) {
      p.push(int_handler(p, name, &kexo_column_record::char_length));
    } else if (kexo_same_name(name, "PROPERTY")) {
      p.push(value(p, name, [](kexo_parser& q, const std::u16string& t) {
        q.current.char_semantics = kexo_has_char_semantics(t);
      }));
    } else if (kexo_same_name(name, "NOT_NULL")) {
      p.push(value(p, name,
                   [](kexo_parser& q, const std::u16string& t) { q.current.not_null = kexo_text_to_int(t) != 0; }));
    } else if (kexo_same_name(name, "DEFAULT_VAL")) {
      p.push(std::make_unique<default_handler>(p, name));
    } else if (kexo_same_name(name, "CON") || kexo_same_name(name, "LOBMD") || kexo_same_name(name, "TYPEMD")) {
      p.push(plain(p, name));
    }
  }
  void endElement(const std::u16string& name) override {
    if (kexo_same_name(name, "TGT_COL_LIST_ITEM")) {
      m_parser.target_columns.push_back(m_parser.current);
      m_parser.pop();
    } else if (kexo_same_name(name, "COL_LIST_ITEM") || kexo_same_name(name, "SRC_COL_LIST_ITEM")) {
      m_parser.store_column();
      m_parser.pop();
    }
  }
};

class col_list_handler : public kexo_parser::elem_handler {
 public:
  using elem_handler::elem_handler;
  void startElement(const std::u16string& name) override {
    kexo_parser& p = m_parser;
    bool item = kexo_same_name(name, "COL_LIST_ITEM");
    if (item && p.section == kexo_parser::sec_constraint) p.section = kexo_parser::sec_key_column;
    if (item || (kexo_same_name(name, "SRC_COL_LIST_ITEM") && p.section == kexo_parser::sec_source) ||
        (kexo_same_name(name, "TGT_COL_LIST_ITEM") && p.section == kexo_parser::sec_target)) {
      p.current.reset();
      p.push(std::make_unique<col_list_item_handler>(p, name));
    }
  }
  void endElement(const std::u16string& name) override {
    kexo_parser& p = m_parser;
    if (kexo_same_name(name, "COL_LIST")) {
      if (p.section == kexo_parser::sec_columns) {
        p.add_table_columns();
        p.section = kexo_parser::sec_none;
      }
      if (p.section == kexo_parser::sec_key_column) p.section = kexo_parser::sec_constraint;
      p.pop();
    } else if (kexo_same_name(name, "SRC_COL_LIST") || kexo_same_name(name, "TGT_COL_LIST")) {
      if (p.section == kexo_parser::sec_source || p.section == kexo_parser::sec_target)
        p.section = kexo_parser::sec_constraint;
      p.pop();
    }
  }
};

// A new list begins: the columns, target columns and current column of
// the one before are dropped.
void empty_lists(kexo_parser& p) {
  p.clear_columns();
  p.target_columns.clear();
  p.current.reset();
}

void open_column_list(kexo_parser& p, const std::u16string& name, int section) {
  p.section = section;
  empty_lists(p);
  p.push(std::make_unique<col_list_handler>(p, name));
}

class ind_handler : public kexo_parser::elem_handler {
 public:
  using elem_handler::elem_handler;
  void endElement(const std::u16string& name) override {
    if (is_own(name)) m_parser.section = kexo_parser::sec_constraint;
    elem_handler::endElement(name);
  }
};

class conx_item_handler : public kexo_parser::elem_handler {
 public:
  using elem_handler::elem_handler;
  void startElement(const std::u16string& name) override {
    kexo_parser& p = m_parser;
    if (kexo_same_name(name, "COL_LIST")) {
      empty_lists(p);
      p.push(std::make_unique<col_list_handler>(p, name));
    } else if (kexo_same_name(name, "IND")) {
      p.section = kexo_parser::sec_ind;
      p.push(std::make_unique<ind_handler>(p, name));
    } else if (kexo_same_name(name, "SCHEMA_OBJ")) {
      p.section = kexo_parser::sec_schema_obj;
      p.push(std::make_unique<schema_handler>(p, name));
    } else if (kexo_same_name(name, "SRC_COL_LIST")) {
      p.section = kexo_parser::sec_source;
      p.clear_columns();
      p.push(std::make_unique<col_list_handler>(p, name));
    } else if (kexo_same_name(name, "TGT_COL_LIST")) {
      p.section = kexo_parser::sec_target;
      p.target_columns.clear();
      p.push(std::make_unique<col_list_handler>(p, name));
    } else if (kexo_same_name(name, "NAME")) {
      p.push(name_handler(p, name));
    } else if (kexo_same_name(name, "CONDITION")) {
      p.push(value(p, name, [](kexo_parser& q, const std::u16string& t) { q.constraint_condition = t; }));
    } else if (kexo_same_name(name, "CONTYPE")) {
      p.push(value(p, name, [](kexo_parser& q, const std::u16string& t) { q.constraint_type = kexo_text_to_int(t); }));
    } else if (kexo_same_name(name, "ENABLED")) {
      p.push(value(p, name,
                   [](kexo_parser& q, const std::u16string& t) { q.constraint_enabled = kexo_text_to_int(t) != 0; }));
    }
  }
  void endElement(const std::u16string& name) override {
    if (kexo_is_con_list_item(name)) {
      tk_trace(1, "kexo_parser::conx_item_handler::endElement");
      m_parser.add_index();
      m_parser.section = kexo_parser::sec_constraint;
      m_parser.pop();
    } else if (kexo_same_name(name, "CON1") || kexo_same_name(name, "CON2")) {
      m_parser.pop();
    }
  }
};

class conx_list_handler : public kexo_parser::elem_handler {
 public:
  using elem_handler::elem_handler;
  void startElement(const std::u16string& name) override {
    if (!kexo_is_con_list_item(name)) return;
    m_parser.current.reset();
    m_parser.constraint_condition.clear();
    m_parser.constraint_enabled = true;
    m_parser.push(std::make_unique<conx_item_handler>(m_parser, name));
  }
  void endElement(const std::u16string& name) override {
    if (!kexo_is_con_list(name)) return;
    if (m_parser.section == kexo_parser::sec_constraint) m_parser.section = kexo_parser::sec_none;
    m_parser.pop();
  }
};

void open_constraint_list(kexo_parser& p, const std::u16string& name) {
  p.section = kexo_parser::sec_constraint;
  empty_lists(p);
  p.push(std::make_unique<conx_list_handler>(p, name));
}

class table_handler : public kexo_parser::elem_handler {
 public:
  using elem_handler::elem_handler;
  void startElement(const std::u16string& name) override {
    if (kexo_same_name(name, "SCHEMA_OBJ")) {
      m_parser.push(std::make_unique<schema_handler>(m_parser, name));
    } else if (kexo_same_name(name, "COL_LIST")) {
      open_column_list(m_parser, name, kexo_parser::sec_columns);
    } else if (kexo_is_con_list(name)) {
      open_constraint_list(m_parser, name);
    }
  }
};

class stream_table_handler : public kexo_parser::elem_handler {
 public:
  using elem_handler::elem_handler;
  void startElement(const std::u16string& name) override {
    if (kexo_same_name(name, "NAME")) {
      m_parser.push(name_handler(m_parser, name));
    } else if (kexo_same_name(name, "OWNER_NAME")) {
      m_parser.push(owner_handler(m_parser, name));
    } else if (kexo_same_name(name, "COL_LIST")) {
      open_column_list(m_parser, name, kexo_parser::sec_columns);
    }
  }
};

// CONSTRAINT_T and REF_CONSTRAINT_T: the key of a table named by BASE_OBJ.
class index_handler : public kexo_parser::elem_handler {
 public:
  index_handler(kexo_parser& p, std::u16string name, const char* item)
      : elem_handler(p, std::move(name)), m_item(item) {}
  void startElement(const std::u16string& name) override {
    if (kexo_same_name(name, "BASE_OBJ")) {
      m_parser.push(std::make_unique<baseobj_handler>(m_parser, name));
    } else if (kexo_same_name(name, m_item)) {
      m_parser.section = kexo_parser::sec_constraint;
      empty_lists(m_parser);
      m_parser.constraint_enabled = true;
      m_parser.push(std::make_unique<conx_item_handler>(m_parser, name));
    }
  }
  void endElement(const std::u16string& name) override {
    if (!is_own(name)) return;
    m_parser.section = kexo_parser::sec_none;
    if (!m_parser.table_name().empty()) m_parser.add_global_index();
    m_parser.table_name_ref().clear();
    m_parser.pop();
  }

 private:
  const char* m_item;
};

// INDEX_T: an index of its own (SCHEMA_OBJ) over columns (COL_LIST, in
// POS_NUM order) of the table named by BASE_OBJ; the bit 1 of its own
// PROPERTY (not those of the objects inside it) marks a unique index, as a
// real 12c dump gives it for the index of a primary key (4097).
class listed_index_handler : public kexo_parser::elem_handler {
 public:
  using elem_handler::elem_handler;
  void startElement(const std::u16string& name) override {
    kexo_parser& p = m_parser;
    if (m_depth > 0) {
      ++m_depth;
    } else if (kexo_same_name(name, "SCHEMA_OBJ")) {
      p.section = kexo_parser::sec_constraint;  // its NAME is the index's
      p.push(std::make_unique<baseobj_handler>(p, name));
    } else if (kexo_same_name(name, "BASE_OBJ")) {
      p.section = kexo_parser::sec_none;  // its NAME is the table's
      p.push(std::make_unique<baseobj_handler>(p, name));
    } else if (kexo_same_name(name, "COL_LIST")) {
      p.section = kexo_parser::sec_constraint;
      empty_lists(p);
      p.push(std::make_unique<col_list_handler>(p, name));
    } else if (kexo_same_name(name, "PROPERTY")) {
      p.push(
          value(p, name, [this](kexo_parser&, const std::u16string& t) { m_unique = (kexo_text_to_int(t) & 1) != 0; }));
    } else {
      ++m_depth;  // an element of no interest: its contents reach this handler
    }
  }
  void endElement(const std::u16string& name) override {
    if (!is_own(name)) {
      if (m_depth > 0) --m_depth;
      return;
    }
    m_parser.section = kexo_parser::sec_none;
    if (!m_parser.table_name().empty()) m_parser.add_listed_index(m_unique);
    m_parser.table_name_ref().clear();
    m_parser.pop();
  }

 private:
  bool m_unique = false;
  int m_depth = 0;  // how deep inside elements it does not handle
};

class row_handler : public kexo_parser::elem_handler {
 public:
  using elem_handler::elem_handler;
  void startElement(const std::u16string& name) override {
    kexo_parser& p = m_parser;
    if (kexo_same_name(name, "TABLE_T")) {
      p.row_kind_value = 1;
      p.push(std::make_unique<table_handler>(p, name));
    } else if (kexo_same_name(name, "STRMTABLE_T")) {
      p.row_kind_value = 2;
      p.push(std::make_unique<stream_table_handler>(p, name));
    } else if (kexo_same_name(name, "CONSTRAINT_T")) {
      p.row_kind_value = 3;
      p.push(std::make_unique<index_handler>(p, name, "CON1"));
    } else if (kexo_same_name(name, "REF_CONSTRAINT_T")) {
      p.row_kind_value = 3;
      p.push(std::make_unique<index_handler>(p, name, "CON2"));
    } else if (kexo_same_name(name, "INDEX_T")) {
      p.row_kind_value = 4;
      p.push(std::make_unique<listed_index_handler>(p, name));
    }
  }
  void endElement(const std::u16string& name) override {
    if (name == u"TABLE_T" || name == u"STRMTABLE_T" || name == u"CONSTRAINT_T") {
      m_parser.section = kexo_parser::sec_none;
      m_parser.pop();
    }
  }
};

class rowset_handler : public kexo_parser::elem_handler {
 public:
  using elem_handler::elem_handler;
  void startElement(const std::u16string& name) override {
    if (kexo_same_name(name, "ROW")) m_parser.push(std::make_unique<row_handler>(m_parser, name));
  }
};

class root_handler : public kexo_parser::elem_handler {
 public:
  using elem_handler::elem_handler;
  void startElement(const std::u16string& name) override {
    if (kexo_same_name(name, "ROWSET")) m_parser.push(std::make_unique<rowset_handler>(m_parser, name));
  }
};

}  // namespace

void kexo_parser::elem_handler::endElement(const std::u16string& name) {
  if (is_own(name)) m_parser.pop();
}

bool kexo_parser::elem_handler::is_own(const std::u16string& name) const {
  return name.size() == m_name.size() && kexo_same_name(name, std::string(m_name.begin(), m_name.end()));
}

bool kexo_same_name(std::u16string_view name, std::string_view keyword) {
  if (name.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] > 0x7F || ascii_upper(name[i]) != ascii_upper(static_cast<unsigned char>(keyword[i]))) return false;
  }
  return true;
}

bool kexo_is_con_list(std::u16string_view name) { return starts_ends(name, "CON", "_LIST", 8); }
bool kexo_is_con_list_item(std::u16string_view name) { return starts_ends(name, "CON", "_LIST_ITEM", 13); }

int kexo_text_to_int(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long v = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    v = v * 10 + (text[i] - u'0');
    if (v > INT_MAX) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

std::optional<int> kexo_text_to_id(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  if (text.empty() || text.size() > 5) return std::nullopt;
  int v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    v = v * 10 + (c - u'0');
  }
  if (v > 0xFFFF) return std::nullopt;
  return v;
}

bool kexo_has_char_semantics(std::u16string_view property) {
  // The dictionary's column property flags; the bit that marks a length
  // given in characters lies within the low 64 bits, so higher digits can
  // be dropped modulo 2^64 without changing it.
  constexpr std::uint64_t char_length_semantics = 0x800000;
  std::uint64_t flags = 0;
  std::size_t i = 0;
  while (i < property.size() && property[i] == u' ') ++i;
  for (; i < property.size() && property[i] >= u'0' && property[i] <= u'9'; ++i)
    flags = flags * 10 + static_cast<std::uint64_t>(property[i] - u'0');
  return (flags & char_length_semantics) != 0;
}

std::unique_ptr<kexo_parser::elem_handler> kexo_make_root_handler(kexo_parser& parser) {
  return std::make_unique<root_handler>(parser, u"");
}
