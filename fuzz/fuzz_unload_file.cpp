// The unload reader: the first byte picks the record length; every record it reads has that
// length, and written again in unload form reads back to the same records. A fault names the
// record just after the ones read and an offset inside the text, past what was read.
#include "fuzz_check.h"
#include "tools/vakdata/unload_file.h"

using zem::vakdata::AppendUnloadRecord;
using zem::vakdata::ParseUnload;
using zem::vakdata::UnloadFault;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t record_length = data[0] % 32;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> records;
  UnloadFault fault;
  const bool read = ParseUnload(text, record_length, &records, &fault);
  std::string written;
  for (const std::string& record : records) {
    FUZZ_CHECK(record.size() == record_length, std::to_string(record.size()));
    AppendUnloadRecord(record, &written);
  }
  if (!read) {
    FUZZ_CHECK(fault.Record == records.size() + 1, fault.Text());
    FUZZ_CHECK(fault.Offset <= text.size() && fault.Offset >= written.size(), fault.Text());
  }
  std::vector<std::string> again;
  FUZZ_CHECK(ParseUnload(written, record_length, &again, &fault), fault.Text());
  FUZZ_CHECK(again == records, std::to_string(again.size()) + " records read back");
  return 0;
}
