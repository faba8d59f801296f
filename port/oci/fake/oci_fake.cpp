/*
 * Holds the core of the fake that its handle, LOB and statement calls share, all kept in one
 * process-wide state. A test fills the scripts through `fake_oci`, runs the code under test, then
 * reads the records back. In between, a fake call adds its entry with `record`, checks its handles
 * with `live` and, where it can be made to fail, asks `scripted_status` for its answer.
 */
#include "port/oci/fake/oci_fake.h"

#include "port/oci/fake/oci_fake_state.h"
#include "port/oci/oci_loader.h"
#include "port/sys/codepage.h"

#include <cstring>

namespace port {
namespace fake_detail {

state& the_state() {
  static state s;
  return s;
}

// Handles are raw pointers into the deque, which keeps element addresses when it grows at the end;
// a vector would break them.
object* new_object(ub4 type, bool explicit_alloc) {
  auto& o = the_state().objects.emplace_back();
  o.type = type;
  o.explicit_alloc = explicit_alloc;
  return &o;
}

object* live(const void* handle) {
  auto* o = static_cast<object*>(const_cast<void*>(handle));
  if (!o || !o->live) {
    ++the_state().stale;
    return nullptr;
  }
  return o;
}

// The returned reference holds only until the next `record`, which may move the vector's elements.
fake_oci_call& record(const std::string& function) {
  auto& c = the_state().calls.emplace_back();
  c.function = function;
  return c;
}

// Each script fires once: it is erased after use, so the following call succeeds.
sword scripted_status(const std::string& function, object* error) {
  auto& s = the_state();
  if (auto it = s.call_errors.find(function); it != s.call_errors.end()) {
    set_error(error, it->second.number, it->second.message);
    s.call_errors.erase(it);
    return OCI_ERROR;
  }
  return OCI_SUCCESS;
}

void set_error(object* error, sb4 number, const std::string& message) {
  if (!error) return;
  error->error_number = number;
  error->error_text = utf8_to_utf16(message);
}

std::string from_utf16(const void* text, size_t bytes) {
  std::u16string wide(bytes / 2, u'\0');
  if (!wide.empty()) std::memcpy(wide.data(), text, wide.size() * 2);
  return utf16_to_utf8(wide);
}

}  // namespace fake_detail

using namespace fake_detail;

void fake_oci::install() {
  reset();
  install_oci(fake_oci_functions(), "recording OCI fake");
}

// Destroys the objects too, so a handle from before a reset must not be used again, not even to
// provoke a stale call.
void fake_oci::reset() { the_state() = state{}; }

void fake_oci::on_query(const std::string& statement, fake_oci_result result) {
  the_state().queries[statement] = std::move(result);
}

void fake_oci::fail_statement(const std::string& statement, sb4 number, const std::string& message) {
  the_state().statement_errors[statement] = {number, message};
}

void fake_oci::fail_next(const std::string& function, sb4 number, const std::string& message) {
  the_state().call_errors[function] = {number, message};
}

void fake_oci::next_rowids(std::vector<std::string> rowids) {
  auto& q = the_state().rowids;
  q.insert(q.end(), rowids.begin(), rowids.end());
}

const std::vector<fake_oci_call>& fake_oci::calls() { return the_state().calls; }

std::vector<fake_oci_call> fake_oci::calls_of(const std::string& function) {
  std::vector<fake_oci_call> out;
  for (const auto& c : the_state().calls)
    if (c.function == function) out.push_back(c);
  return out;
}

std::vector<std::string> fake_oci::executed() {
  std::vector<std::string> out;
  for (const auto& c : the_state().calls)
    if (c.function == "OCIStmtExecute") out.push_back(c.text);
  return out;
}

void fake_oci::clear_calls() { the_state().calls.clear(); }

// Defines, binds and parameters are made with `explicit_alloc` false and so do not count.
int fake_oci::live_objects() {
  int n = 0;
  for (const auto& o : the_state().objects)
    if (o.live && o.explicit_alloc && o.type != OCI_HTYPE_ENV) ++n;
  return n;
}

int fake_oci::stale_calls() { return the_state().stale; }

}  // namespace port
