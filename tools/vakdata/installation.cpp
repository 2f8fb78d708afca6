/*
 * Describes what a new installation contains and prepares its text files. Fixed lists give the
 * data files and folders. InstallationTexts adds the three configuration files to the forms,
 * catalogues and letter templates found in the shared folders, filtered by suffix. ToSuiteText
 * converts UTF-8 to code page 850 line by line with CR LF ends. BlankLetterhead then empties the
 * values of one section in the already converted text.
 */
#include "tools/vakdata/installation.h"

#include "platform/cp850.h"

namespace zem::vakdata {
namespace {

bool EndsWith(const std::string& name, std::string_view suffix) {
  // The name must be longer than the suffix, so a file named just ".QFM" is not taken.
  return name.size() > suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

const std::vector<InstalledDataFile>& InstallationDataFiles() {
  static const std::vector<InstalledDataFile> files = {
      {"Textos", "textos"},
      {"FinquesV", "finquesv"},
      {"DepartaV", "departav"},
      {"CobramV", "cobramv"},
      // The program's own files: units kept out of the runs, the letter log.
      {"ExclosV", "exclosv"},
      {"CartesV", "cartesv"},
  };
  return files;
}

const std::vector<std::string>& InstallationFolders() {
  static const std::vector<std::string> folders = {
      "DADES", "ddf", "TEXTOS", "FORMS", "LOCALE", "AJUDA", "EXE", kWorkTemplateFolder, "ARXIU"};
  return folders;
}

std::vector<InstalledText> InstallationTexts(const std::vector<std::string>& forms,
                                             const std::vector<std::string>& locale,
                                             const std::vector<std::string>& templates) {
  std::vector<InstalledText> texts = {
      {"config/Nera.ini", "Nera.ini"},
      {"config/Sessio.ini", std::string(kWorkTemplateFolder) + "/Sessio.ini"},
      {"config/NeraTerm.ini", std::string(kWorkTemplateFolder) + "/NeraTerm.ini"},
  };
  auto add = [&](const std::vector<std::string>& names, const std::string& folder,
                 std::string_view suffix) {
    for (const std::string& name : names) {
      // Each matching file keeps the same relative path in the installation as in the shared
      // folder, for example FORMS/X.QFM to FORMS/X.QFM.
      if (EndsWith(name, suffix)) texts.push_back({folder + "/" + name, folder + "/" + name});
    }
  };
  add(forms, "FORMS", ".QFM");
  add(locale, "LOCALE", ".LNG");
  add(templates, "TEXTOS", ".txt");
  return texts;
}

std::string ToSuiteText(std::string_view utf8, int* unmapped) {
  std::string text;
  size_t start = 0;
  while (start < utf8.size()) {
    size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view line = utf8.substr(start, end - start);
    // A CR before the LF is dropped, so CR LF input does not end up as CR CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    int missing = 0;
    text += platform::Utf8ToCp850(line, '?', &missing);
    // Every line gets CR LF, including a last line that had no newline. Empty input gives empty
    // output.
    text += "\r\n";
    *unmapped += missing;
    // When no newline is left, end is the text's size, so start passes it and the loop ends.
    start = end + 1;
  }
  return text;
}

std::string BlankLetterhead(std::string_view suite_text) {
  std::string out;
  bool letterhead = false;
  size_t start = 0;
  while (start < suite_text.size()) {
    size_t end = suite_text.find("\r\n", start);
    // Each line keeps its own CR LF, and a last line without one is taken to the end of the text.
    end = end == std::string_view::npos ? suite_text.size() : end + 2;
    std::string line(suite_text.substr(start, end - start));
    start = end;
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] == '[') {
      // Every section header resets the flag, which is on only inside [Administrador], whatever
      // indentation precedes it.
      letterhead = line.compare(first, 15, "[Administrador]") == 0;
    } else if (letterhead && first != std::string::npos && line[first] != ';') {
      const size_t equals = line.find('=');
      if (equals != std::string::npos) {
        const bool crlf = line.ends_with("\r\n");
        // Keeps the key and its "=". For example, "Nom=Finques SA\r\n" becomes "Nom=\r\n"; a line
        // without "=" is kept whole.
        line.erase(equals + 1);
        if (crlf) line += "\r\n";
      }
    }
    out += line;
  }
  return out;
}

}  // namespace zem::vakdata
