/*
 * Opens, creates and closes data files in the slots of the shared open-file table. An open takes a
 * slot through TakeSlot and splits the name into directory, base and extension. It sends Open with
 * the owner name through CallPath and, when the file is missing, builds it from the dictionary's
 * creation block and opens it again. FinishOpen then keeps the Stat answer on the slot and widens
 * the caller's record area. OpenDataFileWithin adds the lock wait and hands failures back as an
 * OpenProblem, which OpenDataFile turns into a report and program end; OpenOwnDataFile reports
 * nothing. Any failed open clears its slot again.
 */
#include "storage/open_file.h"

#include <algorithm>

#include "platform/services.h"
#include "screen/message.h"
#include "startup/session.h"
#include "storage/file_table.h"

namespace zem {
namespace {

// The pause asked for between open attempts while the file is locked; a bounded wait may cut the
// last one short.
constexpr int kOpenLockedPauseMs = 3000;

// The owner name the suite's files carry: four characters and a NUL, put together here so it
// does not stand in the program as one text.
std::string OwnerName() {
  std::string owner;
  for (char piece : {'N', 'E', 'R', 'A'}) owner.push_back(piece);
  owner.push_back('\0');
  return owner;
}

// Shows a report, waits for a key and ends the program with `code`, closing the record
// manager first.
void ReportAndEnd(const std::string& text, int code) {
  // The record manager is reset before EndProgram so every open file is closed first; the reset's
  // status is not looked at.
  ShowMessageAndWait(12, text);
  ResetRecordManager();
  EndProgram(code);
}

}  // namespace

bool ReadCreationBlock(const std::string& path, std::string* block) {
  std::string bytes;
  // Fewer than two bytes cannot hold the length field, so such a file is refused like an
  // unreadable one.
  if (!platform::Files().ReadFile(path, &bytes) || bytes.size() < 2) return false;
  // The length: 16 bits, low-order byte first.
  int16_t length =
      static_cast<int16_t>(static_cast<uint8_t>(bytes[0]) | (static_cast<uint8_t>(bytes[1]) << 8));
  // A length with the top bit set reads as negative and is refused rather than taken as a huge
  // count; bytes 0x10, 0x02, for example, give 528.
  if (length < 0) return false;
  // A longer block is cut to one data buffer, not refused: a length of 2000 uses 1536 bytes.
  size_t used = std::min<size_t>(static_cast<size_t>(length), kDataBufferSize);
  // bytes.size() is at least 2 here, so the subtraction cannot wrap; the file only has to hold the
  // bytes used, not the whole announced length.
  if (bytes.size() - 2 < used) return false;
  *block = bytes.substr(2, used);
  return true;
}

namespace {

// The path travels in the key buffer, with its true length as the key length. `data` is taken by
// value, so padding it leaves the caller's string as it was.
int16_t CallPath(int slot, uint16_t operation, std::string data, uint32_t data_length,
                 const std::string& path, int8_t key_number) {
  // The key length cannot announce a longer path, and a path cut short names another file.
  if (path.size() > kKeyBufferSize - 1) return kStatusInvalidFileName;
  FileSlot& entry = OpenFiles().Slots[slot];
  std::string key = path;
  // NUL-padded to the full 256-byte key buffer, whatever the path's length.
  key.resize(kKeyBufferSize, '\0');
  // Blank-padded so the buffer handed over is at least one data buffer long, whatever data_length
  // offers.
  data.resize(std::max<size_t>(data.size(), kDataBufferSize), ' ');
  return platform::Records().Call(operation, entry.PositionBlock.data(), data.data(), &data_length,
                                  key.data(), static_cast<uint8_t>(path.size()), key_number);
}

}  // namespace

// Stat goes with a blank 256-byte key buffer and key length 255. *data is blank-filled before the
// call, so bytes the record manager does not write read as blanks.
int16_t StatSlot(int slot, std::string* data) {
  FileSlot& entry = OpenFiles().Slots[slot];
  data->assign(kDataBufferSize, ' ');
  std::string key(kKeyBufferSize, ' ');
  uint32_t data_length = kDataBufferSize;
  int16_t status = platform::Records().Call(kOpStat, entry.PositionBlock.data(), data->data(),
                                            &data_length, key.data(), 255, 0);
  return status;
}

FileNameParts SplitDataFileName(std::string_view name) {
  FileNameParts parts;
  size_t base_start = 0;
  size_t base_end = name.size();
  bool has_extension = false;
  // Scanning from the end, the first separator met is the last in the name, and it ends the scan.
  // Dots met before it keep moving base_end left, so the extension starts at the leftmost dot of
  // the last component. For example "DADES\Textos.v1.dat" gives "DADES\", "Textos" and ".v1.dat",
  // while "C:Textos" gives "C:", "Textos" and ".dat".
  for (size_t i = name.size(); i-- > 0;) {
    char c = name[i];
    if (c == ':' || c == '\\' || c == '/') {
      base_start = i + 1;
      break;
    }
    if (c == '.') {
      base_end = i;
      has_extension = true;
    }
  }
  parts.Directory = std::string(name.substr(0, base_start));
  parts.Base = std::string(name.substr(base_start, base_end - base_start));
  // A name ending in a bare dot keeps "." as its extension and gets no ".dat".
  parts.Extension = has_extension ? std::string(name.substr(base_end)) : ".dat";
  return parts;
}

std::string DataFilePath(const FileNameParts& parts) {
  return parts.Directory + parts.Base + parts.Extension;
}

std::string DictionaryPath(const FileNameParts& parts) {
  // The name's own directory plays no part: every dictionary is looked for under the session's
  // root.
  return Session().RootDir + "ddf\\" + parts.Base + ".xdf";
}

// The first wording stays for any language code other than SPA, GLG and OCI, blanks included; the
// status follows in brackets, as in "... (12)".
std::string UnreachableFileMessage(const std::string& name, int16_t status) {
  const std::string& language = Session().Language;
  std::string prefix = "NO ES POT ACCEDIR AL FITXER ";
  if (language == "SPA") prefix = "NO SE PUEDE ACCEDER AL FICHERO ";
  if (language == "GLG") prefix = "NOM SE PODE ACEDER AO FICHEIRO ";
  if (language == "OCI") prefix = "NON SE P\xe3T ACCEDIR ATH FICH\xd4R ";
  return prefix + name + " (" + std::to_string(status) + ")";
}

std::string UnreadableDictionaryMessage(const std::string& path) {
  const std::string& language = Session().Language;
  std::string prefix = "NO ES POT LLEGIR EL DICCIONARI ";
  if (language == "SPA") prefix = "NO SE PUEDE LEER EL DICCIONARIO ";
  if (language == "GLG") prefix = "NOM SE PODE LER O DICIONARIO ";
  if (language == "OCI") prefix = "NON SE P\xe3T LEGIR ETH DICCIONARI ";
  return prefix + path;
}

namespace {

// Takes the highest free slot for `id`; 0 with the status in `status` when there is none or
// the id is open already.
int TakeSlot(int16_t id, std::string* record_area, int16_t* status) {
  // FindFileSlot's sign carries the answer. A positive slot means the id is open already (1002), 0
  // means nothing is free (1003), and a negative value is minus the free slot to take: -40 takes
  // slot 40.
  int found = FindFileSlot(id);
  *status = found > 0 ? kStatusAlreadyOpen : found == 0 ? kStatusNoFreeSlot : kStatusOk;
  if (found >= 0) return 0;
  FileSlot& entry = OpenFiles().Slots[-found];
  // The slot is wiped to its defaults first, so no position block, Stat answer or lock mode of an
  // earlier file survives.
  entry = FileSlot{};
  entry.Id = id;
  entry.RecordArea = record_area;
  return -found;
}

// The slot's Stat answer at open, and its record area widened to the record length.
void FinishOpen(int slot, std::string* record_area) {
  FileSlot& entry = OpenFiles().Slots[slot];
  std::string answer;
  StatSlot(slot, &answer);
  entry.Stat = ParseStat(answer);
  const int32_t record_length = entry.Stat.RecordLength;
  entry.RecordLength = record_length;
  // The current key value starts as NULs, as long as key 0 in the Stat answer.
  entry.KeyValue.assign(static_cast<size_t>(KeyLength(entry.Stat, 0)), '\0');
  // The area is widened only up to one data buffer: a record length of 2000 widens it to 1536. An
  // area that is already longer is left alone, and a null area is skipped.
  size_t needed = static_cast<size_t>(std::min<int32_t>(record_length, kDataBufferSize));
  if (record_area && record_area->size() < needed) record_area->resize(needed, ' ');
}

}  // namespace

int16_t OpenOwnDataFile(int16_t id, const std::string& name, const std::string& creation_block,
                        bool create, std::string* record_area) {
  int16_t status = kStatusOk;
  const int slot = TakeSlot(id, record_area, &status);
  if (slot == 0) return status;
  FileNameParts parts = SplitDataFileName(name);
  const std::string path = DataFilePath(parts);
  // The owner name goes in the data buffer with length 5: its four characters and the closing NUL.
  status = CallPath(slot, kOpOpen, OwnerName(), 5, path, 0);
  // Creation is tried once. The dictionary's block comes first, and the caller's creation_block is
  // used only when the dictionary cannot be read. A refused Create or second Open falls through to
  // the clearing below.
  if (status == kStatusFileNotFound && create) {
    std::string block;
    if (!ReadCreationBlock(DictionaryPath(parts), &block)) block = creation_block;
    status = CallPath(slot, kOpCreate, block, kDataBufferSize, path, -1);
    if (status == kStatusOk) status = CallPath(slot, kOpOpen, OwnerName(), 5, path, 0);
  }
  if (status != kStatusOk) {
    // Clearing the slot makes the id read as not open and frees the slot for the next open.
    OpenFiles().Slots[slot] = FileSlot{};
    return status;
  }
  FinishOpen(slot, record_area);
  return kStatusOk;
}

int16_t CloseDataFile(int16_t id) {
  // Id 0 is the Id of every free slot, so it is mapped to slot 0, which the check below turns
  // away; a negative answer, meaning a free slot, is turned away too.
  const int slot = id == 0 ? 0 : FindFileSlot(id);
  if (slot <= 0) return kStatusNotOpen;
  std::string data, key;
  uint32_t data_length = 0;
  const int16_t status = CallForSlot(slot, kOpClose, &data, &data_length, &key, 0);
  // The slot is freed whatever Close answered, so the id reads as closed even after a failed
  // close.
  OpenFiles().Slots[slot] = FileSlot{};
  return status;
}

int16_t OpenDataFileWithin(int16_t id, const std::string& name, std::string* record_area,
                           const LockWait& wait, OpenProblem* problem) {
  int16_t taken = kStatusOk;
  const int slot = TakeSlot(id, record_area, &taken);
  if (slot == 0) return taken;

  FileNameParts parts = SplitDataFileName(name);
  std::string path = DataFilePath(parts);
  bool created = false;
  // One clock serves the whole open, so the pauses of every locked attempt count against the same
  // limit.
  LockWaitClock waited(wait);
  // Every failure goes through here, so the slot is always freed before *problem is filled.
  const auto fail = [&](int16_t status, std::string message, bool unrecoverable) {
    OpenFiles().Slots[slot] = FileSlot{};
    *problem = OpenProblem{std::move(message), unrecoverable};
    return status;
  };
  for (;;) {
    int16_t status = CallPath(slot, kOpOpen, OwnerName(), 5, path, 0);
    if (status == kStatusOk) break;
    // With the default unbounded wait, a locked file is retried every 3 seconds for as long as it
    // stays locked. With LockWaitOfSeconds(5) the pauses are 3000 ms and then 2000 ms, and the
    // next lock gives up with the locked status.
    if (status == kStatusFileLocked) {
      const int pause = waited.NextPause(kOpenLockedPauseMs);
      if (pause == 0) {
        return fail(status, LockedTooLongMessage(platform::Files().HostPath(path)), false);
      }
      platform::Time().SleepMs(pause);
      continue;
    }
    // A file still missing after it was created would be created again and again: report it.
    if (status == kStatusFileNotFound && !created) {
      std::string dictionary = DictionaryPath(parts);
      std::string block;
      // An unreadable dictionary is the only failure marked unrecoverable.
      if (!ReadCreationBlock(dictionary, &block)) {
        return fail(status, UnreadableDictionaryMessage(dictionary), true);
      }
      // A refused Create falls through to the general report below with Create's status.
      status = CallPath(slot, kOpCreate, block, kDataBufferSize, path, -1);
      if (status == kStatusOk) {
        created = true;
        continue;
      }
    }
    // Any other status, including not-found after a creation, is reported with the name as the
    // caller gave it, not the built path.
    return fail(status, UnreachableFileMessage(name, status), false);
  }

  // Kept on the slot so the file's later locked reads wait the same way.
  OpenFiles().Slots[slot].Wait = wait;
  FinishOpen(slot, record_area);
  return kStatusOk;
}

// An unbounded LockWait is passed, so a locked file is waited for as long as it takes. An empty
// message means TakeSlot refused (1002 or 1003), which comes back as a plain status. Any other
// failure ends the program, with exit code 255 only for an unreadable dictionary.
int16_t OpenDataFile(int16_t id, const std::string& name, std::string* record_area) {
  OpenProblem problem;
  const int16_t status = OpenDataFileWithin(id, name, record_area, LockWait{}, &problem);
  if (status == kStatusOk || problem.Message.empty()) return status;
  ReportAndEnd(problem.Message, problem.Unrecoverable ? 255 : 0);
  return status;
}

void KeyAndRecordLength(int16_t id, int16_t key_number, int32_t& key_length,
                        int32_t& record_length) {
  key_length = 0;
  record_length = 0;
  int slot = FindFileSlot(id);
  // The id == 0 test matters because free slots carry Id 0. Both lengths come from the Stat answer
  // kept at open, and no record manager call is made.
  if (slot <= 0 || id == 0) return;
  const FileStat& stat = OpenFiles().Slots[slot].Stat;
  record_length = stat.RecordLength;
  key_length = KeyLength(stat, key_number);
}

}  // namespace zem
