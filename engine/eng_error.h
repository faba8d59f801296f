#pragma once
// Oracle errors as the embedded engine raises them: an error number and the
// full message text, which begins with "ORA-%05d: " as Oracle's own do. Every
// failure inside the engine travels as an `ora_error` up to the OCI call that
// caught it, which stores it in the caller's error handle.
// Thread use: plain values; any thread.

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class ora_error : public std::runtime_error {
 public:
  // Oracle's standard text for `number`.
  explicit ora_error(int number);
  // Oracle's standard text for `number`, then " - " and `detail` when the
  // detail is not empty: for texts that say which file or object failed.
  ora_error(int number, std::string_view detail);

  // A message whose text after "ORA-nnnnn: " is given whole (for messages
  // that carry names, such as ORA-00904 and ORA-12899).
  static ora_error with_text(int number, std::string_view text);

  int number() const { return number_; }

 private:
  ora_error(int number, std::string message, bool);
  int number_;
};

// Oracle's standard text for an error number ("table or view does not exist"),
// or an empty view when the engine has none.
std::string_view ora_standard_text(int number);

// "ORA-00942: table or view does not exist".
std::string ora_message(int number, std::string_view text);

}  // namespace engine
