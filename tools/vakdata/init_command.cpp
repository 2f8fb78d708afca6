/*
 * Builds a new installation tree under a root folder, or completes one that exists, from the
 * shared files. InitCommand first checks the group, the shared folder, whether the root already
 * holds an installation, and that the root is not a plain file. It then drives an Installer in a
 * fixed order: folders, then dictionaries and empty data files, texts, help files, the spooler
 * link, and finally group sharing. Each Installer step skips a path that already exists, writes
 * "made" lines to `out`, and counts and reports faults on `err`. The counts decide the exit code
 * and the closing message.
 */
#include "tools/vakdata/init_command.h"

#include <ostream>

#include "platform/services.h"
#include "platform/shared_tree.h"
#include "tools/vakdata/commands.h"
#include "tools/vakdata/data_file.h"
#include "tools/vakdata/installation.h"
#include "tools/vakdata/key_description.h"

namespace zem::vakdata {
namespace {

// Makes the installation's files one by one, each only when missing and each whole or not
// at all; keeps count and reports every fault.
class Installer {
 public:
  Installer(std::string root, const InitOptions& options, std::ostream& out, std::ostream& err)
      : root_(std::move(root)), options_(options), out_(out), err_(err) {}

  bool Failed() const { return failures_ > 0; }
  int Made() const { return made_; }

  // An existing directory counts as done and produces no "made" line.
  void Folder(const std::string& path) {
    if (platform::Files().IsDirectory(path)) return;
    if (!platform::Files().MakeDir(path)) return Fault(path + ": cannot make the folder");
    Note(path);
  }

  // Writes a new file whole; an existing one is left as it is.
  void NewFile(const std::string& path, const std::string& bytes) {
    // Anything already at the path, file or not, is left alone and not counted as made.
    if (platform::PathTaken(path)) return;
    std::unique_ptr<platform::OutputFile> file = platform::Files().OpenReplacement(path);
    const bool written = file && file->Write(bytes);
    // Close is called even after a failed write, and any of the three failures counts as one
    // fault. The replacement is meant to appear only when written whole.
    if (!file || !file->Close() || !written) {
      return Fault(path + ": cannot write" + Reason(file ? file->LastError() : ""));
    }
    Note(path);
  }

  void Text(const InstalledText& text) {
    const std::string to = root_ + "/" + text.To;
    // The check happens before reading the source, so an existing target never costs a read or a
    // code-page warning.
    if (platform::PathTaken(to)) return;
    std::string utf8;
    if (!Read(options_.ShareDir + "/" + text.From, &utf8)) return;
    int unmapped = 0;
    std::string suite = ToSuiteText(utf8, &unmapped);
    // Unmappable characters are a warning only; the file is still written with "?" in their
    // places.
    if (unmapped > 0) {
      err_ << "vakdata: " << text.From << ": " << unmapped
           << " characters code page 850 lacks, written as \"?\"\n";
    }
    // Only the root's Nera.ini has its [Administrador] values emptied; the templates under the
    // work-template folder are copied as converted.
    if (text.To == "Nera.ini") suite = BlankLetterhead(suite);
    NewFile(to, suite);
  }

  void DataFile(const InstalledDataFile& file) {
    const std::string dictionary = root_ + "/ddf/" + file.Name + ".xdf";
    const std::string data = root_ + "/DADES/" + file.Name + ".dat";
    std::string block;
    // The dictionary is built from the shared key description only when missing; an existing
    // dictionary is used as it stands.
    if (!platform::PathTaken(dictionary)) {
      std::string description, error;
      const std::string keys = options_.ShareDir + "/data/" + file.Source + ".keys";
      if (!Read(keys, &description)) return;
      if (!BuildCreationBlock(description, &block, &error)) return Fault(keys + ": " + error);
      NewFile(dictionary, DictionaryBytes(block));
    }
    if (platform::PathTaken(data)) return;
    std::string bytes;
    // The creation block is always taken from the dictionary on disk, even one just written, so
    // the data file matches whatever dictionary the installation holds.
    if (!Read(dictionary, &bytes)) return;
    if (!CreationBlockOfDictionary(bytes, &block)) return Fault(dictionary + ": not a dictionary");
    vakdata::DataFile made;
    const int16_t status = made.Create(data, block);
    if (status == 59) return;  // made meanwhile: already there
    if (status != 0) return Fault(data + ": cannot create (" + StatusText(status) + ")");
    Note(data);
  }

