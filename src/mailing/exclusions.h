#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zem {

// Units the operator keeps out of the mailing runs, each until a date and with a short reason,
// in a data file of the program's own, root + "DADES\ExclosV" (dictionary "ddf\ExclosV.xdf").
// Record (64 bytes): unit code (4 packed bytes, key 0, unique), end date (packed; the zero
// date: no end), reason (40 characters), the date it was made (packed); the rest blanks.
constexpr int16_t kExclusionsFileId = 512;
inline constexpr const char* kExclusionsFileName = "DADES\\ExclosV";
constexpr size_t kExclusionRecordLength = 64;
constexpr size_t kExclusionReasonLength = 40;

struct Exclusion {
  std::string Unit;    // packed unit code, 4 bytes
  std::string Until;   // packed date; the zero date: no end date
  std::string Reason;  // up to kExclusionReasonLength characters
  std::string Since;   // packed date the exclusion was made
  bool operator==(const Exclusion&) const = default;
};

// Whether the exclusion keeps its unit out of a run for `run_date` (packed): up to and
// including its end date, and always when it has none.
bool ExclusionActive(const Exclusion& exclusion, std::string_view run_date);

// The record of an exclusion and back (a short record reads as blanks).
std::string ExclusionRecord(const Exclusion& exclusion);
Exclusion ExclusionFromRecord(std::string_view record);

// The file's definition as the program creates it when the dictionary is missing.
std::string ExclusionsCreationBlock();

// The exclusions file, open under kExclusionsFileId for the object's lifetime.
class ExclusionFile {
 public:
  // With `create` a missing file is made (to add exclusions); without, a missing file simply
  // holds none.
  explicit ExclusionFile(bool create);
  ~ExclusionFile();
  ExclusionFile(const ExclusionFile&) = delete;
  ExclusionFile& operator=(const ExclusionFile&) = delete;

  // 0 when the file is open; 12 when it is missing (and was not to be made); else the status
  // that refused it. A missing file holds no exclusions: every run may go on.
  int16_t status() const { return status_; }
  bool usable() const { return status_ == 0 || status_ == kMissing; }

  // Every exclusion, in unit order.
  std::vector<Exclusion> All();
  // The exclusions in force for a run dated `run_date`, by unit code.
  std::map<std::string, Exclusion> Active(std::string_view run_date);
  // Adds the unit's exclusion, or replaces the one it has. The record manager's status.
  int16_t Put(const Exclusion& exclusion);
  // Takes the unit's exclusion away; 0 also when it had none.
  int16_t Remove(std::string_view unit);

  static constexpr int16_t kMissing = 12;

 private:
  std::string record_;
  int16_t status_;
};

}  // namespace zem
