/*
 * Reads and writes the record manager's sequential unload form. ParseUnload walks the text record
 * by record, checking each length prefix, the record bytes and the trailing CR LF. On the first
 * fault it stops, reporting the record number and byte offset, and keeps the records already read.
 * AppendUnloadRecord writes one record in the same form, so its output parses back.
 */
#include "tools/vakdata/unload_file.h"

namespace zem::vakdata {
namespace {

// More digits than this cannot be a record length the record manager holds.
constexpr size_t kLongestLength = 9;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string UnloadFault::Text() const {
  return "record " + std::to_string(Record) + ", byte offset " + std::to_string(Offset) + ": " +
         Reason;
}

bool ParseUnload(std::string_view text, size_t record_length, std::vector<std::string>* records,
                 UnloadFault* fault) {
  records->clear();
  size_t pos = 0;
  // The faulty record's number is one more than the records read so far.
  auto fail = [&](size_t offset, std::string reason) {
    *fault = UnloadFault{records->size() + 1, offset, std::move(reason)};
    return false;
  };
  while (pos < text.size() && text[pos] != kUnloadEnd) {
    const size_t start = pos;
    size_t digits = 0;
    while (pos + digits < text.size() && IsDigit(text[pos + digits])) ++digits;
    // Limiting the digits to nine keeps stoul within range. The digits must be followed by a comma
    // before the text ends.
    if (digits == 0 || digits > kLongestLength || pos + digits >= text.size() ||
        text[pos + digits] != ',') {
      return fail(start, "the length is not a number followed by a comma");
    }
    const size_t length = std::stoul(std::string(text.substr(pos, digits)));
    pos += digits + 1;
    if (length != record_length) {
      return fail(start, "a record of " + std::to_string(length) +
                             " bytes; the file's records are " + std::to_string(record_length) +
                             " bytes");
    }
    // Compares the bytes left after the comma with the length. For example, "5,abc" has 3 of 5
    // bytes.
    if (text.size() - pos < length) {
      return fail(start, "the record is cut short: " + std::to_string(text.size() - pos) + " of " +
                             std::to_string(length) + " bytes");
    }
    const std::string_view bytes = text.substr(pos, length);
    pos += length;
    // At the end of the text, substr returns fewer than two bytes, so a record missing its CR LF
    // there fails too.
    if (text.substr(pos, 2) != "\r\n") return fail(pos, "CR LF missing after the record");
    pos += 2;
    records->emplace_back(bytes);
  }
  return true;
}

void AppendUnloadRecord(std::string_view record, std::string* out) {
  *out += std::to_string(record.size());
  *out += ',';
  *out += record;
  *out += "\r\n";
}

}  // namespace zem::vakdata
