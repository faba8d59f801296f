/*
 * Supplies fixed, readable texts for known error codes. The constant table pairs Oracle codes with
 * texts; a tk_error_converter copies the table it is given into a map, and convert() looks codes
 * up there. Nothing here locks, so load_map() must not run while another thread converts.
 */
#include "TK/tk_errh.h"
#include "TK/tk_log.h"

// Keyed by 0x100000 + the full Oracle error number, so that a number above
// 65535 never takes the text of a smaller one.
const tk_error_entry ora_error_texts[] = {
    {tk_oracle_code(1),
     "Duplicate field values being used for an unique index were found.\nSee 'Troubleshooting' "
     "article of the product documentation\nfor solution."},
    {tk_oracle_code(1017), "Invalid user name or password."},
    {tk_oracle_code(1658),
     "Not enough free contiguous space in the tablespace to create the object.\nUse ALTER "
     "TABLESPACE ADD DATAFILE to add additional space to the tablespace."},
    {tk_oracle_code(1950), "User does not have the necessary privileges to create tables."},
    {tk_oracle_code(2298),
     "There are orphaned records that prevent from creating foreign key. For more\ninformation "
     "see Troubleshooting article of the product documentation."},
    {tk_oracle_code(12154), "Oracle data source does not exist. Check to verify the correct name was given."},
    {tk_oracle_code(12500),
     "ORA-12500: the listener could not start a server process. For more information\nsee "
     "Troubleshooting article of the product documentation."},
    {tk_oracle_code(12505),
     "ORA-12505: the program could not resolve service name. For more information\nsee "
     "Troubleshooting article of the product documentation."},
    {tk_oracle_code(12514), "Cannot resolve Oracle service name. Check to verify the correct name was given.\n"},
    {tk_oracle_code(12541),
     "ORA-12541: no listener. For more information see Troubleshooting\narticle of the product "
     "documentation."},
    {tk_oracle_code(12545),
     "ORA-12545: connect failed because target host or object does not exist.\nFor more "
     "information see Troubleshooting article of the product documentation."},
    {tk_oracle_code(28000),
     "Wrong password was entered the maximum number of times or\nthe DBA has locked the account."},
};
// Computed here because the header declares the array without a bound, so other files cannot take
// its size; it follows the table when entries are added.
const int ora_error_texts_count = static_cast<int>(std::size(ora_error_texts));

tk_error_converter::tk_error_converter(int count, const tk_error_entry* items) {
  tk_trace(2, "tk_error_converter::ctor (map size={})", count);
  load_map(count, items);
}

void tk_error_converter::load_map(int count, const tk_error_entry* items) {
  tk_trace(2, "tk_error_converter::load_map (map size={})", count);
  // A null table is refused even when count is 0; with a valid pointer, a count of 0 or less adds
  // nothing.
  if (!items) throw tk_mail_assertion("tk_errco", 43);
  // emplace leaves an existing key alone, so neither a repeated code nor a later load_map()
  // replaces a text already held. Each text is copied into a std::string and so must not be null.
  for (int i = 0; i < count; ++i) messages_.emplace(items[i].code, items[i].text);
}

// The whole code must match: Oracle error 1017 is stored under 0x100000 + 1017 = 1049593, so with
// the Oracle table alone convert(1017) finds nothing.
std::string tk_error_converter::convert(int code) const {
  tk_trace(2, "tk_error_converter::convert({})", code);
  const auto found = messages_.find(code);
  // Empty tells the caller there is no fixed text; error_handler::message_for() then falls back to
  // the exception's own.
  if (found == messages_.end()) {
    tk_trace(1, "Error message not found!");
    return std::string();
  }
  tk_trace(1, "Error message has been found: {}", found->second);
  return found->second;
}
