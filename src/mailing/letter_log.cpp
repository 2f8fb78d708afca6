#include "mailing/letter_log.h"

#include "platform/services.h"
#include "recman/status.h"
#include "storage/file_table.h"
#include "storage/open_file.h"
#include "storage/record_ops.h"
#include "storage/record_writes.h"

namespace zem {
namespace {

// Attempts at a run number when other programs keep taking the next one first, and the pause
// between them.
constexpr int kRunNumberAttempts = 5;
constexpr int kRunNumberPauseMs = 200;

}  // namespace

int16_t LetterLog::Open() {
  if (open_) return kStatusOk;
  const int16_t status =
      OpenOwnDataFile(kLetterLogFileId, name_, LetterLogCreationBlock(), true, &record_);
  open_ = status == kStatusOk;
  return status;
}

void LetterLog::Close() {
  if (open_) CloseDataFile(kLetterLogFileId);
  open_ = false;
  gap_known_ = false;
}

int16_t LetterLog::ReadOn(const std::string& key, size_t at, std::vector<LoggedLetter>* letters,
                          std::string* next_key) {
  int16_t status = kStatusOk;
  while (status == kStatusOk && RecordArea(kLetterLogFileId).compare(at, key.size(), key) == 0) {
    letters->push_back(DecodeLogRecord(RecordArea(kLetterLogFileId)));
    status = MoveRecords(kLetterLogFileId, 1);
  }
  if (next_key != nullptr && status == kStatusOk) {
    *next_key = RecordArea(kLetterLogFileId).substr(at, key.size());
  } else if (next_key != nullptr) {
    next_key->clear();
  }
  return status == kStatusOk || status == kStatusEndOfFile ? kStatusOk : status;
}

int16_t LetterLog::ReadWhile(int16_t key_number, const std::string& key, size_t at,
                             std::vector<LoggedLetter>* letters, std::string* next_key) {
  letters->clear();
  int16_t status = Open();
  if (status != kStatusOk) return status;
  on_gap_end_ = false;
  status = FindByKey(kLetterLogFileId, key_number, key, 1);
  if (status == kStatusOk) return ReadOn(key, at, letters, next_key);
  if (next_key != nullptr) next_key->clear();
  return status == kStatusEndOfFile ? kStatusOk : status;
}

int16_t LetterLog::UnitHistory(const std::string& unit_code, std::vector<LoggedLetter>* history) {
  const std::string key = LogKeyByUnit(unit_code);
  if (gap_known_ && key > gap_from_ && (gap_to_.empty() || key < gap_to_)) {
    history->clear();
    return kStatusOk;
  }
  std::string next;
  int16_t status;
  if (gap_known_ && on_gap_end_ && key == gap_to_) {
    // The log stands on this unit's first record: the walk goes on from it (served from what
    // the record manager read ahead) instead of a new lookup.
    history->clear();
    status = ReadOn(key, 0, history, &next);
  } else {
    status = ReadWhile(0, key, 0, history, &next);
  }
  gap_known_ = status == kStatusOk;
  on_gap_end_ = gap_known_ && !next.empty();
  if (gap_known_) {
    gap_from_ = key;
    gap_to_ = std::move(next);
  }
  return status;
}

int16_t LetterLog::RunLetters(int32_t run, std::vector<LoggedLetter>* letters) {
  return ReadWhile(1, LogKeyByRun(run), 8, letters);
}

int16_t LetterLog::CountRun(int32_t run, size_t most, size_t* count) {
  *count = 0;
  on_gap_end_ = false;
  const std::string key = LogKeyByRun(run);
  int16_t status = FindByKey(kLetterLogFileId, 1, key, 1);
  while (status == kStatusOk && *count < most &&
         RecordArea(kLetterLogFileId).compare(8, key.size(), key) == 0) {
    ++*count;
    status = MoveRecords(kLetterLogFileId, 1);
  }
  return status == kStatusOk || status == kStatusEndOfFile ? kStatusOk : status;
}

int16_t LetterLog::LastRun(int32_t* run) {
  *run = 0;
  int16_t status = Open();
  if (status != kStatusOk) return status;
  on_gap_end_ = false;
  // The last record along key 1 (run number, unit code) holds the highest run number.
  status = FindByKey(kLetterLogFileId, 1, std::string(8, '\xff'), -1);
  if (status == kStatusEndOfFile || status == kStatusKeyNotFound) return kStatusOk;
  if (status == kStatusOk) *run = DecodeLogRecord(RecordArea(kLetterLogFileId)).Run;
  return status;
}

int16_t LetterLog::TryWriteRun(std::vector<LoggedLetter>& letters, const RunOutputKeeper& keeper,
                               int32_t* run, bool* number_taken) {
  *number_taken = false;
  gap_known_ = false;
  int16_t status = BeginTransaction();
  if (status != kStatusOk) return status;
  int32_t last = 0;
  status = LastRun(&last);
  const int32_t number = last + 1;
  for (size_t i = 0; status == kStatusOk && i < letters.size(); ++i) {
    letters[i].Run = number;
    status = InsertRecord(kLetterLogFileId, EncodeLogRecord(letters[i]));
    // The number was read before the first write took the file's write lock, which is held to
    // the end: another program may have logged a run under it in between. Then the first
    // record is not the run's only one.
    size_t logged = 0;
    if (i == 0 && status == kStatusOk) status = CountRun(number, 2, &logged);
    if (i == 0 && status == kStatusOk && logged != 1) {
      *number_taken = true;
      status = recman::kDuplicateKey;
    }
  }
  const bool kept = status == kStatusOk && (!keeper.Keep || keeper.Keep(number));
  if (status == kStatusOk && !kept) status = kStatusOutputNotKept;
  if (status == kStatusOk) {
    status = EndTransaction();
    if (status != kStatusOk && keeper.Drop) keeper.Drop(number);
  }
  if (status != kStatusOk) {
    AbortTransaction();
    // A refused key is ours to fix unless another run took the number meanwhile.
    int32_t now_last = 0;
    if (status == recman::kDuplicateKey && LastRun(&now_last) == kStatusOk && now_last != last) {
      *number_taken = true;
    }
    return status;
  }
  *run = number;
  return kStatusOk;
}

int16_t LetterLog::WriteRun(std::vector<LoggedLetter>& letters, const RunOutputKeeper& keeper,
                            int32_t* run) {
  *run = 0;
  if (letters.empty()) return kStatusOk;
  int16_t status = Open();
  for (int attempt = 0; status == kStatusOk; ++attempt) {
    bool number_taken = false;
    status = TryWriteRun(letters, keeper, run, &number_taken);
    const bool again = number_taken || status == kStatusFileLocked;
    if (!again || attempt + 1 == kRunNumberAttempts) break;
    platform::Time().SleepMs(kRunNumberPauseMs);
    status = kStatusOk;
  }
  if (status != kStatusOk) {
    for (LoggedLetter& letter : letters) letter.Run = 0;
  }
  return status;
}

}  // namespace zem
