#include "mailing/letter_writer.h"
#include "mailing/merge_data.h"
#include "mailing/template_merge.h"
#include "platform/services.h"
#include "startup/catalogue.h"

namespace zem {

LetterWriter::LetterWriter(const std::array<std::string, 8>& letterhead,
                           const std::string& letter_date, MergeEngine& merge, ProblemReporter tell)
    : heading_(HeadingEntries(letterhead, LetterDateValues(letter_date))),
      merge_(merge),
      tell_(std::move(tell)) {}

LetterWriter::~LetterWriter() {
  Close();
}

bool LetterWriter::Write(const SelectedUnit& unit, std::string_view template_name) {
  const std::string path = MergeDataPath();
  platform::FileSystem& files = platform::Files();
  if (file_ == nullptr || file_system_ != &files || path_ != path) {
    Close();
    file_ = files.OpenRewritten(path);
    file_system_ = &files;
    path_ = path;
  }
  // The bytes of each letter's file are written in the room of the one before.
  MergeDataWriter merge(file_.get(), std::move(room_), amounts_);
  merge.WriteHeading(heading_, unit.AddressLines);
  merge.BeginReceipts(unit.ReceiptCount, unit.ReceiptTotal);
  for (const SelectedReceipt& receipt : unit.Receipts)
    merge.AddReceipt(receipt.Date, receipt.Amount);
  merge.EndReceipts();
  for (const MergeValue& extra : unit.ExtraMergeValues) merge.WriteEntry(extra.Name, extra.Value);
  if (!merge.Close()) {
    file_.reset();
    tell_(Translate("NO ES POT ESCRIURE EL FITXER DE DADES ") + path);
    return false;
  }
  // The template takes the values as just written; the file stays for whoever reads it (it
  // holds them already: a rewriting is not buffered).
  table_.Assign(merge.bytes());
  room_ = merge.TakeBytes();
  return MergeTemplate(merge_, template_name, &table_);
}

void LetterWriter::Close() {
  if (file_ != nullptr) file_->Close();
  file_.reset();
}

}  // namespace zem
