// The wizard's page ids: QWizard's int ids, named once. A page's on_next and
// on_back answer one of these to jump there (0 and -1 keep their meaning).
#pragma once

enum wiz_page_id : int {
  g_welcome_page_id = 103,
  sel_file_page_id = 105,
  progress_page_id = 106,
  kexo_progress_page_id = 108,
  g_finish_page_id = 116,
  sel_tables_page_id = 127,
  ora_settings_page_id = 132,
};