  void Help(const std::string& source) {
    // Drops the last four characters; InitCommand passes only names ending in ".txt". For example,
    // "INDEX.txt" gives the topic "INDEX" and the target AJUDA/INDEX.HLP.
    const std::string topic = source.substr(0, source.size() - 4);
    const std::string help = root_ + "/AJUDA/" + topic + ".HLP";
    if (platform::PathTaken(help)) return;
    const std::string vakhelp = options_.BinDir + "/vakhelp";
    // Builds the help file by running the installed vakhelp with the shared source and the target;
    // any nonzero exit is one fault.
    if (platform::Processes().Run(vakhelp, {options_.ShareDir + "/AJUDA/" + source, help}) != 0) {
      return Fault(help + ": " + vakhelp + " could not build it");
    }
    Note(help);
  }

  void Spooler() {
    const std::string link = root_ + "/EXE/VAKPRINT";
    if (platform::PathTaken(link)) return;
    std::string error;
    if (!platform::MakeSymbolicLink(options_.BinDir + "/vakprint", link, &error)) {
      return Fault(error);
    }
    Note(link);
  }

  // Visits every path the tree listing returns. A path that cannot be shared is reported and
  // counted, and the loop goes on.
  void ShareTree(unsigned gid) {
    for (const std::string& path : platform::ListTree(root_)) {
      std::string error;
      if (!platform::ShareWithGroup(path, gid, &error)) Fault(error);
    }
  }

 private:
  static std::string Reason(const std::string& words) {
    return words.empty() ? "" : " (" + words + ")";
  }
  // A read failure is reported and counted here, so callers just return on false.
  bool Read(const std::string& path, std::string* bytes) {
    if (platform::Files().ReadFile(path, bytes)) return true;
    Fault(path + ": cannot read" + Reason(platform::Files().LastError()));
    return false;
  }
  void Note(const std::string& path) {
    out_ << "made " << path << "\n";
    ++made_;
  }
  void Fault(const std::string& message) {
    err_ << "vakdata: " << message << "\n";
    ++failures_;
  }

  std::string root_;
  const InitOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  int made_ = 0;
  int failures_ = 0;
};

// Any one of the three markers is enough to treat the root as already installed.
bool HoldsInstallation(const std::string& root) {
  return platform::PathTaken(root + "/Nera.ini") || platform::PathTaken(root + "/DADES") ||
         platform::PathTaken(root + "/ddf");
}

}  // namespace

int InitCommand(const std::string& given_root, const InitOptions& options, std::ostream& out,
                std::ostream& err) {
  std::string root = given_root;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  unsigned gid = 0;
  // The group is looked up before anything is made, so a wrong name leaves the disk untouched.
  if (!options.Group.empty() && !platform::LookUpGroup(options.Group, &gid)) {
    err << "vakdata: there is no group \"" << options.Group << "\"\n";
    return kExitDataError;
  }
  // The shared folder must at least hold data/, where the key descriptions are read from.
  if (options.ShareDir.empty() || !platform::Files().IsDirectory(options.ShareDir + "/data")) {
    err << "vakdata: the installation's shared files are not found"
        << (options.ShareDir.empty() ? "" : " in " + options.ShareDir) << "\n";
    return kExitDataError;
  }
  if (HoldsInstallation(root) && !options.Complete) {
    err << "vakdata: " << root
        << " already holds an installation; \"vakdata init --complete\" adds what it lacks\n";
    return kExitDataError;
  }
  // A root that does not exist yet is fine, because Folder makes it next.
  if (platform::PathTaken(root) && !platform::Files().IsDirectory(root)) {
    err << "vakdata: " << root << " is not a folder\n";
    return kExitDataError;
  }

  Installer installer(root, options, out, err);
  installer.Folder(root);
  for (const std::string& folder : InstallationFolders()) installer.Folder(root + "/" + folder);
  // Stops after the folder step if any folder failed, since every later file is written inside
  // those folders.
  if (installer.Failed()) return kExitDataError;
  for (const InstalledDataFile& file : InstallationDataFiles()) installer.DataFile(file);
  const std::string& share = options.ShareDir;
  for (const InstalledText& text : InstallationTexts(platform::ListFiles(share + "/FORMS"),
                                                     platform::ListFiles(share + "/LOCALE"),
                                                     platform::ListFiles(share + "/TEXTOS"))) {
    installer.Text(text);
  }
  for (const std::string& source : platform::ListFiles(share + "/AJUDA")) {
    if (source.ends_with(".txt")) installer.Help(source);
  }
  installer.Spooler();
  if (!options.Group.empty()) installer.ShareTree(gid);
  if (installer.Failed()) {
    err << "vakdata: the installation in " << root
        << " is incomplete; \"vakdata init --complete\" adds what it lacks\n";
    return kExitDataError;
  }
  // A run that made nothing, as with --complete on a whole installation, says so but still
  // succeeds.
  out << (installer.Made() == 0 ? "nothing was missing in " : "installation ready in ") << root
      << "; fill in the letterhead lines of " << root << "/Nera.ini ([Administrador])\n";
  return kExitOk;
}

}  // namespace zem::vakdata
