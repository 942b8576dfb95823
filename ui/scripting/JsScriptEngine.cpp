/*
 * Runs a script in a fresh QJSEngine and turns an uncaught error into a ScriptError with a number,
 * a text and a line. Two objects are placed in the script's global scope: one forwards properties
 * and calls to the host, the other reads files. Two pieces of script run before the user's text;
 * they give the host's members global names and make long array operations stoppable. While a run
 * lasts, the host holds a callback that interrupts the engine, and it has to be taken back before
 * the engine goes away.
 */
#include "ui/scripting/JsScriptEngine.h"

#include "scripting/CHost_Proxy.h"
#include "scripting/CScriptRunner.h"
#include "scripting/ScriptLimits.h"

#include <QFile>
#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

// Error numbers of the script language for the engine's error kinds.
constexpr int32_t kSyntaxError = 1002;
constexpr int32_t kUndefined = 5009;
constexpr int32_t kTypeError = 5002;
// The fallback for errors of no kind named above, such as a plain Error or a RangeError.
constexpr int32_t kThrown = 5022;

// The script sees this as Cad, and kSetup adds global functions that call its methods. A name in
// the members list of kSetup must match an invokable method here, as it is looked up at the time
// of the call.
class CCadJsObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Short READ GetShortValue WRITE SetShortValue)
    Q_PROPERTY(double PointX READ GetPointX WRITE SetPointX)
    Q_PROPERTY(double PointY READ GetPointY WRITE SetPointY)
    Q_PROPERTY(int Long READ GetLongValue WRITE SetLongValue)
    Q_PROPERTY(double Double READ GetDoubleValue WRITE SetDoubleValue)
    Q_PROPERTY(QString String READ GetStringValue WRITE SetStringValue)

public:
    // The properties keep nothing here; they read and write the host's fields directly, so both
    // sides see a change at once.
    explicit CCadJsObject(CHost_Proxy& host) : m_host(host) {}

    int GetShortValue() const { return m_host.Short; }
    // The script's number arrives as an int and only its low 16 bits are kept: 40000 is stored as
    // -25536. SendShort and the default of GetShortDef are narrowed the same way.
    void SetShortValue(int v) { m_host.Short = static_cast<int16_t>(v); }
    double GetPointX() const { return m_host.PointX; }
    void SetPointX(double v) { m_host.PointX = v; }
    double GetPointY() const { return m_host.PointY; }
    void SetPointY(double v) { m_host.PointY = v; }
    int GetLongValue() const { return m_host.Long; }
    void SetLongValue(int v) { m_host.Long = v; }
    double GetDoubleValue() const { return m_host.Double; }
    void SetDoubleValue(double v) { m_host.Double = v; }
    // Reached only as Cad.String. The other five properties also get global names in kSetup, but a
    // global of this name would replace the language's own String, which kSetup itself calls.
    QString GetStringValue() const { return QString::fromStdString(m_host.String); }
    void SetStringValue(const QString& v) { m_host.String = v.toStdString(); }

    // Gives null for any name. The file object is created through the ActiveXObject constructor in
    // kSetup, not through here.
    Q_INVOKABLE QJSValue CreateActiveX(const QString&) { return QJSValue(QJSValue::NullValue); }
    Q_INVOKABLE void QuitApp() { m_host.QuitApp(); }
    Q_INVOKABLE void Display(const QJSValue& value)
    {
        // Booleans are tested first because toString would give them in lower case. Undefined and
        // null become an empty text, where toString would spell out the words.
        m_host.Display(value.isBool()                          ? (value.toBool() ? "True" : "False")
                       : value.isUndefined() || value.isNull() ? std::string()
                                                               : value.toString().toStdString());
    }
    // The calls from here on pass text as UTF-8 and hand the host's bool back unchanged. The bool
    // is all that a Get method returns, so a script has to look to the properties for a value.
    Q_INVOKABLE bool SendCommand(const QString& c) { return m_host.SendCommand(c.toStdString()); }
    Q_INVOKABLE bool WaitUserAction() { return m_host.WaitUserAction(); }
    Q_INVOKABLE bool SendPoint(double x, double y) { return m_host.SendPoint(x, y); }
    Q_INVOKABLE bool SendDouble(double v) { return m_host.SendDouble(v); }
    Q_INVOKABLE bool SendLong(int v) { return m_host.SendLong(v); }
    Q_INVOKABLE bool SendShort(int v) { return m_host.SendShort(static_cast<int16_t>(v)); }
    Q_INVOKABLE bool GetPoint(const QString& r) { return m_host.GetPoint(r.toStdString()); }
    Q_INVOKABLE bool GetShort(const QString& r) { return m_host.GetShort(r.toStdString()); }
    Q_INVOKABLE bool GetShortDef(const QString& r, int d)
    {
        return m_host.GetShortDef(r.toStdString(), static_cast<int16_t>(d));
    }
    Q_INVOKABLE bool GetLong(const QString& r) { return m_host.GetLong(r.toStdString()); }
    Q_INVOKABLE bool GetLongDef(const QString& r, int d) { return m_host.GetLongDef(r.toStdString(), d); }
    Q_INVOKABLE bool GetDouble(const QString& r) { return m_host.GetDouble(r.toStdString()); }
    Q_INVOKABLE bool GetDoubleDef(const QString& r, double d) { return m_host.GetDoubleDef(r.toStdString(), d); }
    Q_INVOKABLE bool GetString(const QString& r) { return m_host.GetString(r.toStdString()); }
    Q_INVOKABLE bool GetStringDef(const QString& r, const QString& d)
    {
        return m_host.GetStringDef(r.toStdString(), d.toStdString());
    }

