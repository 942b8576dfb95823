#pragma once
// The layer rules a command meets before it changes the drawing: a command
// that adds entities needs a current layer that takes new ones; one that
// changes, erases or copies the selection needs every selected entity on a
// layer that is not locked (or that takes additions). A refusal is shown in
// a message box and cancels the command. The locked-layer message of a
// command's picks is shown once a command.

#include <cstdint>
#include <string>

class CQVKCurves;
class ICadViewHost;

// What the checks ask of the engine.
class LayerChecksPort {
public:
    virtual ~LayerChecksPort() = default;
    virtual CQVKCurves* GetCurves() const = 0;
    virtual void CancelCommand(int print) = 0;
    virtual std::string LoadString(int id) const = 0;
};

class LayerChecks {
public:
    LayerChecks(ICadViewHost& host, LayerChecksPort& port) : m_host(host), m_port(port) {}
    LayerChecks(const LayerChecks&) = delete;
    LayerChecks& operator=(const LayerChecks&) = delete;

    // Whether the command commandId (started by keyword) may go on with the
    // current layer and the selection; false when refused (and cancelled).
    bool Check(const std::string& keyword, int32_t commandId);
    // Whether the entity curveId is missing or on a locked layer; the first
    // time in a command the user is told.
    bool IsOnLockedLayer(int32_t curveId);
    // A command ended: the locked-layer message is shown again.
    void ArmMessage() { m_messageArmed = true; }
    bool MessageArmed() const { return m_messageArmed; }

private:
    ICadViewHost& m_host;
    LayerChecksPort& m_port;
    bool m_messageArmed = true;
};
