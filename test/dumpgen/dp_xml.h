// The XML documents of a Data Pump dump, as UTF-8 text: a table's TABLE_T
// description (columns, primary, unique and foreign keys), the STRMTABLE_T
// description before each data segment, and CONSTRAINT_T and
// REF_CONSTRAINT_T documents, and INDEX_T documents of the table's indexes. Element names and their order follow the
// documents of a real 12c dump, without the elements a reader ignores.
#pragma once

#include <string>

#include "test/dumpgen/cell_codec.h"
#include "test/dumpgen/model.h"

namespace dumpgen {

std::string xml_escape(const std::string& text);

// `keys_first`: the key lists before COL_LIST, as newer exports write them.
std::string table_t_document(const table_def& t, const text_sets& sets, bool keys_first = false);
std::string strmtable_t_document(const table_def& t, const text_sets& sets, uint64_t object_number);
// `doc` (a TABLE_T description) with a text of `bytes` bytes: as an
// attribute of TABLE_T, a comment in it, the DEFAULT_VAL of its first
// column, or that column's NAME (`place`).
std::string with_large_text(const std::string& doc, const std::string& place, uint64_t bytes);

// A CHECK constraint as a CONSTRAINT_T document: its CON1 holds the
// CONDITION, as in a table's own lists.
std::string check_constraint_t_document(const table_def& t, const check_def& c);

std::string constraint_t_document(const table_def& t, const key_def& k, int contype);
std::string ref_constraint_t_document(const table_def& t, const foreign_key_def& f);
// An index of its own (not the index of a key): INDEX_T.
std::string index_t_document(const table_def& t, const index_def& i);

}  // namespace dumpgen
