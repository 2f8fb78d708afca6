#pragma once

#include <cstdint>
#include <string_view>

namespace zem {

// Writes to the program's own data files (never to the suite's). Each returns the record
// manager's status: 0 done, 5 a duplicate key, 3 the id is not open, 8 no current record.

// Adds `record` (cut or padded with blanks to the file's record length) as a new record; it
// becomes the current record.
int16_t InsertRecord(int16_t id, std::string_view record);
// Replaces the current record (the one last read or inserted) with `record`.
int16_t UpdateRecord(int16_t id, std::string_view record);
// Deletes the current record.
int16_t DeleteRecord(int16_t id);

// The record manager's transaction over every write this process makes in between, to any
// file: Begin, then End (commit) or Abort (take back). 37: one is already active; 39: none is.
int16_t BeginTransaction();
int16_t EndTransaction();
int16_t AbortTransaction();

}  // namespace zem
