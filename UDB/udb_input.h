// The messages that refuse a file a run was given to read (a profile, a
// table list): missing, unreadable, or no regular file at all.
#pragma once

#include <string>

#include "port/sys/files.h"

// `what` is "Profile" or "Table names file". A missing file keeps the
// long-standing texts ("Profile does not exist. Please verify ...").
std::string udb_input_refusal(const std::string& what, const std::string& path, port::input_status status,
                              int error_number);
