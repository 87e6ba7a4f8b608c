// The smaller camsched-config commands: encrypt, decrypt and list.
#ifndef CAMSCHED_TOOLS_COMMANDS_H
#define CAMSCHED_TOOLS_COMMANDS_H

#include <string>

#include "secret.h"

namespace camsched_tools {

// Says why on standard error as camsched-config's trouble; 2.
int Trouble(const std::string& why);

// text as bytes that are wiped when done with.
Secret SecretText(const std::string& text);

// 0 done, 1 the input is of the wrong kind or the cipher failed, 2 trouble.
int RunEncrypt(const std::string& in, const std::string& out);
int RunDecrypt(const std::string& in, const std::string& out);

// what: "scenes" or "tags".
int RunList(const std::string& what, bool json);

}  // namespace camsched_tools

#endif  // CAMSCHED_TOOLS_COMMANDS_H
