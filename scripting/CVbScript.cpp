/*
 * Reads and runs VBScript text: Tokenize cuts it into tokens, Parser builds a tree of Stmt and
 * Expr nodes, and CVbScript::Impl walks that tree. Execute drives this path and turns what is
 * thrown into a result: SyntaxFault from the reading, VbError from a running statement, StopRun
 * when the host asks for a stop. ExitSignal carries an Exit statement up to the loop or procedure
 * it names. Names are lower-cased while they are read, so the tables of variables, procedures,
 * built-in functions and objects have lower-case keys. Parsed programs and globals stay in Impl
 * from one Execute to the next.
 */
#include "scripting/CVbScript.h"

#include "core/settings/TextFile.h"
#include "scripting/ScriptLimits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Deeper block or expression nesting is refused before the run: it would
// only serve to exhaust the stack.
constexpr int kMaxNesting = 200;
// Words and signs on one line: a run-away line is refused before it takes the
// machine's memory (a text in quotes is one).
constexpr std::size_t kMaxTokensPerLine = 100000;
// Calls of user procedures inside one another.
constexpr int kMaxCallDepth = 200;
// Texts and arrays a script may build: beyond these a run-away loop would
// take the machine's memory.
constexpr std::size_t kMaxTextBytes = kMaxScriptReadBytes;
constexpr std::size_t kMaxArrayItems = 1'000'000;

// Returns its argument, so that it can wrap a text inside a larger expression. The limit itself is
// still allowed; one byte more raises error 14, which a script can catch with On Error Resume
// Next.
const std::string& Checked(const std::string& text)
{
    if (text.size() > kMaxTextBytes)
        ThrowVbError(14, "Out of string space");
    return text;
}

// Called before the array is built or grown, so that an oversized request fails as script error 7
// and not as a failed allocation in the program.
void CheckItems(std::size_t count)
{
    if (count > kMaxArrayItems)
        ThrowVbError(7, "Out of memory");
}

