// The convertor's life: construction, destruction, the dump's table list
// and the progress figure.
#include "app/qto_conv.h"

#include <algorithm>

#include "TK/tk_log.h"

namespace {
const char* const settings_key = "Software\\Morrowgate\\Tessaly";
}  // namespace

quarto_convertor::quarto_convertor(qto_program program)
    : tk_serializer(settings_key),
      events_(qto_make_run_events(program, *this)),
      opener(*this, *events_),
      program_(program) {
  tk_trace(2, "quarto_convertor::ctor");
  if (program_ == qto_program::wizard) serialize(false);
  else convert_sql = false;
}

quarto_convertor::~quarto_convertor() {
  tk_trace(2, "quarto_convertor::dtor");
  if (program_ != qto_program::wizard) return;
  try {
    serialize(true);
  } catch (const std::exception& e) {
    tk_trace(3, "The settings were not saved: {}", e.what());
  }
}

std::vector<std::u16string> quarto_convertor::get_all_tables() {
  tk_trace(2, "quarto_convertor::get_all_tables");
  kexo_file* source = opener.source();
  if (!source) throw tk_mail_assertion("qto_conv", 168);
  return source->get_tables();
}

void quarto_convertor::set_convert_sql(bool on) {
  convert_sql = on;
  opener.reader.m_collect_sql = on;
}

int quarto_convertor::progress_percent(int local_progress) const {
  const std::int64_t tables = tables_total.load();
  if (tables <= 0) return 0;
  std::int64_t percent = std::int64_t{tables_done.load()} * 100 / tables;
  const std::int64_t total = records_total.load();
  if (total > 0) percent += records_done.load() * 100 / total / tables;
  percent += std::max(local_progress, 0) / tables;
  return static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100));
}
