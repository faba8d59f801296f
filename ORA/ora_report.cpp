#include "ORA/ora_report.h"

#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "TK/tk_mail.h"

void ora_report_failure(const std::string& what, const std::u16string& context) {
  const std::string message =
      what + ". Contact to " + tk_support_address() + " for the solution.";
  error_handler* handler = error_handler::instance_or_null();
  if (!handler) {
    tk_trace(2, "{}: {}", context, message);
    return;
  }
  handler->set_context(context);
  try {
    handler->handle(tk_exception(message, tk_level::recoverable), false);
  } catch (...) {
    handler->clear_context();
    throw;
  }
  handler->clear_context();
}

void ora_report_loss(const std::string& message, const std::u16string& table) {
  error_handler* handler = error_handler::instance_or_null();
  if (!handler) {
    tk_trace(2, "{}: {}", table, message);
    return;
  }
  handler->set_context(table);
  try {
    handler->handle(tk_exception(message, tk_level::recoverable), false);
  } catch (...) {
    handler->clear_context();
    throw;
  }
  handler->clear_context();
}
