#pragma once

#include <string>

namespace zem {

// The general help topic, reachable with F1 from any help text.
inline constexpr const char* kGeneralHelpTopic = "QORTAVEL";

// Shows the help for `topic` (a help file name without extension). In "WIN" run mode the
// topic's page "AJUDA\<topic>.HTM" is opened through the command interpreter and the launcher
// KOBRAN; otherwise the text help file "AJUDA\<topic>.HLP" is paged in a framed window until
// Esc. Returns when the help is closed.
void ShowHelp(const std::string& topic);

// The topic's help in the session's language: for a session in SPA, GLG or OCI, the topic's
// first five characters and the language code ("ZEMBRALO" gives "ZEMBRSPA") when that help
// file is there; otherwise `topic` itself (the Catalan help, or the only one).
std::string TopicInSessionLanguage(const std::string& topic);

}  // namespace zem
