/*
 * Builds each metadata document by joining strings: small helpers return element fragments, and
 * the public functions wrap those fragments in a shared prolog and epilog. The column, key and
 * constraint fragments serve several kinds of document, so a change to one of them shows up in all
 * that use it. Values pass through the escaping el helper, while fragments that are already markup
 * are joined raw. with_large_text works the other way round: it takes a finished document and
 * edits it by searching for literal tags, so it depends on the exact spelling the builders
 * produce.
 */
#include "test/dumpgen/dp_xml.h"

#include <algorithm>

namespace dumpgen {

namespace {

const char* const prolog = "<?xml version=\"1.0\"?><ROWSET><ROW>\n  ";
const char* const epilog = "</ROW></ROWSET>";

// The text is escaped here, so a fragment that is already markup must be joined outside el, or its
// tags would turn into text. The name goes in unchanged.
std::string el(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + xml_escape(text) + "</" + name + ">";
}

// A literal 0 lands here too, because its conversion to an integer ranks above the one that would
// build a std::string from a null pointer.
std::string el(const char* name, long long v) { return el(name, std::to_string(v)); }

// Numbers start at 1, as in column_list, so key lists and column items agree. The comparison is
// exact, including case, and 0 means that no column has the name.
int column_number(const table_def& t, const std::string& name) {
    for (size_t i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].name == name) return static_cast<int>(i + 1);
    return 0;
}

// The number and the name of the type are not checked against each other; callers here pair INDEX
// with 1 and TABLE with 2.
std::string schema_obj(const std::string& owner, const std::string& name, const char* type_name, int type_num) {
    return "<SCHEMA_OBJ>" + el("OWNER_NAME", owner) + el("NAME", name) + el("NAMESPACE", 1) + el("TYPE_NUM", type_num) +
           el("TYPE_NAME", type_name) + "</SCHEMA_OBJ>";
}

// Precision and scale as a real dump gives them: none for a plain NUMBER.
std::string number_details(const column_def& c) {
    if (c.kind == col_kind::float_) return el("PRECISION_NUM", c.precision > 0 ? c.precision : 126);  // guess: no SCALE
    if (c.kind == col_kind::timestamp || c.kind == col_kind::timestamp_tz || c.kind == col_kind::timestamp_ltz)
        return el("SCALE", 6);
    if (c.kind == col_kind::interval_ym) return el("PRECISION_NUM", 2) + el("SCALE", 0);
    if (c.kind == col_kind::interval_ds) return el("PRECISION_NUM", 2) + el("SCALE", 6);
    // Kinds not handled above leave here with no elements. For a NUMBER, a negative precision
    // omits both elements, 0 omits only PRECISION_NUM, and a positive one writes both: precision
    // 10 with scale 2 gives 10 and 2.
    if (c.kind != col_kind::number || c.precision < 0) return "";
    if (c.precision == 0) return el("SCALE", 0);
    return el("PRECISION_NUM", c.precision) + el("SCALE", c.scale < 0 ? 0 : c.scale);
}

// guess: an XMLTYPE column is one item of type 58 (a real dump may add
// hidden columns for its storage).
std::string column_item(const column_def& c, int number, const text_sets& sets) {
    uint16_t charset = column_charset_id(c.kind, sets);
    // The national test comes first, so a national kind gets 2 whatever its charset id is; other
    // kinds get 1 for a nonzero id and 0 without one.
    int form = is_national(c.kind) ? 2 : charset ? 1 : 0;
    // PROPERTY 0x800000: the length is given in characters (VARCHAR2(n CHAR)).
    std::string s = "<COL_LIST_ITEM>" + el("COL_NUM", number) + el("SEGCOL_NUM", number) +
                    el("PROPERTY", c.char_semantics ? 8388608 : 0) + el("NAME", c.name) +
                    el("TYPE_NUM", type_number(c.kind)) + el("LENGTH", column_byte_length(c, sets)) +
                    number_details(c) + el("NOT_NULL", c.not_null ? 1 : 0) + el("CHARSETID", charset) +
                    el("CHARSETFORM", form);
    // A text column whose length is 0 gets no CHARLENGTH element at all, rather than one holding
    // 0.
    if (is_text(c.kind) && c.length) s += el("CHARLENGTH", c.length);
    // The default as the DDL writes it, its length beside it (as a real
    // 11.2 dump has them).
    if (c.default_text)
        s += el("DEFLENGTH", static_cast<long long>(c.default_text->size())) + el("DEFAULT_VAL", *c.default_text);
    return s + "</COL_LIST_ITEM>";
}

std::string column_list(const table_def& t, const text_sets& sets) {
    std::string s = "<COL_LIST>";
    for (size_t i = 0; i < t.columns.size(); ++i) s += column_item(t.columns[i], static_cast<int>(i + 1), sets);
    return s + "</COL_LIST>";
}

// Key columns; those of this table carry their column numbers, the
// referenced table's (`t` null) only their names.
std::string key_columns(const table_def* t, const std::vector<std::string>& names, const char* list, const char* item) {
    // POS_NUM is the place within the key, COL_NUM the place within the table: a key on B alone,
    // in a table with columns A and B, gives position 1 and column 2.
    std::string s = std::string("<") + list + ">";
    for (size_t i = 0; i < names.size(); ++i) {
        std::string numbers;
        if (t) {
            int n = column_number(*t, names[i]);
            numbers = el("COL_NUM", n) + el("SEGCOL_NUM", n);
        }
        s += std::string("<") + item + ">" + el("POS_NUM", static_cast<long long>(i + 1)) + "<COL>" + numbers +
             el("NAME", names[i]) + "</COL></" + item + ">";
    }
    return s + "</" + list + ">";
}

// The key's index is described under the constraint's own name and the table's owner. The contype
// must match the kind of key, as nothing in the key definition is compared with it;
// constraint_lists passes 2 for the primary key and 3 for unique ones.
std::string key_body(const table_def& t, const key_def& k, int contype) {
    return el("NAME", k.name) + el("CONTYPE", contype) + el("ENABLED", k.enabled ? 1 : 0) +
           key_columns(&t, k.columns, "COL_LIST", "COL_LIST_ITEM") + "<IND>" + schema_obj(t.owner, k.name, "INDEX", 1) +
           "</IND>";
}

// The referenced table is written under this table's owner. Both column lists number their
// positions from 1, so source and target columns pair up by order and must be given in the same
// order.
std::string foreign_key_body(const table_def& t, const foreign_key_def& f) {
    return el("NAME", f.name) + el("CONTYPE", 4) + schema_obj(t.owner, f.ref_table, "TABLE", 2) +
           key_columns(&t, f.columns, "SRC_COL_LIST", "SRC_COL_LIST_ITEM") +
           key_columns(nullptr, f.ref_columns, "TGT_COL_LIST", "TGT_COL_LIST_ITEM");
}

// The condition is escaped like other text, so A > 0 is stored as A &gt; 0 and a reader gets it
// back by normal XML decoding.
std::string check_body(const table_def& t, const check_def& c) {
    return el("NAME", c.name) + el("CONTYPE", 1) + key_columns(&t, c.columns, "COL_LIST", "COL_LIST_ITEM") +
           el("CONDITION", c.condition);
}

// Checks, the primary key and unique keys share the CON1 list in that order, while foreign keys go
// to CON2. A list without items becomes a self-closing element instead of being left out.
std::string constraint_lists(const table_def& t) {
    std::string con1;
    for (const auto& c : t.checks) con1 += "<CON1_LIST_ITEM>" + check_body(t, c) + "</CON1_LIST_ITEM>";
    if (t.primary_key) con1 += "<CON1_LIST_ITEM>" + key_body(t, *t.primary_key, 2) + "</CON1_LIST_ITEM>";
    for (const auto& u : t.unique_keys) con1 += "<CON1_LIST_ITEM>" + key_body(t, u, 3) + "</CON1_LIST_ITEM>";
    std::string con2;
    for (const auto& f : t.foreign_keys) con2 += "<CON2_LIST_ITEM>" + foreign_key_body(t, f) + "</CON2_LIST_ITEM>";
    return "<CON0_LIST/>" + (con1.empty() ? "<CON1_LIST/>" : "<CON1_LIST>" + con1 + "</CON1_LIST>") +
           (con2.empty() ? "<CON2_LIST/>" : "<CON2_LIST>" + con2 + "</CON2_LIST>");
}

std::string base_obj(const table_def& t) {
    return "<BASE_OBJ>" + el("OWNER_NAME", t.owner) + el("NAME", t.name) + el("TYPE_NUM", 2) + "</BASE_OBJ>";
}

}  // namespace

