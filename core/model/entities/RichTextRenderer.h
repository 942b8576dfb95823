#pragma once
// Formatted-text pictures keep their rich-text document as opaque bytes; until
// a rich-text layout engine draws them, their plain text is shown: the
// document's paragraphs as lines, formatting dropped.

#include "platform/gdi/RenderDevice.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The paragraphs of the document in UTF-8. A document that is not rich text
// is taken as plain Windows-1252 text.
std::vector<std::string> RichTextPlainLines(std::span<const uint8_t> document);
// The lines from the top of the rectangle, clipped to it, in a face sized for
// a page of pageHeightTenths tenths of a millimetre filling the rectangle.
void DrawRichTextPlain(IRenderDevice& device, const std::vector<std::string>& lines, const DeviceRect& rect,
                       int32_t pageHeightTenths);
