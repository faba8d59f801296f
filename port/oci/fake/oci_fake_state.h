#pragma once
// Inner state of the recording OCI fake (port/oci/fake/oci_fake.h): one
// object type stands for every handle and descriptor, kept in an arena until
// the next reset so that a call on a freed handle can be seen and answered.

#include "port/oci/fake/oci_fake.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace port::fake_detail {

struct object;

struct define_slot {
  void* value = nullptr;
  sb4 size = 0;
  ub2 type = 0;
  sb2* indicator = nullptr;
  ub2* length = nullptr;
};

struct object {
  ub4 type = 0;
  bool live = true;
  bool explicit_alloc = true;  // from HandleAlloc/DescriptorAlloc
  // error handle
  sb4 error_number = 0;
  std::u16string error_text;
  // statement
  std::string text;
  fake_oci_result result;
  size_t next_row = 0;
  bool executed = false;
  std::map<ub4, define_slot> defines;
  object* bind = nullptr;  // the last bind made: the RETURNING one
  std::vector<object*> binds;
  // bind
  void* in_context = nullptr;
  void* out_context = nullptr;
  OCICallbackInBind in_callback = nullptr;
  OCICallbackOutBind out_callback = nullptr;
  ub4 bind_mode = 0;
  // parameter
  fake_oci_column column;
  std::u16string name16;
  // LOB locator: content as scripted (CLOB content UTF-8)
  std::string lob;
  bool is_clob = false;
  // A polling write under way: its pieces so far, offset and total amount.
  bool writing = false;
  std::string pending;
  ub4 pending_offset = 0;
  ub4 pending_amount = 0;
  // date-time descriptor
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  ub4 fraction = 0;
};

struct scripted_error {
  sb4 number = 0;
  std::string message;
};

struct state {
  std::deque<object> objects;
  std::vector<fake_oci_call> calls;
  std::map<std::string, fake_oci_result> queries;
  std::map<std::string, scripted_error> statement_errors;
  std::map<std::string, scripted_error> call_errors;
  std::deque<std::string> rowids;
  int rowid_counter = 0;
  int stale = 0;
};

state& the_state();

object* new_object(ub4 type, bool explicit_alloc = true);
// The object behind a handle, or null (and a stale call counted) when the
// handle is null or freed.
object* live(const void* handle);
fake_oci_call& record(const std::string& function);
// A scripted answer for this call of `function`: OCI_SUCCESS when none.
// A scripted error is stored in `error`.
sword scripted_status(const std::string& function, object* error);
void set_error(object* error, sb4 number, const std::string& message);
// UTF-16 text of `bytes` bytes as UTF-8.
std::string from_utf16(const void* text, size_t bytes);

}  // namespace port::fake_detail
