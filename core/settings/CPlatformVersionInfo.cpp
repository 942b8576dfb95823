/*
 * Splits a packed version number into flags once, at construction, and hands out one shared
 * object.
 */
#include "core/settings/CPlatformVersionInfo.h"

namespace {

constexpr uint32_t kConsumerFamilyBit = 0x80000000u;
constexpr uint32_t kMajorVersionMask = 0xFFu;
constexpr uint32_t kShellLookMajor = 4;
constexpr double kShellLookProgramVersion = 4.0;

}  // namespace

// m_shellLook is computed from m_version4, so m_version4 must stay declared before it in the
// class.
CPlatformVersionInfo::CPlatformVersionInfo(uint32_t version, double programVersion)
    : m_version(version), m_consumerFamily((version & kConsumerFamilyBit) != 0),
      m_version4((version & kMajorVersionMask) >= kShellLookMajor),
      m_shellLook(m_version4 && programVersion >= kShellLookProgramVersion)
{
}

const CPlatformVersionInfo& GetPlatformVersionInfo()
{
    static const CPlatformVersionInfo info(kShellLookMajor, kShellLookProgramVersion);
    return info;
}
