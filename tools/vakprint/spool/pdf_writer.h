#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

typedef struct z_stream_s z_stream;

namespace zem::vakprint {

// Appends a number with at most `decimals` decimals (up to 6) and no trailing zeros ("12.5",
// "-0.25", "3"), as PDF operands want it: no exponent, no locale.
void AppendNumber(std::string* out, double value, int decimals = 3);
// Appends a number given in thousandths, as AppendNumber writes it.
void AppendThousandths(std::string* out, int64_t thousandths);
void AppendInteger(std::string* out, int64_t value);
// Appends "n 0 R", a reference to object n.
void AppendReference(std::string* out, uint32_t number);

// Writes a PDF file front to back: objects as they come, each at an offset the cross-reference
// table records, then the table and the trailer. Output is buffered and every write checked;
// after the first failure nothing more is written and failed() stays true. Memory grows only by
// the offset of each object.
class PdfWriter {
 public:
  explicit PdfWriter(platform::OutputFile* out);
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  // A number for an object written later (or now, by BeginObject).
  uint32_t Reserve();
  // Starts object `number` ("n 0 obj"); the object's text follows through text().
  void BeginObject(uint32_t number);
  void EndObject();
  // The text of the object being written; it is passed on in large blocks.
  std::string& text() { return buffer_; }
  // A whole stream object: `dictionary` holds the entries besides /Length and /Filter;
  // `data` is compressed unless `compress` is false.
  void WriteStream(uint32_t number, std::string_view dictionary, std::string_view data,
                   bool compress = true);
  // Writes the cross-reference table and the trailer naming the catalog and the document
  // information, and passes on what is buffered; false when any of the PDF failed to reach
  // the output.
  bool Finish(uint32_t catalog, uint32_t info);

  bool failed() const { return failed_; }
  // The output's own words for a failed write, when it has any.
  std::string error() const { return error_; }

 private:
  void Flush();
  // `data` deflated into compressed_.
  bool Deflate(std::string_view data);

  platform::OutputFile* out_;
  std::string buffer_;
  uint64_t flushed_ = 0;           // bytes passed to the output so far
  std::vector<uint64_t> offsets_;  // of each object, by number (0 is the free head)
  z_stream* zlib_ = nullptr;       // one stream for every object, reset between them
  std::string compressed_;         // room kept from object to object
  size_t compressed_length_ = 0;   // of the last object deflated
  bool failed_ = false;
  std::string error_;
};

}  // namespace zem::vakprint
