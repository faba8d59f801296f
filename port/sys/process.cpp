#include "port/sys/process.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace port {

void exit_now(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace port
