#pragma once
// The report of a foreign key or view that could not be created: a level-0
// error through the error handler with its context, "<what>. Contact to
// <support address> for the solution." A stop chosen there leaves the
// caller's loop (tk_final_exception); without an error handler the failure
// is only traced. Called by the thread that runs the operation.

#include <string>

class tk_exception;

void ora_report_failure(const std::string& what, const std::u16string& context);

// A loss the user must hear of (a column the writer cannot fill, ...): a
// level-0 error through the error handler with the table as its context;
// without an error handler it is only traced.
void ora_report_loss(const std::string& message, const std::u16string& table);

// Hands `report` to the error handler with `context` as its context and
// answers true; answers false when there is no error handler.
bool ora_report_in_context(const tk_exception& report, const std::u16string& context);
