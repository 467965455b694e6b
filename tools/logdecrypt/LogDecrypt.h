#pragma once

// Reads the "ENC(...)" lines of a program log back into text, with the choices fixed in
// the program's log cipher. For support staff and tests; the program itself never decrypts.

#include <optional>
#include <string>

namespace Linkora::LogDecrypt
{
/** The plain text of one base64 block (salt + cipher text); none when it does not decrypt. */
std::optional<std::string> decryptBlock (const std::string& base64);

/** A log line with its "ENC(...)" message replaced by the plain text (and a line end);
    any other line unchanged. */
std::string decryptLine (const std::string& line);
} // namespace Linkora::LogDecrypt