private:
    CHost_Proxy& m_host;
};

// The read-only file reader behind "Scripting.FileSystemObject": relative
// names from the macro folder.
class CJsFiles : public QObject {
    Q_OBJECT
public:
    explicit CJsFiles(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    // The file's text; an undefined value when it cannot be read, null when
    // it is larger than a script may read.
    Q_INVOKABLE QJSValue Read(const QString& name)
    {
        std::filesystem::path path(name.toStdString());
        // A relative name is joined to the folder of the run, so the result does not depend on the
        // process's current directory.
        if (path.is_relative())
            path = m_folder / path;
        QFile file(QString::fromStdString(path.string()));
        // The two special values must stay distinct, because kSetup tells them apart with === and
        // throws different errors: undefined becomes "File not found" with 53, null becomes "Out
        // of memory" with 7.
        if (!file.open(QIODevice::ReadOnly))
            return QJSValue(QJSValue::UndefinedValue);
        // The size is checked before readAll, so a file over the limit is never loaded into
        // memory.
        if (file.size() > static_cast<qint64>(kMaxScriptReadBytes))
            return QJSValue(QJSValue::NullValue);
        return QJSValue(QString::fromUtf8(file.readAll()));
    }

private:
    std::filesystem::path m_folder;
};

// Run before the script: the global names, the errors' description and
// number, and the file object.
const char* const kSetup = R"JS(
(function (g) {
  var members = ["CreateActiveX", "QuitApp", "Display", "SendCommand", "WaitUserAction", "SendPoint",
                 "SendDouble", "SendLong", "SendShort", "GetPoint", "GetShort", "GetShortDef", "GetLong",
                 "GetLongDef", "GetDouble", "GetDoubleDef", "GetString", "GetStringDef"];
  members.forEach(function (m) { g[m] = function () { return Cad[m].apply(Cad, arguments); }; });
  ["Short", "PointX", "PointY", "Long", "Double"].forEach(function (p) {
    Object.defineProperty(g, p, { get: function () { return Cad[p]; }, set: function (v) { Cad[p] = v; } });
  });
  function code(e) {
    if (e instanceof SyntaxError) return %1;
    if (e instanceof ReferenceError) return %2;
    if (e instanceof TypeError) return %3;
    return %4;
  }
  Object.defineProperty(Error.prototype, "description", { get: function () { return this.message; } });
  Object.defineProperty(Error.prototype, "number", {
    get: function () { return (this._number !== undefined) ? this._number : ((0x800A0000 | code(this)) | 0); },
    set: function (v) { this._number = v; }
  });
  g.ActiveXObject = function (progId) {
    if (String(progId).toLowerCase() !== "scripting.filesystemobject") {
      var e = new Error("Automation server can't create object");
      e.number = (0x800A0000 | 429) | 0;
      throw e;
    }
    this.OpenTextFile = function (name, mode) {
      if (mode !== undefined && mode !== 1) {
        var e = new Error("Bad file mode");
        e.number = (0x800A0000 | 54) | 0;
        throw e;
      }
      var text = __files.Read(String(name));
      if (text === null) {
        var e3 = new Error("Out of memory: the file " + String(name) + " is too large to read");
        e3.number = (0x800A0000 | 7) | 0;
        throw e3;
      }
      if (text === undefined) {
        var e2 = new Error("File not found");
        e2.number = (0x800A0000 | 53) | 0;
        throw e2;
      }
      return { ReadAll: function () { return text; }, Close: function () {} };
    };
  };
})(this);
)JS";

