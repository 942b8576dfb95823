/*
 * Plain arithmetic on sizes and button states, with nothing kept between calls: one function
 * places the icon and says how far the caption moves, two more pick a picture's index in its
 * strip.
 */
#include "ui/framework/ButtonRules.h"

namespace {
// Air between icon and caption, and the least left edge of the icon.
constexpr int kIconMargin = 3;
constexpr int kLeastIconLeft = 2;
constexpr int kPressedOffset = 1;
}  // namespace

IconButtonLayout LayoutIconButton(const ButtonBox& item, int iconWidth, int iconHeight, int captionWidth, bool pressed,
                                  bool checkBoxMode)
{
    IconButtonLayout layout;
    layout.icon.width = iconWidth;
    layout.icon.height = iconHeight;
    if (captionWidth <= 0) {
        layout.icon.left = item.left + (item.width - iconWidth) / 2;
    } else {
        // A button at 0 of width 100 with a caption of 40 and an icon of 16 gives 30 + 3 - 16 =
        // 17, and the caption shifts by 19.
        layout.icon.left = static_cast<int>(item.left + (item.width - captionWidth) * 0.5 + kIconMargin - iconWidth);
        layout.captionShift = iconWidth + kIconMargin;
        // A wide caption would push the icon out: width 50, caption 48 and icon 16 give -12,
        // raised to 2.
        if (layout.icon.left <= kLeastIconLeft)
            layout.icon.left = kLeastIconLeft;
    }
    layout.icon.top = item.top + (item.height - iconHeight) / 2;
    // Comes after the clamp, so a pressed icon still moves visibly.
    if (pressed && !checkBoxMode) {
        layout.pressedOffset = kPressedOffset;
        layout.icon.left += kPressedOffset;
        layout.icon.top += kPressedOffset;
    }
    return layout;
}

int HoverButtonImage(bool pressed, bool hovering)
{
    return pressed ? 1 : (hovering ? 2 : 0);
}

int HoverToggleButtonImage(bool checked, bool hovering)
{
    if (checked)
        return hovering ? 3 : 1;
    return hovering ? 2 : 0;
}
