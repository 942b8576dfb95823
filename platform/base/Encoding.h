#pragma once
// Text at the boundary of files kept in the Windows-1252 code page (drawing files,
// DXF, INI files, part files). Text in memory is UTF-8.

#include <string>
#include <string_view>
#include <vector>

// Every byte maps to one character. The five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// value, so any byte string survives the trip to UTF-8 and back.
std::string Cp1252ToUtf8(std::string_view text);

// Characters outside Windows-1252 become '?'. Bytes that are not valid UTF-8 are
// taken as Windows-1252 bytes unchanged, so malformed text is never dropped.
std::string Utf8ToCp1252(std::string_view text);

// True when every character of the UTF-8 text has a Windows-1252 byte.
bool IsCp1252Representable(std::string_view utf8);

// The characters of a UTF-8 text. A byte that starts no valid sequence is one
// character of its own, read as a Windows-1252 byte (as Utf8ToCp1252 does).
std::u32string Utf8CodePoints(std::string_view utf8);
// Each character's bytes, in order.
std::vector<std::string_view> SplitUtf8Characters(std::string_view utf8);
std::size_t CountUtf8Characters(std::string_view utf8);

// Appends the UTF-8 bytes of one character.
void AppendUtf8(std::string& out, char32_t c);
