#pragma once
// The platform flags that window sizes depend on. This system always runs with the
// newer shell look: there is no older consumer family to tell apart.

#include <cstdint>

class CPlatformVersionInfo {
public:
    // From a version number laid out as the original platform reported it: major
    // version in the low byte, the consumer-family flag in the top bit; and the
    // version the program declares for itself.
    CPlatformVersionInfo(uint32_t version, double programVersion);

    uint32_t GetVersion() const { return m_version; }
    bool IsConsumerFamily() const { return m_consumerFamily; }
    bool IsVersion4() const { return m_version4; }
    bool HasVersion4ShellLook() const { return m_shellLook; }

private:
    uint32_t m_version;
    bool m_consumerFamily;
    bool m_version4;
    bool m_shellLook;
};

// The one object computed at start-up: version 4.0 with the program declaring 4.0.
const CPlatformVersionInfo& GetPlatformVersionInfo();
