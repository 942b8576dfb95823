#pragma once
// Where the own buttons put their icon and caption and which picture of a strip they
// show, apart from the painting.

struct ButtonBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct IconButtonLayout {
    ButtonBox icon;
    int captionShift = 0;   // how far the caption's box moves right
    int pressedOffset = 0;  // both ways, for icon and caption
};

// item: the button; iconWidth, iconHeight: the icon; captionWidth: the caption's
// measured width, 0 without caption.
IconButtonLayout LayoutIconButton(const ButtonBox& item, int iconWidth, int iconHeight, int captionWidth, bool pressed,
                                  bool checkBoxMode);

// The picture of a hover button's strip of three: pressed 1, else under the mouse 2,
// else 0.
int HoverButtonImage(bool pressed, bool hovering);
// Of a toggle strip of four: checked 1 (3 under the mouse), else 0 (2 under the mouse).
int HoverToggleButtonImage(bool checked, bool hovering);
