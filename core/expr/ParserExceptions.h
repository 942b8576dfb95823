/*
 * Builds the exception classes from macros, so that each error costs one line. Leaves are thrown
 * with a position, and handlers catch them by family and read the code and message through the
 * root's getters. None of these classes derives from std::exception, so a handler for that type
 * does not catch them. The leaf constructors are only declared here; their numbers and texts are
 * set in the source file, and the numbers beside the declarations below are mere comments that
 * must be kept in step by hand.
 */
#pragma once
// What the expression evaluator throws when it refuses a statement. Three levels:
// the root carries code, message and position; a family says what kind of error it
// is (it picks the line the user sees); a leaf fixes one code and its message.

#include <cstdint>
#include <string>
#include <utility>

// Holds all the data of an error; families and leaves add none, so catching by a base reference
// loses nothing that the getters could return.
class CVCalcParserException {
public:
    // Takes code and message as given, without checking that they belong together or suit the
    // family.
    CVCalcParserException(int32_t code, std::string message, int32_t position);
    virtual ~CVCalcParserException() = default;
    // Declaring the destructor would keep the compiler from adding move operations, so these
    // objects are copied, message included. A thrown object has to be copyable or movable.
    CVCalcParserException(const CVCalcParserException&) = default;
    CVCalcParserException& operator=(const CVCalcParserException&) = default;

    int32_t GetCode() const { return m_code; }
    // Returns a copy, so the text stays usable after the handler has ended and the exception is
    // gone.
    std::string GetMessage() const { return m_message; }
    // Index of the next unread character of the statement when the error was raised.
    int32_t GetPosition() const { return m_position; }

private:
    int32_t m_code;
    std::string m_message;
    // The parser reads one token ahead, so this can lie past the cause: in 1/0+2 the division is
    // refused after the + has been read, at position 4. EvaluateToDouble shows code and message
    // but not this value.
    int32_t m_position;
};

// The families.
#define OMBRIX_PARSER_FAMILY(Name)                                                                                     \
    class Name : public CVCalcParserException {                                                                        \
    public:                                                                                                            \
        Name(int32_t code, std::string message, int32_t position)                                                      \
            : CVCalcParserException(code, std::move(message), position)                                                \
        {                                                                                                              \
        }                                                                                                              \
    };

// Each family is a separate direct child of the root, so a handler for one never receives
// another's errors. A new family also needs its own handler in EvaluateToDouble; otherwise its
// errors end in the catch-all as an unknown internal error with code 0.
OMBRIX_PARSER_FAMILY(CSyntaxException)
OMBRIX_PARSER_FAMILY(CMathematicException)
OMBRIX_PARSER_FAMILY(CFunctionException)
OMBRIX_PARSER_FAMILY(CParameterException)
OMBRIX_PARSER_FAMILY(CVariableException)
OMBRIX_PARSER_FAMILY(CDomainException)
OMBRIX_PARSER_FAMILY(CParserException)

#undef OMBRIX_PARSER_FAMILY

// Leaves whose message quotes nothing: (position).
#define OMBRIX_PARSER_LEAF(Name, Family)                                                                               \
    class Name : public Family {                                                                                       \
    public:                                                                                                            \
        explicit Name(int32_t position);                                                                               \
    };

// Leaves whose message quotes a character or a name: (text, position).
#define OMBRIX_PARSER_QUOTING_LEAF(Name, Family)                                                                       \
    class Name : public Family {                                                                                       \
    public:                                                                                                            \
        Name(const std::string& quoted, int32_t position);                                                             \
    };

// The character is the whole character as it stands in the UTF-8 statement.
OMBRIX_PARSER_QUOTING_LEAF(CUnexpectedCharacterException, CSyntaxException)         // 1001
OMBRIX_PARSER_LEAF(CDigitExpectedException, CSyntaxException)                       // 1002
OMBRIX_PARSER_LEAF(CClosingParenthesisExpectedException, CSyntaxException)          // 1003
OMBRIX_PARSER_LEAF(CMathematicExpressionExpectedException, CSyntaxException)        // 1004
OMBRIX_PARSER_LEAF(CExpressionTooComplexException, CSyntaxException)                // 1005
OMBRIX_PARSER_LEAF(CDivisionByZeroException, CMathematicException)                  // 2001
OMBRIX_PARSER_LEAF(CNMustBePositiveException, CMathematicException)                 // 2002
OMBRIX_PARSER_LEAF(CPMustBePositiveException, CMathematicException)                 // 2003
OMBRIX_PARSER_LEAF(CPMustBeSmallerThanNException, CMathematicException)             // 2004
OMBRIX_PARSER_LEAF(CFactorialDefForPositiveIntsException, CMathematicException)     // 2005
OMBRIX_PARSER_LEAF(CParameterOutOfRangeException, CMathematicException)             // 2006
OMBRIX_PARSER_LEAF(CMathParameterMustBePositiveException, CMathematicException)     // 2007
OMBRIX_PARSER_LEAF(CMathParameterMustBeAnIntegerException, CMathematicException)    // 2008
OMBRIX_PARSER_LEAF(CResultOutOfRangeException, CMathematicException)                // 2009
OMBRIX_PARSER_QUOTING_LEAF(CUnknownFunctionCalledException, CFunctionException)     // 3001
OMBRIX_PARSER_LEAF(CImplicitMultiplicationException, CFunctionException)            // 3002
OMBRIX_PARSER_QUOTING_LEAF(CIllegalUseOfFonctionNameException, CFunctionException)  // 3003
OMBRIX_PARSER_LEAF(CTooFewParametersException, CParameterException)                 // 4001
OMBRIX_PARSER_LEAF(CTooManyParametersException, CParameterException)                // 4002
OMBRIX_PARSER_QUOTING_LEAF(CConstantAssignationException, CVariableException)       // 5001
OMBRIX_PARSER_LEAF(CLiteralAssignationException, CVariableException)                // 5002
OMBRIX_PARSER_QUOTING_LEAF(CUndefinedVariableException, CVariableException)         // 5003
OMBRIX_PARSER_LEAF(CAnswerRequestedNotFoundException, CDomainException)             // 6001
OMBRIX_PARSER_LEAF(CDomParameterMustBePositiveException, CDomainException)          // 6002
OMBRIX_PARSER_LEAF(CDomParameterMustBeAnIntegerException, CDomainException)         // 6003
OMBRIX_PARSER_QUOTING_LEAF(CFunctionNotSupportedException, CParserException)        // 9001

#undef OMBRIX_PARSER_LEAF
#undef OMBRIX_PARSER_QUOTING_LEAF
