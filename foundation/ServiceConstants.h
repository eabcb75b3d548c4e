#pragma once
// Values the client shares with the service and with its own stored files.
// The simulated service includes this header too, so both sides agree.

#include <cstddef>

namespace vxap {

// The client's protocol version, compared as a decimal number with the
// thresholds below.
inline constexpr char kClientVersion[] = "2.2196";
inline constexpr double kVersionPlainPayloads = 1.04;  // at or below: payloads are not compressed
inline constexpr double kVersionLzoPayloads = 1.21;    // at or above: non-zlib payloads are LZO1X

// Buffer sizes of the receive side and the request side.
inline constexpr int kPayloadCapacity = 140000;  // RecvRing, FramePayload, decompressed output
inline constexpr int kRequestCapacity = 60000;   // RequestBuffer, PackScratch

// Identity of the installation.
inline constexpr char kProductName[] = "VxAP";
inline constexpr char kSettingsOrganization[] = "QVR";
inline constexpr char kSettingsApplication[] = "vxap";
inline constexpr char kRegistryRoot[] = "Software\\QVR\\VxAP_RB";
inline constexpr char kSingleInstanceName[] = "QvrVxApRB";
inline constexpr char kWorkDirSimplified[] = "QVRVX_CN";   // under the home folder
inline constexpr char kWorkDirTraditional[] = "QVRVX_TW";  // under the home folder

}  // namespace vxap
