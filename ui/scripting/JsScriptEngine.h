#pragma once
// The JScript engine of the script runner: Qt's JavaScript engine, made on the
// run thread, with the run's `Cad` object. Its members are also global names,
// except String (the language's own): scripts write Cad.String. Errors carry
// `description` and `number` as the scripts expect, and Escape interrupts
// any loop.

#include <memory>

class CHost_Proxy;
class IScriptEngine;

std::unique_ptr<IScriptEngine> MakeJsScriptEngine(CHost_Proxy& host);
