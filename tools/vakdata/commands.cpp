/*
 * Carries out each vakdata command on top of DataFile and the platform file services. Inputs are
 * read whole from a file or standard input and parsed as a layout, CSV, dictionary, key
 * description or unload text; data files are opened through OpenChecked, which also compares their
 * record length with a layout. Import and load check every record first and then insert all of
 * them in one transaction through InsertAll. Export and unload walk the records with First and
 * Next in key order and write through a replacement output file that is kept only after Close
 * succeeds. Results go to out, problems to err with the path and place, and each command returns
 * kExitOk or kExitDataError.
 */
#include "tools/vakdata/commands.h"

#include <cstdio>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>

#include "platform/services.h"
#include "storage/open_file.h"
#include "tools/vakdata/csv.h"
#include "tools/vakdata/data_file.h"
#include "tools/vakdata/key_description.h"
#include "tools/vakdata/layout.h"
#include "tools/vakdata/text_lines.h"
#include "tools/vakdata/unload_file.h"

namespace zem::vakdata {
namespace {

// The three bytes of the UTF-8 byte order mark, written first by an export with --bom and stripped
// from the front of an imported CSV.
constexpr const char* kBom = "\xef\xbb\xbf";

// Reads a whole input: a file, or `in` for "-". Says why when it cannot.
bool ReadInput(const std::string& path, std::string* text, std::ostream& err,
               std::istream* in = nullptr) {
  // Standard input is used only when the path is "-" and a stream is given; LoadLayout passes
  // none, so a layout named "-" is read as a file of that name.
  if (path == kStandardStream && in != nullptr) {
    std::ostringstream buffer;
    buffer << in->rdbuf();
    *text = buffer.str();
    // Only a bad stream counts as failure; an empty input gives empty text and true.
    if (!in->bad()) return true;
    err << "vakdata: cannot read standard input\n";
    return false;
  }
  // A directory is caught before ReadFile so it gets its own message instead of the read failure
  // below.
  if (platform::Files().IsDirectory(path)) {
    err << "vakdata: " << path << ": is a directory\n";
    return false;
  }
  if (platform::Files().ReadFile(path, text)) return true;
  // The platform's last error, when it has one, is added in parentheses.
  const std::string reason = platform::Files().LastError();
  err << "vakdata: " << path << ": cannot read" << (reason.empty() ? "" : " (" + reason + ")")
      << "\n";
  return false;
}

// A parse error is reported after the layout's path, as "<path>: <error>".
bool LoadLayout(const std::string& path, Layout* layout, std::ostream& err) {
  std::string text, error;
  if (!ReadInput(path, &text, err)) return false;
  if (ParseLayout(text, layout, &error)) return true;
  err << path << ": " << error << "\n";
  return false;
}

// The record manager takes paths of at most 255 bytes; a longer one cut to fit would name
// another file.
bool DataPathFits(const std::string& path, std::ostream& err) {
  // Too long a path is shown by its first 40 bytes and an ellipsis.
  if (path.size() <= kLongestDataPath) return true;
  err << "vakdata: " << path.substr(0, 40) << "...: the path is longer than " << kLongestDataPath
      << " bytes\n";
  return false;
}

// Opens a data file and reads its Stat; with a layout, the record lengths must agree.
bool OpenChecked(DataFile* file, const std::string& path, const Layout* layout, FileStat* stat,
                 std::ostream& err) {
  // Every command that opens a data file goes through here, so the length check also guards
  // import, export, load, unload and stat.
  if (!DataPathFits(path, err)) return false;
  int16_t status = file->Open(path);
  if (status != 0) {
    err << "vakdata: cannot open " << path << " (" << StatusText(status) << ")\n";
    if (status == 94) {
      err << "vakdata: " << path << "-wal and " << path << "-shm are missing and this account "
          << "may not make them; open the file once with an account that may write it\n";
    }
    return false;
  }
  std::string data;
  status = file->Stat(&data);
  if (status != 0) {
    err << "vakdata: Stat of " << path << " failed (" << StatusText(status) << ")\n";
    return false;
  }
  *stat = ParseStat(data);
  // With no layout (load, unload, stat) the record length is not compared; import and export stop
  // here when the layout's RecordLength differs from the file's.
  if (layout != nullptr && stat->RecordLength != layout->RecordLength) {
    err << "vakdata: " << path << " has records of " << stat->RecordLength
        << " bytes, the layout describes " << layout->RecordLength << "\n";
    return false;
  }
  return true;
}

// Whether a field covers bytes of a key.
bool IsKeyField(const Field& field, const FileStat& stat) {
  // Segment positions count from 1 and field offsets from 0, so a segment covers [Position-1,
  // Position-1+Length) and a field [Offset, Offset+Bytes); any overlap with any segment of any key
  // counts. A segment at position 5 of length 4 covers bytes 4 to 7: a field at offset 6 of 3
  // bytes overlaps, one at offset 8 does not.
  for (const auto& key : stat.Keys) {
    for (const KeySegment& segment : key) {
      const int first = segment.Position - 1;
      if (field.Offset < first + segment.Length && first < field.Offset + field.Bytes) return true;
    }
  }
  return false;
}

// A write the record manager refused. Status 46 may come from log files another account
// left behind: name them.
void ReportRefusal(const std::string& where, int16_t status, const std::string& data_path,
                   std::ostream& err) {
  err << where << ": the record manager refused the record (" << StatusText(status) << ")\n";
  // Only status 46 gets the extra hint, and only for the -wal and -shm files that exist beside the
  // data file.
  if (status != 46) return;
  for (const char* suffix : {"-wal", "-shm"}) {
    if (platform::Files().Exists(data_path + suffix)) {
      err << "vakdata: when no other program has " << data_path << " open, remove " << data_path
          << suffix << "\n";
    }
  }
}

// Inserts the records as one transaction of the record manager: a refused insert (or the end
// of the process) takes back every one. `where(i)` names record i in messages.
bool InsertAll(DataFile* file, const std::string& data_path,
               const std::vector<std::string>& records, std::ostream& err,
               const std::function<std::string(size_t)>& where) {
  // The transaction is begun before any insert so the abort below can take back those already
  // made.
  int16_t status = file->BeginTransaction();
  if (status != 0) {
    err << "vakdata: cannot start a transaction on " << data_path << " (" << StatusText(status)
        << ")\n";
    return false;
  }
  // Stops at the first refused record: later records are not tried, the transaction is aborted,
  // and `where` gets the record's index in `records`.
  for (size_t r = 0; r < records.size(); ++r) {
    status = file->Insert(records[r]);
    if (status == 0) continue;
    ReportRefusal(where(r), status, data_path, err);
    file->AbortTransaction();
    err << "vakdata: nothing added to " << data_path << "\n";
    return false;
  }
  // Even when every insert was accepted, a failed commit reports nothing added and returns false.
  status = file->EndTransaction();
  if (status != 0) {
    err << "vakdata: the records for " << data_path << " could not be committed ("
        << StatusText(status) << "); nothing added\n";
    return false;
  }
  return true;
}

std::string Hex(unsigned value) {
  char text[8];
  // Shows the low 16 bits as four hexadecimal digits, so 2 becomes 0x0002; those 6 characters and
  // the terminator fit the 8-byte buffer.
  std::snprintf(text, sizeof text, "0x%04x", value & 0xffff);
  return text;
}

}  // namespace

int CreateCommand(const std::string& data_path, const std::string& dictionary_path,
                  std::ostream& out, std::ostream& err) {
  std::string bytes;
  // The path length is checked first, so a path too long fails before the dictionary is read.
  if (!DataPathFits(data_path, err) || !ReadInput(dictionary_path, &bytes, err)) {
    return kExitDataError;
  }
  std::string block;
  // Bytes that CreationBlockOfDictionary cannot turn into a creation block are refused before any
  // data file is made.
  if (!CreationBlockOfDictionary(bytes, &block)) {
    err << dictionary_path << ": not a dictionary (length field does not match the file)\n";
    return kExitDataError;
  }
  DataFile file;
  int16_t status = file.Create(data_path, block);
  if (status != 0) {
    err << "vakdata: cannot create " << data_path << " (" << StatusText(status) << ")\n";
    return kExitDataError;
  }
  out << "created " << data_path << "\n";
  return kExitOk;
}

int DictCommand(const std::string& description_path, const std::string& dictionary_path,
                std::ostream& out, std::ostream& err) {
  std::string text, block, error;
  if (!ReadInput(description_path, &text, err)) return kExitDataError;
  if (!BuildCreationBlock(text, &block, &error)) {
    err << description_path << ": " << error << "\n";
    return kExitDataError;
  }
  // The file receives DictionaryBytes of the block, while the size reported below is that of the
  // block itself.
  if (!platform::Files().WriteFile(dictionary_path, DictionaryBytes(block))) {
    const std::string reason = platform::Files().LastError();
    err << "vakdata: cannot write " << dictionary_path
        << (reason.empty() ? "" : " (" + reason + ")") << "\n";
    return kExitDataError;
  }
  out << "wrote " << dictionary_path << " (" << block.size() << " bytes)\n";
  return kExitOk;
}

int ImportCommand(const std::string& data_path, const std::string& layout_path,
                  const std::string& csv_path, std::ostream& out, std::ostream& err,
                  const CsvFormat& format, std::istream* in) {
  Layout layout;
  if (!LoadLayout(layout_path, &layout, err)) return kExitDataError;
  std::string text, error;
  if (!ReadInput(csv_path, &text, err, in)) return kExitDataError;
  // A leading byte order mark is removed before parsing so the first header name can equal the
  // layout's first field name.
  if (text.compare(0, 3, kBom) == 0) text.erase(0, 3);
  std::vector<CsvRow> rows;
  if (!ParseCsv(text, &rows, &error, format.Delimiter)) {
    err << csv_path << ": " << error << "\n";
    return kExitDataError;
  }
  if (rows.empty()) {
    err << csv_path << ": no header line\n";
    return kExitDataError;
  }
  std::vector<std::string> names;
  for (const Field& field : layout.Fields) names.push_back(field.Name);
  // The header must list exactly the layout's field names in the layout's order; the message shows
  // the expected line with the chosen delimiter.
  if (rows[0].Values != names) {
    err << csv_path << ": line " << rows[0].Line << ": the header must name the fields "
        << CsvLine(names, format.Delimiter);
    return kExitDataError;
  }

  // Convert every row before anything is written.
  std::vector<std::string> records;
  int bad_rows = 0;
  auto where = [&](const CsvRow& row, const Field& field) {
    return csv_path + ": line " + std::to_string(row.Line) + ", field " + field.Name + ": ";
  };
  // Row 0 is the header. Each data row is checked and converted, and faults are counted rather
  // than stopping, so one run reports every bad row and field.
  for (size_t r = 1; r < rows.size(); ++r) {
    const CsvRow& row = rows[r];
    if (row.Values.size() != layout.Fields.size()) {
      err << csv_path << ": line " << row.Line << ": " << row.Values.size() << " values, expected "
          << layout.Fields.size() << "\n";
      ++bad_rows;
      continue;
    }
    // Each record starts as RecordLength spaces, so bytes no field covers stay blank until
    // EncodeField fills the fields in.
    std::string record(layout.RecordLength, ' ');
    bool good = true;
    for (size_t f = 0; f < layout.Fields.size(); ++f) {
      // Every field is tried even after one fails, so all faults of a row are reported; the row
      // then counts once in bad_rows.
      if (!EncodeField(layout.Fields[f], row.Values[f], &record, &error, format.Decimal)) {
        err << where(row, layout.Fields[f]) << error << "\n";
        good = false;
      }
    }
    if (!good) {
      ++bad_rows;
      continue;
    }
    records.push_back(record);
  }
  if (bad_rows > 0) {
    err << "vakdata: " << bad_rows << " bad rows; nothing imported\n";
    return kExitDataError;
  }

  DataFile file;
  FileStat stat;
  // The data file is opened only once every row has converted, and the key check below needs its
  // key segments.
  if (!OpenChecked(&file, data_path, &layout, &stat, err)) return kExitDataError;
  // A key field left empty would file the record under a made-up key (property 0).
  for (size_t r = 1; r < rows.size(); ++r) {
    // This runs only when the first pass found no bad row, so each row has one value per field; a
    // value that trims to empty is an error only in a field overlapping a key segment.
    for (size_t f = 0; f < layout.Fields.size(); ++f) {
      if (!Trim(rows[r].Values[f]).empty() || !IsKeyField(layout.Fields[f], stat)) continue;
      err << where(rows[r], layout.Fields[f]) << "empty; a key field needs a value\n";
      ++bad_rows;
    }
  }
  if (bad_rows > 0) {
    err << "vakdata: empty key fields; nothing imported\n";
    return kExitDataError;
  }
  if (!InsertAll(&file, data_path, records, err, [&](size_t r) {
        // Records hold only the data rows, in order, so record r came from rows[r + 1]: a refusal
        // of the first record names the line of rows[1].
        return csv_path + ": line " + std::to_string(rows[r + 1].Line);
      })) {
    return kExitDataError;
  }
  out << "imported " << records.size() << " records into " << data_path << "\n";
  return kExitOk;
}

int ExportCommand(const std::string& data_path, const std::string& layout_path,
                  const std::string& output_path, std::ostream& out, std::ostream& err,
                  const CsvFormat& format) {
  Layout layout;
  if (!LoadLayout(layout_path, &layout, err)) return kExitDataError;
  DataFile file;
  FileStat stat;
  if (!OpenChecked(&file, data_path, &layout, &stat, err)) return kExitDataError;
  // An empty path or "-" sends the CSV to out; any other path is written through an
  // OpenReplacement file.
  const bool to_stream = output_path.empty() || output_path == kStandardStream;
  std::unique_ptr<platform::OutputFile> output;
  if (!to_stream) {
    output = platform::Files().OpenReplacement(output_path);
    if (!output) {
      const std::string reason = platform::Files().LastError();
      err << "vakdata: cannot write " << output_path << (reason.empty() ? "" : " (" + reason + ")")
          << "\n";
      return kExitDataError;
    }
  }
  // Writes to the replacement file when there is one, otherwise to out, and returns success either
  // way so one flag can track the whole export.
  auto write = [&](const std::string& text) {
    if (output) return output->Write(text);
    out << text;
    return !out.fail();
  };
  std::vector<std::string> names;
  for (const Field& field : layout.Fields) names.push_back(field.Name);
  // Short-circuit: the BOM is written only with --bom, and the header only when the BOM, if any,
  // went out.
  bool written = (!format.Bom || write(kBom)) && write(CsvLine(names, format.Delimiter));
  std::string record;
  // Records come in key order from First and Next; the loop ends at the first non-zero status or
  // failed write.
  int16_t status = file.First(&record);
  while (status == 0 && written) {
    // The record is padded with spaces, or cut, to the layout's length before decoding, so every
    // field DecodeField reads lies inside it.
    record.resize(layout.RecordLength, ' ');
    std::vector<std::string> values;
    for (const Field& field : layout.Fields) {
      values.push_back(DecodeField(field, record, format.Decimal));
    }
    written = write(CsvLine(values, format.Delimiter));
    status = file.Next(&record);
  }
  // Only status 9 lets the export go on to finish; any other status that ended the loop while
  // writes still succeeded is reported as a broken-off read.
  if (written && status != 9) {
    // An abandoned output file is removed.
    err << "vakdata: reading " << data_path << " stopped (" << StatusText(status) << ")"
        << (to_stream ? "" : "; " + output_path + " not written") << "\n";
    return kExitDataError;
  }
  if (output) {
    // Unless all went well the output is abandoned, which removes it.
    written = written && output->Close();
  } else {
    // Standard output is flushed so a failed write shows in out's state before success is
    // reported.
    out.flush();
    written = written && !out.fail();
  }
  if (!written) {
    // Only a file supplies a reason; for standard output the message names the stream alone.
    const std::string reason = output ? output->LastError() : "";
    err << "vakdata: cannot write " << (to_stream ? "to standard output" : output_path)
        << (reason.empty() ? "" : " (" + reason + ")") << "; the export is incomplete\n";
    return kExitDataError;
  }
  return kExitOk;
}

int LoadCommand(const std::string& data_path, const std::string& unload_path, std::ostream& out,
                std::ostream& err) {
  std::string text;
  if (!ReadInput(unload_path, &text, err)) return kExitDataError;
  DataFile file;
  FileStat stat;
  if (!OpenChecked(&file, data_path, nullptr, &stat, err)) return kExitDataError;
  std::vector<std::string> records;
  UnloadFault fault;
  // The unload text is checked against the file's own record length, which is why the data file is
  // opened before parsing; no record is inserted unless all of them parse.
  if (!ParseUnload(text, static_cast<size_t>(stat.RecordLength), &records, &fault)) {
    err << unload_path << ": " << fault.Text() << "\n";
    err << "vakdata: nothing added to " << data_path << "\n";
    return kExitDataError;
  }
  // Where each record starts, for the record manager's refusals.
  std::vector<size_t> offsets;
  // The records are serialized again with AppendUnloadRecord only to measure them: offsets[r] is
  // the length of the text for records 0 to r-1, so a refusal names the byte offset where record r
  // starts.
  std::string written;
  for (const std::string& record : records) {
    offsets.push_back(written.size());
    AppendUnloadRecord(record, &written);
  }
  if (!InsertAll(&file, data_path, records, err, [&](size_t r) {
        // Record numbers in messages count from 1, byte offsets from 0.
        return unload_path + ": record " + std::to_string(r + 1) + ", byte offset " +
               std::to_string(offsets[r]);
      })) {
    return kExitDataError;
  }
  out << "loaded " << records.size() << " records into " << data_path << "\n";
  return kExitOk;
}

int UnloadCommand(const std::string& data_path, const std::string& output_path, std::ostream& out,
                  std::ostream& err) {
  DataFile file;
  FileStat stat;
  if (!OpenChecked(&file, data_path, nullptr, &stat, err)) return kExitDataError;
  // Unlike export there is no standard-output form: the output is always a replacement file.
  std::unique_ptr<platform::OutputFile> output = platform::Files().OpenReplacement(output_path);
  if (!output) {
    const std::string reason = platform::Files().LastError();
    err << "vakdata: cannot write " << output_path << (reason.empty() ? "" : " (" + reason + ")")
        << "\n";
    return kExitDataError;
  }
  std::string record, text;
  size_t count = 0;
  bool written = true;
  int16_t status = file.First(&record);
  // Each record is serialized alone into `text` and written at once, so only one record is held at
  // a time; count ends as the number written when all goes well.
  while (status == 0 && written) {
    text.clear();
    AppendUnloadRecord(record, &text);
    written = output->Write(text);
    ++count;
    status = file.Next(&record);
  }
  // As in export, only status 9 ends the walk normally.
  if (written && status != 9) {
    // The abandoned output is removed when it goes.
    err << "vakdata: reading " << data_path << " stopped (" << StatusText(status) << "); "
        << output_path << " not written\n";
    return kExitDataError;
  }
  // After the last record the end marker kUnloadEnd is written, then the file is closed; a failure
  // at either step is reported like a failed record write.
  written = written && output->Write(std::string(1, kUnloadEnd)) && output->Close();
  if (!written) {
    const std::string reason = output->LastError();
    err << "vakdata: cannot write " << output_path << (reason.empty() ? "" : " (" + reason + ")")
        << "; nothing written\n";
    return kExitDataError;
  }
  out << "unloaded " << count << " records into " << output_path << "\n";
  return kExitOk;
}

int StatCommand(const std::string& data_path, std::ostream& out, std::ostream& err) {
  DataFile file;
  FileStat stat;
  if (!OpenChecked(&file, data_path, nullptr, &stat, err)) return kExitDataError;
  out << "file " << data_path << "\n";
  out << "record length " << stat.RecordLength << "\n";
  out << "page size " << stat.PageSize << "\n";
  // KeyCount is printed as Stat reports it; the per-key lines below come from stat.Keys.
  out << "keys " << stat.KeyCount << "\n";
  out << "records " << stat.RecordCount << "\n";
  // Key and segment numbers are shown from 0; segment positions are shown as stored, counting from
  // 1 as IsKeyField takes them.
  for (size_t k = 0; k < stat.Keys.size(); ++k) {
    out << "key " << k << ": length " << KeyLength(stat, static_cast<int>(k)) << "\n";
    for (size_t s = 0; s < stat.Keys[k].size(); ++s) {
      const KeySegment& segment = stat.Keys[k][s];
      out << "  segment " << s << ": position " << segment.Position << ", length " << segment.Length
          << ", flags " << Hex(segment.Flags) << "\n";
    }
  }
  return kExitOk;
}

}  // namespace zem::vakdata
