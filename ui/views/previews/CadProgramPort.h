#pragma once
// The viewers' way to the maker's CAD program: whether one can take a picture,
// and the hand-over of a saved drawing file to it. The program installs the link;
// without one the viewers offer no hand-over.

#include <filesystem>

class ICadProgramLink {
public:
    virtual ~ICadProgramLink() = default;
    // Whether a CAD program runs or is installed to take a file.
    virtual bool IsAvailable() = 0;
    // Hands the file over; false when no program took it (the user has been told).
    virtual bool OpenFile(const std::filesystem::path& file) = 0;
    // The folder the pictures for the hand-over are written into.
    virtual std::filesystem::path HandOverFolder() = 0;
};

// Installs link (null: none); returns the one before.
ICadProgramLink* SetCadProgramLink(ICadProgramLink* link);
ICadProgramLink* GetCadProgramLink();
