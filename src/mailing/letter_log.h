#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mailing/letter_log_record.h"

namespace zem {

// The letter log: the program's own data file DADES\CartesV (dictionary ddf\CartesV.xdf), one
// record per letter or label of every run whose output reached the spooler.
inline constexpr const char* kLetterLogName = "DADES\\CartesV";
constexpr int16_t kLetterLogFileId = 513;

// Keeps a run's output under its run number (Keep, false when it could not), and takes it away
// again (Drop) when the log that names it could not be committed after all.
struct RunOutputKeeper {
  std::function<bool(int32_t run)> Keep;
  std::function<void(int32_t run)> Drop;
};

// The run's output could not be kept (the keeper's Keep said no): nothing was logged.
constexpr int16_t kStatusOutputNotKept = 1005;

// The log, open under kLetterLogFileId from the first use to Close or the object's end.
class LetterLog {
 public:
  explicit LetterLog(std::string name = kLetterLogName) : name_(std::move(name)) {}
  ~LetterLog() { Close(); }
  LetterLog(const LetterLog&) = delete;
  LetterLog& operator=(const LetterLog&) = delete;

  // Opens the log, creating it on first use (from its dictionary, or from the program's own
  // definition when the installation has none).
  int16_t Open();
  void Close();

  // The unit's logged letters and labels in letter-date order. Units asked in code order (as
  // a run walks them) cost one lookup each only where the log has records: a lookup that finds
  // none lands on the next unit that has some, and the units before it need none; the unit it
  // lands on needs no lookup either, its records are read on from there.
  int16_t UnitHistory(const std::string& unit_code, std::vector<LoggedLetter>* history);
  // The letters and labels of run `run`, in unit order.
  int16_t RunLetters(int32_t run, std::vector<LoggedLetter>* letters);
  // The highest run number logged; 0 when the log is empty.
  int16_t LastRun(int32_t* run);

  // Logs `letters` as one run, in one transaction: they get the next run number (set in each
  // and in *run), then `keeper.Keep` is called with it, before the commit, to keep the run's
  // output under that number. A refused write (the transaction is taken back) or Keep answering
  // false (kStatusOutputNotKept) log nothing; a commit refused after Keep calls Drop. Another
  // program logging a run at the same moment makes this one take the number after it. No letters:
  // nothing is written and *run is 0.
  int16_t WriteRun(std::vector<LoggedLetter>& letters, const RunOutputKeeper& keeper, int32_t* run);

 private:
  // One attempt; *number_taken when another program's run took the number meanwhile.
  int16_t TryWriteRun(std::vector<LoggedLetter>& letters, const RunOutputKeeper& keeper,
                      int32_t* run, bool* number_taken);

  // The number of records of run `run`, counted up to `most` (an open log).
  int16_t CountRun(int32_t run, size_t most, size_t* count);
  // Reads records along `key_number` from the first at or after `key` while their bytes at
  // `at` begin with it; `next_key` (when given) gets those bytes of the record after them,
  // empty at the end of the file.
  int16_t ReadWhile(int16_t key_number, const std::string& key, size_t at,
                    std::vector<LoggedLetter>* letters, std::string* next_key = nullptr);
  // The same from the log's current record on.
  int16_t ReadOn(const std::string& key, size_t at, std::vector<LoggedLetter>* letters,
                 std::string* next_key);

  std::string name_;
  std::string record_;
  bool open_ = false;
  // After a unit's history was read: no unit after gap_from_ and before gap_to_ (empty: the
  // end of the file) has records, in the order of the unit key (plain bytes). Forgotten when
  // this object writes or closes the log.
  bool gap_known_ = false;
  std::string gap_from_;
  std::string gap_to_;
  // The log's current record is still the first of unit gap_to_, where the last history read
  // stopped: nothing moved it since (every other read and every write forgets this).
  bool on_gap_end_ = false;
};

}  // namespace zem
