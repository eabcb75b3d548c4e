// Arbitrary type 28 payloads: a block is taken only whole (4560 bytes or
// more), and every slot then reads within its 256 bytes.

#include "feed/core/ScreeningConditions.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vxap::UserDataBlock block;
    const int length = size > 1'000'000 ? 1'000'000 : int(size);
    const bool taken = block.apply(reinterpret_cast<const char*>(data), length);
    if (taken != (length >= vxap::UserDataBlock::kSize))
        __builtin_trap();
    for (int slot = 0; slot < vxap::UserDataBlock::kSlotCount; ++slot) {
        const QByteArray text = block.slot(slot);
        if (text.size() > vxap::UserDataBlock::kSlotSize || text.contains('\0'))
            __builtin_trap();
        // Stored back, a slot reads the same (cut to 255 bytes).
        block.setSlot(slot, text);
        if (block.slot(slot) != text.left(vxap::UserDataBlock::kSlotSize - 1))
            __builtin_trap();
    }
    if (block.bytes().size() != vxap::UserDataBlock::kSize)
        __builtin_trap();
    return 0;
}
