/*
 * Turns an error number into the exception the engine throws, with its message built to Oracle's
 * pattern. A fixed table gives the text for a number, ora_message puts the prefix before it, and
 * the constructors and with_text hand the finished message to one private constructor. The message
 * is therefore complete when the exception is made, and nothing is looked up or formatted when it
 * is read. The only shared state is the table, which is not changed once built.
 */
#include "engine/eng_error.h"

#include <cstdio>
#include <map>

namespace engine {

namespace {

// Built on the first call and kept until the program ends; C++ lets one thread do that first
// initialisation while others wait for it. The views point at string literals, so a text handed
// out stays valid for as long as the program runs.
const std::map<int, std::string_view>& standard_texts() {
  // Entries may stand in any order, because the map sorts them by number. A number listed twice
  // would keep one text and drop the other without a word, so search for it before adding one.
  // Write numbers without leading zeros: 054 would be octal and mean 44.
  static const std::map<int, std::string_view> texts = {
      {1, "unique constraint violated"},
      {600, "internal error code"},
      {901, "invalid CREATE command"},
      {903, "invalid table name"},
      {910, "specified length too long for its datatype"},
      {926, "missing VALUES keyword"},
      {927, "missing equal sign"},
      {932, "inconsistent datatypes"},
      {971, "missing SET keyword"},
      {969, "missing ON keyword"},
      {1702, "a view is not appropriate here"},
      {1724, "floating point precision is out of range (1 to 126)"},
      {1727, "numeric precision specifier is out of range (1 to 38)"},
      {1728, "numeric scale specifier is out of range (-84 to 127)"},
      {1735, "invalid ALTER TABLE option"},
      {1754, "a table may contain only one column of type LONG"},
      {1780, "string literal required"},
      {1792, "maximum number of columns in a table or view is 1000"},
      {1849, "hour must be between 1 and 12"},
      {2253, "constraint specification not allowed here"},
      {2256, "number of referencing columns must match referenced columns"},
      {2270, "no matching unique or primary key for this column-list"},
      {2296, "cannot enable - null values found"},
      {2299, "cannot validate - duplicate keys found"},
      {2327, "cannot create index on expression with datatype LOB"},
      {2329, "column of datatype LOB cannot be unique or a primary key"},
      {2429, "cannot drop index used for enforcement of unique/primary key"},
      {2431, "cannot disable constraint - no such constraint"},
      {4002, "INCREMENT must be a non-zero integer"},
      {4081, "trigger already exists"},
      {22990, "LOB locators cannot span transactions"},
      {30088, "datetime/interval precision is out of range"},
      {54, "resource busy and acquire with NOWAIT specified or timeout expired"},
      {900, "invalid SQL statement"},
      {902, "invalid datatype"},
      {904, "invalid identifier"},
      {905, "missing keyword"},
      {906, "missing left parenthesis"},
      {907, "missing right parenthesis"},
      {911, "invalid character"},
      {913, "too many values"},
      {917, "missing comma"},
      {922, "missing or invalid option"},
      {923, "FROM keyword not found where expected"},
      {925, "missing INTO keyword"},
      {933, "SQL command not properly ended"},
      {936, "missing expression"},
      {942, "table or view does not exist"},
      {947, "not enough values"},
      {955, "name is already used by an existing object"},
      {957, "duplicate column name"},
      {972, "identifier is too long"},
      {1002, "fetch out of sequence"},
      {1007, "variable not in select list"},
      {1008, "not all variables bound"},
      {1017, "invalid username/password; logon denied"},
      {1031, "insufficient privileges"},
      {1036, "illegal variable name/number"},
      {1122, "database file failed verification check"},
      {1157, "cannot identify/lock data file"},
      {1400, "cannot insert NULL"},
      {1403, "no data found"},
      {1406, "fetched column value was truncated"},
      {1407, "cannot update to NULL"},
      {1408, "such column list already indexed"},
      {1410, "invalid ROWID"},
      {1418, "specified index does not exist"},
      {1426, "numeric overflow"},
      {1438, "value larger than specified precision allowed for this column"},
      {1439, "column to be modified must be empty to change datatype"},
      {1441, "cannot decrease column length because some value is too big"},
      {1442, "column to be modified to NOT NULL is already NOT NULL"},
      {1449, "column contains NULL values; cannot alter to NOT NULL"},
      {1451, "column to be modified to NULL cannot be modified to NULL"},
      {1452, "cannot CREATE UNIQUE INDEX; duplicate keys found"},
      {1465, "invalid hex number"},
      {1722, "invalid number"},
      {1741, "illegal zero-length identifier"},
      {1756, "quoted string not properly terminated"},
      {1740, "missing double quote in identifier"},
      {1830, "date format picture ends before converting entire input string"},
      {1821, "date format not recognized"},
      {1841, "(full) year must be between -4713 and +9999, and not be 0"},
      {1843, "not a valid month"},
      {1847, "day of month must be between 1 and last day of month"},
      {1850, "hour must be between 0 and 23"},
      {1851, "minutes must be between 0 and 59"},
      {1852, "seconds must be between 0 and 59"},
      {1857, "not a valid time zone"},
      {1858, "a non-numeric character was found where a numeric was expected"},
      {1861, "literal does not match format string"},
      {1880, "the fractional seconds must be between 0 and 999999999"},
      {2260, "table can have only one primary key"},
      {2261, "such unique or primary key already exists in the table"},
      {2264, "name already used by an existing constraint"},
      {2289, "sequence does not exist"},
      {2437, "cannot validate - primary key violated"},
      {3115, "unsupported network datatype or representation"},
      {4043, "object does not exist"},
      {4080, "trigger does not exist"},
      {12154, "TNS:could not resolve the connect identifier specified"},
      {12162, "TNS:net service name is incorrectly specified"},
      {12541, "TNS:no listener"},
      {12899, "value too large for column"},
      {22275, "invalid LOB locator specified"},
      {22925, "operation would exceed maximum size allowed for a LOB value"},
      {24338, "statement handle not executed"},
      {24374, "define not done before fetch or execute and fetch"},
      {32795, "cannot insert into a generated always identity column"},
  };
  return texts;
}

}  // namespace

// A number the table lacks is not an error here: the caller gets an empty view and chooses its own
// fallback, as the constructor with a detail does.
std::string_view ora_standard_text(int number) {
  auto it = standard_texts().find(number);
  return it == standard_texts().end() ? std::string_view{} : it->second;
}

std::string ora_message(int number, std::string_view text) {
  char head[16];
  // The number is padded to five digits: 942 gives "ORA-00942: ", while 12154 needs no padding.
  // Such a prefix is 11 characters and a terminator, which fit the 16 bytes.
  std::snprintf(head, sizeof head, "ORA-%05d: ", number);
  return std::string(head).append(text);
}

// Takes a message that already has its prefix and adds nothing to it. The unnamed bool carries no
// value; it only keeps this overload apart from the public one, whose second argument is a detail
// and not a whole message.
ora_error::ora_error(int number, std::string message, bool) : std::runtime_error(std::move(message)), number_(number) {}

// The empty detail adds no " - ", so ora_error(1403) reads "ORA-01403: no data found".
ora_error::ora_error(int number) : ora_error(number, std::string_view{}) {}

// The base class needs its message at construction, so a lambda called on the spot assembles the
// text inside the initialiser list.
ora_error::ora_error(int number, std::string_view detail)
    : ora_error(
          number,
          [&] {
            // An owned copy, since the view into the table cannot be extended with the detail.
            std::string text(ora_standard_text(number));
            // A number without a text still gives a readable message: 99999 becomes "ORA-99999:
            // error".
            if (text.empty()) text = "error";
            // With 2299 and the detail "(HR.UQ_A)" the message ends "cannot validate - duplicate
            // keys found - (HR.UQ_A)".
            if (!detail.empty()) text.append(" - ").append(detail);
            return ora_message(number, text);
          }(),
          true) {}

// Leaves the table of standard texts alone, so the number need not be listed there; the caller
// gives only what follows the prefix.
ora_error ora_error::with_text(int number, std::string_view text) {
  return ora_error(number, ora_message(number, text), true);
}

}  // namespace engine
