// bench_machine: what a reader needs to judge the figures: the machine
// (cores, memory, CPU model, load), the date and the build type, with a
// warning when the build was made without optimisation or with assertions.
// One thread.
#pragma once

#include <string>

// Prints the header block to stdout.
void print_machine_header();

// The current one-minute load average as text ("?" when unknown).
std::string load_average();
