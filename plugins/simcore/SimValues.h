#pragma once

// Typed attribute values in scenario files (see plugins/README.md):
//   "text"                       -> text
//   true / false                 -> boolean
//   12 (integer >= 0)            -> UInteger
//   -3 (negative integer)        -> SInteger
//   1.5                          -> Real
//   {"text": "..."} {"bool": b} {"uint": n} {"sint": n} {"s64": n} {"real": x}
//   {"binary": "<base64>"} {"binaryText": "..."} (bytes of the text, no terminator)

#include "vorn/VornPlugin.h"

#include <json/json.h>

#include <cstdint>
#include <string>

namespace VornSim
{
/** Writes one scenario value into a set (virtual setters, access 65535). False when the
    JSON value is not a valid attribute value. */
bool setTypedValue (VornAttributeSet_I& set, const std::string& name, const Json::Value& value);

/** An attribute's value in the scenario notation, with its type ({"uint": 5}, {"text": "a"},
    {"binary": "<base64>"}, ...); null when absent. */
Json::Value getTypedValue (VornAttributeSet_I& set, const char* name);

/** Copies an attribute from one set to another keeping its type (false when absent). */
bool copyAttribute (VornAttributeSet_I& from, const char* fromName, VornAttributeSet_I& to, const char* toName);

/** Text of an attribute ("" when absent or not text). */
std::string getText (VornAttributeSet_I& set, const char* name);
unsigned int getUInt (VornAttributeSet_I& set, const char* name, unsigned int fallback = 0);
int getSInt (VornAttributeSet_I& set, const char* name, int fallback = 0);
/** The bytes of an attribute ("" when absent). */
std::string getBytes (VornAttributeSet_I& set, const char* name);

/** Decodes base64 (blanks and line breaks between the symbols allowed); false when the
    text is not base64. */
bool base64Decode (const std::string& text, std::string& out);

/** Parses a JSON document; false with a message on failure. */
bool parseJson (const std::string& text, Json::Value& out, std::string& error);
bool readJsonFile (const std::string& path, Json::Value& out, std::string& error);
/** The bytes of a file; false when it cannot be read. */
bool readTextFile (const std::string& path, std::string& out);
/** Compact JSON text. */
std::string writeJson (const Json::Value& value);

/** Appends a little-endian 32-bit or 16-bit number (the simulated devices' binary records). */
void putU32 (std::string& out, uint32_t v);
void putU16 (std::string& out, uint16_t v);
} // namespace VornSim
