#pragma once
// Which drawing file is being read as a referenced drawing.

#include <string>

// The drawing file being read as a referenced drawing, so that the
// references inside it resolve against its folder; empty otherwise. While a
// scope is open, collections leave the loading of references to the drawing
// reader, which loads them once the whole collection is in: a reference read
// inside a reference then starts its own file, not a deeper block.
const std::string& ReferencedFileBeingRead();
bool ReferenceLoadingDeferred();
class ReferencedFileScope {
public:
    explicit ReferencedFileScope(std::string path);
    ~ReferencedFileScope();
    ReferencedFileScope(const ReferencedFileScope&) = delete;
    ReferencedFileScope& operator=(const ReferencedFileScope&) = delete;

private:
    std::string m_previous;
    bool m_previousDeferred;
};
