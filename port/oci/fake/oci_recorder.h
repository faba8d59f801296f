#pragma once
// A recording layer over a real OCI function table (the embedded engine, in
// tests): every call is answered by the table beneath, and the text of each
// statement prepared and the mode of each environment created are kept. It
// is installed as a library that is not the embedded engine, so the writer
// sends what it would send to Oracle, and the engine beneath runs it.
//
// Global state, like the fake: one test at a time, on one thread.

#include "port/oci/oci_api.h"

#include <string>
#include <vector>

namespace port {

class oci_recorder {
 public:
  // Forgets what was recorded and makes the recording table current over
  // `inner` (copied), under `description`.
  static void install_over(const oci_functions& inner, const std::string& description);
  // The statements prepared since the install or the last clear, as UTF-8.
  static const std::vector<std::string>& statements();
  // The modes OCIEnvNlsCreate was called with.
  static const std::vector<ub4>& environment_modes();
  static void clear();
};

}  // namespace port
