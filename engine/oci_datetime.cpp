// Date-time descriptors: what a fetched DATE or TIMESTAMP column holds.
#include "engine/eng_datetime.h"
#include "engine/eng_error.h"
#include "engine/oci_handles.h"
#include "port/oci/oci_exports.h"

using namespace engine;
using namespace engine::oci;

namespace {

// The cast is sound because make_handle builds a datetime_handle for each of these four types.
// Null comes back for a null pointer or a handle of another type.
datetime_handle* find_datetime(const OCIDateTime* p) {
  return static_cast<datetime_handle*>(
      find_handle(p, {OCI_DTYPE_TIMESTAMP, OCI_DTYPE_DATE, OCI_DTYPE_TIMESTAMP_TZ, OCI_DTYPE_TIMESTAMP_LTZ}));
}

}  // namespace

extern "C" {

// Each output is optional; a null pointer skips that field.
sword OCIDateTimeGetDate(void*, OCIError* err, const OCIDateTime* date, sb2* yr, ub1* mnth, ub1* dy) {
  datetime_handle* d = find_datetime(date);
  if (!d) return OCI_INVALID_HANDLE;
  return guarded(err, [&] {
    if (yr) *yr = static_cast<sb2>(d->value.year);
    if (mnth) *mnth = static_cast<ub1>(d->value.month);
    if (dy) *dy = static_cast<ub1>(d->value.day);
    return OCI_SUCCESS;
  });
}

// The time is given as the descriptor holds it, without applying its zone offset. `fsec` is in
// nanoseconds, so half a second reads as 500000000.
sword OCIDateTimeGetTime(void*, OCIError* err, OCIDateTime* datetime, ub1* hr, ub1* mm, ub1* ss, ub4* fsec) {
  datetime_handle* d = find_datetime(datetime);
  if (!d) return OCI_INVALID_HANDLE;
  return guarded(err, [&] {
    if (hr) *hr = static_cast<ub1>(d->value.hour);
    if (mm) *mm = static_cast<ub1>(d->value.minute);
    if (ss) *ss = static_cast<ub1>(d->value.second);
    if (fsec) *fsec = static_cast<ub4>(d->value.nanosecond);
    return OCI_SUCCESS;
  });
}

// Fields as given: a value out of range is refused where it is used, with
// the error the same value given as text would raise.
sword OCIDateTimeConstruct(void*, OCIError* err, OCIDateTime* datetime, sb2 yr, ub1 mnth, ub1 dy, ub1 hr, ub1 mm,
                           ub1 ss, ub4 fsec, OraText* timezone, size_t timezone_length) {
  datetime_handle* d = find_datetime(datetime);
  if (!d) return OCI_INVALID_HANDLE;
  return guarded(err, [&] {
    // The fraction is the one field checked here: 999999999 is the largest taken. Both checks come
    // before the descriptor is written, so a refused call leaves its earlier value whole.
    if (fsec >= nanoseconds_per_second) throw ora_error(1880);
    int zone = 0;
    if (timezone && timezone_length > 0) {
      const std::optional<int> offset = parse_zone(text_in(d->env, timezone, timezone_length));
      if (!offset) throw ora_error(1857);
      zone = *offset;
    }
    d->value = date_time{yr, mnth, dy, hr, mm, ss, fsec};
    // Without a zone text the offset becomes 0, replacing one left from an earlier use of the
    // descriptor.
    d->zone_minutes = zone;
    return OCI_SUCCESS;
  });
}

}  // extern "C"