std::string Lower(std::string s)
{
    // The cast to unsigned char is required: tolower is undefined for the negative values a plain
    // char can have.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// --- text to tokens -----------------------------------------------------------------------

enum class Tok { Name, Number, String, Op, EndOfStatement, EndOfText };

// Operators are compared by text and names by lower, which is filled for Name tokens alone. An
// EndOfStatement token keeps in text whether a line's end or a colon made it.
struct Token {
    Tok kind = Tok::EndOfText;
    std::string text;   // the name as written, the operator, the literal's text
    std::string lower;  // names in lower case
    // Set for Number tokens, with the choice between whole and real already made, so the parser
    // copies it as it is.
    CVbValue number;
    int32_t line = 0;
};

// A text the interpreter refuses before running.
struct SyntaxFault {
    // Counted from 1 in the text handed to Tokenize, lines of a prologue included; Execute takes
    // the offset off before it reports the line.
    int32_t line;
    std::string message;
};

// The user stopped the run (Escape), while it read the text or ran it.
struct StopRun {};
// Asked while a text is read: true stops the reading (Escape).
using StopCheck = std::function<bool()>;
// Characters and statements read between two checks: the check is a
// function call, the reading of a few thousand of them a few microseconds.
constexpr std::size_t kReadStepsPerCheck = 4096;

// Walks the text once with i at the next unread character. Each branch must move i forward or
// throw, since nothing else advances the loop. The result ends with an EndOfText token, which the
// parser relies on as a stop that is always there.
std::vector<Token> Tokenize(const std::string& text, const StopCheck& stop)
{
    std::vector<Token> out;
    int32_t line = 1;
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Index in out of the first token of the current line, from which push counts the line's
    // tokens. A line continued with '_' does not reset it, so the joined lines share one limit.
    std::size_t lineFirstToken = 0;
    const auto push = [&](Tok kind, std::string t) {
        if (out.size() - lineFirstToken >= kMaxTokensPerLine)
            throw SyntaxFault{line, "a line of more than " + std::to_string(kMaxTokensPerLine) +
                                        " words and signs is not supported"};
        Token tok;
        tok.kind = kind;
        tok.text = std::move(t);
        tok.line = line;
        out.push_back(std::move(tok));
    };
    // A statement ends at a line's end ("\n") or at a colon (":"); a line's
    // end after a colon still ends the line, which a one-line If needs.
    const auto endStatement = [&](const char* mark) {
        // Blank lines before the first statement leave no token. Later, several ends in a row fold
        // into one, so "a = 1", a blank line and "b = 2" give a single end between the two.
        if (out.empty())
            return;
        if (out.back().kind != Tok::EndOfStatement)
            push(Tok::EndOfStatement, mark);
        else if (mark[0] == '\n')
            out.back().text = mark;
    };
    std::size_t steps = 0;
    while (i < n) {
        // stop may be an empty function, which is tested before the call. Checking at every 4096th
        // step keeps Escape working during the reading of a long text at little cost.
        if (++steps % kReadStepsPerCheck == 0 && stop && stop())
            throw StopRun{};
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '\n') {
            // The end is pushed before the line number goes up, so the token carries the number of
            // the line it closes.
            endStatement("\n");
            ++line;
            lineFirstToken = out.size();
            ++i;
        } else if (c == ':') {
            endStatement(":");
            ++i;
        } else if (c == '\'') {
            // Stops at the line's end without taking it; the next turn of the loop then ends the
            // statement as for any other line.
            while (i < n && text[i] != '\n')
                ++i;
        } else if (c == '_' && (i + 1 >= n || text[i + 1] == ' ' || text[i + 1] == '\t' || text[i + 1] == '\r' ||
                                text[i + 1] == '\n')) {
            // Line continuation: the statement goes on on the next line.
            std::size_t j = i + 1;
            while (j < n && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r'))
                ++j;
            // Only blanks may stand between '_' and the line's end. Any other character, even a
            // comment sign, refuses the text.
            if (j < n && text[j] != '\n')
                throw SyntaxFault{line, "'_' is not supported here"};
            // The line's end is skipped without an EndOfStatement token, which is what joins the
            // lines, but it is still counted so that later line numbers stay right.
            if (j < n) {
                ++line;
                ++j;
            }
            i = j;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            while (j < n && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_'))
                ++j;
            std::string word = text.substr(i, j - i);
            i = j;
            // Tested on the whole word, so "Rem note" is a comment while "remark" is an ordinary
            // name. The line's end is left for the main loop.
            if (Lower(word) == "rem") {
                while (i < n && text[i] != '\n')
                    ++i;
                continue;
            }
            push(Tok::Name, word);
            out.back().lower = Lower(word);
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            std::size_t j = i;
            bool real = false;
            while (j < n && std::isdigit(static_cast<unsigned char>(text[j])))
                ++j;
            if (j < n && text[j] == '.') {
                real = true;
                ++j;
                while (j < n && std::isdigit(static_cast<unsigned char>(text[j])))
                    ++j;
            }
            // The exponent is taken only when a digit follows the e and its optional sign. "2e3"
            // is one number, while in "2else" the number is 2 and the word else remains a name.
            if (j < n && (text[j] == 'e' || text[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < n && (text[k] == '+' || text[k] == '-'))
                    ++k;
                if (k < n && std::isdigit(static_cast<unsigned char>(text[k]))) {
                    real = true;
                    j = k;
                    while (j < n && std::isdigit(static_cast<unsigned char>(text[j])))
                        ++j;
                }
            }
            const std::string digits = text.substr(i, j - i);
            i = j;
            const double d = std::strtod(digits.c_str(), nullptr);
            push(Tok::Number, digits);
            // Digits alone give a whole number as long as it fits 32 bits: 2147483647 is a Long
            // and 2147483648 a Double. A decimal point or an exponent makes a Double even of a
            // whole amount, as in 1.0 or 1e3.
            out.back().number =
                (!real && d <= 2147483647.0) ? CVbValue::Long(static_cast<int64_t>(d)) : CVbValue::Double(d);
        } else if (c == '&' && i + 1 < n && (text[i + 1] == 'h' || text[i + 1] == 'H')) {
            std::size_t j = i + 2;
            while (j < n && std::isxdigit(static_cast<unsigned char>(text[j])))
                ++j;
            if (j == i + 2)
                throw SyntaxFault{line, "a hexadecimal number needs digits"};
            const std::string digits = text.substr(i + 2, j - i - 2);
            // Eight digits are 32 bits, the most the conversion below can hold without losing any.
            if (digits.size() > 8)
                throw SyntaxFault{line, "a hexadecimal number this long is not supported"};
            const uint32_t v = static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
            push(Tok::Number, text.substr(i, j - i));
            // The bits are read as a signed 32-bit number: &HFF is 255 and &HFFFFFFFF is -1.
            out.back().number = CVbValue::Long(static_cast<int32_t>(v));
            i = j;
        } else if (c == '"') {
            std::string s;
            std::size_t j = i + 1;
            for (;;) {
                // A text may not run over a line's end. This test also keeps j inside the text
                // when the closing quote is absent.
                if (j >= n || text[j] == '\n')
                    throw SyntaxFault{line, "a text without its closing quote is not supported"};
                if (text[j] == '"') {
                    // Two quotes in a row stand for one quote inside the text: "a""b" has the
                    // three characters a, quote, b.
                    if (j + 1 < n && text[j + 1] == '"') {
                        s += '"';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                s += text[j++];
            }
            push(Tok::String, std::move(s));
            i = j;
        } else {
            // Two-character signs are tried first, otherwise "<=" would be cut into "<" and "=".
            static const char* const two[] = {"<>", "<=", ">="};
            bool matched = false;
            for (const char* op : two)
                if (text.compare(i, 2, op) == 0) {
                    push(Tok::Op, op);
                    i += 2;
                    matched = true;
                    break;
                }
            if (matched)
                continue;
            if (std::string("+-*/\\^&=<>(),.").find(c) == std::string::npos)
                throw SyntaxFault{line, std::string("the character '") + c + "' is not supported"};
            push(Tok::Op, std::string(1, c));
            ++i;
        }
    }
    // The last line may lack a line's end; this closes its statement all the same. The EndOfText
    // token after it is the one Peek keeps returning at the end.
    endStatement("\n");
    push(Tok::EndOfText, "");
    return out;
}

// --- the program -----------------------------------------------------------------------

enum class ExprKind { Literal, Name, Member, Call, Unary, Binary, Nothing };

// One node type serves all kinds of expression. Literal uses value; Name uses name; Member has its
// object in a and the member in name; Call has the callee in a and its arguments in args; Unary
// has its operand in a; Binary has both sides in a and b. A node owns its children.
struct Expr {
    ExprKind kind = ExprKind::Literal;
    CVbValue value;
    std::string name;  // lower case: a variable, procedure or member
    std::string op;    // lower case: "+", "and", "not", ...
    std::unique_ptr<Expr> a, b;
    std::vector<std::unique_ptr<Expr>> args;
    int32_t line = 0;
};
using ExprPtr = std::unique_ptr<Expr>;

// Declared ahead because the types contain each other: a block holds statements and a statement
// holds blocks.
struct Stmt;
using Block = std::vector<std::unique_ptr<Stmt>>;

enum class StmtKind { Dim, Const, Assign, Call, If, For, ForEach, Do, Select, Exit, ResumeNext, ErrorGoto0, Nothing };

// values and rangeEnds have the same length; a null entry in rangeEnds marks a single value. Case
// Else is a clause with no values, known to RunSelect by being the last one while hasElse is set.
struct CaseClause {
    std::vector<ExprPtr> values;  // a range "a To b" keeps b in rangeEnds at the same index
    std::vector<ExprPtr> rangeEnds;
    Block body;
};

// One record for all statement kinds; kind says which fields count. The condition of a Do and the
// subject of a Select are in value, the counter of a For is in var with its start in value.
struct Stmt {
    StmtKind kind = StmtKind::Nothing;
    int32_t line = 0;
    std::vector<std::pair<std::string, ExprPtr>> names;  // Dim (bound or null), Const (value)
    ExprPtr target, value, to, step;                     // Assign, For, Do's condition, Select's subject
    bool isSet = false;
    std::string var;                  // For, For Each
    // blocks has one entry for each condition at the same index, and one more at the end when
    // hasElse is set.
    std::vector<ExprPtr> conditions;  // If and ElseIf
    std::vector<Block> blocks;        // one per condition, then the Else block
    bool hasElse = false;
    Block body;
    // preTest puts the condition before the body; until turns its sense round. Without any
    // condition value stays null and the loop ends only through an exit or an error.
    bool preTest = false, until = false;  // Do
    std::vector<CaseClause> cases;
    std::string exitWhat;  // "for", "do", "sub", "function"
};

// Impl keeps plain pointers to these, so a Procedure must stay where it is for as long as its
// Program lives; that is why Program holds them by unique_ptr.
struct Procedure {
    std::string name;
    bool isFunction = false;
    std::vector<std::pair<std::string, bool>> params;  // name, by reference
    Block body;
    int32_t line = 0;
};

// body is the global code. Procedures are taken out of it while it is parsed, wherever they stand
// in the text.
struct Program {
    Block body;
    std::vector<std::unique_ptr<Procedure>> procedures;
};

// Reads the tokens by recursive descent, with m_p at the next unread token. Each Parse method
// leaves m_p just behind what it took. The first thing it cannot read throws SyntaxFault and ends
// the parse, so a text with a refused statement anywhere in it does not run at all.
class Parser {
public:
    Parser(std::vector<Token> tokens, int32_t lineOffset, StopCheck stop)
        : m_t(std::move(tokens)), m_offset(lineOffset), m_stop(std::move(stop))
    {
    }

    std::unique_ptr<Program> ParseProgram()
    {
        auto program = std::make_unique<Program>();
        m_program = program.get();
        program->body = ParseBlock({});
        if (Peek().kind != Tok::EndOfText)
            Fail(Peek(), "'" + Peek().text + "' here is not supported");
        return program;
    }

private:
    // Clamped to the last token, which is EndOfText, so looking or stepping past the end is
    // harmless. The token list does not change during a parse, which keeps the returned references
    // valid after m_p has moved on.
    const Token& Peek(std::size_t ahead = 0) const { return m_t[std::min(m_p + ahead, m_t.size() - 1)]; }
    const Token& Next() { return m_t[std::min(m_p++, m_t.size() - 1)]; }
    bool IsWord(const Token& t, const char* w) const { return t.kind == Tok::Name && t.lower == w; }
    bool IsOp(const Token& t, const char* op) const { return t.kind == Tok::Op && t.text == op; }
    bool AtStatementEnd() const { return Peek().kind == Tok::EndOfStatement || Peek().kind == Tok::EndOfText; }

    [[noreturn]] void Fail(const Token& t, const std::string& what) const { throw SyntaxFault{t.line, what}; }
    void ExpectWord(const char* w)
    {
        if (!IsWord(Peek(), w))
            Fail(Peek(), std::string("'") + w + "' expected");
        ++m_p;
    }
    void ExpectOp(const char* op)
    {
        if (!IsOp(Peek(), op))
            Fail(Peek(), std::string("'") + op + "' expected");
        ++m_p;
    }
    std::string ExpectName()
    {
        if (Peek().kind != Tok::Name)
            Fail(Peek(), "a name expected");
        return Next().lower;
    }
    void EndStatement()
    {
        // EndOfText also closes a statement but is left in place, since the callers further up
        // need it to see the end of their blocks.
        if (Peek().kind == Tok::EndOfStatement)
            ++m_p;
        else if (Peek().kind != Tok::EndOfText)
            Fail(Peek(), "'" + Peek().text + "' is not supported here");
    }
    void SkipStatementEnds()
    {
        while (Peek().kind == Tok::EndOfStatement)
            ++m_p;
    }

    // Counts one level for its own lifetime. Statements and expressions share the counter, so a
    // condition inside a block inside another block adds up. The 201st level is refused; since the
    // parser and the interpreter both recurse over this nesting, the limit bounds the stack for
    // both.
    struct Depth {
        Parser& p;
        explicit Depth(Parser& parser, const Token& at) : p(parser)
        {
            if (++p.m_depth > kMaxNesting)
                p.Fail(at, "nesting deeper than " + std::to_string(kMaxNesting) + " levels is not supported");
        }
        ~Depth() { --p.m_depth; }
    };

    bool AtBlockEnd(const std::vector<const char*>& enders) const
    {
        // The end of the text closes a block too; the caller's ExpectWord then reports the closing
        // word that is not there.
        const Token& t = Peek();
        if (t.kind == Tok::EndOfText)
            return true;
        if (t.kind != Tok::Name)
            return false;
        for (const char* e : enders)
            if (t.lower == e)
                return true;
        return false;
    }

    // Stops in front of the closing word and leaves it unread, so the caller can tell ElseIf from
    // Else or check what follows End. With no enders given it reads to the end of the text.
    Block ParseBlock(const std::vector<const char*>& enders)
    {
        Block block;
        SkipStatementEnds();
        while (!AtBlockEnd(enders)) {
            // A procedure yields null: it has gone into the program's own list and is not a step
            // of the block.
            if (auto s = ParseStatement())
                block.push_back(std::move(s));
            SkipStatementEnds();
        }
        return block;
    }

    std::unique_ptr<Stmt> Make(StmtKind kind, const Token& at)
    {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        s->line = at.line;
        return s;
    }

    std::unique_ptr<Stmt> ParseStatement()
    {
        const Token& t = Peek();
        // No statement begins with a number, a text or a sign, so whatever is not a name is
        // refused at once.
        if (t.kind != Tok::Name)
            Fail(t, "'" + t.text + "' at the start of a statement is not supported");
        if (++m_statements % kReadStepsPerCheck == 0 && m_stop && m_stop())
            throw StopRun{};
        Depth depth(*this, t);
        const std::string& w = t.lower;
        // The mark is dropped after the check, and the statement behind it is read as if it stood
        // alone.
        if (w == "public" || w == "private") {
            // Only as a mark of a procedure or variable of the script.
            if (!(IsWord(Peek(1), "sub") || IsWord(Peek(1), "function") || IsWord(Peek(1), "dim")))
                Fail(t, t.text + " is not supported");
            ++m_p;
            return ParseStatement();
        }
        if (w == "sub" || w == "function")
            return ParseProcedure();
        if (w == "dim")
            return ParseDim();
        if (w == "const")
            return ParseConst();
        // Reads an ordinary assignment and then marks it, so the right side is parsed by the same
        // rules with and without Set. Assign checks at run time that the value is an object.
        if (w == "set") {
            ++m_p;
            auto s = ParseAssignOrCall();
            if (s->kind != StmtKind::Assign)
                Fail(t, "Set needs an assignment");
            s->isSet = true;
            return s;
        }
        if (w == "call") {
            ++m_p;
            auto s = Make(StmtKind::Call, t);
            // After Call the parentheses are the argument list, so the whole of "f(a, b)" is one
            // postfix expression.
            s->value = ParsePostfix();
            EndStatement();
            return s;
        }
        if (w == "if")
            return ParseIf();
        if (w == "for")
            return IsWord(Peek(1), "each") ? ParseForEach() : ParseFor();
        if (w == "do")
            return ParseDo();
        if (w == "select")
            return ParseSelect();
        if (w == "exit") {
            ++m_p;
            auto s = Make(StmtKind::Exit, t);
            // The word is stored and not checked against the surroundings. An Exit without its
            // loop or procedure is found at run time, in CallProcedure or Execute.
            const Token& what = Next();
            if (!(IsWord(what, "for") || IsWord(what, "do") || IsWord(what, "sub") || IsWord(what, "function")))
                Fail(what, "Exit " + what.text + " is not supported");
            s->exitWhat = what.lower;
            EndStatement();
            return s;
        }
        if (w == "on") {
            ++m_p;
            ExpectWord("error");
            auto s = Make(StmtKind::ResumeNext, t);
            // Exactly two forms are read: Resume Next, and GoTo with the literal 0, which turns
            // the handling off again. The node starts as ResumeNext and is changed for the second
            // form.
            if (IsWord(Peek(), "resume")) {
                ++m_p;
                ExpectWord("next");
            } else if (IsWord(Peek(), "goto") && Peek(1).kind == Tok::Number && Peek(1).text == "0") {
                m_p += 2;
                s->kind = StmtKind::ErrorGoto0;
            } else {
                Fail(t, "On Error with a label is not supported");
            }
            EndStatement();
            return s;
        }
        // These words would otherwise pass as names and be read as calls. The list also catches
        // block words that turn up without their opening, such as a stray Next or Loop, because a
        // word that closes an open block is taken before this point.
        static const char* const refused[] = {"class",    "with",  "redim", "option", "goto", "randomize", "erase",
                                              "property", "while", "wend",  "let",    "stop", "execute",   "end",
                                              "next",     "loop",  "else",  "elseif", "case", "get",       "resume"};
        for (const char* r : refused)
            if (w == r)
                Fail(t, t.text + " is not supported");
        return ParseAssignOrCall();
    }

    std::unique_ptr<Stmt> ParseProcedure()
    {
        const Token& head = Next();
        // Also true inside a one-line If, whose inner parser starts with the depth set to 1.
        if (m_procedureDepth > 0)
            Fail(head, "a procedure inside another is not supported");
        auto proc = std::make_unique<Procedure>();
        proc->isFunction = head.lower == "function";
        proc->line = head.line;
        proc->name = ExpectName();
        if (IsOp(Peek(), "(")) {
            ++m_p;
            while (!IsOp(Peek(), ")")) {
                // A parameter is by reference unless ByVal says otherwise. Writing ByRef changes
                // nothing.
                bool byRef = true;
                if (IsWord(Peek(), "byval")) {
                    byRef = false;
                    ++m_p;
                } else if (IsWord(Peek(), "byref")) {
                    ++m_p;
                }
                proc->params.emplace_back(ExpectName(), byRef);
                // Empty parentheses after a parameter name are accepted and leave no trace: any
                // parameter may receive an array.
                if (IsOp(Peek(), "(")) {
                    ++m_p;
                    ExpectOp(")");
                }
                if (!IsOp(Peek(), ","))
                    break;
                ++m_p;
            }
            ExpectOp(")");
        }
        EndStatement();
        ++m_procedureDepth;
        // The blocks inside consume their own End If and End Select, so the first End left over
        // must belong to this procedure.
        proc->body = ParseBlock({"end"});
        --m_procedureDepth;
        ExpectWord("end");
        if (!(IsWord(Peek(), proc->isFunction ? "function" : "sub")))
            Fail(Peek(), proc->isFunction ? "'End Function' expected" : "'End Sub' expected");
        ++m_p;
        EndStatement();
        // Stored in the program and not in the surrounding block. Register publishes it before any
        // statement runs, so a script may call a procedure that is written further down.
        m_program->procedures.push_back(std::move(proc));
        return nullptr;
    }

    std::unique_ptr<Stmt> ParseDim()
    {
        auto s = Make(StmtKind::Dim, Next());
        for (;;) {
            std::string name = ExpectName();
            ExprPtr bound;
            if (IsOp(Peek(), "(")) {
                ++m_p;
                if (!IsOp(Peek(), ")")) {
                    // The bound is kept as an expression and evaluated when the Dim runs, so it
                    // may use variables.
                    bound = ParseExpression();
                    if (IsOp(Peek(), ","))
                        Fail(Peek(), "arrays of more than one dimension are not supported");
                } else {
                    // Dim a(): an array sized later, which needs ReDim.
                    Fail(Peek(), "arrays without a size are not supported");
                }
                ExpectOp(")");
            }
            s->names.emplace_back(std::move(name), std::move(bound));
            if (!IsOp(Peek(), ","))
                break;
            ++m_p;
        }
        EndStatement();
        return s;
    }

    std::unique_ptr<Stmt> ParseConst()
    {
        auto s = Make(StmtKind::Const, Next());
        for (;;) {
            std::string name = ExpectName();
            ExpectOp("=");
            s->names.emplace_back(std::move(name), ParseExpression());
            if (!IsOp(Peek(), ","))
                break;
            ++m_p;
        }
        EndStatement();
        return s;
    }

    // A statement that begins with a name: an assignment, or a call with its
    // arguments in parentheses or without them.
    std::unique_ptr<Stmt> ParseAssignOrCall()
    {
        const Token& first = Peek();
        // Kept so that the tokens can be read a second time. "Foo (1), 2" first reads as the call
        // Foo(1); the comma after it shows a call without outer parentheses, and the second
        // reading gives Foo the arguments 1 and 2.
        const std::size_t start = m_p;
        ExprPtr target = ParsePostfix();
        // ParsePostfix stops before any operator, so the first "=" assigns and those after it
        // compare: a = b = c stores in a whether b equals c.
        if (IsOp(Peek(), "=")) {
            if (target->kind == ExprKind::Literal || target->kind == ExprKind::Unary)
                Fail(first, "this assignment is not supported");
            ++m_p;
            auto s = Make(StmtKind::Assign, first);
            s->target = std::move(target);
            s->value = ParseExpression();
            EndStatement();
            return s;
        }
        auto s = Make(StmtKind::Call, first);
        // Either a bare name or a call with its parentheses: both are complete at this point and
        // need no second reading.
        if (AtStatementEnd()) {
            s->value = std::move(target);
            EndStatement();
            return s;
        }
        // "Name a, b" or "Obj.Member (a) + 1, b": the name again, then its
        // arguments without parentheses.
        m_p = start;
        ExprPtr callee = ParseNameChain();
        auto call = std::make_unique<Expr>();
        call->kind = ExprKind::Call;
        call->line = first.line;
        call->a = std::move(callee);
        for (;;) {
            call->args.push_back(ParseExpression());
            if (!IsOp(Peek(), ","))
                break;
            ++m_p;
        }
        s->value = std::move(call);
        EndStatement();
        return s;
    }

    // Name(.Member)* without argument lists.
    ExprPtr ParseNameChain()
    {
        // Parentheses are left unread here, so that in the second reading they open the first
        // argument and not an argument list.
        const Token& t = Peek();
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Name;
        e->line = t.line;
        e->name = ExpectName();
        while (IsOp(Peek(), ".")) {
            ++m_p;
            auto m = std::make_unique<Expr>();
            m->kind = ExprKind::Member;
            m->line = t.line;
            m->a = std::move(e);
            m->name = ExpectName();
            e = std::move(m);
        }
        return e;
    }

    std::unique_ptr<Stmt> ParseIf()
    {
        auto s = Make(StmtKind::If, Next());
        s->conditions.push_back(ParseExpression());
        ExpectWord("then");
        // Anything on the line after Then makes it the one-line form, which has no End If.
        if (!AtStatementEnd()) {
            // One-line If: statements up to Else, then up to the line's end.
            s->blocks.push_back(ParseInlineBlock());
            if (IsWord(Peek(), "else")) {
                ++m_p;
                s->blocks.push_back(ParseInlineBlock());
                s->hasElse = true;
            }
            EndStatement();
            return s;
        }
        // Each block goes in next to its condition, and the Else block last; Run depends on this
        // pairing.
        s->blocks.push_back(ParseBlock({"elseif", "else", "end"}));
        while (IsWord(Peek(), "elseif")) {
            ++m_p;
            s->conditions.push_back(ParseExpression());
            ExpectWord("then");
            s->blocks.push_back(ParseBlock({"elseif", "else", "end"}));
        }
        if (IsWord(Peek(), "else")) {
            ++m_p;
            s->blocks.push_back(ParseBlock({"end"}));
            s->hasElse = true;
        }
        ExpectWord("end");
        ExpectWord("if");
        EndStatement();
        return s;
    }

    // The statements of a one-line If: they end before Else or at the line's end.
    Block ParseInlineBlock()
    {
        // Copies the tokens of the part and gives them to a parser of their own. Its list ends
        // with its own EndOfText, so the usual block code stops there without knowing about
        // one-line forms.
        const std::size_t end = FindInlineEnd();
        std::vector<Token> part(m_t.begin() + static_cast<std::ptrdiff_t>(m_p),
                                m_t.begin() + static_cast<std::ptrdiff_t>(end));
        Token stop;
        stop.kind = Tok::EndOfText;
        stop.line = Peek().line;
        part.push_back(stop);
        Parser inner(std::move(part), m_offset, m_stop);
        // Both parsers write to the same program, and the depth reached so far is handed on, so
        // that nesting through one-line Ifs counts toward the same limit.
        inner.m_program = m_program;
        inner.m_depth = m_depth;
        inner.m_procedureDepth = 1;  // no procedure inside a one-line If
        Block block = inner.ParseBlock({});
        // The inner parser worked on a copy, so this parser has to step over the tokens itself.
        m_p = end;
        return block;
    }

    std::size_t FindInlineEnd() const
    {
        std::size_t i = m_p;
        int parens = 0;
        for (; i < m_t.size(); ++i) {
            const Token& t = m_t[i];
            // A colon does not end the part, only a line's end does: in "If a Then b = 1 : c = 2"
            // both assignments depend on a. This is why the tokenizer keeps the two marks apart.
            if ((t.kind == Tok::EndOfStatement && t.text == "\n") || t.kind == Tok::EndOfText)
                break;
            if (IsOp(t, "("))
                ++parens;
            if (IsOp(t, ")"))
                --parens;
            if (parens == 0 && IsWord(t, "else"))
                break;
        }
        return i;
    }

    std::unique_ptr<Stmt> ParseFor()
    {
        auto s = Make(StmtKind::For, Next());
        s->var = ExpectName();
        ExpectOp("=");
        s->value = ParseExpression();
        ExpectWord("to");
        s->to = ParseExpression();
        // Without Step the field stays null, and RunFor then counts by 1.
        if (IsWord(Peek(), "step")) {
            ++m_p;
            s->step = ParseExpression();
        }
        EndStatement();
        s->body = ParseBlock({"next"});
        ExpectWord("next");
        if (Peek().kind == Tok::Name)
            ++m_p;  // Next i
        EndStatement();
        return s;
    }

    std::unique_ptr<Stmt> ParseForEach()
    {
        auto s = Make(StmtKind::ForEach, Next());
        ExpectWord("each");
        s->var = ExpectName();
        ExpectWord("in");
        s->value = ParseExpression();
        EndStatement();
        s->body = ParseBlock({"next"});
        ExpectWord("next");
        if (Peek().kind == Tok::Name)
            ++m_p;
        EndStatement();
        return s;
    }

    std::unique_ptr<Stmt> ParseDo()
    {
        auto s = Make(StmtKind::Do, Next());
        if (IsWord(Peek(), "while") || IsWord(Peek(), "until")) {
            s->preTest = true;
            s->until = Next().lower == "until";
            s->value = ParseExpression();
        }
        EndStatement();
        s->body = ParseBlock({"loop"});
        ExpectWord("loop");
        if (IsWord(Peek(), "while") || IsWord(Peek(), "until")) {
            // The condition may stand at Do or at Loop, not at both, because value and until have
            // room for one.
            if (s->preTest)
                Fail(Peek(), "a loop with two conditions is not supported");
            s->until = Next().lower == "until";
            s->value = ParseExpression();
        }
        EndStatement();
        return s;
    }

    std::unique_ptr<Stmt> ParseSelect()
    {
        auto s = Make(StmtKind::Select, Next());
        ExpectWord("case");
        s->value = ParseExpression();
        EndStatement();
        SkipStatementEnds();
        while (IsWord(Peek(), "case")) {
            ++m_p;
            CaseClause clause;
            if (IsWord(Peek(), "else")) {
                ++m_p;
                s->hasElse = true;
            } else {
                for (;;) {
                    if (IsWord(Peek(), "is"))
                        Fail(Peek(), "Case Is is not supported");
                    clause.values.push_back(ParseExpression());
                    ExprPtr end;
                    if (IsWord(Peek(), "to")) {
                        ++m_p;
                        end = ParseExpression();
                    }
                    // Pushed for each value, null when there is no To, so that both lists keep the
                    // same indexes.
                    clause.rangeEnds.push_back(std::move(end));
                    if (!IsOp(Peek(), ","))
                        break;
                    ++m_p;
                }
            }
            clause.body = ParseBlock({"case", "end"});
            // The flag was set while this clause was read, so Case Else ends the list. RunSelect
            // depends on that: it takes the last clause for the Else when hasElse is set.
            const bool wasElse = s->hasElse;
            s->cases.push_back(std::move(clause));
            if (wasElse)
                break;
        }
        ExpectWord("end");
        ExpectWord("select");
        EndStatement();
        return s;
    }

    // --- expressions, lowest precedence first ---

    ExprPtr ParseExpression()
    {
        Depth depth(*this, Peek());
        return ParseBinary(0);
    }

    // The larger the number, the tighter the operator binds. Anything that is not a binary
    // operator of this table gives -1, which ends an expression at words such as Then or To. Not,
    // the signs and ^ have their places in ParseUnary and ParsePower.
    static int Precedence(const std::string& op)
    {
        if (op == "imp")
            return 1;
        if (op == "eqv")
            return 2;
        if (op == "xor")
            return 3;
        if (op == "or")
            return 4;
        if (op == "and")
            return 5;
        // 6: Not
        if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=" || op == "is")
            return 7;
        if (op == "&")
            return 8;
        if (op == "+" || op == "-")
            return 9;
        if (op == "mod")
            return 10;
        if (op == "\\")
            return 11;
        if (op == "*" || op == "/")
            return 12;
        // 13: unary minus; 14: ^
        return -1;
    }

    // Both signs and words can be operators, as with + and Mod. A quoted text gives an empty
    // string here, so the text "and" is not taken for the operator.
    std::string OperatorAt(const Token& t) const
    {
        if (t.kind == Tok::Op)
            return t.text;
        if (t.kind == Tok::Name)
            return t.lower;
        return {};
    }

    // Climbs by precedence: takes operators of at least minPrec and leaves looser ones to the
    // caller. In 2 + 3 * 4 the call for the right side of + starts at level 10, takes the * and
    // returns 12 as one operand, giving 14.
    ExprPtr ParseBinary(int minPrec)
    {
        ExprPtr left = ParseUnary();
        for (;;) {
            const std::string op = OperatorAt(Peek());
            const int prec = Precedence(op);
            if (prec < 0 || prec < minPrec || prec == 0)
                break;
            const Token& at = Next();
            // One level higher for the right side makes equal operators group from the left: 10 -
            // 4 - 3 becomes (10 - 4) - 3, which is 3.
            ExprPtr right = ParseBinary(prec + 1);
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Binary;
            e->line = at.line;
            e->op = op;
            e->a = std::move(left);
            e->b = std::move(right);
            left = std::move(e);
        }
        return left;
    }

    ExprPtr ParseUnary()
    {
        const Token& t = Peek();
        if (IsWord(t, "not")) {
            ++m_p;
            Depth depth(*this, t);
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Unary;
            e->line = t.line;
            e->op = "not";
            // Level 7 lets Not cover a comparison but no And or Or: Not a = b is Not (a = b),
            // while Not a And b is (Not a) And b.
            e->a = ParseBinary(7);
            return e;
        }
        if (IsOp(t, "-") || IsOp(t, "+")) {
            ++m_p;
            // A row of signs or Nots recurses without passing ParseExpression, so it has to count
            // its own levels.
            Depth depth(*this, t);
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Unary;
            e->line = t.line;
            e->op = t.text;
            e->a = ParseUnary();
            // -2 ^ 2 is -(2 ^ 2): the power binds tighter than the sign.
            return e;
        }
        return ParsePower();
    }

    ExprPtr ParsePower()
    {
        ExprPtr left = ParsePostfix();
        // Left to right: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2.
        while (IsOp(Peek(), "^")) {
            const Token& at = Next();
            ExprPtr right;
            // A sign may follow ^ directly, as in 2 ^ -1, and then covers just the next operand.
            if (IsOp(Peek(), "-") || IsOp(Peek(), "+")) {
                const Token& sign = Next();
                right = std::make_unique<Expr>();
                right->kind = ExprKind::Unary;
                right->line = sign.line;
                right->op = sign.text;
                right->a = ParsePostfix();
            } else {
                right = ParsePostfix();
            }
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Binary;
            e->line = at.line;
            e->op = "^";
            e->a = std::move(left);
            e->b = std::move(right);
            left = std::move(e);
        }
        return left;
    }

    ExprPtr ParsePostfix()
    {
        ExprPtr e = ParsePrimary();
        for (;;) {
            // Parentheses are an argument list only after a name, a member or another call.
            // Whether "a(1)" is an element or a call cannot be told here; EvalName decides it at
            // run time.
            if (IsOp(Peek(), "(") &&
                (e->kind == ExprKind::Name || e->kind == ExprKind::Member || e->kind == ExprKind::Call)) {
                const Token& at = Next();
                auto call = std::make_unique<Expr>();
                call->kind = ExprKind::Call;
                call->line = at.line;
                call->a = std::move(e);
                if (!IsOp(Peek(), ")")) {
                    for (;;) {
                        call->args.push_back(ParseExpression());
                        if (!IsOp(Peek(), ","))
                            break;
                        ++m_p;
                    }
                }
                ExpectOp(")");
                e = std::move(call);
            } else if (IsOp(Peek(), ".")) {
                const Token& at = Next();
                auto m = std::make_unique<Expr>();
                m->kind = ExprKind::Member;
                m->line = at.line;
                m->a = std::move(e);
                m->name = ExpectName();
                e = std::move(m);
            } else {
                return e;
            }
        }
    }

    ExprPtr ParsePrimary()
    {
        const Token& t = Peek();
        auto e = std::make_unique<Expr>();
        e->line = t.line;
        switch (t.kind) {
        // Next returns a reference into the token list, so the value is copied and the token stays
        // as it was.
        case Tok::Number: e->value = Next().number; return e;
        case Tok::String: e->value = CVbValue::String(Next().text); return e;
        case Tok::Op:
            if (t.text == "(") {
                ++m_p;
                e = ParseExpression();
                ExpectOp(")");
                return e;
            }
            Fail(t, "'" + t.text + "' here is not supported");
            break;
        case Tok::Name: {
            // Words that cannot begin an operand. Without this list "x = Then" would quietly read
            // a variable of that name.
            static const char* const reserved[] = {"then", "else", "end", "to",  "step", "and", "or",
                                                   "xor",  "mod",  "is",  "eqv", "imp",  "new"};
            for (const char* r : reserved)
                if (t.lower == r)
                    Fail(t, "'" + t.text + "' here is not supported");
            ++m_p;
            if (t.lower == "true" || t.lower == "false") {
                e->value = CVbValue::Bool(t.lower == "true");
                return e;
            }
            // A new node is a Literal with a default value, and that value is Empty, so there is
            // nothing to set.
            if (t.lower == "empty")
                return e;
            if (t.lower == "null") {
                e->value = CVbValue::Null();
                return e;
            }
            if (t.lower == "nothing") {
                e->kind = ExprKind::Nothing;
                return e;
            }
            e->kind = ExprKind::Name;
            e->name = t.lower;
            return e;
        }
        default: Fail(t, "an expression expected");
        }
    }

    std::vector<Token> m_t;
    std::size_t m_p = 0;
    int32_t m_offset = 0;
    int m_depth = 0;
    // Above 0 while a procedure body or a one-line If is read; ParseProcedure refuses to start
    // then.
    int m_procedureDepth = 0;
    Program* m_program = nullptr;
    StopCheck m_stop;
    std::size_t m_statements = 0;
};

// --- running ---------------------------------------------------------------------------

struct Variable {
    CVbValue value;
    bool isConst = false;
};
using VarPtr = std::shared_ptr<Variable>;

using VarMap = std::unordered_map<std::string, VarPtr>;

// The state of one running procedure or of global code. It lives on the C++ stack, and
// Impl::frames points to it. locals points into the frame itself by default, so a Frame must not
// be copied or moved.
struct Frame {
    VarMap own;
    VarMap* locals = &own;  // the globals for the global code
    // Belongs to the frame: a called procedure starts with it off, and what it switches on ends
    // with it.
    bool resumeNext = false;
    const Procedure* procedure = nullptr;  // null for the global code
};

// Thrown by Exit and caught by the loop or procedure whose word matches. It is not a VbError, so
// On Error Resume Next does not swallow it.
struct ExitSignal {
    std::string what;
};

// The Err object.
class ErrObject : public IVbObject {
public:
    int32_t number = 0;
    std::string description, source;

    // Run by Err.Clear and by both forms of On Error, so a script that checks Err.Number after
    // switching the mode does not see an older error.
    void Clear()
    {
        number = 0;
        description.clear();
        source.clear();
    }

    bool Invoke(const std::string& name, std::vector<CVbValue>& args, CVbValue& result) override
    {
        // Names arrive in lower case from the parser, so plain comparison is enough in these
        // objects. Returning false tells EvalMember to raise error 438.
        if (name == "number")
            result = CVbValue::Long(number);
        else if (name == "description")
            result = CVbValue::String(description);
        else if (name == "source")
            result = CVbValue::String(source);
        else if (name == "clear")
            Clear();
        else if (name == "raise") {
            if (args.empty())
                ThrowVbError(450, "Wrong number of arguments");
            const auto n = static_cast<int32_t>(args[0].ToLong());
            // The description is the third argument. Err.Raise 5 alone gives the text "Script
            // error 5". The throw takes the usual way through RunBlock, which fills this object.
            ThrowVbError(n, args.size() > 2 ? args[2].ToString() : "Script error " + std::to_string(n));
        } else
            return false;
        return true;
    }

    bool SetProperty(const std::string& name, const CVbValue& value) override
    {
        if (name == "number")
            number = static_cast<int32_t>(value.ToLong());
        else if (name == "description")
            description = value.ToString();
        else if (name == "source")
            source = value.ToString();
        else
            return false;
        return true;
    }
};

// The read-only file reader of "Scripting.FileSystemObject": relative names
// are read from the macro folder; nothing is ever written.
class TextStreamObject : public IVbObject {
public:
    explicit TextStreamObject(std::string text) : m_text(std::move(text)) {}

    bool Invoke(const std::string& name, std::vector<CVbValue>&, CVbValue& result) override
    {
        if (name == "readall") {
            // m_pos is never larger than the text, so substr is valid at the end too and gives an
            // empty text there.
            result = CVbValue::String(m_text.substr(m_pos));
            m_pos = m_text.size();
        } else if (name == "readline") {
            if (m_pos >= m_text.size())
                ThrowVbError(62, "Input past end of file");
            std::size_t end = m_text.find('\n', m_pos);
            if (end == std::string::npos)
                end = m_text.size();
            std::string line = m_text.substr(m_pos, end - m_pos);
            // Drops the carriage return of a Windows line end, which find leaves at the end of the
            // line.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Steps over the line feed. The last line may have none, and then end + 1 would be one
            // past the size, which the limit prevents.
            m_pos = std::min(end + 1, m_text.size());
            result = CVbValue::String(std::move(line));
        } else if (name == "atendofstream") {
            result = CVbValue::Bool(m_pos >= m_text.size());
        } else if (name == "close") {
            // There is no handle to close. Moving to the end makes AtEndOfStream true and a
            // further ReadLine fail with error 62.
            m_pos = m_text.size();
        } else {
            return false;
        }
        return true;
    }

private:
    std::string m_text;
    std::size_t m_pos = 0;
};

class FileSystemObject : public IVbObject {
public:
    explicit FileSystemObject(fs::path folder) : m_folder(std::move(folder)) {}

    bool Invoke(const std::string& name, std::vector<CVbValue>& args, CVbValue& result) override
    {
        if (name == "opentextfile") {
            if (args.empty())
                ThrowVbError(450, "Wrong number of arguments");
            // The second argument is the open mode, and 1 is ForReading. The other modes would
            // write, so they are refused before the file is looked for.
            if (args.size() > 1 && args[1].ToLong() != 1)
                ThrowVbError(70, "Permission denied: the file reader only reads");
            std::string text;
            if (!ReadWholeText(Resolve(args[0].ToString()), text))
                ThrowVbError(53, "File not found: " + args[0].ToString());
            result = CVbValue::Object(std::make_shared<TextStreamObject>(std::move(text)));
        } else if (name == "fileexists") {
            if (args.empty())
                ThrowVbError(450, "Wrong number of arguments");
            std::error_code ec;
            // With the error code the call does not throw: a path that cannot be examined reads as
            // False in the script.
            result = CVbValue::Bool(fs::is_regular_file(Resolve(args[0].ToString()), ec));
        } else {
            return false;
        }
        return true;
    }

private:
    fs::path Resolve(const std::string& name) const
    {
        const fs::path p(name);
        // A relative name is joined to the folder given at construction and not to the program's
        // working directory.
        return p.is_absolute() ? p : m_folder / p;
    }

    static bool ReadWholeText(const fs::path& path, std::string& text)
    {
        std::error_code ec;
        // Checked before reading, so that a huge file costs no memory. When the size cannot be
        // read, the reader decides whether the file opens.
        if (const auto size = fs::file_size(path, ec); !ec && size > kMaxScriptReadBytes)
            ThrowVbError(7, "Out of memory: the file " + path.string() + " is larger than " +
                                std::to_string(kMaxScriptReadBytes >> 20) + " MB");
        std::vector<std::string> lines;
        if (!ReadTextFileLines(path, lines, nullptr))
            return false;
        // Puts the lines back together with a plain line feed, which gives the last line one as
        // well even if the file had none.
        for (const std::string& l : lines)
            text += l + "\n";
        return true;
    }

    fs::path m_folder;
};

// Gives -1, 0 or 1. Two texts compare byte by byte, so case matters and "10" comes before "9". A
// text against another type compares as numbers if the text is numeric, so "10" equals 10;
// otherwise both sides are compared as text.
int Compare(const CVbValue& a, const CVbValue& b)
{
    const bool aText = a.Type() == VbType::String, bText = b.Type() == VbType::String;
    if (aText && bText) {
        const int c = a.ToString().compare(b.ToString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (aText != bText) {
        const CVbValue& text = aText ? a : b;
        if (!text.IsNumeric()) {
            const int c = a.ToString().compare(b.ToString());
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
    }
    const double x = a.ToDouble(), y = b.ToDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Whole results that fit 32 bits become a Long and the others stay Double: 3.0 gives the Long 3,
// while 2.5 and 3000000000 remain Double.
CVbValue WholeOrReal(double d)
{
    if (std::nearbyint(d) == d && std::fabs(d) <= 2147483647.0)
        return CVbValue::Long(static_cast<int64_t>(d));
    return CVbValue::Double(d);
}

// Arithmetic that stays whole while both sides are whole and the result fits.
CVbValue Arith(char op, const CVbValue& a, const CVbValue& b)
{
    // Null spreads: an operation with Null on either side gives Null and raises no error.
    if (a.Type() == VbType::Null || b.Type() == VbType::Null)
        return CVbValue::Null();
    // Empty counts as a whole number here, so adding 1 to a variable never assigned gives a Long.
    const bool whole = (a.IsWhole() || a.IsEmpty()) && (b.IsWhole() || b.IsEmpty());
    const double x = a.ToDouble(), y = b.ToDouble();
    double r = 0;
    switch (op) {
    case '+': r = x + y; break;
    case '-': r = x - y; break;
    case '*': r = x * y; break;
    default: break;
    }
    // The sum is worked out as a double, which cannot wrap: 2147483647 + 1 does not fit and
    // becomes the Double 2147483648.
    if (whole && std::fabs(r) <= 2147483647.0)
        return CVbValue::Long(static_cast<int64_t>(r));
    return CVbValue::Double(r);
}

}  // namespace

// --- the interpreter ------------------------------------------------------------------------

struct CVbScript::Impl {
    // References to the members of the owning CVbScript, not copies, so a change to the line
    // offset or the folder there is seen here at once.
    IVbHost& host;
    const int32_t& lineOffset;
    const fs::path& fileFolder;
    // Programs are kept and not replaced: the plain pointers in procedures lead into them, and
    // ExecuteGlobal can redefine a procedure while its old body is still running.
    std::vector<std::unique_ptr<Program>> programs;  // kept while procedures may run
    std::unordered_map<std::string, const Procedure*> procedures;
    std::unordered_map<std::string, VarPtr> globals;
    std::vector<std::pair<std::string, std::shared_ptr<IVbObject>>> items;
    // Objects whose members a script may use without naming the object; EvalName tries them in the
    // order they were added.
    std::vector<std::shared_ptr<IVbObject>> globalMemberItems;
    std::shared_ptr<ErrObject> err = std::make_shared<ErrObject>();
    // The innermost frame is last. The pointers lead to Frame objects on the C++ stack, so whoever
    // pushes one must pop it on each way out, exceptions included.
    std::vector<Frame*> frames;
    // Line of the statement being run, in the count of the whole text. It stays where an error
    // left it, and Execute reads it for the message.
    int32_t currentLine = 0;

    Impl(IVbHost& h, const int32_t& offset, const fs::path& folder) : host(h), lineOffset(offset), fileFolder(folder)
    {
        // Err is an ordinary named item, so "Err.Number" needs no rule of its own in the parser.
        items.emplace_back("err", err);
    }

    Frame& Top() { return *frames.back(); }

    std::unique_ptr<Program> Read(const std::string& text)
    {
        // The tokenizer and the parser both ask the host, so a long text can be stopped in either
        // stage.
        const StopCheck stop = [this] { return host.ShouldStop(); };
        Parser parser(Tokenize(text, stop), lineOffset, stop);
        return parser.ParseProgram();
    }

    void Register(std::unique_ptr<Program> program)
    {
        // A later procedure of the same name takes the place of the earlier one, which is how
        // executed text can redefine a function.
        for (const auto& p : program->procedures)
            procedures[p->name] = p.get();
        programs.push_back(std::move(program));
    }

    // --- variables ---

    VarPtr Find(const std::string& name)
    {
        // Locals hide globals of the same name. In global code locals is the globals map itself,
        // so the second search finds nothing new there.
        if (auto it = Top().locals->find(name); it != Top().locals->end())
            return it->second;
        if (auto it = globals.find(name); it != globals.end())
            return it->second;
        return nullptr;
    }

    VarPtr FindOrMake(const std::string& name)
    {
        if (VarPtr v = Find(name))
            return v;
        // A name found nowhere is made in the current frame: assigned first inside a Sub, it stays
        // local to that Sub and is gone when the Sub returns.
        VarPtr v = std::make_shared<Variable>();
        (*Top().locals)[name] = v;
        return v;
    }

    static CVbValue Stored(const CVbValue& v)
    {
        // Arrays are copied on assignment; objects are shared.
        return v.Type() == VbType::Array ? CVbValue::Array(v.Items()) : v;
    }

    // --- statements ---

    void CheckStop()
    {
        if (host.ShouldStop())
            throw StopRun{};
    }

    void RunBlock(const Block& block)
    {
        for (const auto& s : block) {
            // Asked before each statement, so a stop takes effect between two statements and not
            // in the middle of one.
            CheckStop();
            currentLine = s->line;
            try {
                Run(*s);
            } catch (VbError& e) {
                // Filled before the mode is looked at, so Err holds the error whether it is passed
                // over or goes up. A throw leaves the block; without one the loop goes on with the
                // next statement.
                err->number = e.number;
                err->description = e.description;
                err->source = "Script runtime error";
                // Frames of called procedures are already popped when the error gets here, so Top
                // is the frame of this block. With Resume Next on in the caller only, the rest of
                // the failing procedure is skipped and the caller goes on behind the call.
                if (!Top().resumeNext)
                    throw;
            }
        }
    }

    void Run(const Stmt& s)
    {
        switch (s.kind) {
        case StmtKind::Nothing: break;
        case StmtKind::Dim:
            for (const auto& [name, bound] : s.names) {
                VarPtr v = std::make_shared<Variable>();
                if (bound) {
                    const int64_t upper = Eval(*bound).ToLong();
                    // The bound is the last index: Dim a(3) makes four items, 0 to 3. A bound of
                    // -1 is allowed and gives an array without items.
                    if (upper < -1)
                        ThrowVbError(9, "Subscript out of range");
                    CheckItems(static_cast<std::size_t>(upper + 1));
                    v->value = CVbValue::Array(std::vector<CVbValue>(static_cast<std::size_t>(upper + 1)));
                }
                (*Top().locals)[name] = v;
            }
            break;
        case StmtKind::Const:
            for (const auto& [name, value] : s.names) {
                // Always a new variable, so running the statement again replaces the old constant
                // where an assignment would be refused.
                VarPtr v = std::make_shared<Variable>();
                v->value = Eval(*value);
                v->isConst = true;
                (*Top().locals)[name] = v;
            }
            break;
        // The right side is evaluated before the target is looked up, so in x = x + 1 with a new x
        // the read sees it as empty.
        case StmtKind::Assign: Assign(*s.target, Eval(*s.value), s.isSet); break;
        case StmtKind::Call: CallStatement(*s.value); break;
        case StmtKind::If:
            // Conditions are evaluated in order and only up to the first true one; those after it
            // have no effect on the script.
            for (std::size_t i = 0; i < s.conditions.size(); ++i)
                if (Truth(Eval(*s.conditions[i]))) {
                    RunBlock(s.blocks[i]);
                    return;
                }
            if (s.hasElse)
                RunBlock(s.blocks.back());
            break;
        case StmtKind::For: RunFor(s); break;
        case StmtKind::ForEach: RunForEach(s); break;
        case StmtKind::Do: RunDo(s); break;
        case StmtKind::Select: RunSelect(s); break;
        // Leaves any number of nested blocks at once; the frames in between are unwound by C++.
        case StmtKind::Exit: throw ExitSignal{s.exitWhat};
        case StmtKind::ResumeNext:
            Top().resumeNext = true;
            err->Clear();
            break;
        case StmtKind::ErrorGoto0:
            Top().resumeNext = false;
            err->Clear();
            break;
        }
    }

    // Null counts as false, so an If on a comparison with Null takes the Else branch and raises no
    // error.
    static bool Truth(const CVbValue& v) { return v.Type() != VbType::Null && v.ToBool(); }

    void RunFor(const Stmt& s)
    {
        VarPtr var = FindOrMake(s.var);
        // Start, end and step are evaluated once, before the first turn; changing the variables
        // they came from does not change the loop.
        const CVbValue from = Eval(*s.value), to = Eval(*s.to);
        const CVbValue step = s.step ? Eval(*s.step) : CVbValue::Long(1);
        // The counter is a Long only when all three are whole; For i = 0 To 1 Step 0.5 counts in
        // Double.
        const bool whole = from.IsWhole() && to.IsWhole() && step.IsWhole();
        const double end = to.ToDouble(), inc = step.ToDouble();
        double at = from.ToDouble();
        for (;;) {
            // Needed in addition to the check in RunBlock: a loop with an empty body runs no
            // statement and could not be stopped otherwise.
            CheckStop();
            // The direction follows the sign of the step. For i = 1 To 0 runs no turn, and a step
            // of 0 goes on until the body leaves the loop or moves the counter past the end.
            if (inc >= 0 ? at > end : at < end)
                break;
            var->value = whole ? CVbValue::Long(static_cast<int64_t>(at)) : CVbValue::Double(at);
            try {
                RunBlock(s.body);
            } catch (ExitSignal& e) {
                // An Exit for something else goes on upward: an Exit Do inside this For ends the
                // Do around it.
                if (e.what != "for")
                    throw;
                return;
            }
            // The body may change the counter.
            at = var->value.ToDouble() + inc;
        }
        // After a loop that ran out, the counter is one step past the end: For i = 1 To 3 leaves i
        // at 4. Exit For returns earlier and leaves the counter as it was.
        var->value = whole ? CVbValue::Long(static_cast<int64_t>(at)) : CVbValue::Double(at);
    }

    void RunForEach(const Stmt& s)
    {
        const CVbValue group = Eval(*s.value);
        if (group.Type() != VbType::Array)
            ThrowVbError(451, "Object not a collection");
        // Works on a copy of the items, so a body that assigns to the array does not change what
        // the loop visits.
        const std::vector<CVbValue> items = group.Items();
        VarPtr var = FindOrMake(s.var);
        for (const CVbValue& item : items) {
            CheckStop();
            var->value = item;
            try {
                RunBlock(s.body);
            } catch (ExitSignal& e) {
                if (e.what != "for")
                    throw;
                return;
            }
        }
    }

    void RunDo(const Stmt& s)
    {
        for (;;) {
            CheckStop();
            // While leaves when the condition is false and Until when it is true, and both are the
            // case where the condition equals until.
            if (s.preTest && s.value && Truth(Eval(*s.value)) == s.until)
                return;
            try {
                RunBlock(s.body);
            } catch (ExitSignal& e) {
                if (e.what != "do")
                    throw;
                return;
            }
            // The same test after the body with the sense turned round: the loop goes on while the
            // condition differs from until. A loop without any condition passes both tests and
            // starts again.
            if (!s.preTest && s.value && Truth(Eval(*s.value)) == !s.until)
                continue;
            if (!s.preTest && s.value)
                return;
        }
    }

    void RunSelect(const Stmt& s)
    {
        const CVbValue subject = Eval(*s.value);
        for (std::size_t i = 0; i < s.cases.size(); ++i) {
            const CaseClause& c = s.cases[i];
            const bool isElse = s.hasElse && i + 1 == s.cases.size();
            bool match = isElse;
            // Values are evaluated one by one until one matches. With 5 against Case 1 To 3, 5 the
            // range fails at its upper end and the single value then matches.
            for (std::size_t k = 0; !match && k < c.values.size(); ++k) {
                const CVbValue low = Eval(*c.values[k]);
                if (c.rangeEnds[k])
                    match = Compare(subject, low) >= 0 && Compare(subject, Eval(*c.rangeEnds[k])) <= 0;
                else
                    match = Compare(subject, low) == 0;
            }
            if (match) {
                RunBlock(c.body);
                // The first matching clause ends the Select; there is no falling through to the
                // next.
                return;
            }
        }
    }

    void Assign(const Expr& target, CVbValue value, bool isSet)
    {
        // Objects need Set and everything else must do without it. Nothing is an object value with
        // a null pointer, so Set x = Nothing passes.
        if (isSet && value.Type() != VbType::Object)
            ThrowVbError(424, "Object required");
        if (!isSet && value.Type() == VbType::Object)
            ThrowVbError(450, "Set is needed to assign an object");
        switch (target.kind) {
        case ExprKind::Name: {
            // Finds a local, then a global, or makes a local. For a parameter by reference this is
            // the caller's variable, which is how a procedure gives a value back.
            VarPtr v = FindOrMake(target.name);
            if (v->isConst)
                ThrowVbError(501, "Illegal assignment: '" + target.name + "'");
            v->value = Stored(value);
            return;
        }
        case ExprKind::Call:
            if (target.a->kind == ExprKind::Name) {
                // Find and not FindOrMake: an element can be assigned only in an array that
                // exists, and a missing one ends in error 501 below.
                VarPtr v = Find(target.a->name);
                if (v && v->value.Type() == VbType::Array) {
                    Element(v->value, target.args) = Stored(value);
                    return;
                }
            }
            break;
        case ExprKind::Member: {
            const CVbValue object = Eval(*target.a);
            // Two cases share error 424: a value that is no object, and an object variable holding
            // Nothing.
            if (object.Type() != VbType::Object || !object.ToObject())
                ThrowVbError(424, "Object required");
            if (!object.ToObject()->SetProperty(target.name, value))
                ThrowVbError(438, "Object doesn't support this property or method: '" + target.name + "'");
            return;
        }
        default: break;
        }
        ThrowVbError(501, "Illegal assignment");
    }

    CVbValue& Element(CVbValue& array, const std::vector<ExprPtr>& args)
    {
        // Arrays have one dimension, so there is exactly one index.
        if (args.size() != 1)
            ThrowVbError(9, "Subscript out of range");
        // The index is evaluated before the items are taken: it may call a procedure that assigns
        // to this very array, and an earlier reference could then be stale.
        const int64_t i = Eval(*args[0]).ToLong();
        std::vector<CVbValue>& items = array.Items();
        // Valid indexes run from 0 to size - 1, so an array without items refuses each index. The
        // returned reference lets Assign write into the item in place.
        if (i < 0 || i >= static_cast<int64_t>(items.size()))
            ThrowVbError(9, "Subscript out of range");
        return items[static_cast<std::size_t>(i)];
    }

    void CallStatement(const Expr& e)
    {
        // A statement call discards the result; a bare name calls the procedure.
        (void)Eval(e, true);
    }

    // --- expressions ---

    CVbValue Eval(const Expr& e, bool asStatement = false)
    {
        // Evaluates by recursion over the tree. asStatement is passed on for names and calls only,
        // where it lets a function's own name mean a call and not its result so far.
        switch (e.kind) {
        case ExprKind::Literal: return e.value;
        case ExprKind::Nothing: return CVbValue::Object(nullptr);
        case ExprKind::Name: return EvalName(e.name, {}, false, asStatement);
        case ExprKind::Member: return EvalMember(e, {});
        case ExprKind::Call:
            if (e.a->kind == ExprKind::Name)
                return EvalName(e.a->name, e.args, true, asStatement);
            if (e.a->kind == ExprKind::Member)
                return EvalMember(*e.a, e.args);
            {
                // f(1)(2): an element of what the call returned.
                CVbValue inner = Eval(*e.a);
                // Element returns a reference into inner, which ends with this scope; returning by
                // value copies the item out in time.
                if (inner.Type() != VbType::Array)
                    ThrowVbError(13, "Type mismatch");
                return Element(inner, e.args);
            }
        case ExprKind::Unary: {
            const CVbValue v = Eval(*e.a);
            if (e.op == "not") {
                // Null stays Null and a Boolean is turned round. Other values are inverted bit by
                // bit: Not 5 is -6.
                if (v.Type() == VbType::Null)
                    return v;
                if (v.Type() == VbType::Boolean)
                    return CVbValue::Bool(!v.ToBool());
                return CVbValue::Long(~v.ToLong());
            }
            if (e.op == "-") {
                if (v.Type() == VbType::Null)
                    return v;
                if (v.IsWhole() || v.IsEmpty())
                    return CVbValue::Long(-v.ToLong());
                return CVbValue::Double(-v.ToDouble());
            }
            return v;
        }
        case ExprKind::Binary: return EvalBinary(e);
        }
        return {};
    }

    std::vector<CVbValue> Values(const std::vector<ExprPtr>& args)
    {
        std::vector<CVbValue> out;
        // Arguments are evaluated from left to right, each once.
        out.reserve(args.size());
        for (const auto& a : args)
            out.push_back(Eval(*a));
        return out;
    }

    CVbValue EvalName(const std::string& name, const std::vector<ExprPtr>& args, bool hasArgs, bool asStatement)
    {
        // A name is looked up as a variable first, then as a procedure, a built-in function, a
        // named object and last as a member of the global objects. The first hit wins, so a script
        // variable can hide a built-in function.
        if (VarPtr v = Find(name)) {
            // Inside a function its own name is also the variable of its result. Read in an
            // expression it gives that value; with parentheses or as a statement it calls the
            // function again, which makes recursion possible.
            const bool ownResult = !frames.empty() && Top().procedure && Top().procedure->name == name;
            if (v->value.Type() == VbType::Array && hasArgs)
                return Element(v->value, args);
            if (!hasArgs && !(ownResult && asStatement))
                return v->value;
        }
        if (auto it = procedures.find(name); it != procedures.end())
            return CallProcedure(*it->second, args);
        if (std::optional<CVbValue> r = CallBuiltin(name, args))
            return *r;
        for (const auto& [itemName, item] : items)
            if (itemName == name && !hasArgs)
                return CVbValue::Object(item);
        if (!globalMemberItems.empty()) {
            // Evaluated once before the objects are tried, so an argument with a side effect does
            // not act once for each object.
            std::vector<CVbValue> values = Values(args);
            for (const auto& item : globalMemberItems) {
                CVbValue result;
                if (item->Invoke(name, values, result))
                    return result;
            }
        }
        if (hasArgs)
            ThrowVbError(13, "Type mismatch: '" + name + "'");
        // A name never assigned is an empty variable.
        return {};
    }

    CVbValue EvalMember(const Expr& member, const std::vector<ExprPtr>& args)
    {
        // The object comes before the arguments, so a missing object is reported and the arguments
        // are not evaluated.
        const CVbValue object = Eval(*member.a);
        if (object.Type() != VbType::Object || !object.ToObject())
            ThrowVbError(424, "Object required");
        std::vector<CVbValue> values = Values(args);
        CVbValue result;
        if (!object.ToObject()->Invoke(member.name, values, result))
            ThrowVbError(438, "Object doesn't support this property or method: '" + member.name + "'");
        return result;
    }

    CVbValue CallProcedure(const Procedure& p, const std::vector<ExprPtr>& args)
    {
        // The count must match exactly; there are no optional parameters.
        if (args.size() != p.params.size())
            ThrowVbError(450, "Wrong number of arguments or invalid property assignment: '" + p.name + "'");
        // The global frame is in the list too, so the first call sees a size of 1 and the 201st
        // nested call is the one refused. This ends endless recursion as script error 28 before
        // the C++ stack runs out.
        if (frames.size() > kMaxCallDepth)
            ThrowVbError(28, "Out of stack space");
        // Filled while the caller's frame is still the top one, because the arguments must be
        // evaluated with the caller's variables. It is pushed only when all of them are bound.
        Frame frame;
        frame.procedure = &p;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const Expr& a = *args[i];
            // Only a plain name can be shared; any other expression has no variable to write back
            // to. The name of a procedure or built-in function without a variable of that name is
            // evaluated instead, so f(g) passes the result of g.
            if (p.params[i].second && a.kind == ExprKind::Name && (Find(a.name) || !IsCallable(a.name))) {
                // By reference: the caller's variable itself.
                frame.own[p.params[i].first] = FindOrMake(a.name);
            } else {
                VarPtr v = std::make_shared<Variable>();
                v->value = Stored(Eval(a));
                frame.own[p.params[i].first] = v;
            }
        }
        VarPtr result = std::make_shared<Variable>();
        // Assigning to the function's name inside its body writes this variable. If the body never
        // does, the call returns an empty value.
        if (p.isFunction)
            frame.own[p.name] = result;
        frames.push_back(&frame);
        // Restored on a normal return, so that an error later in the calling statement is reported
        // at the caller's line.
        const int32_t callerLine = currentLine;
        try {
            RunBlock(p.body);
        } catch (ExitSignal& e) {
            if (e.what != (p.isFunction ? "function" : "sub")) {
                // The catch clause below does not see what is thrown in here, so the frame must be
                // popped by hand first.
                frames.pop_back();
                currentLine = callerLine;
                throw VbError{1, "Exit " + e.what + " outside its block"};
            }
        } catch (...) {
            // currentLine is left alone on purpose of the report: an error shows the line inside
            // the procedure where it happened, not the line of the call.
            frames.pop_back();
            throw;
        }
        frames.pop_back();
        currentLine = callerLine;
        return result->value;
    }

    CVbValue EvalBinary(const Expr& e)
    {
        const std::string& op = e.op;
        // Both sides are evaluated for all operators, And and Or included. A test such as "Not x
        // Is Nothing And x.Count > 0" still reads x.Count when x is Nothing.
        const CVbValue a = Eval(*e.a);
        const CVbValue b = Eval(*e.b);
        if (op == "&") {
            // Null joins as an empty text here, unlike the arithmetic operators, where it makes
            // the whole result Null.
            std::string s = a.Type() == VbType::Null ? std::string() : a.ToString();
            s += b.Type() == VbType::Null ? std::string() : b.ToString();
            Checked(s);
            return CVbValue::String(std::move(s));
        }
        if (op == "+") {
            // Joins only when both sides are texts: "2" + "3" is "23", while "2" + 3 is added as
            // numbers and gives 5.
            if (a.Type() == VbType::String && b.Type() == VbType::String)
                return CVbValue::String(Checked(a.ToString() + b.ToString()));
            return Arith('+', a, b);
        }
        if (op == "-" || op == "*")
            return Arith(op[0], a, b);
        if (op == "/") {
            const double y = b.ToDouble();
            if (y == 0.0)
                ThrowVbError(11, "Division by zero");
            return CVbValue::Double(a.ToDouble() / y);
        }
        if (op == "\\" || op == "mod") {
            const int64_t x = a.ToLong(), y = b.ToLong();
            if (y == 0)
                ThrowVbError(11, "Division by zero");
            return CVbValue::Long(op == "mod" ? x % y : x / y);
        }
        if (op == "^")
            return CVbValue::Double(std::pow(a.ToDouble(), b.ToDouble()));
        if (op == "is") {
            if (a.Type() != VbType::Object || b.Type() != VbType::Object)
                ThrowVbError(424, "Object required");
            // True when both are the very same object, or both Nothing; contents are not looked
            // at.
            return CVbValue::Bool(a.ToObject() == b.ToObject());
        }
        if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
            // Neither equal nor unequal: x = Null and x <> Null both give Null, which a condition
            // takes as false. IsNull is the way to test for it.
            if (a.Type() == VbType::Null || b.Type() == VbType::Null)
                return CVbValue::Null();
            const int c = Compare(a, b);
            bool r = false;
            if (op == "=")
                r = c == 0;
            else if (op == "<>")
                r = c != 0;
            else if (op == "<")
                r = c < 0;
            else if (op == ">")
                r = c > 0;
            else if (op == "<=")
                r = c <= 0;
            else
                r = c >= 0;
            return CVbValue::Bool(r);
        }
        // Logical on Booleans, bitwise on numbers.
        const bool logical = a.Type() == VbType::Boolean && b.Type() == VbType::Boolean;
        // True is -1, with all bits set, so one set of bit operations serves both cases. Two
        // Booleans give a Boolean; 6 And 3 works on the bits and gives 2.
        const int64_t x = logical ? (a.ToBool() ? -1 : 0) : a.ToLong();
        const int64_t y = logical ? (b.ToBool() ? -1 : 0) : b.ToLong();
        int64_t r = 0;
        if (op == "and")
            r = x & y;
        else if (op == "or")
            r = x | y;
        else if (op == "xor")
            r = x ^ y;
        else if (op == "eqv")
            r = ~(x ^ y);
        else if (op == "imp")
            r = ~x | y;
        // With two Booleans each result is 0 or -1, so the test against 0 is exact: True Eqv True
        // is ~0, which is -1 and so True.
        return logical ? CVbValue::Bool(r != 0) : CVbValue::Long(r);
    }

    // --- built-in functions ---

    std::optional<CVbValue> CallBuiltin(const std::string& name, const std::vector<ExprPtr>& args);
    bool IsCallable(const std::string& name) const;
    void ExecuteGlobal(const std::string& text);
};

namespace {

using Args = std::vector<CVbValue>;

void NeedArgs(const Args& a, std::size_t least, std::size_t most)
{
    // Both bounds are included. A function without optional arguments passes the same number
    // twice.
    if (a.size() < least || a.size() > most)
        ThrowVbError(450, "Wrong number of arguments");
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

int64_t CheckedRange(const CVbValue& v, int64_t low, int64_t high)
{
    // The value is converted first and then checked, and both ends of the range are allowed.
    const int64_t n = v.ToLong();
    if (n < low || n > high)
        ThrowVbError(6, "Overflow");
    return n;
}

// Banker's rounding to `digits` decimals.
double RoundHalfEven(double x, int64_t digits)
{
    // Scales, rounds to a whole number and scales back. nearbyint follows the current rounding
    // mode, by default to the even neighbour on a tie: 2.5 gives 2, 3.5 gives 4, and 0.125 with
    // two digits gives 0.12.
    const double f = std::pow(10.0, static_cast<double>(digits));
    return std::nearbyint(x * f) / f;
}

}  // namespace

using BuiltinTable = std::unordered_map<std::string, std::function<CVbValue(CVbScript::Impl&, Args&)>>;

static const BuiltinTable& Builtins()
{
    // Built on the first use and constant afterwards. C++ guarantees that the initialization of a
    // local static runs once even with several threads, which matters because scripts have threads
    // of their own. Keys must be in lower case, like the parser's names; constants such as vbCrLf
    // are entries that take no argument.
    static const BuiltinTable table = {
        {"len",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             // Counts the bytes of the text, the same unit in which Left, Right, Mid and InStr
             // measure.
             return a[0].Type() == VbType::Null ? CVbValue::Null()
                                                : CVbValue::Long(static_cast<int64_t>(a[0].ToString().size()));
         }},
        {"left",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 2, 2);
             const int64_t n = a[1].ToLong();
             if (n < 0)
                 ThrowVbError(5, "Invalid procedure call or argument");
             // substr stops at the end by itself, so a count larger than the text gives the whole
             // text.
             return CVbValue::String(a[0].ToString().substr(0, static_cast<std::size_t>(n)));
         }},
        {"right",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 2, 2);
             const std::string s = a[0].ToString();
             const int64_t n = a[1].ToLong();
             if (n < 0)
                 ThrowVbError(5, "Invalid procedure call or argument");
             // Limited to the length before the subtraction, which would otherwise wrap below
             // zero.
             const std::size_t k = std::min(s.size(), static_cast<std::size_t>(n));
             return CVbValue::String(s.substr(s.size() - k));
         }},
        {"mid",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 2, 3);
             const std::string s = a[0].ToString();
             const int64_t start = a[1].ToLong();
             // Positions count from 1, so 0 is an error and not the first character.
             if (start < 1 || (a.size() > 2 && a[2].ToLong() < 0))
                 ThrowVbError(5, "Invalid procedure call or argument");
             if (static_cast<std::size_t>(start) > s.size())
                 return CVbValue::String("");
             const std::size_t count = a.size() > 2 ? static_cast<std::size_t>(a[2].ToLong()) : std::string::npos;
             // One less turns the position into an index: Mid("abcdef", 3, 2) reads two characters
             // from index 2 and gives "cd". Without a count npos takes the rest.
             return CVbValue::String(s.substr(static_cast<std::size_t>(start - 1), count));
         }},
        {"ucase",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return CVbValue::String(Upper(a[0].ToString()));
         }},
        {"lcase",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return CVbValue::String(Lower(a[0].ToString()));
         }},
        {"trim",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             std::string s = a[0].ToString();
             // In a text of spaces alone the search finds nothing and erase removes all of it. The
             // next line then adds 1 to npos, which wraps to 0 and is valid for the empty text.
             s.erase(0, s.find_first_not_of(' '));
             s.erase(s.find_last_not_of(' ') + 1);
             return CVbValue::String(s);
         }},
        {"ltrim",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             std::string s = a[0].ToString();
             s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
             return CVbValue::String(s);
         }},
        {"rtrim",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             std::string s = a[0].ToString();
             // npos + 1 is 0, so a text of nothing but spaces is erased from its start.
             s.erase(s.find_last_not_of(' ') + 1);
             return CVbValue::String(s);
         }},
        {"instr",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 2, 3);
             std::size_t start = 0;
             std::size_t i = 0;
             // With three arguments the start comes first and the two texts move up by one, which
             // i makes good.
             if (a.size() == 3) {
                 if (a[0].ToLong() < 1)
                     ThrowVbError(5, "Invalid procedure call or argument");
                 start = static_cast<std::size_t>(a[0].ToLong() - 1);
                 i = 1;
             }
             const std::string s = a[i].ToString(), find = a[i + 1].ToString();
             // A start beyond the text cannot match and gives 0, the same answer as a text that is
             // not found.
             if (start > s.size())
                 return CVbValue::Long(0);
             const std::size_t at = s.find(find, start);
             // Counted from 1 in the whole text, also with a start: InStr(3, "banana", "an")
             // searches from index 2, finds index 3 and gives 4.
             return CVbValue::Long(at == std::string::npos ? 0 : static_cast<int64_t>(at + 1));
         }},
        {"replace",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 3, 3);
             std::string s = a[0].ToString();
             const std::string from = a[1].ToString(), to = a[2].ToString();
             // An empty search text leaves the text as it is. It would be found at every position,
             // and the loop would not move forward.
             if (!from.empty()) {
                 std::string out;
                 std::size_t start = 0;
                 for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, start)) {
                     out.append(s, start, at - start);
                     out += to;
                     // The search goes on behind the found text in the original, so what was put
                     // in is not searched again: replacing "a" by "aa" ends.
                     start = at + from.size();
                     // Checked at each replacement and not only at the end, so a result growing
                     // out of hand is stopped early.
                     Checked(out);
                 }
                 out.append(s, start, std::string::npos);
                 s = std::move(out);
             }
             return CVbValue::String(Checked(s));
         }},
        {"split",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 2);
             const std::string s = a[0].ToString();
             const std::string sep = a.size() > 1 ? a[1].ToString() : " ";
             std::vector<CVbValue> parts;
             // An empty text has no parts, and UBound of the result is -1; a loop from 0 to UBound
             // then does nothing.
             if (s.empty())
                 return CVbValue::Array({});
             if (sep.empty())
                 return CVbValue::Array({CVbValue::String(s)});
             std::size_t from = 0;
             for (std::size_t at = s.find(sep); at != std::string::npos; at = s.find(sep, from)) {
                 // Separators side by side give empty parts: Split("a,,b", ",") has three items.
                 // The limit is checked as the list grows.
                 CheckItems(parts.size() + 1);
                 parts.push_back(CVbValue::String(s.substr(from, at - from)));
                 from = at + sep.size();
             }
             // What follows the last separator is always a part, even when it is empty, so the
             // number of items is one more than that of separators.
             parts.push_back(CVbValue::String(s.substr(from)));
             return CVbValue::Array(std::move(parts));
         }},
        {"join",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 2);
             const std::string sep = a.size() > 1 ? a[1].ToString() : " ";
             std::string out;
             const auto& items = a[0].Items();
             // The separator goes before each item but the first, and the length is checked after
             // each one is added.
             for (std::size_t i = 0; i < items.size(); ++i)
                 Checked(out += (i ? sep : std::string()) + items[i].ToString());
             return CVbValue::String(out);
         }},
        {"cstr",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return CVbValue::String(a[0].ToString());
         }},
        {"cint",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             // Unlike the arithmetic operators, which move on to Double, the conversion raises
             // error 6 when the value is outside 16 bits.
             return CVbValue::Long(CheckedRange(a[0], -32768, 32767));
         }},
        {"clng",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return CVbValue::Long(CheckedRange(a[0], INT32_MIN, INT32_MAX));
         }},
        {"cdbl",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return CVbValue::Double(a[0].ToDouble());
         }},
        {"cbool",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return CVbValue::Bool(a[0].ToBool());
         }},
        {"int",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             // Rounds down and not toward zero: Int(-2.5) is -3, where Fix gives -2. A whole value
             // is returned with its type unchanged.
             return a[0].IsWhole() ? a[0] : CVbValue::Double(std::floor(a[0].ToDouble()));
         }},
        {"fix",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return a[0].IsWhole() ? a[0] : CVbValue::Double(std::trunc(a[0].ToDouble()));
         }},
        {"abs",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return a[0].IsWhole() ? CVbValue::Long(std::llabs(a[0].ToLong()))
                                   : CVbValue::Double(std::fabs(a[0].ToDouble()));
         }},
        {"sgn",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             const double d = a[0].ToDouble();
             return CVbValue::Long(d > 0 ? 1 : (d < 0 ? -1 : 0));
         }},
        {"sqr",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             const double d = a[0].ToDouble();
             // Refused here as script error 5; std::sqrt would return a NaN that spreads silently
             // through the script.
             if (d < 0)
                 ThrowVbError(5, "Invalid procedure call or argument");
             return CVbValue::Double(std::sqrt(d));
         }},
        {"sin",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return CVbValue::Double(std::sin(a[0].ToDouble()));
         }},
        {"cos",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return CVbValue::Double(std::cos(a[0].ToDouble()));
         }},
        {"tan",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return CVbValue::Double(std::tan(a[0].ToDouble()));
         }},
        {"atn",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return CVbValue::Double(std::atan(a[0].ToDouble()));
         }},
        {"exp",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return CVbValue::Double(std::exp(a[0].ToDouble()));
         }},
        {"log",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             const double d = a[0].ToDouble();
             // The logarithm has no finite value at 0 and none below it, so 0 is refused too. The
             // base is e.
             if (d <= 0)
                 ThrowVbError(5, "Invalid procedure call or argument");
             return CVbValue::Double(std::log(d));
         }},
        {"round",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 2);
             const int64_t digits = a.size() > 1 ? a[1].ToLong() : 0;
             if (digits < 0 || digits > 15)
                 ThrowVbError(5, "Invalid procedure call or argument");
             const double r = RoundHalfEven(a[0].ToDouble(), digits);
             // Without digits the result becomes a Long if it fits, so it can serve as a whole
             // counter or index; with digits it stays a Double.
             return digits == 0 ? WholeOrReal(r) : CVbValue::Double(r);
         }},
        {"chr",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             const int64_t c = a[0].ToLong();
             // One byte is all the result can hold, so codes above 255 are refused and not cut.
             if (c < 0 || c > 255)
                 ThrowVbError(5, "Invalid procedure call or argument");
             return CVbValue::String(std::string(1, static_cast<char>(c)));
         }},
        {"asc",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             const std::string s = a[0].ToString();
             if (s.empty())
                 ThrowVbError(5, "Invalid procedure call or argument");
             // The cast keeps codes above 127 positive: byte 200 gives 200 and not -56. Only the
             // first character counts.
             return CVbValue::Long(static_cast<unsigned char>(s[0]));
         }},
        {"space",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             const int64_t n = a[0].ToLong();
             if (n < 0)
                 ThrowVbError(5, "Invalid procedure call or argument");
             // A negative count is refused just above, so the cast to unsigned cannot turn it into
             // a huge one. The limit is checked before the memory is taken.
             if (static_cast<uint64_t>(n) > kMaxTextBytes)
                 ThrowVbError(14, "Out of string space");
             return CVbValue::String(std::string(static_cast<std::size_t>(n), ' '));
         }},
        {"string",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 2, 2);
             const int64_t n = a[0].ToLong();
             // A whole number is a character code and a text gives its first character: String(3,
             // 42) is "***" and String(2, "xy") is "xx".
             const std::string c = a[1].IsWhole() ? std::string(1, static_cast<char>(a[1].ToLong())) : a[1].ToString();
             if (n < 0 || c.empty())
                 ThrowVbError(5, "Invalid procedure call or argument");
             if (static_cast<uint64_t>(n) > kMaxTextBytes)
                 ThrowVbError(14, "Out of string space");
             return CVbValue::String(std::string(static_cast<std::size_t>(n), c[0]));
         }},
        {"strreverse",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             std::string s = a[0].ToString();
             std::reverse(s.begin(), s.end());
             return CVbValue::String(s);
         }},
        {"strcomp",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 2, 3);
             std::string x = a[0].ToString(), y = a[1].ToString();
             // Mode 1 is the value of vbTextCompare further down. It ignores case by lowering both
             // sides; otherwise bytes are compared as they are.
             if (a.size() > 2 && a[2].ToLong() == 1) {
                 x = Lower(x);
                 y = Lower(y);
             }
             const int c = x.compare(y);
             return CVbValue::Long(c < 0 ? -1 : (c > 0 ? 1 : 0));
         }},
        {"hex",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             char buf[24];
             // Shown as 32 bits without a sign: 255 is FF and -1 is FFFFFFFF, which the tokenizer
             // reads back as -1 after &H.
             std::snprintf(buf, sizeof buf, "%X", static_cast<uint32_t>(a[0].ToLong()));
             return CVbValue::String(buf);
         }},
        {"isempty",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return CVbValue::Bool(a[0].IsEmpty());
         }},
        {"isnull",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return CVbValue::Bool(a[0].Type() == VbType::Null);
         }},
        {"isnumeric",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return CVbValue::Bool(a[0].IsNumeric());
         }},
        {"isarray",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return CVbValue::Bool(a[0].Type() == VbType::Array);
         }},
        {"isobject",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             return CVbValue::Bool(a[0].Type() == VbType::Object);
         }},
        {"ubound",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 2);
             // The last index, not the count: four items give 3 and an array without items gives
             // -1.
             return CVbValue::Long(static_cast<int64_t>(a[0].Items().size()) - 1);
         }},
        {"lbound",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 2);
             (void)a[0].Items();
             return CVbValue::Long(0);
         }},
        {"array",
         [](CVbScript::Impl&, Args& a) {
             CheckItems(a.size());
             return CVbValue::Array(a);
         }},
        {"typename",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 1, 1);
             // Indexed by the value of VbType, so a change in that enum must be followed here in
             // the same order.
             static const char* const names[] = {"Empty",  "Null",   "Boolean", "Long",
                                                 "Double", "String", "Object",  "Variant()"};
             // Nothing has the type Object as well and has to be told apart before the table is
             // used.
             if (a[0].Type() == VbType::Object && !a[0].ToObject())
                 return CVbValue::String("Nothing");
             return CVbValue::String(names[static_cast<int>(a[0].Type())]);
         }},
        {"msgbox",
         [](CVbScript::Impl& self, Args& a) {
             NeedArgs(a, 1, 3);
             // Only the text goes to the host. The buttons and the title are accepted as arguments
             // but not shown, and the answer is the value of vbOK.
             self.host.MsgBox(a[0].Type() == VbType::Null ? std::string() : a[0].ToString());
             return CVbValue::Long(1);
         }},
        {"createobject",
         [](CVbScript::Impl& self, Args& a) {
             NeedArgs(a, 1, 2);
             const std::string id = a[0].ToString();
             // The file reader is made here, in any spelling of its name, before the host is
             // asked. It works from the folder of the script.
             if (Lower(id) == "scripting.filesystemobject")
                 return CVbValue::Object(std::make_shared<FileSystemObject>(self.fileFolder));
             std::shared_ptr<IVbObject> object = self.host.CreateObject(id);
             // The host says with a null pointer that it does not know the object, and the script
             // gets error 429, which it can handle.
             if (!object)
                 ThrowVbError(429, "Cannot create the object '" + id + "'");
             return CVbValue::Object(std::move(object));
         }},
        {"executeglobal",
         [](CVbScript::Impl& self, Args& a) {
             NeedArgs(a, 1, 1);
             // Runs inside the current call, but on the globals, so what it defines remains after
             // the procedure that asked for it has ended.
             self.ExecuteGlobal(a[0].ToString());
             return CVbValue();
         }},
        {"vbcrlf",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 0, 0);
             return CVbValue::String("\r\n");
         }},
        {"vblf",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 0, 0);
             return CVbValue::String("\n");
         }},
        {"vbcr",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 0, 0);
             return CVbValue::String("\r");
         }},
        {"vbtab",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 0, 0);
             return CVbValue::String("\t");
         }},
        {"vbnullstring",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 0, 0);
             return CVbValue::String("");
         }},
        {"vbtextcompare",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 0, 0);
             return CVbValue::Long(1);
         }},
        {"vbbinarycompare",
         [](CVbScript::Impl&, Args& a) {
             NeedArgs(a, 0, 0);
             return CVbValue::Long(0);
         }},
    };
    return table;
}

