// kexo_reader::open_datapump: the Data Pump path of the reader.
//
// Data Pump dumps are not read yet: the path refuses the file as the reader
// refuses any dump it cannot read, so that a classic reader never runs over
// a Data Pump file.
#include "KXR/kexo_file.h"
#include "KXR/kexo_msg.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_stream.h"
#include "TK/tk_log.h"

std::unique_ptr<kexo_file> kexo_reader::open_datapump(std::unique_ptr<kexo_stream> stream) {
  tk_trace(3, "kexo_reader::open_datapump: no export version word; Data Pump dumps cannot be read yet");
  stream.reset();
  fail_read(KXM_CORRUPT_DUMP);
}
