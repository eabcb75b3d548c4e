// Arbitrary type 252 payloads: reading stays within the payload (up to its
// first zero byte), and every record read holds no separator of its own.

#include "feed/core/ScreeningConditions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int length = size > 1'000'000 ? 1'000'000 : int(size);
    const auto records = vxap::parseReferenceConditions(reinterpret_cast<const char*>(data), length);
    if (records.size() > size_t(length))
        __builtin_trap();
    for (const vxap::SERCH_CONDITION_CONTENT& r : records) {
        for (const QByteArray* field : { &r.condition, &r.description }) {
            if (field->contains(';') || field->contains(' ') || field->contains('\0'))
                __builtin_trap();
        }
    }
    return 0;
}