// Run before the script: the built-ins of arrays that loop over the whole
// length without running any script code between elements cannot be
// interrupted (new Array(2000000000).fill(0) ran on after Escape). Past a
// length they run as loops of the language, which the interrupt stops.
const char* const kInterruptibleArrays = R"JS(
(function () {
  "use strict";
  // Up to this length the built-ins run as they are (their loop over holes
  // ends in well under a second); longer arrays take the loops below.
  var kLarge = 4194304;
  // Elements the built-in fill writes between two checks.
  var kChunk = 65536;
  var kMaxLength = 9007199254740991;
  var AP = Array.prototype;
  function toLength(o) {
    var n = Number(o.length);
    n = n > 0 ? Math.floor(n) : 0;
    return n < kMaxLength ? n : kMaxLength;
  }
  function relative(v, n, whenUndefined) {
    if (v === undefined) return whenUndefined;
    var r = Math.trunc(Number(v)) || 0;
    return r < 0 ? Math.max(n + r, 0) : Math.min(r, n);
  }
  function callable(f) {
    if (typeof f !== "function") throw new TypeError(String(f) + " is not a function");
  }
  function guard(name, large) {
    var own = AP[name];
    var wrapper = function () {
      if (this === null || this === undefined) return own.apply(this, arguments);
      var o = Object(this);
      var n = toLength(o);
      if (n <= kLarge) return own.apply(this, arguments);
      return large.call(o, own, n, arguments);
    };
    Object.defineProperty(wrapper, "length", { value: own.length });
    Object.defineProperty(wrapper, "name", { value: own.name });
    Object.defineProperty(AP, name, { value: wrapper, writable: true, configurable: true, enumerable: false });
  }
  guard("fill", function (own, n, a) {
    var k = relative(a[1], n, 0), end = relative(a[2], n, n);
    while (k < end) {
      var stop = Math.min(end, k + kChunk);
      own.call(this, a[0], k, stop);
      k = stop;
    }
    return this;
  });
  guard("includes", function (own, n, a) {
    var x = a[0];
    // The built-in indexOf skips holes and can be stopped; only undefined
    // (which a hole reads as) and NaN need the loop.
    if (x === x && x !== undefined) return AP.indexOf.call(this, x, a[1]) !== -1;
    for (var k = relative(a[1], n, 0); k < n; ++k) {
      var e = this[k];
      if (e === x || (x !== x && e !== e)) return true;
    }
    return false;
  });
  guard("forEach", function (own, n, a) {
    callable(a[0]);
    for (var k = 0; k < n; ++k)
      if (k in this) a[0].call(a[1], this[k], k, this);
  });
  guard("map", function (own, n, a) {
    callable(a[0]);
    var r = new Array(n);
    for (var k = 0; k < n; ++k)
      if (k in this) r[k] = a[0].call(a[1], this[k], k, this);
    return r;
  });
  guard("filter", function (own, n, a) {
    callable(a[0]);
    var r = [];
    for (var k = 0; k < n; ++k)
      if (k in this) {
        var v = this[k];
        if (a[0].call(a[1], v, k, this)) r.push(v);
      }
    return r;
  });
  guard("some", function (own, n, a) {
    callable(a[0]);
    for (var k = 0; k < n; ++k)
      if (k in this && a[0].call(a[1], this[k], k, this)) return true;
    return false;
  });
  guard("every", function (own, n, a) {
    callable(a[0]);
    for (var k = 0; k < n; ++k)
      if (k in this && !a[0].call(a[1], this[k], k, this)) return false;
    return true;
  });
  function reduceFrom(o, a, k, end, step) {
    callable(a[0]);
    var acc;
    if (a.length > 1) {
      acc = a[1];
    } else {
      while (k !== end && !(k in o)) k += step;
      if (k === end) throw new TypeError("Reduce of empty array with no initial value");
      acc = o[k];
      k += step;
    }
    for (; k !== end; k += step)
      if (k in o) acc = a[0].call(undefined, acc, o[k], k, o);
    return acc;
  }
  guard("reduce", function (own, n, a) { return reduceFrom(this, a, 0, n, 1); });
  guard("reduceRight", function (own, n, a) { return reduceFrom(this, a, n - 1, -1, -1); });
  guard("toLocaleString", function (own, n, a) {
    var r = "";
    for (var k = 0; k < n; ++k) {
      if (k > 0) r += ",";
      var e = this[k];
      if (e !== undefined && e !== null) r += e.toLocaleString();
    }
    return r;
  });
  guard("concat", function (own, n, a) {
    var r = [], at = 0;
    var items = [this].concat(Array.prototype.slice.call(a));
    for (var i = 0; i < items.length; ++i) {
      var e = items[i];
      var spread = false;
      if (e !== null && (typeof e === "object" || typeof e === "function")) {
        var mark = e[Symbol.isConcatSpreadable];
        spread = mark !== undefined ? !!mark : Array.isArray(e);
      }
      if (!spread) { r[at++] = e; continue; }
      var len = toLength(e);
      for (var k = 0; k < len; ++k, ++at)
        if (k in e) r[at] = e[k];
    }
    r.length = at;
    return r;
  });
})();
)JS";

