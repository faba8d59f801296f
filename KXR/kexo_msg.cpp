// The reader's message and keyword table.
#include "KXR/kexo_msg.h"

#include <cinttypes>

#include "TK/tk_excep.h"

namespace {

const char* const texts[KXM_COUNT] = {
    "NVARCHAR2",
    "VARCHAR2",
    "VARCHAR",
    "NCHAR",
    "CHAR",
    "DATE",
    "NUMBER",
    "FLOAT",
    "LONG",
    "CLOB",
    "BLOB",
    "BFILE",
    "ROWID",
    "RAW",
    "LONG RAW",
    "TIMESTAMP",
    "KEY",
    "XMLTYPE",
    "TABLE",
    "CREATE",
    "FORM",
    "TABLESPACE",
    "ALTER",
    "INDEX",
    "UNIQUE",
    "ADD",
    "CONSTRAINT",
    "PRIMARY",
    "FOREIGN",
    "CONNECT",
    "INSERT",
    "MODIFY",
    "DEFAULT",
    "?xml version",
    "?xml version",
    "<ROWSET><ROW>",
    "<ROWSET><ROW>",
    "</ROW></ROWSET>",
    "</ROW></ROWSET>",
    "The program cannot read Oracle dump file. It may be corrupted or does not comply with Oracle dump file "
    "format.",
    "Out of recordset range.",
    "Failed to get item.",
    "Failed to move next.",
    "Can't open dump file for writing.",
    "Unsupported data type was met",
    "Unsupported database version",
    "Unknown field type",
    "User-defined types are not supported",
    "Field not found during index creation",
    "This is a compound dump file (several dumps merged together). The program can extract only first dump.",
    "Can't read record. EOF reached",
    "Can't read record. Date error.",
    "This is a non-leading part of multifile dump. The program can extract data from the first part of "
    "multifile dump only. See 'Troubleshooting' article of the product documentation for solution.",
    "This is the first part of multifile dump. The program extracts data stored in this file only, other parts "
    "of the dump will not be processed. See 'Troubleshooting' article of the product documentation for "
    "solution.",
    "Unexpected data at position: %" PRId64,
    "Unknown field name has been found in INSERT statement: ",
    "The dump file is compressed. Current version of the product does not support compressed dump files.",
    // No decryption tool ships with this program, so the message says what
    // the user can do instead.
    "The dump file is encrypted. The program cannot read encrypted dump files: export the data again "
    "without encryption and convert the new dump file.",
};

}  // namespace

const char* kexo_text(int id) {
  if (id < 0 || id >= KXM_COUNT) throw tk_mail_assertion("kexo_msg", 155);
  return texts[id];
}
