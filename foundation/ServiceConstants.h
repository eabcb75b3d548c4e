#pragma once
// Values the client shares with the service and with its own stored files.
// The simulated service includes this header too, so both sides agree.

#include <QtGlobal>

#include <cstddef>

namespace vxap {

// The client's protocol version, compared as a decimal number with the
// thresholds below.
inline constexpr char kClientVersion[] = "2.2196";
inline constexpr double kVersionPlainPayloads = 1.04; // at or below: payloads are not compressed
inline constexpr double kVersionLzoPayloads = 1.21; // at or above: non-zlib payloads are LZO1X

// Buffer sizes of the receive side and the request side.
inline constexpr int kPayloadCapacity = 140000; // RecvRing, FramePayload, decompressed output
inline constexpr int kRequestCapacity = 60000; // RequestBuffer, PackScratch

// Identity of the installation.
inline constexpr char kProductName[] = "VxAP";
inline constexpr char kSettingsOrganization[] = "QVR";
inline constexpr char kSettingsApplication[] = "vxap";
inline constexpr char kRegistryRoot[] = "Software\\QVR\\VxAP_RB";
inline constexpr char kSingleInstanceName[] = "QvrVxApRB";
inline constexpr char kWorkDirSimplified[] = "QVRVX_CN"; // under the home folder
inline constexpr char kWorkDirTraditional[] = "QVRVX_TW"; // under the home folder

// Main connection scrambling. Received bytes: ((b ^ kRxXorKey) - kRxSubtrahend);
// sent bytes: ((b + kTxAddend) ^ kTxXorKey); all modulo 256.
inline constexpr unsigned char kRxXorKey = 0x5A;
inline constexpr unsigned char kRxSubtrahend = 0x27;
inline constexpr unsigned char kTxAddend = 0x3D;
inline constexpr unsigned char kTxXorKey = 0xA6;

// Saved data files: each byte stored as ((b + kFileAddend) ^ kFileXorKey).
inline constexpr unsigned char kFileAddend = 0x1B;
inline constexpr unsigned char kFileXorKey = 0x6C;

// Stored values: the service domains ("Connect_1", "Connect_2") and the
// remembered server address ("SIP", "SPORT"), each byte (b + add) ^ xor.
inline constexpr unsigned char kDomainAddend = 0x11;
inline constexpr unsigned char kDomainXorKey = 0x47;
inline constexpr unsigned char kAddressAddend = 0x29;
inline constexpr unsigned char kAddressXorKey = 0x93;

// Frame layout of the market-data stream.
inline constexpr unsigned char kFrameMarker = 8;
inline constexpr unsigned char kFrameTypeOffset = 24;
inline constexpr int kMaxFrameLength = 32767;

// Request classes.
inline constexpr unsigned char kRequestClassMain = 7;
inline constexpr unsigned char kRequestClassPacked = 6;

// The brand tag: prefix of the login body and of the configuration keys.
inline constexpr char kBrandTag[] = "RB";

// Market-data ports; the address list alternates between them.
inline constexpr quint16 kPortHttp = 80;
inline constexpr quint16 kPortService = 18543;

// Built-in service domains and the prefixes a stored domain must start with.
inline constexpr char kDefaultDomain1[] = "vxap-quote.example.net";
inline constexpr char kDefaultDomain2[] = "vxap-data.example.net";
inline constexpr const char* kServiceDomainPrefixes[] = { "vxap-" };

// The strategy ranking service. Frames the client sends are scrambled
// ((b + kRankingTxAddend) ^ kRankingTxXorKey); its replies are descrambled
// with the main connection's receive pair. The host comes with the login
// ("Background_Job_Host"); until then the service's fixed host.
inline constexpr unsigned char kRankingTxAddend = 0x53;
inline constexpr unsigned char kRankingTxXorKey = 0xC9;
inline constexpr quint16 kRankingPort = 32111;
inline constexpr char kRankingDefaultHost[] = "vxap-data.example.net";

} // namespace vxap
