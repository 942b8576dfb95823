#pragma once
// The dimension styles manager's file naming: one style per file, named after the style.

class CDialDimensionStylesManager {
public:
    static const char* GetFileExtension() { return ".qst"; }
};
