/*
 * Passes failures and losses to the error handler as recoverable exceptions, with a context set
 * just for that one report. When ora_report_in_context() answers false, its two callers write the
 * message to the trace instead.
 */
#include "ORA/ora_report.h"

#include "TK/tk_errh.h"
#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "TK/tk_mail.h"

bool ora_report_in_context(const tk_exception& report, const std::u16string& context) {
  error_handler* handler = error_handler::instance_or_null();
  if (!handler) return false;
  handler->set_context(context);
  try {
    handler->handle(report, false);
  } catch (...) {
    // handle() may leave by an exception; the context is cleared first so that it does not stick
    // to a later report.
    handler->clear_context();
    throw;
  }
  handler->clear_context();
  return true;
}

void ora_report_failure(const std::string& what, const std::u16string& context) {
  const std::string message = what + ". Contact to " + tk_support_address() + " for the solution.";
  if (!ora_report_in_context(tk_exception(message, tk_level::recoverable), context))
    tk_trace(2, "{}: {}", context, message);
}

void ora_report_loss(const std::string& message, const std::u16string& table) {
  if (!ora_report_in_context(tk_exception(message, tk_level::recoverable), table))
    tk_trace(2, "{}: {}", table, message);
}
