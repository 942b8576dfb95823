#include "ui/scripting/JsScriptEngine.h"

#include "scripting/CHost_Proxy.h"
#include "scripting/CScriptRunner.h"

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
constexpr int32_t kThrown = 5022;

class CCadJsObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Short READ GetShortValue WRITE SetShortValue)
    Q_PROPERTY(double PointX READ GetPointX WRITE SetPointX)
    Q_PROPERTY(double PointY READ GetPointY WRITE SetPointY)
    Q_PROPERTY(int Long READ GetLongValue WRITE SetLongValue)
    Q_PROPERTY(double Double READ GetDoubleValue WRITE SetDoubleValue)
    Q_PROPERTY(QString String READ GetStringValue WRITE SetStringValue)

public:
    explicit CCadJsObject(CHost_Proxy& host) : m_host(host) {}

    int GetShortValue() const { return m_host.Short; }
    void SetShortValue(int v) { m_host.Short = static_cast<int16_t>(v); }
    double GetPointX() const { return m_host.PointX; }
    void SetPointX(double v) { m_host.PointX = v; }
    double GetPointY() const { return m_host.PointY; }
    void SetPointY(double v) { m_host.PointY = v; }
    int GetLongValue() const { return m_host.Long; }
    void SetLongValue(int v) { m_host.Long = v; }
    double GetDoubleValue() const { return m_host.Double; }
    void SetDoubleValue(double v) { m_host.Double = v; }
    QString GetStringValue() const { return QString::fromStdString(m_host.String); }
    void SetStringValue(const QString& v) { m_host.String = v.toStdString(); }

    Q_INVOKABLE QJSValue CreateActiveX(const QString&) { return QJSValue(QJSValue::NullValue); }
    Q_INVOKABLE void QuitApp() { m_host.QuitApp(); }
    Q_INVOKABLE void Display(const QJSValue& value)
    {
        m_host.Display(value.isBool()                          ? (value.toBool() ? "True" : "False")
                       : value.isUndefined() || value.isNull() ? std::string()
                                                               : value.toString().toStdString());
    }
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
    // The file's text; an undefined value when it cannot be read.
    Q_INVOKABLE QJSValue Read(const QString& name)
    {
        std::filesystem::path path(name.toStdString());
        if (path.is_relative())
            path = m_folder / path;
        QFile file(QString::fromStdString(path.string()));
        if (!file.open(QIODevice::ReadOnly))
            return QJSValue(QJSValue::UndefinedValue);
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

class CJsScriptEngine final : public IScriptEngine {
public:
    explicit CJsScriptEngine(CHost_Proxy& host) : m_host(host) {}
    ~CJsScriptEngine() override { m_host.SetInterrupter(nullptr); }

    std::optional<ScriptError> Execute(const ScriptRunText& run) override
    {
        QJSEngine engine;
        CCadJsObject cad(m_host);
        CJsFiles files(run.folder);
        m_host.SetInterrupter([&engine] { engine.setInterrupted(true); });
        if (m_host.StopRequested())
            engine.setInterrupted(true);
        engine.globalObject().setProperty("Cad", engine.newQObject(&cad));
        engine.globalObject().setProperty("__files", engine.newQObject(&files));
        QJSEngine::setObjectOwnership(&cad, QJSEngine::CppOwnership);
        QJSEngine::setObjectOwnership(&files, QJSEngine::CppOwnership);
        engine.evaluate(QString::fromLatin1(kSetup).arg(kSyntaxError).arg(kUndefined).arg(kTypeError).arg(kThrown));
        const QJSValue result = engine.evaluate(QString::fromStdString(run.text), QStringLiteral("script"), 1);
        m_host.SetInterrupter(nullptr);
        if (!result.isError() || m_host.StopRequested())
            return std::nullopt;
        ScriptError error;
        error.description = result.property("message").toString().toStdString();
        error.source = "JScript";
        error.line = std::max(0, result.property("lineNumber").toInt() - run.prologueLines);
        error.number = result.property("number").toInt();
        return error;
    }

private:
    CHost_Proxy& m_host;
};

}  // namespace

std::unique_ptr<IScriptEngine> MakeJsScriptEngine(CHost_Proxy& host)
{
    return std::make_unique<CJsScriptEngine>(host);
}

#include "JsScriptEngine.moc"
