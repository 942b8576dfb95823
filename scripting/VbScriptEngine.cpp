// The VBScript engine of the script runner: our interpreter with the run's
// `Cad` object as its named item (members reached qualified or alone).

#include "scripting/CHost_Proxy.h"
#include "scripting/CScriptRunner.h"
#include "scripting/CVbScript.h"

#include <limits>
#include <utility>

namespace {

constexpr int32_t kWrongArguments = 450;
constexpr int32_t kOverflow = 6;

// Rounds first and checks the range afterwards, so the bounds apply to the rounded number: for 16
// bits, 32767.4 gives 32767, while 32767.5 rounds to the even 32768 and raises overflow. The
// callers' narrowing casts rely on this check to keep the value unchanged.
int64_t WholeIn(const CVbValue& value, int64_t low, int64_t high)
{
    const int64_t n = value.ToLong();
    if (n < low || n > high)
        ThrowVbError(kOverflow, "Overflow");
    return n;
}

// Maps the member names a script uses onto the fields and methods of the host proxy. It keeps no
// values of its own: what a script writes to a property lands in the proxy and is read back from
// there. The proxy is held by reference and must outlive this object.
class CCadVbObject final : public IVbObject {
public:
    explicit CCadVbObject(CHost_Proxy& host) : m_host(host) {}

    // Compares the lower-case name with each member in turn; when none matches it returns false
    // and leaves args and result untouched. The branches are comma expressions, evaluated left to
    // right: the count check, then the host call and the result, then true.
    bool Invoke(const std::string& name, std::vector<CVbValue>& args, CVbValue& result) override
    {
        // Has to run before args is indexed: text, i16 and i32 do no bounds check, so a call with
        // too few arguments must throw here.
        auto want = [&](std::size_t n) {
            if (args.size() != n)
                ThrowVbError(kWrongArguments,
                             "Wrong number of arguments or invalid property assignment: '" + name + "'");
        };
        auto flag = [&](bool b) { result = CVbValue::Bool(b); };
        auto text = [&](std::size_t i) { return args[i].ToString(); };
        auto i16 = [&](std::size_t i) {
            return static_cast<int16_t>(
                WholeIn(args[i], std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
        };
        auto i32 = [&](std::size_t i) {
            return static_cast<int32_t>(
                WholeIn(args[i], std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        };
        CHost_Proxy& h = m_host;
        if (name == "short")
            return want(0), result = CVbValue::Long(h.Short), true;
        if (name == "pointx")
            return want(0), result = CVbValue::Double(h.PointX), true;
        if (name == "pointy")
            return want(0), result = CVbValue::Double(h.PointY), true;
        if (name == "long")
            return want(0), result = CVbValue::Long(h.Long), true;
        if (name == "double")
            return want(0), result = CVbValue::Double(h.Double), true;
        if (name == "string")
            return want(0), result = CVbValue::String(h.String), true;
        if (name == "createactivex")
            return want(1), result = CVbValue::Null(), true;
        // A method with nothing to return sets result to Empty, so no earlier value is left in it.
        if (name == "quitapp")
            return want(0), h.QuitApp(), result = CVbValue(), true;
        if (name == "display")
            return want(1), h.Display(text(0)), result = CVbValue(), true;
        if (name == "sendcommand")
            return want(1), flag(h.SendCommand(text(0))), true;
        if (name == "waituseraction")
            return want(0), flag(h.WaitUserAction()), true;
        if (name == "sendpoint")
            return want(2), flag(h.SendPoint(args[0].ToDouble(), args[1].ToDouble())), true;
        if (name == "senddouble")
            return want(1), flag(h.SendDouble(args[0].ToDouble())), true;
        if (name == "sendlong")
            return want(1), flag(h.SendLong(i32(0))), true;
        if (name == "sendshort")
            return want(1), flag(h.SendShort(i16(0))), true;
        if (name == "getpoint")
            return want(1), flag(h.GetPoint(text(0))), true;
        if (name == "getshort")
            return want(1), flag(h.GetShort(text(0))), true;
        // With a second argument of 40000 the count check passes, but i16 finds it above 32767 and
        // throws overflow, so the host is not called.
        if (name == "getshortdef")
            return want(2), flag(h.GetShortDef(text(0), i16(1))), true;
        if (name == "getlong")
            return want(1), flag(h.GetLong(text(0))), true;
        if (name == "getlongdef")
            return want(2), flag(h.GetLongDef(text(0), i32(1))), true;
        if (name == "getdouble")
            return want(1), flag(h.GetDouble(text(0))), true;
        if (name == "getdoubledef")
            return want(2), flag(h.GetDoubleDef(text(0), args[1].ToDouble())), true;
        if (name == "getstring")
            return want(1), flag(h.GetString(text(0))), true;
        if (name == "getstringdef")
            return want(2), flag(h.GetStringDef(text(0), text(1))), true;
        return false;
    }

    // The value is converted before the field is assigned, so a failed conversion throws and
    // leaves the field as it was. Names that Invoke takes as methods, such as display, return
    // false here.
    bool SetProperty(const std::string& name, const CVbValue& value) override
    {
        CHost_Proxy& h = m_host;
        if (name == "short")
            h.Short = static_cast<int16_t>(
                WholeIn(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
        else if (name == "pointx")
            h.PointX = value.ToDouble();
        else if (name == "pointy")
            h.PointY = value.ToDouble();
        else if (name == "long")
            h.Long = static_cast<int32_t>(
                WholeIn(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        else if (name == "double")
            h.Double = value.ToDouble();
        else if (name == "string")
            h.String = value.ToString();
        else
            return false;
        return true;
    }

private:
    CHost_Proxy& m_host;
};

// Plays two parts: the engine its owner runs and, privately, the host the interpreter calls back.
// CreateObject is not overridden, so program identifiers other than the file reader's are refused
// with error 429.
class CVbScriptEngine final : public IScriptEngine, private IVbHost {
public:
    // The interpreter is given this object as its host, so both live and end together. The item is
    // registered once, with global members: a script may write Cad.Display or just Display.
    explicit CVbScriptEngine(CHost_Proxy& host) : m_host(host), m_vb(*this)
    {
        m_vb.AddNamedItem("Cad", std::make_shared<CCadVbObject>(host), true);
    }

    std::optional<ScriptError> Execute(const ScriptRunText& run) override
    {
        m_vb.SetLineOffset(run.prologueLines);
        m_vb.SetFileFolder(run.folder);
        const VbRunResult result = m_vb.Execute(run.text);
        // Done and Stopped both return no error, so a run the user ended is not reported as a
        // failure.
        if (result.status != VbRunStatus::SyntaxError && result.status != VbRunStatus::RuntimeError)
            return std::nullopt;
        return ScriptError{result.message, "VBScript", result.line, result.errorNumber};
    }

private:
    void MsgBox(const std::string& text) override { m_host.Display(text); }
    bool ShouldStop() override { return m_host.StopRequested(); }

    CHost_Proxy& m_host;
    CVbScript m_vb;
};

}  // namespace

// The engine keeps a reference to host, so host must outlive it.
std::unique_ptr<IScriptEngine> MakeVbScriptEngine(CHost_Proxy& host)
{
    return std::make_unique<CVbScriptEngine>(host);
}