// One pass over the input, so the ampersands it inserts are not escaped again. Multibyte UTF-8
// text passes through intact, since its bytes never equal these ASCII characters. Quotes are
// covered for double-quoted attributes; apostrophes stay as they are.
std::string xml_escape(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(ch);
        }
    }
    return out;
}

std::string table_t_document(const table_def& t, const text_sets& sets, bool keys_first) {
    std::string lists =
        keys_first ? constraint_lists(t) + column_list(t, sets) : column_list(t, sets) + constraint_lists(t);
    // The std::string around the first tag is needed because prolog is a plain char pointer, and
    // two pointers cannot be added. The minor version is passed as text so that its trailing space
    // survives.
    return prolog + std::string("<TABLE_T>") + el("VERS_MAJOR", 2) + el("VERS_MINOR", "5 ") +
           schema_obj(t.owner, t.name, "TABLE", 2) + el("TS_NAME", t.tablespace) +
           el("COLS", static_cast<long long>(t.columns.size())) + lists + el("REFPAR_LEVEL", 0) + "</TABLE_T>" + epilog;
}

std::string strmtable_t_document(const table_def& t, const text_sets& sets, uint64_t object_number) {
    // Both the database and the national set are dereferenced here, so neither pointer may be
    // null. The session set does not appear in this document.
    return prolog + std::string("<STRMTABLE_T>") + el("VERS_MAJOR", 1) + el("VERS_MINOR", "2 ") + el("VERS_DPAPI", 3) +
           el("ENDIANNESS", 2) + el("CHARSET", sets.db->name) + el("NCHARSET", sets.national->name) +
           el("DBTIMEZONE", "+00:00") + el("OBJ_NUM", static_cast<long long>(object_number)) +
           el("OWNER_NAME", t.owner) + el("NAME", t.name) + el("PROPERTY", 536870912) + el("PROPERTY2", 0) +
           column_list(t, sets) + "</STRMTABLE_T>" + epilog;
}

