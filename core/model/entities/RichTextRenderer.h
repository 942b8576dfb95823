#pragma once
// The drawing of formatted-text pictures: the rich-text block laid out on
// the picture's page and drawn into its rectangle. A block that is no
// readable rich text shows its plain text: its paragraphs as lines.

#include "core/model/entities/RichText.h"
#include "platform/gdi/RenderDevice.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The paragraphs of the document in UTF-8. A document that is not rich text
// is taken as plain Windows-1252 text.
std::vector<std::string> RichTextPlainLines(std::span<const uint8_t> document);
// The block laid out on a page pageWidth tenths of a millimetre wide, the
// texts measured on the device.
std::vector<RichTextLine> LayoutRichTextBlock(IRenderDevice& device, std::span<const uint8_t> block, int32_t pageWidth);
// The lines drawn into the rectangle, which shows a page of pageWidth x
// pageHeight tenths of a millimetre, clipped to it.
void DrawRichTextLines(IRenderDevice& device, const std::vector<RichTextLine>& lines, const DeviceRect& rect,
                       int32_t pageWidth, int32_t pageHeight);
