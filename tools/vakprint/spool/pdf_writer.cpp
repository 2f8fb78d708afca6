#include "tools/vakprint/spool/pdf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace zem::vakprint {
namespace {

constexpr size_t kBlock = 64 * 1024;  // output is passed on in blocks of about this size
// Pages of text compress nearly as well at the fastest level as at the default (6 % larger),
// at a good deal less work. The hash table, cleared for every object, is sized to pages of a
// few kilobytes: a larger one costs more to clear than it saves.
constexpr int kLevel = 1;
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 5;

void AppendUnsigned(std::string* out, uint64_t value) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) out->push_back(digits[--n]);
}

// Appends scaled / 10^decimals.
void AppendScaled(std::string* out, int64_t scaled, int decimals) {
  static constexpr uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  uint64_t magnitude;
  if (scaled < 0) {
    out->push_back('-');
    magnitude = static_cast<uint64_t>(-scaled);
  } else {
    magnitude = static_cast<uint64_t>(scaled);
  }
  AppendUnsigned(out, magnitude / kPowers[decimals]);
  uint64_t fraction = magnitude % kPowers[decimals];
  if (fraction == 0) return;
  out->push_back('.');
  for (uint64_t unit = kPowers[decimals] / 10; fraction > 0; unit /= 10) {
    out->push_back(static_cast<char>('0' + fraction / unit));
    fraction %= unit;
  }
}

}  // namespace

void AppendThousandths(std::string* out, int64_t thousandths) {
  AppendScaled(out, thousandths, 3);
}

void AppendInteger(std::string* out, int64_t value) {
  if (value < 0) out->push_back('-');
  AppendUnsigned(out, value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value));
}

void AppendReference(std::string* out, uint32_t number) {
  AppendUnsigned(out, number);
  *out += " 0 R";
}

void AppendNumber(std::string* out, double value, int decimals) {
  decimals = std::clamp(decimals, 0, 6);
  AppendScaled(out, std::llround(value * std::pow(10.0, decimals)), decimals);
}

PdfWriter::PdfWriter(platform::OutputFile* out) : out_(out), offsets_(1, 0) {
  buffer_.reserve(2 * kBlock);
  // The binary comment tells transfer programs that the file is not text.
  buffer_ += "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
  zlib_ = new z_stream{};
  if (deflateInit2(zlib_, kLevel, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    delete zlib_;
    zlib_ = nullptr;
  }
}

PdfWriter::~PdfWriter() {
  if (zlib_) {
    deflateEnd(zlib_);
    delete zlib_;
  }
}

uint32_t PdfWriter::Reserve() {
  offsets_.push_back(0);
  return static_cast<uint32_t>(offsets_.size() - 1);
}

void PdfWriter::BeginObject(uint32_t number) {
  offsets_[number] = flushed_ + buffer_.size();
  AppendUnsigned(&buffer_, number);
  buffer_ += " 0 obj\n";
}

void PdfWriter::EndObject() {
  buffer_ += "\nendobj\n";
  if (buffer_.size() >= kBlock) Flush();
}

bool PdfWriter::Deflate(std::string_view data) {
  if (!zlib_ || deflateReset(zlib_) != Z_OK) return false;
  // Grown, never shrunk: a page's bound fits in the room of earlier pages.
  const size_t bound = deflateBound(zlib_, data.size());
  if (compressed_.size() < bound) compressed_.resize(bound);
  zlib_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zlib_->avail_in = static_cast<uInt>(data.size());
  zlib_->next_out = reinterpret_cast<Bytef*>(compressed_.data());
  zlib_->avail_out = static_cast<uInt>(compressed_.size());
  if (deflate(zlib_, Z_FINISH) != Z_STREAM_END) return false;
  compressed_length_ = zlib_->total_out;
  return true;
}

void PdfWriter::WriteStream(uint32_t number, std::string_view dictionary, std::string_view data,
                            bool compress) {
  if (compress && !Deflate(data)) {
    failed_ = true;
    if (error_.empty()) error_ = "compression failed";
    return;
  }
  const std::string_view body =
      compress ? std::string_view(compressed_.data(), compressed_length_) : data;
  BeginObject(number);
  buffer_ += "<<";
  buffer_ += dictionary;
  buffer_ += "/Length ";
  AppendUnsigned(&buffer_, body.size());
  if (compress) buffer_ += "/Filter/FlateDecode";
  buffer_ += ">>\nstream\n";
  buffer_ += body;
  buffer_ += "\nendstream";
  EndObject();
}

void PdfWriter::Flush() {
  if (buffer_.empty()) return;
  if (!failed_ && !out_->Write(buffer_)) {
    failed_ = true;
    error_ = out_->LastError();
  }
  flushed_ += buffer_.size();
  buffer_.clear();
}

bool PdfWriter::Finish(uint32_t catalog, uint32_t info) {
  const uint64_t table = flushed_ + buffer_.size();
  buffer_ += "xref\n0 ";
  AppendUnsigned(&buffer_, offsets_.size());
  buffer_ += "\n0000000000 65535 f \n";
  for (size_t number = 1; number < offsets_.size(); ++number) {
    // Each entry is exactly 20 bytes: ten digits of offset, generation, "n", space, newline.
    char entry[21];
    uint64_t offset = offsets_[number];
    for (int i = 9; i >= 0; --i, offset /= 10) entry[i] = static_cast<char>('0' + offset % 10);
    std::copy_n(" 00000 n \n", 10, entry + 10);
    buffer_.append(entry, 20);
    if (buffer_.size() >= kBlock) Flush();
  }
  buffer_ += "trailer\n<</Size ";
  AppendUnsigned(&buffer_, offsets_.size());
  buffer_ += "/Root ";
  AppendUnsigned(&buffer_, catalog);
  buffer_ += " 0 R/Info ";
  AppendUnsigned(&buffer_, info);
  buffer_ += " 0 R>>\nstartxref\n";
  AppendUnsigned(&buffer_, table);
  buffer_ += "\n%%EOF\n";
  Flush();
  return !failed_;
}

}  // namespace zem::vakprint