std::string with_large_text(const std::string& doc, const std::string& place, uint64_t bytes) {
    std::string text;
    text.reserve(bytes);
    // Whole copies of 11 bytes are added and the last one is cut to fit: 25 bytes come out as 11 +
    // 11 + 3. Letters and spaces alone need no escaping in an attribute, a comment or an element.
    const std::string words = "large text ";
    while (text.size() < bytes) text += words.substr(0, std::min<uint64_t>(words.size(), bytes - text.size()));
    std::string out = doc;
    if (place == "attribute") {
        // 9 is the length of the tag being replaced. If the tag is absent, find returns npos and
        // replace throws std::out_of_range.
        out.replace(out.find("<TABLE_T>"), 9, "<TABLE_T NOTE=\"" + text + "\">");
    } else if (place == "comment") {
        out.replace(out.find("<TABLE_T>"), 9, "<TABLE_T><!--" + text + "-->");
    } else if (place == "default") {
        // Key lists use the same item tag as COL_LIST, so the first closing tag belongs to a
        // column only when COL_LIST comes before the key lists.
        out.insert(out.find("</COL_LIST_ITEM>"),
                   el("DEFLENGTH", static_cast<long long>(bytes)) + el("DEFAULT_VAL", text));
    } else {
        // Any other place value ends up here. The search for NAME starts at the first item because
        // the table's own SCHEMA_OBJ holds an earlier NAME; adding 6 skips the opening tag, so
        // only the text between the tags is replaced.
        const std::size_t item = out.find("<COL_LIST_ITEM>");
        const std::size_t name = out.find("<NAME>", item) + 6;
        out.replace(name, out.find("</NAME>", name) - name, text);
    }
    return out;
}

std::string check_constraint_t_document(const table_def& t, const check_def& c) {
    return prolog + std::string("<CONSTRAINT_T>") + el("VERS_MAJOR", 1) + el("VERS_MINOR", "0 ") + base_obj(t) +
           "<CON1>" + check_body(t, c) + "</CON1></CONSTRAINT_T>" + epilog;
}

// BASE_OBJ names the table, which a constraint inside TABLE_T does not need because the table's
// description surrounds it.
std::string constraint_t_document(const table_def& t, const key_def& k, int contype) {
    return prolog + std::string("<CONSTRAINT_T>") + el("VERS_MAJOR", 1) + el("VERS_MINOR", "0 ") + base_obj(t) +
           "<CON1>" + key_body(t, k, contype) + "</CON1></CONSTRAINT_T>" + epilog;
}

// guess: a real INDEX_T holds more (storage, statistics); its own PROPERTY
// after BASE_OBJ, bit 1 for a unique index, as the index of a key in a
// real 12c dump (4097).
std::string index_t_document(const table_def& t, const index_def& i) {
    return prolog + std::string("<INDEX_T>") + el("VERS_MAJOR", 1) + el("VERS_MINOR", "5 ") +
           schema_obj(t.owner, i.name, "INDEX", 1) + key_columns(&t, i.columns, "COL_LIST", "COL_LIST_ITEM") +
           el("TS_NAME", t.tablespace) + base_obj(t) + el("COLS", static_cast<long long>(i.columns.size())) +
           el("PROPERTY", i.unique ? 4097 : 0) + "</INDEX_T>" + epilog;
}

// The foreign key sits in CON2 here, matching the list that constraint_lists puts it in.
std::string ref_constraint_t_document(const table_def& t, const foreign_key_def& f) {
    return prolog + std::string("<REF_CONSTRAINT_T>") + el("VERS_MAJOR", 1) + el("VERS_MINOR", "0 ") + base_obj(t) +
           "<CON2>" + foreign_key_body(t, f) + "</CON2></REF_CONSTRAINT_T>" + epilog;
}

}  // namespace dumpgen
