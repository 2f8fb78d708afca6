#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zem::vakdata {

// What an installation holds, as `vakdata init` makes it from the shared files (the folder
// laid out like the source tree's sample/). A program that keeps a data file of its own adds
// one line to InstallationDataFiles().

// A data file: its name in DADES\ (".dat") and ddf\ (".xdf"), and the key description in the
// shared data/ folder its dictionary is built from. Data files are made empty, never filled.
struct InstalledDataFile {
  const char* Name;    // "FinquesV"
  const char* Source;  // "finquesv" (data/finquesv.keys)
};
const std::vector<InstalledDataFile>& InstallationDataFiles();

// A text file copied from the shared folder, turned into code page 850 with CR LF line ends.
struct InstalledText {
  std::string From;  // relative to the shared folder
  std::string To;    // relative to the installation's root
};
// The folders under the root, the work-directory templates' folder and the archive of the
// letter log's print files (ARXIU) among them.
const std::vector<std::string>& InstallationFolders();
// The folder whose files the launcher copies into each operator's work directory.
inline constexpr const char* kWorkTemplateFolder = "TMP";
// The shared text files to copy, given the names found in each shared folder.
std::vector<InstalledText> InstallationTexts(const std::vector<std::string>& forms,
                                             const std::vector<std::string>& locale,
                                             const std::vector<std::string>& templates);

// UTF-8 text with LF or CR LF line ends to code page 850 with CR LF; `unmapped` counts the
// characters code page 850 lacks (written as "?").
std::string ToSuiteText(std::string_view utf8, int* unmapped);
// The user file of a new office: the administrator's letterhead lines (section
// "Administrador") emptied, to be filled in; everything else as it stands.
std::string BlankLetterhead(std::string_view suite_text);

}  // namespace zem::vakdata
