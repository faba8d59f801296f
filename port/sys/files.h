// File and folder checks, the program's own path and path splitting.
//
// Every check uses stat/access/open and never changes the process's current
// folder, so other threads are never disturbed. Free of shared state; any
// thread may call these.
#pragma once

#include <string>

namespace port {

// True when `path` names a folder that can be entered (stat + access X_OK).
bool folder_exists(const std::string& path);

// True when `path` names an existing file that opens for reading, or for
// reading and writing when `for_writing` is set. The file is closed again.
bool file_opens(const std::string& path, bool for_writing);

// Why a file the run reads cannot be read. Every input of a run (dump,
// profile, table list) must be a regular file: a FIFO would block its open
// for ever, a device such as /dev/zero would never end.
enum class input_status { ok, missing, unreadable, folder, not_regular };

// What an open() failure with `error_number` means for an input.
input_status input_status_from_errno(int error_number);

// Opens `path` for reading without blocking on a FIFO (O_NONBLOCK, then
// fstat; blocking mode is restored on success). Returns the descriptor of a
// regular file, or -1 with `status` saying why (and `error_number` the
// errno of a failed open, 0 otherwise).
int open_input_file(const std::string& path, input_status& status, int& error_number);

// The check of open_input_file alone: the file is opened and closed again.
input_status check_input_file(const std::string& path);

// True when `a` and `b` name one file: the same device and inode when both
// exist, otherwise the same resolved_path. Empty paths name nothing.
bool same_file(const std::string& a, const std::string& b);

// The one spelling of a file the run reads or writes, as every check and the
// embedded engine see it: absolute, with "." and ".." gone, repeated slashes
// one ("//x" is "/x"), and every symbolic link resolved, a last one that
// points to a file not yet created included (that file is what an open with
// O_CREAT makes, and where SQLite puts the journal files). The file need not
// exist. An empty path stays empty; a loop of links is left where it loops.
std::string resolved_path(const std::string& path);

// The running program's full path (/proc/self/exe); empty when unknown.
std::string program_path();

// `path` made absolute against the current folder, with "." and ".."
// resolved lexically (the file need not exist). An empty path stays empty.
std::string absolute_path(const std::string& path);

// The text of a system error number (strerror_r), never empty.
std::string error_text(int error_number);

}  // namespace port
