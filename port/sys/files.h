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

// The running program's full path (/proc/self/exe); empty when unknown.
std::string program_path();

// `path` made absolute against the current folder, with "." and ".."
// resolved lexically (the file need not exist). An empty path stays empty.
std::string absolute_path(const std::string& path);

// The text of a system error number (strerror_r), never empty.
std::string error_text(int error_number);

}  // namespace port
