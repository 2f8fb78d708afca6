/*
 * Builds the merge data one letter's template is merged with: each value is a name line (byte 127,
 * name, CR LF) followed by the value text ended by byte 255 and CR LF. MergeDataWriter gathers
 * every entry in memory and hands them to its file in one Rewrite on Close; once ok() is false,
 * later writes are dropped. HeadingEntries builds the letterhead and date entries once so each
 * letter's writer can reuse them. The writer then takes the address, BeginReceipts, one AddReceipt
 * per receipt, EndReceipts and Close, in that order.
 */
#include "mailing/merge_data.h"

#include <algorithm>

#include "format/dates.h"
#include "format/edit_mask.h"
#include "format/text_utils.h"
#include "mailing/amount_in_words.h"
#include "platform/services.h"
#include "startup/session.h"

namespace zem {
namespace {

constexpr char kNameMark[] = "\x7f";
constexpr char kValueEnd[] = "\xff";
constexpr char kLineEnd[] = "\r\n";
constexpr char kAmountPicture[] = "Z,ZZZ,ZZZ,ZZ9-";

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The text after the first blank; empty when there is none.
std::string AfterFirstBlank(const std::string& text) {
  size_t blank = text.find(' ');
  return blank == std::string::npos ? std::string() : text.substr(blank + 1);
}

// Non-digit characters are skipped, so "1a2" gives 12 and an empty string gives 0.
int DigitsValue(const std::string& digits) {
  int value = 0;
  for (char c : digits) {
    if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::string MergeDataPath() {
  return Session().WorkDir + "merge.tmp";
}

std::array<std::string, 5> LetterDateValues(const std::string& letter_date) {
  const std::string long_form = FormatDate(letter_date, 2, "dma");
  // A date shorter than four bytes is replaced by four bytes 0x80, so the substr calls below stay
  // in range.
  const std::string date = letter_date.size() >= 4 ? letter_date : std::string(4, '\x80');
  // The day is unpacked from the fourth byte and the year from the first two.
  const int day = DigitsValue(UnpackDigits(date.substr(3, 1)));
  const int year = DigitsValue(UnpackDigits(date.substr(0, 2)));
  const std::string day_words = AmountInWords(day, "m");
  const std::string month_and_year = AfterFirstBlank(long_form);
  // Cuts the last five characters of the long form's text after its first blank; min keeps the cut
  // in range, so a text shorter than five gives an empty month.
  const std::string month =
      month_and_year.substr(0, month_and_year.size() - std::min<size_t>(5, month_and_year.size()));
  return {
      Lower(FormatDate(letter_date, 0, "dma")),
      Lower(FormatDate(letter_date, 1, "dma")),
      Lower(long_form),
      Lower(day_words + " " + month_and_year),
      Lower(day_words + " " + month + " " + AmountInWords(year, "m")),
  };
}

std::string ReceiptListItem(int index, const std::string& date, double amount) {
  std::string item;
  AppendReceiptListItem(item, index, date, amount);
  return item;
}

void AppendReceiptListItem(std::string& out, int index, const std::string& date, double amount) {
  AmountFormatter amounts;
  AppendReceiptListItem(out, index, date, amount, amounts);
}

void AppendReceiptListItem(std::string& out, int index, const std::string& date, double amount,
                           AmountFormatter& amounts) {
  // Items 0, 3, 6… start a list line with 10 blanks, and items 2, 5, 8… end it with CR LF, giving
  // three items per line.
  if (index % 3 == 0) out.append(10, ' ');
  // The date trimmed of blanks (a zero date is all blanks), in a column of 11.
  const size_t start = out.size();
  AppendNumericDate(out, date, "dma");
  const std::string_view shown = std::string_view(out).substr(start);
  // Example: a date shown as two blanks and 8 characters loses the two leading blanks and is
  // padded with 3 blanks to 11; an all-blank date leaves 11 blanks.
  const size_t first = shown.find_first_not_of(' ');
  const size_t length =
      first == std::string_view::npos ? 0 : shown.find_last_not_of(' ') + 1 - first;
  if (first != std::string_view::npos && first > 0) out.erase(start, first);
  // resize also cuts any trailing blanks beyond the trimmed length before padding.
  out.resize(start + std::max<size_t>(length, 11), ' ');
  out += amounts.Amount(kAmountPicture, amount);
  out += "   ";
  if (index % 3 == 2) out += kLineEnd;
}

// owned_ keeps a file this writer opened itself; the other constructors only borrow file_.
MergeDataWriter::MergeDataWriter(const std::string& path)
    : owned_(platform::Files().OpenRewritten(path)), file_(owned_.get()) {}

MergeDataWriter::MergeDataWriter(platform::RewrittenFile* file) : file_(file) {}

MergeDataWriter::MergeDataWriter(platform::RewrittenFile* file, std::string room,
                                 AmountFormatter& amounts)
    : file_(file), bytes_(std::move(room)), amounts_(&amounts) {
  // Clearing drops the contents but keeps the room's capacity for the new bytes.
  bytes_.clear();
}

MergeDataWriter::~MergeDataWriter() {
  // The result of Close is lost here; callers who need it call Close themselves.
  if (file_) Close();
}

void MergeDataWriter::Write(std::string_view bytes) {
  if (ok()) bytes_.append(bytes);
}

namespace {
// A name line and its value, as the merge engine reads them. A byte 255 inside the value (a
// non-breaking space) is written as a blank: it would end the value where it stands.
void AppendEntry(std::string& out, std::string_view name, std::string_view value) {
  out += kNameMark;
  out += name;
  out += kLineEnd;
  const size_t start = out.size();
  out += value;
  // The replacement starts at the value, so the name line's bytes are untouched.
  std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), kValueEnd[0], ' ');
  out += kValueEnd;
  out += kLineEnd;
}
}  // namespace

void MergeDataWriter::WriteEntry(std::string_view name, std::string_view value) {
  if (ok()) AppendEntry(bytes_, name, value);
}

std::string HeadingEntries(const std::array<std::string, 8>& letterhead,
                           const std::array<std::string, 5>& dates) {
  std::string bytes;
  for (size_t i = 0; i < letterhead.size(); ++i) {
    AppendEntry(bytes, "MEM" + std::to_string(i + 1), letterhead[i]);
  }
  static constexpr const char* kDateNames[] = {"FEC0", "FEC1", "FECHA", "FEC3", "FEC4"};
  for (size_t i = 0; i < dates.size(); ++i) AppendEntry(bytes, kDateNames[i], dates[i]);
  return bytes;
}

void MergeDataWriter::WriteHeading(const std::array<std::string, 8>& letterhead,
                                   const std::array<std::string, 5>& dates,
                                   const std::array<std::string, 5>& address) {
  WriteHeading(HeadingEntries(letterhead, dates), address);
}

void MergeDataWriter::WriteHeading(std::string_view entries,
                                   const std::array<std::string, 5>& address) {
  Write(entries);
  for (size_t i = 0; i < address.size(); ++i) {
    WriteEntry("DES" + std::to_string(i), address[i]);
  }
  // DES5 is always written empty, making 19 heading entries.
  WriteEntry("DES5", "");
}

void MergeDataWriter::BeginReceipts(int count, double total) {
  // amounts_ is the writer's own formatter unless the third constructor supplied one.
  WriteEntry("NUMREB", amounts_->Mask("ZZZ9", count));
  WriteEntry("TOTPEN", amounts_->Amount(kAmountPicture, total));
  // RELPEN's name line is written by hand because its value is built item by item by AddReceipt
  // and ended by EndReceipts.
  Write(kNameMark);
  Write("RELPEN");
  Write(kLineEnd);
  Write("\x01");
  receipts_ = 0;
}

void MergeDataWriter::AddReceipt(const std::string& date, double amount) {
  if (ok()) AppendReceiptListItem(bytes_, receipts_, date, amount, *amounts_);
  // The count advances even after a failure, keeping the three-per-line layout of later items.
  ++receipts_;
}

void MergeDataWriter::EndReceipts() {
  Write(kValueEnd);
  Write(kLineEnd);
}

bool MergeDataWriter::Close() {
  if (!file_) return false;
  // failed_ latches, so one failed Rewrite makes every later Close return false.
  if (!failed_ && !file_->Rewrite(bytes_)) failed_ = true;
  // A borrowed file (owned_ null) stays open and counts as closed.
  const bool closed = owned_ == nullptr || owned_->Close();
  owned_.reset();
  // With file_ null, a second Close returns false and the destructor does nothing.
  file_ = nullptr;
  return closed && !failed_;
}

}  // namespace zem
