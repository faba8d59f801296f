// The dump reader's numbered table of type words, keywords, XML markers and
// messages.
//
// Every part of the reader refers to these texts by number (`kexo_msg_id`),
// so a keyword and the message that names it stay in one place. Entries 34,
// 36 and 38 are UTF-16 text; `kexo_text` gives their 8-bit form. Entry 54 holds a printf format for one int64_t
// position. Entries that no operation raises keep their numbers. Constant data: any thread.
#pragma once

#include <string>
#include <string_view>

enum kexo_msg_id : int {
  KXM_NVARCHAR2 = 0,
  KXM_VARCHAR2 = 1,
  KXM_VARCHAR = 2,
  KXM_NCHAR = 3,
  KXM_CHAR = 4,
  KXM_DATE = 5,
  KXM_NUMBER = 6,
  KXM_FLOAT = 7,
  KXM_LONG = 8,
  KXM_CLOB = 9,
  KXM_BLOB = 10,
  KXM_BFILE = 11,
  KXM_ROWID = 12,
  KXM_RAW = 13,
  KXM_LONG_RAW = 14,
  KXM_TIMESTAMP = 15,
  KXM_KEY = 16,
  KXM_XMLTYPE = 17,
  KXM_TABLE = 18,
  KXM_CREATE = 19,
  KXM_FORM = 20,
  KXM_TABLESPACE = 21,
  KXM_ALTER = 22,
  KXM_INDEX = 23,
  KXM_UNIQUE = 24,
  KXM_ADD = 25,
  KXM_CONSTRAINT = 26,
  KXM_PRIMARY = 27,
  KXM_FOREIGN = 28,
  KXM_CONNECT = 29,
  KXM_INSERT = 30,
  KXM_MODIFY = 31,
  KXM_DEFAULT = 32,
  KXM_XML_VERSION = 33,
  KXM_XML_VERSION_W = 34,
  KXM_ROWSET_ROW = 35,
  KXM_ROWSET_ROW_W = 36,
  KXM_ROW_ROWSET_END = 37,
  KXM_ROW_ROWSET_END_W = 38,
  KXM_CORRUPT_DUMP = 39,
  KXM_OUT_OF_RANGE = 40,
  KXM_FAILED_GET_ITEM = 41,
  KXM_FAILED_MOVE_NEXT = 42,
  KXM_CANT_OPEN_FOR_WRITING = 43,
  KXM_UNSUPPORTED_DATA_TYPE = 44,
  KXM_UNSUPPORTED_DB_VERSION = 45,
  KXM_UNKNOWN_FIELD_TYPE = 46,
  KXM_USER_DEFINED_TYPES = 47,
  KXM_INDEX_FIELD_NOT_FOUND = 48,
  KXM_COMPOUND_DUMP = 49,
  KXM_EOF_REACHED = 50,
  KXM_DATE_ERROR = 51,
  KXM_NON_LEADING_PART = 52,
  KXM_FIRST_PART = 53,
  KXM_UNEXPECTED_DATA = 54,
  KXM_UNKNOWN_INSERT_FIELD = 55,
  KXM_COMPRESSED_DUMP = 56,
  KXM_ENCRYPTED_DUMP = 57,
  KXM_COUNT = 58,
};

// The entry's text (8-bit). REQUIRES: 0 <= id < KXM_COUNT.
const char* kexo_text(int id);
