/*
 * Gives each leaf exception its constructor, and with it the one number and text that the leaf
 * stands for. A throw site passes only a position, plus the quoted text where there is one; the
 * leaf hands code and message to its family, which passes them on to the root. The classes
 * themselves are declared in the header, so a new error needs a declaration there and a line here.
 */
#include "core/expr/ParserExceptions.h"

// The message is taken by value and moved, so the text a leaf has put together is not copied again
// here.
CVCalcParserException::CVCalcParserException(int32_t code, std::string message, int32_t position)
    : m_code(code), m_message(std::move(message)), m_position(position)
{
}

// Expands to a complete constructor definition, which is why the lines below end without a
// semicolon. The family named here must be the direct base given in the header, or the initializer
// does not compile.
#define OMBRIX_LEAF(Name, Family, code, message)                                                                       \
    Name::Name(int32_t position) : Family(code, message, position) {}
// Wraps the quoted text between two fixed pieces: an undefined variable X gives Undefined variable
// 'X'.
#define OMBRIX_QUOTING_LEAF(Name, Family, code, before, after)                                                         \
    Name::Name(const std::string& quoted, int32_t position) : Family(code, before + quoted + after, position) {}

// The thousands digit follows the family: 1 syntax, 2 mathematic, 3 function, 4 parameter, 5
// variable, 6 domain, 9 parser. Nothing enforces this, so a new code has to be chosen to fit.
OMBRIX_QUOTING_LEAF(CUnexpectedCharacterException, CSyntaxException, 1001, "Unexpected character '", "'")
OMBRIX_LEAF(CDigitExpectedException, CSyntaxException, 1002, "Digit expected")
OMBRIX_LEAF(CClosingParenthesisExpectedException, CSyntaxException, 1003, "')' expected")
OMBRIX_LEAF(CMathematicExpressionExpectedException, CSyntaxException, 1004, "Mathematic expression expected")
OMBRIX_LEAF(CExpressionTooComplexException, CSyntaxException, 1005, "Expression too complex")
OMBRIX_LEAF(CDivisionByZeroException, CMathematicException, 2001, "Division by 0")
OMBRIX_LEAF(CNMustBePositiveException, CMathematicException, 2002, "'n' must be positive")
OMBRIX_LEAF(CPMustBePositiveException, CMathematicException, 2003, "'p' must be positive")
OMBRIX_LEAF(CPMustBeSmallerThanNException, CMathematicException, 2004, "'p' must be smaller than 'n'")
OMBRIX_LEAF(CFactorialDefForPositiveIntsException, CMathematicException, 2005,
            "A factorial is defined for positive integers")
OMBRIX_LEAF(CParameterOutOfRangeException, CMathematicException, 2006, "Parameter out of range")
OMBRIX_LEAF(CMathParameterMustBePositiveException, CMathematicException, 2007, "Parameter must be positive")
OMBRIX_LEAF(CMathParameterMustBeAnIntegerException, CMathematicException, 2008, "Parameter must be an integer")
OMBRIX_LEAF(CResultOutOfRangeException, CMathematicException, 2009, "Result out of range")
OMBRIX_QUOTING_LEAF(CUnknownFunctionCalledException, CFunctionException, 3001, "Unknown function called ('", "')")
OMBRIX_LEAF(CImplicitMultiplicationException, CFunctionException, 3002, "Implicit multiplication not supported")
OMBRIX_QUOTING_LEAF(CIllegalUseOfFonctionNameException, CFunctionException, 3003, "Illegal use of function name ('",
                    "')")
OMBRIX_LEAF(CTooFewParametersException, CParameterException, 4001, "Too few parameters. ',' expected")
OMBRIX_LEAF(CTooManyParametersException, CParameterException, 4002, "Too many parameters. ')' expected")
OMBRIX_QUOTING_LEAF(CConstantAssignationException, CVariableException, 5001, "Cannot assign a constant ('", "')")
OMBRIX_LEAF(CLiteralAssignationException, CVariableException, 5002, "Cannot assign a literal")
OMBRIX_QUOTING_LEAF(CUndefinedVariableException, CVariableException, 5003, "Undefined variable '", "'")
// The three answer errors have always shared one message.
OMBRIX_LEAF(CAnswerRequestedNotFoundException, CDomainException, 6001, "The answer requested was not found")
OMBRIX_LEAF(CDomParameterMustBePositiveException, CDomainException, 6002, "The answer requested was not found")
OMBRIX_LEAF(CDomParameterMustBeAnIntegerException, CDomainException, 6003, "The answer requested was not found")
OMBRIX_QUOTING_LEAF(CFunctionNotSupportedException, CParserException, 9001, "Warning: Function not supported yet ('",
                    "')")