bool CVbScript::Impl::IsCallable(const std::string& name) const
{
    // Tells CallProcedure whether a bare name without a variable stands for a call. Named objects
    // and members of global objects are not looked at here.
    return procedures.count(name) > 0 || Builtins().count(name) > 0;
}

std::optional<CVbValue> CVbScript::Impl::CallBuiltin(const std::string& name, const std::vector<ExprPtr>& exprs)
{
    const auto it = Builtins().find(name);
    // No value means "not a built-in function", and EvalName goes on searching. The arguments are
    // evaluated only after the name is found, so they are not evaluated twice.
    if (it == Builtins().end())
        return std::nullopt;
    Args values = Values(exprs);
    return it->second(*this, values);
}

void CVbScript::Impl::ExecuteGlobal(const std::string& text)
{
    // The same limit that RunScriptFunction puts on a script file, so a text built at run time
    // cannot go round it.
    if (text.size() > kMaxScriptTextBytes)
        ThrowVbError(7, "Out of memory: an executed text of more than " + std::to_string(kMaxScriptTextBytes) +
                            " bytes is not supported");
    std::unique_ptr<Program> program;
    try {
        program = Read(text);
    } catch (SyntaxFault& f) {
        // Turned into an ordinary run-time error, which the calling script can pass over with On
        // Error Resume Next. StopRun is not caught here and goes on to Execute.
        ThrowVbError(1002, "Syntax error in executed text, line " + std::to_string(f.line) + ": " + f.message);
    }
    const Program* p = program.get();
    // Registered before it runs, so its own statements can call its procedures, and kept
    // afterwards because those procedures may be called later. p remains valid since the list
    // takes over the same object.
    Register(std::move(program));
    // The global scope: its own error mode, the globals as its variables.
    Frame frame;
    frame.locals = &globals;
    frames.push_back(&frame);
    try {
        RunBlock(p->body);
    } catch (...) {
        // The frame is a local variable, so its pointer must leave the list before any exception
        // goes on.
        frames.pop_back();
        throw;
    }
    frames.pop_back();
}

