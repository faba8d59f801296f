#include "test/dumpgen/datapump_writer.h"

#include <stdexcept>

namespace dumpgen {

std::string datapump_options::version_text() const { return std::to_string(major) + "." + std::to_string(minor); }

datapump_options datapump_options_from(const options&, const text_sets& sets) {
    datapump_options p;
    p.sets = sets;
    return p;
}

void write_datapump_dump(const dump_def&, const datapump_options&, byte_sink&, manifest&) {
    throw std::invalid_argument("Data Pump output is not written yet");
}

}  // namespace dumpgen
