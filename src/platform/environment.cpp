/*
 * Reads the process's environment under the host's variable names, and looks up the account name
 * of the effective user.
 */
#include "platform/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace zem::platform {

std::string HostVariableName(const std::string& suite_name) {
  return suite_name == "TERM" ? "VAKTERM" : suite_name;
}

std::string HostEnvironment::Get(const std::string& name) const {
  const char* value = std::getenv(HostVariableName(name).c_str());
  return value ? std::string(value) : std::string();
}

std::string ProcessAccountName() {
  // getpwuid gives null for a user id that has no account entry.
  const passwd* account = ::getpwuid(::geteuid());
  return account && account->pw_name ? account->pw_name : "";
}

}  // namespace zem::platform
