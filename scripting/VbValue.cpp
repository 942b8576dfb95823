#include "scripting/VbValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

CVbValue CVbValue::Null()
{
    CVbValue v;
    v.m_type = VbType::Null;
    return v;
}

CVbValue CVbValue::Bool(bool b)
{
    CVbValue v;
    v.m_type = VbType::Boolean;
    v.m_bool = b;
    return v;
}

CVbValue CVbValue::Long(int64_t n)
{
    CVbValue v;
    v.m_type = VbType::Long;
    v.m_long = n;
    return v;
}

CVbValue CVbValue::Double(double d)
{
    CVbValue v;
    v.m_type = VbType::Double;
    v.m_double = d;
    return v;
}

CVbValue CVbValue::String(std::string s)
{
    CVbValue v;
    v.m_type = VbType::String;
    v.m_string = std::move(s);
    return v;
}

CVbValue CVbValue::Object(std::shared_ptr<IVbObject> o)
{
    CVbValue v;
    v.m_type = VbType::Object;
    v.m_object = std::move(o);
    return v;
}

// The elements sit behind a shared pointer: copies of the value refer to the same vector, and a
// write through Items() of one shows in the others.
CVbValue CVbValue::Array(std::vector<CVbValue> items)
{
    CVbValue v;
    v.m_type = VbType::Array;
    v.m_array = std::make_shared<std::vector<CVbValue>>(std::move(items));
    return v;
}

// Because this never returns, the switch cases that end on it need no return value.
void ThrowVbError(int32_t number, std::string description)
{
    throw VbError{number, std::move(description)};
}

// Blanks and tabs around the text are dropped, so " 2 " gives 2, and "&HFF" gives 255. The value
// may be written even when the result is false, as with "1.5x", so use it only after true.
bool ParseVbNumber(const std::string& text, double& value)
{
    std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos)
        return false;
    std::size_t e = text.find_last_not_of(" \t") + 1;
    const std::string t = text.substr(b, e - b);
    if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h')) {
        char* end = nullptr;
        const long long n = std::strtoll(t.c_str() + 2, &end, 16);
        if (*end != '\0')
            return false;
        value = static_cast<double>(n);
        return true;
    }
    char* end = nullptr;
    value = std::strtod(t.c_str(), &end);
    // strtod also takes "inf", "nan" and hexadecimal floats, which the language does not.
    for (char c : t)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    // The whole text must be used up: "1-2" passes the character test, but strtod stops at the
    // minus sign and the text is refused.
    return end && *end == '\0';
}

bool CVbValue::IsNumeric() const
{
    switch (m_type) {
    case VbType::Boolean:
    case VbType::Long:
    case VbType::Double:
    case VbType::Empty: return true;
    case VbType::String: {
        double d = 0;
        return ParseVbNumber(m_string, d);
    }
    default: return false;
    }
}

double CVbValue::ToDouble() const
{
    switch (m_type) {
    case VbType::Empty: return 0.0;
    // True counts as -1, not 1.
    case VbType::Boolean: return m_bool ? -1.0 : 0.0;
    case VbType::Long: return static_cast<double>(m_long);
    case VbType::Double: return m_double;
    case VbType::String: {
        double d = 0;
        if (!ParseVbNumber(m_string, d))
            ThrowVbError(13, "Type mismatch");
        return d;
    }
    case VbType::Null: ThrowVbError(94, "Invalid use of Null");
    default: ThrowVbError(13, "Type mismatch");
    }
}

int64_t CVbValue::ToLong() const
{
    // A Long skips the conversion to double, which would lose digits above 2 to the power 53.
    if (m_type == VbType::Long)
        return m_long;
    const double d = ToDouble();
    // The bound lies just under the int64_t limit of about 9.22e18, so the cast below stays
    // defined; NaN and infinity are refused too. 2.5 gives 2 and 3.5 gives 4.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        ThrowVbError(6, "Overflow");
    return static_cast<int64_t>(std::nearbyint(d));  // the default rounding is half to even
}

bool CVbValue::ToBool() const
{
    if (m_type == VbType::Boolean)
        return m_bool;
    // Only these spellings are read as words. Other text must be a number: "0" is false, "2" is
    // true, and "tRUE" raises type mismatch.
    if (m_type == VbType::String) {
        if (m_string == "True" || m_string == "true" || m_string == "TRUE")
            return true;
        if (m_string == "False" || m_string == "false" || m_string == "FALSE")
            return false;
    }
    return ToDouble() != 0.0;
}

std::string CVbValue::ToString() const
{
    switch (m_type) {
    case VbType::Empty: return {};
    case VbType::Null: ThrowVbError(94, "Invalid use of Null");
    case VbType::Boolean: return m_bool ? "True" : "False";
    case VbType::Long: return std::to_string(m_long);
    case VbType::Double: {
        if (std::isnan(m_double))
            return "NaN";
        char buf[40];
        // Fifteen digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3.
        std::snprintf(buf, sizeof buf, "%.15g", m_double);
        return buf;
    }
    case VbType::String: return m_string;
    default: ThrowVbError(13, "Type mismatch");
    }
}

std::vector<CVbValue>& CVbValue::Items()
{
    // Only an array has a vector behind m_array, so the type is checked before the pointer is
    // followed.
    if (m_type != VbType::Array)
        ThrowVbError(13, "Type mismatch");
    return *m_array;
}

const std::vector<CVbValue>& CVbValue::Items() const
{
    if (m_type != VbType::Array)
        ThrowVbError(13, "Type mismatch");
    return *m_array;
}