CVbScript::CVbScript(IVbHost& host) : m_impl(std::make_unique<Impl>(host, m_lineOffset, m_fileFolder)) {}

// Defined here and not in the class, because destroying the unique_ptr needs the complete type of
// Impl.
CVbScript::~CVbScript() = default;

void CVbScript::AddNamedItem(const std::string& name, std::shared_ptr<IVbObject> item, bool globalMembers)
{
    // The object is still added under its name below, so a script can reach its members both ways.
    // Of two items with the same name EvalName finds the one added first.
    if (globalMembers)
        m_impl->globalMemberItems.push_back(item);
    m_impl->items.emplace_back(Lower(name), std::move(item));
}

// Runs one text from reading to result and lets none of the interpreter's own exceptions out.
// Globals and procedures of earlier texts are still there, so a second call can use what the first
// one defined.
VbRunResult CVbScript::Execute(const std::string& text)
{
    VbRunResult result;
    const auto userLine = [this](int32_t line) { return std::max<int32_t>(1, line - m_lineOffset); };
    std::unique_ptr<Program> program;
    try {
        program = m_impl->Read(text);
    } catch (SyntaxFault& f) {
        result.status = VbRunStatus::SyntaxError;
        result.line = userLine(f.line);
        result.message = "Line " + std::to_string(result.line) + ": " + f.message;
        // Nothing of a refused text was registered or run, so the state is as it was before the
        // call.
        return result;
    } catch (StopRun&) {
        result.status = VbRunStatus::Stopped;
        return result;
    }
    const Program* p = program.get();
    m_impl->Register(std::move(program));
    Frame global;
    global.locals = &m_impl->globals;
    // Replaces the whole list, so the run starts with the global frame alone. Top needs at least
    // one frame from here on.
    m_impl->frames.assign(1, &global);
    try {
        // Global statements run in their order; procedure bodies wait until they are called.
        m_impl->RunBlock(p->body);
    } catch (StopRun&) {
        result.status = VbRunStatus::Stopped;
    } catch (VbError& e) {
        result.status = VbRunStatus::RuntimeError;
        result.errorNumber = e.number;
        // currentLine still points to the statement that failed, also inside a procedure, because
        // CallProcedure does not restore it on an error.
        result.line = userLine(m_impl->currentLine);
        result.message =
            "Line " + std::to_string(result.line) + ": error " + std::to_string(e.number) + ": " + e.description;
    } catch (ExitSignal& e) {
        // An Exit at global level that no loop took. errorNumber is not set, since no script error
        // number belongs to it.
        result.status = VbRunStatus::RuntimeError;
        result.line = userLine(m_impl->currentLine);
        result.message = "Line " + std::to_string(result.line) + ": Exit " + e.what + " outside its block";
    }
    // global ends with this method, and the pointer to it must not stay behind.
    m_impl->frames.clear();
    return result;
}

CVbValue CVbScript::GetGlobal(const std::string& name) const
{
    // Lowered like the names in the text, so the caller may use any spelling. A name never
    // assigned gives an empty value, the same as inside a script.
    const auto it = m_impl->globals.find(Lower(name));
    return it == m_impl->globals.end() ? CVbValue() : it->second->value;
}
