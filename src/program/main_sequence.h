#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zem {

struct LockWait;

// What the main sequence owns for the whole run: the record buffers of the four data files
// (bound to their open files, so they must outlive them) and the message of a fault that ends
// the program, shown again on standard error once the terminal is given back.
struct ProgramState {
  std::string Texts, Properties, Units, Receipts;
  std::string FatalMessage;
};
ProgramState& Program();
void ResetProgram();

// The screen form file: root + "FORMS\" + kProgramId + ".QFM".
std::string ScreenFormPath();

// The fifteen default values of the parameter screen, from the session (field 1 is the
// session date as a date field shows it).
std::array<std::string, 15> ParameterDefaults();

// Opens the texts, properties, units and receipts files of the installation under their ids.
void OpenDataFiles();
// The same for a caller without a terminal: a file locked by another process is waited for as
// `wait` says; false, with the report in *problem and nothing left open, when one of them
// could not be opened.
bool OpenDataFilesWithin(const LockWait& wait, std::string* problem);

// The program from start to end on the installed services: session, screen form, defaults,
// data files, the mailing until the operator leaves with Esc, and the close. Returns the exit
// code: 0 at the normal end, 255 when the screen form cannot be used (FatalMessage says why).
int RunProgram();

// Prints logged run `run_text` (its run number) again without the terminal: the session as for
// RunProgram, the run's kept print file handed to the spooler byte for byte. Returns 0 when the
// spooler took it (*summary says where it went), 1 when the run is not kept or the spooler
// failed (the reason in *problem), 2 when the text is no run number. Texts in code page 850.
int ReprintProgram(const std::string& run_text, std::string* summary, std::string* problem);

}  // namespace zem
