#pragma once
// The test's home as TessaroTools sees it: its profile and program name, its data
// folder made, both names put back afterwards.

#include "platform/base/Folders.h"

#include <filesystem>
#include <string>

class TessaroTestHome {
public:
    TessaroTestHome() : m_profile(GetProfileName()), m_program(GetProgramName())
    {
        SetProfileName("TessaroTools");
        SetProgramName("TessaroTools");
        std::filesystem::create_directories(GetDataFolder());
    }
    ~TessaroTestHome()
    {
        SetProfileName(m_profile);
        SetProgramName(m_program);
    }
    TessaroTestHome(const TessaroTestHome&) = delete;
    TessaroTestHome& operator=(const TessaroTestHome&) = delete;

private:
    std::string m_profile;
    std::string m_program;
};
