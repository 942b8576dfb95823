#pragma once
// A script value as the scripting host hands it over (type code and value, with the
// codes of the automation variant), and its text. Serves as a wrapper of another
// value (type 12), as a boolean (type 11) and as an empty value (type 0).

#include <cstdint>
#include <string>
#include <vector>

class CVariantText {
public:
    enum : uint16_t {
        kEmpty = 0,
        kInt16 = 2,
        kInt32 = 3,
        kSingle = 4,
        kDouble = 5,
        kString = 8,
        kBool = 11,
        kVariant = 12,
        kVariantArray = 0x200C,
        kVariantRef = 0x400C,
    };
    // The automation true value: all bits set.
    static constexpr int16_t kTrue = -1;

    CVariantText() = default;
    explicit CVariantText(bool value) : m_type(kBool), m_int(value ? kTrue : 0) {}

    // A wrapper of value (type 12), or a reference to it (0x400C); value must outlive it.
    static CVariantText Wrap(const CVariantText& value);
    static CVariantText Reference(const CVariantText& value);
    static CVariantText FromInt16(int16_t value);
    static CVariantText FromInt32(int32_t value);
    static CVariantText FromSingle(float value);
    static CVariantText FromDouble(double value);
    static CVariantText FromString(std::string utf8);
    static CVariantText FromArray(std::vector<CVariantText> items);

    uint16_t GetType() const { return m_type; }
    int32_t GetInt() const { return m_int; }
    const std::vector<CVariantText>& GetItems() const { return m_items; }

    // Text of the wrapped value (of the value itself when it is no wrapper), in the
    // number and boolean forms of US English; other types give the empty text.
    std::string ToText() const;
    // Releases a string or an array held by the value; returns its type.
    uint16_t FreeValue();

private:
    static std::string TextAt(const CVariantText* v, int depth);

    uint16_t m_type = kEmpty;
    int32_t m_int = 0;
    double m_real = 0.0;
    std::string m_text;
    const CVariantText* m_target = nullptr;
    std::vector<CVariantText> m_items;
};