// Holds only the host between runs. Everything that belongs to the script is local to Execute, so
// globals set by one script are gone in the next.
class CJsScriptEngine final : public IScriptEngine {
public:
    explicit CJsScriptEngine(CHost_Proxy& host) : m_host(host) {}
    // Execute clears the callback itself on its normal path; this also covers a run left by an
    // exception, after which the callback would refer to a destroyed engine.
    ~CJsScriptEngine() override { m_host.SetInterrupter(nullptr); }

    std::optional<ScriptError> Execute(const ScriptRunText& run) override
    {
        // Declared first and so destroyed last: the two objects below go before the engine that
        // has wrapped them.
        QJSEngine engine;
        CCadJsObject cad(m_host);
        CJsFiles files(run.folder);
        // The callback holds a reference to a local engine, so it is valid only until Execute
        // returns.
        m_host.SetInterrupter([&engine] { engine.setInterrupted(true); });
        // Asked after the callback is in place: a stop requested earlier had no callback to reach
        // this engine and would otherwise be lost.
        if (m_host.StopRequested())
            engine.setInterrupted(true);
        engine.globalObject().setProperty("Cad", engine.newQObject(&cad));
        engine.globalObject().setProperty("__files", engine.newQObject(&files));
        // Both objects live on the stack and have no parent. The engine would otherwise count them
        // as its own and delete them when it collects garbage.
        QJSEngine::setObjectOwnership(&cad, QJSEngine::CppOwnership);
        QJSEngine::setObjectOwnership(&files, QJSEngine::CppOwnership);
        // Must run before the user's text, which then finds the wrapped array methods. Arrays of
        // up to 4194304 elements still use the built-ins. A fill of 5000000 elements is done in 77
        // calls of at most 65536 each, and the engine can stop between two of them.
        engine.evaluate(QString::fromLatin1(kInterruptibleArrays));
        // Each arg() replaces the lowest placeholder left, so the order here must match %1 to %4
        // in the function code() of kSetup. A syntax error thus gets 0x800A0000 | 1002, and the
        // final | 0 makes that the signed number -2146827286.
        engine.evaluate(QString::fromLatin1(kSetup).arg(kSyntaxError).arg(kUndefined).arg(kTypeError).arg(kThrown));
        const QJSValue result = engine.evaluate(QString::fromStdString(run.text), QStringLiteral("script"), 1);
        // Cleared right after the script ends, so that a late stop request cannot touch the engine
        // while the result is read or after it is gone.
        m_host.SetInterrupter(nullptr);
        // An interrupted script also ends in an error value, but a stop that was asked for is not
        // reported as a failure of the script.
        if (!result.isError() || m_host.StopRequested())
            return std::nullopt;
        ScriptError error;
        error.description = result.property("message").toString().toStdString();
        error.source = "JScript";
        error.line = std::max(0, result.property("lineNumber").toInt() - run.prologueLines);
        // Read through the getter that kSetup puts on Error.prototype, so a number the script has
        // set itself wins over the one derived from the error's kind. A failed ActiveXObject, for
        // example, gives -2146827859, from 0x800A0000 | 429.
        error.number = result.property("number").toInt();
        return error;
    }

private:
    CHost_Proxy& m_host;
};

}  // namespace

// The engine keeps a reference to the host and calls it once more in its destructor, so the host
// must outlive the returned object.
std::unique_ptr<IScriptEngine> MakeJsScriptEngine(CHost_Proxy& host)
{
    return std::make_unique<CJsScriptEngine>(host);
}

#include "JsScriptEngine.moc"
