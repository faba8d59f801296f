// The files one run reads and writes, checked together before anything is
// written, by both programs: no file the run writes (the log, the embedded
// database and its -wal, -journal and -shm files) may be a file it reads
// (the dump, profiles, table lists, the settings file, the key file) or a
// file it writes for another purpose. Files are compared by device and
// inode, or by resolved path (port::resolved_path) while one is not yet
// created; the database is the file the embedded engine will open, found as
// the engine finds it. GUI or main thread, before the run.
#pragma once

#include <optional>
#include <string>
#include <vector>

// A file with the words a message names it by ("--src", "the settings file").
struct qto_named_file {
  std::string label;
  std::string path;   // the file compared
  std::string shown;  // how a message writes it, when not `path`
  const std::string& text() const { return shown.empty() ? path : shown; }
};

struct qto_run_files {
  std::vector<qto_named_file> inputs;
  std::optional<qto_named_file> database;  // path: qto_database_file's
  std::optional<qto_named_file> log;
};

// Two files of a run that are one: `output` would overwrite `other`.
struct qto_file_clash {
  qto_named_file output;
  qto_named_file other;
};

// The first clash: the log against the database and its journal files, then
// every file written against every file read. None when the files are apart.
std::optional<qto_file_clash> qto_find_file_clash(const qto_run_files& files);

// The resolved path of the database file the embedded engine opens for this
// destination with these connection settings (the connect identifier the
// writer builds from them). When they name a server, the destination's own
// text as a path ("//x/y" as /x/y): a file no other file of the run may be
// either. Empty when they name nothing.
std::string qto_database_file(const std::u16string& host, const std::u16string& port,
                              const std::u16string& destination);

// The files every run reads besides those it is named: the settings file and
// the key file that opens a profile's password.
std::vector<qto_named_file> qto_user_files();
