// Why a dump file named by the user cannot be converted, in the words both
// programs use; each adds its own request to verify the name.
#pragma once

#include <string>

#include "port/sys/files.h"

// "Source file does not exist.", "Source file cannot be read (Permission
// denied).", "Source file is a folder, not a dump file.", "Source file is
// not a regular file (...)". Empty for ok. `error_number`: open()'s errno,
// or 0.
std::string qto_source_refusal(port::input_status status, int error_number);

// The check itself: the status of `path` as an input (the file is opened
// without blocking and closed again), with open()'s errno.
port::input_status qto_check_source(const std::string& path, int& error_number);
