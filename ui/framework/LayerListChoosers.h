#pragma once
// What the layer and alias lists need of higher layers, as small interfaces that
// the dialogs holding the lists install: the colour, line-pattern and lineweight
// choosers (the style dialogs), the drop-down chooser over a cell, and the command
// catalogue (scripting).

#include <optional>
#include <string>
#include <vector>

class QRect;

class ILayerListChoosers {
public:
    virtual ~ILayerListChoosers() = default;
    // Palette index, preset (nullopt: none); nullopt when cancelled.
    virtual std::optional<int> ChooseColour(std::optional<int> preset) = 0;
    // Line-pattern index (-3 the solid line); nullopt when cancelled.
    virtual std::optional<int> ChooseLinePattern(int preset) = 0;
    // Lineweight in hundredths of a millimetre; nullopt when cancelled.
    virtual std::optional<int> ChooseLineweight(int preset) = 0;
    // One of choices over a cell (screen rectangle), starting at current; nullopt when
    // cancelled.
    virtual std::optional<std::string> ChooseText(const std::vector<std::string>& choices, const std::string& current,
                                                  const QRect& screenRect) = 0;
};
