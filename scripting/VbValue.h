#pragma once
// The values of the script interpreter: empty, null, Boolean, whole number,
// real, text, object and array, with the conversions the language applies.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CVbValue;

// A run-time error with the language's number (11 division by zero, 13 type
// mismatch, ...) and its description; On Error Resume Next catches it.
struct VbError {
    int32_t number = 0;
    std::string description;
};

// An object the script reaches through members: the drawing's "Cad" item,
// the file reader, the Err object.
class IVbObject {
public:
    virtual ~IVbObject() = default;
    // Calls a method or reads a property (lower-case name). False: no such
    // member. A member may throw VbError.
    virtual bool Invoke(const std::string& name, std::vector<CVbValue>& args, CVbValue& result) = 0;
    // Writes a property; false when it has none of that name.
    virtual bool SetProperty(const std::string& /*name*/, const CVbValue& /*value*/) { return false; }
};

enum class VbType { Empty, Null, Boolean, Long, Double, String, Object, Array };

class CVbValue {
public:
    CVbValue() = default;
    static CVbValue Null();
    static CVbValue Bool(bool b);
    static CVbValue Long(int64_t n);
    static CVbValue Double(double d);
    static CVbValue String(std::string s);
    static CVbValue Object(std::shared_ptr<IVbObject> o);
    static CVbValue Array(std::vector<CVbValue> items);

    VbType Type() const { return m_type; }
    bool IsNumeric() const;  // numbers, Booleans and texts that read as numbers
    bool IsEmpty() const { return m_type == VbType::Empty; }

    // Conversions; a text that is no number gives type mismatch (13).
    double ToDouble() const;
    int64_t ToLong() const;  // rounded half to even, as the language converts
    bool ToBool() const;
    std::string ToString() const;
    const std::shared_ptr<IVbObject>& ToObject() const { return m_object; }
    std::vector<CVbValue>& Items();  // the array's elements (type mismatch for others)
    const std::vector<CVbValue>& Items() const;
    // Whether the value is a whole number (a Long or a Boolean).
    bool IsWhole() const { return m_type == VbType::Long || m_type == VbType::Boolean; }

private:
    VbType m_type = VbType::Empty;
    bool m_bool = false;
    int64_t m_long = 0;
    double m_double = 0.0;
    std::string m_string;
    std::shared_ptr<IVbObject> m_object;
    std::shared_ptr<std::vector<CVbValue>> m_array;
};

[[noreturn]] void ThrowVbError(int32_t number, std::string description);

// Reads a whole text as a number the way the language does ("1.5", " 2 ",
// "&HFF"); false when it is none.
bool ParseVbNumber(const std::string& text, double& value);
