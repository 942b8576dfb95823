/*
 * Builds tagged values of the scripting host's types and turns them into text. Each factory sets
 * the type code and only the member that belongs to it, and ToText later picks the member by that
 * code. Wrappers and references keep just the address of another value, and TextAt follows these
 * addresses until it meets a plain value.
 */
#include "core/settings/CVariantText.h"

#include <cstdio>
#include <string>

namespace {

// Significant digits of the automation number-to-text forms.
constexpr int kSingleDigits = 7;
// With %G and 15 digits, 0.1 prints as "0.1" and 1e15 turns to the exponent form "1E+15".
constexpr int kDoubleDigits = 15;
// A wrapper may point at a reference that points back: stop somewhere.
constexpr int kMaxReferenceDepth = 64;

std::string NumberText(double value, int digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", digits, value);
    return buf;
}

}  // namespace

CVariantText CVariantText::Wrap(const CVariantText& value)
{
    CVariantText v;
    v.m_type = kVariant;
    v.m_target = &value;
    return v;
}

CVariantText CVariantText::Reference(const CVariantText& value)
{
    CVariantText v;
    v.m_type = kVariantRef;
    v.m_target = &value;
    return v;
}

CVariantText CVariantText::FromInt16(int16_t value)
{
    CVariantText v;
    v.m_type = kInt16;
    v.m_int = value;
    return v;
}

CVariantText CVariantText::FromInt32(int32_t value)
{
    CVariantText v;
    v.m_type = kInt32;
    v.m_int = value;
    return v;
}

// The float is widened to double without loss. Printing it with 7 digits hides the widened tail,
// so 0.1f gives "0.1" and not 0.100000001490116.
CVariantText CVariantText::FromSingle(float value)
{
    CVariantText v;
    v.m_type = kSingle;
    v.m_real = value;
    return v;
}

CVariantText CVariantText::FromDouble(double value)
{
    CVariantText v;
    v.m_type = kDouble;
    v.m_real = value;
    return v;
}

CVariantText CVariantText::FromString(std::string utf8)
{
    CVariantText v;
    v.m_type = kString;
    v.m_text = std::move(utf8);
    return v;
}

CVariantText CVariantText::FromArray(std::vector<CVariantText> items)
{
    CVariantText v;
    v.m_type = kVariantArray;
    v.m_items = std::move(items);
    return v;
}

std::string CVariantText::ToText() const
{
    // One wrapper is peeled off before the depth count starts; a null target gives the empty text
    // in TextAt.
    return TextAt(m_type == kVariant ? m_target : this, 0);
}

std::string CVariantText::TextAt(const CVariantText* v, int depth)
{
    if (!v || depth > kMaxReferenceDepth)
        return {};
    switch (v->m_type) {
    case kInt16:
    case kInt32: return std::to_string(v->m_int);
    case kSingle: return NumberText(v->m_real, kSingleDigits);
    case kDouble: return NumberText(v->m_real, kDoubleDigits);
    case kString: return v->m_text;
    case kBool: return v->m_int != 0 ? "True" : "False";
    case kVariantRef:
    case kVariant: return TextAt(v->m_target, depth + 1);
    default: return {};
    }
}

// Array items are released recursively before the array itself. The type code stays as it was, so
// a freed string is still a string, now empty; scalars and wrappers are untouched, and a wrapped
// target is never released through its wrapper.
uint16_t CVariantText::FreeValue()
{
    if (m_type == kString) {
        m_text.clear();
        m_text.shrink_to_fit();
    } else if (m_type == kVariantArray) {
        for (CVariantText& item : m_items)
            item.FreeValue();
        m_items.clear();
        m_items.shrink_to_fit();
    }
    return m_type;
}
