/*
 * Keeps the table of open record-manager files in slots 1 to kMaxOpenFiles, each with its id, lock
 * mode, record area, key value and position block. FindFileSlot finds a file's slot or a free one,
 * and SetLockMode sets or stacks a slot's lock mode. CallWithLockWait builds the call's data and
 * key buffers from the slot's record area and key value and calls through CallForSlot. In lock
 * mode 1 it retries locked answers with random pauses bounded by the slot's wait clock.
 * CloseAllFiles and ResetRecordManager empty the slots; slot 0's position block serves the reset
 * call.
 */
#include "storage/file_table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/program_state.h"
#include "platform/services.h"
#include "screen/message.h"
#include "screen/windows.h"
#include "startup/session.h"

namespace zem {
namespace {

bool IsLockable(uint16_t operation) {
  // Only these operation codes receive kLockBias when a slot has a nonzero lock mode.
  return (operation >= 5 && operation <= 13) || operation == 19 ||
         (operation >= 22 && operation <= 24) || (operation >= 33 && operation <= 35);
}

bool IsConflict(int16_t status) {
  return status == kStatusRecordLocked || status == kStatusFileLocked;
}

// Filler after the key value: the lowest byte for the greater-or-equal family, the highest
// for the less-or-equal family, blanks otherwise.
char KeyFiller(uint16_t operation) {
  // The filler is chosen from the operation value it is given, which CallWithLockWait passes after
  // biasing.
  if (operation == 8 || operation == 9) return '\0';
  if (operation == 10 || operation == 11) return '\xff';
  return ' ';
}

bool ValidSlot(int slot) {
  // Slot 0 is never a file slot; only ResetRecordManager uses its position block.
  return slot >= 1 && slot <= kMaxOpenFiles;
}

}  // namespace

FileTable& OpenFiles() {
  static FileTable table;
  return table;
}

void ResetFileTable() {
  OpenFiles() = FileTable{};
}
ZEM_REGISTER_STATE_RESET(ResetFileTable);

const std::string& RecordArea(int16_t id) {
  // Unknown ids and slots without a record area share one empty static string, so the returned
  // reference stays valid.
  static const std::string none;
  int slot = FindFileSlot(id);
  if (slot <= 0 || !OpenFiles().Slots[slot].RecordArea) return none;
  return *OpenFiles().Slots[slot].RecordArea;
}

int FindFileSlot(int16_t id) {
  FileTable& table = OpenFiles();
  // An id is open in one slot at most: the slot found last is looked at first.
  if (id != 0 && table.Slots[table.LastFound].Id == id) return table.LastFound;
  int free_slot = 0;
  for (int slot = 1; slot <= kMaxOpenFiles; ++slot) {
    if (table.Slots[slot].Id == id) {
      if (id != 0) table.LastFound = slot;
      return slot;
    }
    if (table.Slots[slot].Id == 0) free_slot = slot;
  }
  // Returns the slot of id, or the negated highest-numbered free slot, or 0 when the table is
  // full. FindFileSlot(0) returns the lowest free slot as a positive number.
  return -free_slot;
}

int16_t SetLockMode(int16_t id, std::string_view flags) {
  int slot = FindFileSlot(id);
  // id 0 is refused because FindFileSlot(0) would return a free slot.
  if (slot <= 0 || id == 0) return kStatusNotOpen;
  FileTable& table = OpenFiles();
  FileSlot& entry = table.Slots[slot];
  for (char flag : flags) {
    switch (std::toupper(static_cast<unsigned char>(flag))) {
      case 'D':
        // Any nonzero mode adds the lock bias; only mode 1 also makes CallWithLockWait retry on
        // conflicts.
        entry.LockMode = 0;
        break;
      case 'A':
        entry.LockMode = 1;
        break;
      case 'B':
        entry.LockMode = 2;
        break;
      case '+':
        // Each push stores a (slot, mode) byte pair, so pushes for different files may interleave
        // on one stack.
        table.LockModeStack.push_back(static_cast<char>(slot));
        table.LockModeStack.push_back(static_cast<char>(entry.LockMode));
        break;
      case '-': {
        std::string& stack = table.LockModeStack;
        // The stack is searched from the top for this slot's latest pair; without one the mode
        // stays unchanged.
        for (size_t pair = stack.size() / 2; pair-- > 0;) {
          if (static_cast<uint8_t>(stack[2 * pair]) == slot) {
            entry.LockMode = static_cast<int16_t>(static_cast<uint8_t>(stack[2 * pair + 1]));
            stack.erase(2 * pair, 2);
            break;
          }
        }
        break;
      }
      default:
        break;
    }
  }
  return kStatusOk;
}

uint16_t BiasedOperation(int slot, uint16_t operation) {
  // Example: with a nonzero lock mode, operation 5 goes out as 5 + kLockBias; operation 4 goes
  // unchanged.
  if (ValidSlot(slot) && OpenFiles().Slots[slot].LockMode != 0 && IsLockable(operation)) {
    return static_cast<uint16_t>(operation + kLockBias);
  }
  return operation;
}

int16_t CallForSlot(int slot, uint16_t operation, std::string* data, uint32_t* data_length,
                    std::string* key, uint8_t key_length) {
  // The slot is not checked here, so callers must pass a valid slot.
  FileSlot& entry = OpenFiles().Slots[slot];
  // The buffers are padded to their fixed sizes, data with blanks and key with zero bytes, keeping
  // their existing contents.
  data->resize(kDataBufferSize, ' ');
  key->resize(kKeyBufferSize, '\0');
  // The record manager never gets told of more room than the buffer has.
  uint32_t offered = std::min<uint32_t>(*data_length, kDataBufferSize);
  *data_length = offered;
  int16_t status = platform::Records().Call(
      BiasedOperation(slot, operation), entry.PositionBlock.data(), data->data(), data_length,
      key->data(), std::min<uint8_t>(key_length, kKeyBufferSize - 1),
      static_cast<int8_t>(entry.KeyNumber));
  // A length beyond the buffer (a damaged answer) counts as the whole buffer.
  *data_length = std::min<uint32_t>(*data_length, kDataBufferSize);
  return status;
}

// Catalan is the message for any language other than SPA, GLG and OCI.
std::string LockedFileMessage() {
  const std::string& language = Session().Language;
  if (language == "SPA") return "FICHERO BLOQUEADO. ESPERE UN MOMENTO.";
  if (language == "GLG") return "FICHEIRO BLOQUEADO. ESPERE UM MOMENTO.";
  if (language == "OCI") return "FICH\xd4R BLOQUEJAT. ESPERATZ UN MOMENT.";
  return "FITXER BLOQUEJAT. ESPEREU UN MOMENT.";
}

namespace {

// The data buffer of a record-area call: the record area's first `length` bytes, then blanks
// to the buffer's size. Only the part an earlier call may have changed is written again.
void FillCallData(FileTable& table, std::string_view area, size_t length) {
  std::string& data = table.CallData;
  if (data.size() != kDataBufferSize) {
    data.assign(kDataBufferSize, ' ');
    table.CallDataUsed = 0;
  }
  const size_t copied = std::min(area.size(), length);
  data.replace(0, copied, area.substr(0, copied));
  if (table.CallDataUsed > copied) {
    std::fill(data.begin() + static_cast<long>(copied),
              data.begin() + static_cast<long>(table.CallDataUsed), ' ');
  }
  table.CallDataUsed = copied;
}

}  // namespace

// operation is both input and output: on return it holds the biased code sent, while CallForSlot
// is given the unbiased one and biases it itself.
int16_t CallWithLockWait(int slot, uint16_t& operation) {
  if (!ValidSlot(slot) || OpenFiles().Slots[slot].Id == 0) return kStatusNotOpen;
  const uint16_t unbiased = operation;
  operation = BiasedOperation(slot, operation);
  FileSlot& entry = OpenFiles().Slots[slot];
  int conflicts = 0;
  bool told = false;
  LockWaitClock waited(entry.Wait);
  int16_t status = kStatusOk;
  for (int attempt = 1;; ++attempt) {
    // Nobody reads the message of a bounded wait: it belongs to a run without a terminal.
    if (attempt == 2 && conflicts == 1 && !entry.Wait.Bounded()) {
      ShowMessage(24, LockedFileMessage());
      told = true;
    }
    // A negative record length counts as 0, so nothing is offered or copied back.
    size_t record_length = static_cast<size_t>(std::max<int32_t>(entry.RecordLength, 0));
    // The record area is grown with blanks to the record length so the answer can be copied into
    // it.
    if (entry.RecordArea && entry.RecordArea->size() < record_length) {
      entry.RecordArea->resize(record_length, ' ');
    }
    FileTable& table = OpenFiles();
    const size_t offered = std::min(record_length, kDataBufferSize);
    FillCallData(table, entry.RecordArea ? std::string_view(*entry.RecordArea) : "", offered);
    std::string& data = table.CallData;
    std::string& key = table.CallKey;
    const size_t key_length = std::min(entry.KeyValue.size(), kKeyBufferSize - 1);
    key.resize(kKeyBufferSize);
    key.replace(0, key_length, entry.KeyValue, 0, key_length);
    // The key value is cut to one byte less than the buffer and the rest is filled for the
    // operation.
    std::fill(key.begin() + static_cast<long>(key_length), key.end(), KeyFiller(operation));
    uint32_t data_length = static_cast<uint32_t>(offered);
    status =
        CallForSlot(slot, unbiased, &data, &data_length, &key, static_cast<uint8_t>(key_length));
    // Only bytes within what was offered go back to the record area; an empty answer leaves it
    // untouched.
    size_t arrived = std::min<size_t>(data_length, offered);
    if (entry.RecordArea && arrived > 0) entry.RecordArea->replace(0, arrived, data, 0, arrived);
    // The key value takes back the returned key bytes, with the same length as was sent.
    entry.KeyValue.assign(key, 0, key_length);
    // A record manager that placed more than it says leaves no stray bytes for the next call.
    table.CallDataUsed = std::max<size_t>(offered, data_length);
    // Only lock mode 1 retries; each pause asked for is a random 1 to 10001 ms, and a zero pause
    // from the clock ends the wait with the conflict status.
    if (IsConflict(status) && entry.LockMode == 1) {
      const int pause = waited.NextPause(
          static_cast<int>(std::lround(10000.0 * platform::Time().Random() + 1.0)));
      if (pause == 0) break;
      platform::Time().SleepMs(pause);
      // conflicts is capped at 2; only its value on the second attempt matters.
      if (conflicts < 2) ++conflicts;
      continue;
    }
    break;
  }
  // The message window is closed only if this call opened it.
  if (told) CloseWindow();
  return status;
}

void CloseAllFiles() {
  FileTable& table = OpenFiles();
  for (int slot = 1; slot <= kMaxOpenFiles; ++slot) {
    if (table.Slots[slot].Id == 0) continue;
    std::string data, key;
    uint32_t data_length = 0;
    // The close status is not looked at; the slot is emptied whatever the answer.
    CallForSlot(slot, kOpClose, &data, &data_length, &key, 0);
    table.Slots[slot] = FileSlot{};
  }
}

int16_t ResetRecordManager() {
  FileTable& table = OpenFiles();
  uint32_t data_length = 0;
  char data[1] = {0};
  char key[1] = {0};
  int16_t status = platform::Records().Call(kOpReset, table.Slots[0].PositionBlock.data(), data,
                                            &data_length, key, 0, 0);
  // Slots are emptied only when the reset succeeds; the lock-mode stack is kept either way.
  if (status == kStatusOk) {
    for (int slot = 1; slot <= kMaxOpenFiles; ++slot) table.Slots[slot] = FileSlot{};
  }
  return status;
}

}  // namespace zem
