#pragma once
// A stand-in for the outside DWG converter: a script that writes its
// arguments, one a line, to arguments.txt beside it and copies a two-line DXF
// into the output folder under the input's base name.

#include "tests/support/TestSupport.h"

#include <filesystem>

#include <sys/stat.h>

namespace shell_test {

// Two lines in a DXF as the converter would make it of a DWG.
inline constexpr const char* kConvertedDxf = "0\nSECTION\n2\nENTITIES\n"
                                             "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n100\n21\n50\n31\n0\n"
                                             "0\nLINE\n8\n0\n10\n0\n20\n50\n30\n0\n11\n100\n21\n0\n31\n0\n"
                                             "0\nENDSEC\n0\nEOF\n";

// The converter, written into the folder; its path.
inline std::filesystem::path WriteCopyingConverter(const std::filesystem::path& folder)
{
    WriteBytes(folder / "converted.dxf", kConvertedDxf);
    const std::filesystem::path program = folder / "Copying Converter";
    WriteBytes(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                            (folder / "arguments.txt").string() + "\"\nname=$(basename \"$7\")\ncp \"" +
                            (folder / "converted.dxf").string() + "\" \"$2/${name%.*}.dxf\"\n");
    ::chmod(program.c_str(), 0755);
    return program;
}

}  // namespace shell_test
