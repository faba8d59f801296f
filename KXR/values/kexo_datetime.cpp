/*
 * Turns the raw bytes of date, timestamp and interval values into variants. Each reader checks the
 * length first, because the decoding functions of oracle_datetime take a bare pointer, then
 * decodes the fields and builds the value. A date outside the supported years gives an empty
 * value, while damaged bytes throw a recoverable exception that carries the byte offset.
 */
#include "KXR/values/kexo_datetime.h"

#include <fmt/format.h>

#include <cstdlib>
#include <optional>

#include "KXR/kexo_msg.h"
#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "port/ole/date_text.h"
#include "port/ole/oracle_datetime.h"

namespace odt = oracle_datetime;

namespace {

[[noreturn]] void date_error(const kexo_byte_view& bytes) {
  tk_trace(3, "Date reading error, pos: {}", bytes.origin());
  throw tk_exception(
      fmt::format("{} (byte offset {}, {} bytes)", kexo_text(KXM_DATE_ERROR), bytes.origin(), bytes.size()),
      tk_level::recoverable)
      .at_byte(bytes.origin());
}

[[noreturn]] void interval_error(const kexo_byte_view& bytes, const char* what) {
  throw tk_exception(fmt::format("Can't read record. The INTERVAL value at byte offset {} ({} bytes) {}",
                                 bytes.origin(), bytes.size(), what),
                     tk_level::recoverable)
      .at_byte(bytes.origin());
}

[[noreturn]] void interval_error(const kexo_byte_view& bytes, odt::interval_fault fault) {
  interval_error(bytes, odt::fault_text(fault));
}

// The first seven bytes as the reader reads a DATE; false for a year beyond
// 9999 (a year before 1, taken as unsigned). A damaged byte is an error.
bool seven_bytes(const kexo_byte_view& bytes, date_time* t) {
  // Three outcomes become two: false tells the caller to store an empty value, and invalid bytes
  // do not return at all. The caller must have checked that seven bytes are there.
  const odt::dump_date read = odt::read_dump_date(bytes.data(), t);
  if (read == odt::dump_date::beyond_9999) return false;
  if (read == odt::dump_date::invalid) date_error(bytes);
  return true;
}

std::uint32_t fraction_of(const kexo_byte_view& bytes) {
  if (bytes.size() < odt::timestamp_size) return 0;
  const std::uint32_t ns = odt::fraction_of(bytes.data());
  // Four bytes can hold counts up to 4294967295, so a full second or more is possible in the data
  // and is treated as damage, not carried into the seconds.
  if (ns >= nanoseconds_per_second) date_error(bytes);
  return ns;
}

}  // namespace

void kexo_date_into(kexo_byte_view bytes, ole_variant* out) {
  if (bytes.size() != odt::date_size) date_error(bytes);
  date_time when;
  if (!seven_bytes(bytes, &when)) return out->set_empty();
  out->set_timestamp(when);
}

ole_variant kexo_date_value(kexo_byte_view bytes) {
  ole_variant v;
  kexo_date_into(bytes, &v);
  return v;
}

void kexo_timestamp_into(kexo_byte_view bytes, ole_variant* out) {
  // A zoned value in a column typed without zone: its UTC time, as the
  // column can hold it (a column typed WITH TIME ZONE reads it whole).
  if (bytes.size() == odt::timestamp_tz_size) bytes = bytes.sub(0, odt::timestamp_size);
  if (bytes.size() != odt::date_size && bytes.size() != odt::timestamp_size) date_error(bytes);
  date_time when;
  if (!seven_bytes(bytes, &when)) return out->set_empty();
  when.nanosecond = fraction_of(bytes);
  out->set_timestamp(when);
}

ole_variant kexo_timestamp_value(kexo_byte_view bytes) {
  ole_variant v;
  kexo_timestamp_into(bytes, &v);
  return v;
}

ole_variant kexo_timestamp_tz_value(kexo_byte_view bytes, bool* zone_lost) {
  if (bytes.size() != odt::date_size && bytes.size() != odt::timestamp_size && bytes.size() != odt::timestamp_tz_size)
    date_error(bytes);
  date_time when;
  // Called directly and not through seven_bytes, because an invalid result is held back until the
  // zone bytes have been looked at. A region zone has then already set *zone_lost when the error
  // is thrown. The flag is never cleared here, so the caller sets it to false beforehand.
  const odt::dump_date read = odt::read_dump_date(bytes.data(), &when);
  if (read == odt::dump_date::beyond_9999) return ole_variant();
  when.nanosecond = fraction_of(bytes);
  int offset = 0;
  if (bytes.size() == odt::timestamp_tz_size) {
    const odt::zone zone = odt::zone_of(bytes[11], bytes[12]);
    // A region's offset needs the zone rules of the date, which the dump
    // does not carry: the instant stays right, the zone is lost.
    if (zone.region && zone_lost) *zone_lost = true;
    if (!zone.valid) date_error(bytes);
    offset = zone.offset_minutes;
  }
  if (read == odt::dump_date::invalid) date_error(bytes);
  if (offset == 0) return ole_variant::make_timestamp(when, 0);
  const std::optional<date_time> local = add_minutes(when, offset);
  // A local time that add_minutes cannot give becomes an empty value, not an error.
  if (!local) return ole_variant();
  return ole_variant::make_timestamp(*local, offset);
}

ole_variant kexo_interval_ym_value(kexo_byte_view bytes) {
  if (bytes.size() != odt::interval_ym_size) interval_error(bytes, "is not 5 bytes long");
  odt::year_month v;
  if (const auto fault = odt::year_month_of(bytes.data(), &v); fault != odt::interval_fault::none)
    interval_error(bytes, fault);
  // The sign is passed once and the fields as magnitudes, so -1 year -2 months goes in as
  // negative, 1, 2. Without abs the cast would turn -2 into a huge unsigned number.
  return ole_variant(date_text::interval_year_month(v.negative(), static_cast<std::uint64_t>(std::llabs(v.years)),
                                                    static_cast<unsigned>(std::abs(v.months))));
}

ole_variant kexo_interval_ds_value(kexo_byte_view bytes) {
  if (bytes.size() != odt::interval_ds_size) interval_error(bytes, "is not 11 bytes long");
  odt::day_second v;
  if (const auto fault = odt::day_second_of(bytes.data(), &v); fault != odt::interval_fault::none)
    interval_error(bytes, fault);
  return ole_variant(date_text::interval_day_second(
      v.negative(), static_cast<std::uint64_t>(std::llabs(v.days)), static_cast<unsigned>(std::abs(v.hours)),
      static_cast<unsigned>(std::abs(v.minutes)), static_cast<unsigned>(std::abs(v.seconds)),
      static_cast<std::uint64_t>(std::llabs(v.nanoseconds))));
}
