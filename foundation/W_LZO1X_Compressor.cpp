/*
 * Wraps the LZO1X library in an object that takes a compressor and decompressor pair from a fixed
 * table by method number and keeps that method's work memory until release() or destruction.
 * initialise() must succeed first; every other operation then returns false on failure and records
 * the code lastResult() reports. Compression writes straight into the caller's buffer only when it
 * holds compressBound() bytes, otherwise through a temporary buffer, and in-place decompression
 * reuses a scratch buffer kept until release().
 */
#include "foundation/W_LZO1X_Compressor.h"

#include <lzo/lzo1x.h>

#include <cstring>
#include <new>

namespace vxap {

// One row of the method table: the library's compress and decompress functions, the work memory
// size that compressor needs, and whether the decompressor checks bounds.
struct LzoMethodSet {
    lzo_compress_t compress;
    lzo_decompress_t decompress;
    lzo_uint workMemory;
    bool safe;
};

namespace {

// Work memory sizes come from the library's own macros: they scale with the
// pointer size, so on 64-bit systems LZO1X-1 needs 128 KiB rather than 64.
const LzoMethodSet kMethods[W_LZO1X_Compressor::kMethodCount] = {
    { lzo1x_1_compress, lzo1x_decompress, LZO1X_1_MEM_COMPRESS, false },
    { lzo1x_1_compress, lzo1x_decompress_safe, LZO1X_1_MEM_COMPRESS, true },
    { lzo1x_1_compress, lzo1x_decompress, LZO1X_1_MEM_COMPRESS, false },
    { lzo1x_1_compress, lzo1x_decompress_safe, LZO1X_1_MEM_COMPRESS, true },
    { lzo1x_1_11_compress, lzo1x_decompress, LZO1X_1_11_MEM_COMPRESS, false },
    { lzo1x_1_11_compress, lzo1x_decompress_safe, LZO1X_1_11_MEM_COMPRESS, true },
    { lzo1x_1_12_compress, lzo1x_decompress, LZO1X_1_12_MEM_COMPRESS, false },
    { lzo1x_1_12_compress, lzo1x_decompress_safe, LZO1X_1_12_MEM_COMPRESS, true },
    { lzo1x_1_15_compress, lzo1x_decompress, LZO1X_1_15_MEM_COMPRESS, false },
    { lzo1x_1_15_compress, lzo1x_decompress_safe, LZO1X_1_15_MEM_COMPRESS, true },
    { lzo1x_999_compress, lzo1x_decompress, LZO1X_999_MEM_COMPRESS, false },
    { lzo1x_999_compress, lzo1x_decompress_safe, LZO1X_999_MEM_COMPRESS, true },
};

bool libraryReady()
{
    // The function-local static runs lzo_init() once, on the first initialise(); later calls reuse
    // its outcome, failure included.
    static const bool ready = (lzo_init() == LZO_E_OK);
    return ready;
}

std::unique_ptr<unsigned char[]> tryAllocate(std::size_t size)
{
    // nothrow new yields null on allocation failure, which callers report as kResultOutOfMemory; a
    // zero size is raised to one byte.
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
}

const unsigned char* bytes(const char* p)
{
    return reinterpret_cast<const unsigned char*>(p);
}

unsigned char* bytes(char* p)
{
    return reinterpret_cast<unsigned char*>(p);
}

} // namespace

W_LZO1X_Compressor::~W_LZO1X_Compressor() = default;

bool W_LZO1X_Compressor::initialise(int method)
{
    // Releasing first means a failure below leaves the object released with m_set null, not
    // holding its previous method.
    release();
    if (method < 0 || method >= kMethodCount)
        return fail(kResultInvalidArgument);
    if (!libraryReady())
        return fail(LZO_E_ERROR);
    const LzoMethodSet& set = kMethods[method];
    m_workMemory = tryAllocate(set.workMemory);
    if (!m_workMemory)
        return fail(kResultOutOfMemory);
    m_set = &set;
    m_method = method;
    m_lastResult = kResultOk;
    return true;
}

void W_LZO1X_Compressor::release()
{
    m_set = nullptr;
    m_method = -1;
    m_workMemory.reset();
    m_scratch.reset();
    m_scratchSize = 0;
    m_lastResult = kResultNotInitialised;
}

bool W_LZO1X_Compressor::hasSafeDecompressor() const
{
    return m_set && m_set->safe;
}

long long W_LZO1X_Compressor::compressBound(int length)
{
    if (length < 0)
        return -1;
    const long long n = length;
    // Example: 1000 bytes give 1000 + 62 + 64 + 3 = 1129; long long keeps an INT_MAX length from
    // overflowing.
    return n + n / 16 + 64 + 3;
}

bool W_LZO1X_Compressor::fail(int code)
{
    m_lastResult = code;
    return false;
}

bool W_LZO1X_Compressor::ensureScratch(int size)
{
    // The buffer only grows: a request it already covers reuses it, and a larger one replaces it
    // without keeping the old contents.
    if (m_scratch && m_scratchSize >= size)
        return true;
    m_scratch = tryAllocate(static_cast<std::size_t>(size));
    m_scratchSize = m_scratch ? size : 0;
    return m_scratch != nullptr;
}

// The compressors write without any bound, so they only ever write into a
// buffer of the worst-case size.
bool W_LZO1X_Compressor::compressToTemporary(
    const char* source, int length, std::unique_ptr<unsigned char[]>& temporary, int* produced)
{
    temporary = tryAllocate(static_cast<std::size_t>(compressBound(length)));
    if (!temporary)
        return fail(kResultOutOfMemory);
    lzo_uint out = 0;
    const int result
        = m_set->compress(bytes(source), static_cast<lzo_uint>(length), temporary.get(), &out, m_workMemory.get());
    if (result != LZO_E_OK)
        return fail(result);
    *produced = static_cast<int>(out);
    return true;
}

bool W_LZO1X_Compressor::compress(char* source, int length, char* destination, int* destinationLength)
{
    if (!m_set)
        return fail(kResultNotInitialised);
    if (!source || length < 0 || !destinationLength || (destination && *destinationLength < 0))
        return fail(kResultInvalidArgument);

    // A destination of the worst-case size can take the output directly, so this path skips the
    // temporary buffer and the copy.
    if (destination && *destinationLength >= compressBound(length)) {
        lzo_uint out = 0;
        const int result = m_set->compress(
            bytes(source), static_cast<lzo_uint>(length), bytes(destination), &out, m_workMemory.get());
        if (result != LZO_E_OK)
            return fail(result);
        *destinationLength = static_cast<int>(out);
        m_lastResult = kResultOk;
        return true;
    }

    std::unique_ptr<unsigned char[]> temporary;
    int produced = 0;
    if (!compressToTemporary(source, length, temporary, &produced))
        return false;
    // Example: 100 bytes compressing to 120 fail with kResultNotShorter, leaving the source as it
    // was; compressing to 40 copies those 40 bytes over its start.
    if (destination) {
        if (produced > *destinationLength)
            return fail(kResultOutputOverrun);
        std::memcpy(destination, temporary.get(), static_cast<std::size_t>(produced));
    } else {
        if (produced >= length)
            return fail(kResultNotShorter);
        std::memcpy(source, temporary.get(), static_cast<std::size_t>(produced));
    }
    *destinationLength = produced;
    m_lastResult = kResultOk;
    return true;
}

bool W_LZO1X_Compressor::decompress(char* source, int length, char* destination, int* destinationLength)
{
    if (!m_set)
        return fail(kResultNotInitialised);
    // Empty input is reported as an input overrun before the argument checks, the code the library
    // gives for truncated data.
    if (length == 0)
        return fail(kResultInputOverrun);
    if (!source || length < 0 || !destinationLength || *destinationLength < 0)
        return fail(kResultInvalidArgument);

    const int capacity = *destinationLength;
    unsigned char* output = bytes(destination);
    // Without a destination the output goes to the scratch buffer, sized to the stated capacity,
    // and is copied back over the source once decompression succeeds.
    if (!output) {
        if (!ensureScratch(capacity))
            return fail(kResultOutOfMemory);
        output = m_scratch.get();
    }
    lzo_uint out = static_cast<lzo_uint>(capacity);
    const int result = m_set->decompress(bytes(source), static_cast<lzo_uint>(length), output, &out, nullptr);
    if (result != LZO_E_OK)
        return fail(result);
    if (!destination)
        std::memcpy(source, output, out);
    *destinationLength = static_cast<int>(out);
    m_lastResult = kResultOk;
    return true;
}

bool W_LZO1X_Compressor::decompressSafe(const char* source, int length, char* destination, int* destinationLength)
{
    if (!m_set)
        return fail(kResultNotInitialised);
    if (length == 0)
        return fail(kResultInputOverrun);
    if (!source || length < 0 || !destination || !destinationLength || *destinationLength < 0)
        return fail(kResultInvalidArgument);

    lzo_uint out = static_cast<lzo_uint>(*destinationLength);
    // Calls lzo1x_decompress_safe directly instead of m_set->decompress, so bounds are checked
    // even for a plain method; no work memory is passed.
    const int result
        = lzo1x_decompress_safe(bytes(source), static_cast<lzo_uint>(length), bytes(destination), &out, nullptr);
    if (result != LZO_E_OK)
        return fail(result);
    *destinationLength = static_cast<int>(out);
    m_lastResult = kResultOk;
    return true;
}

} // namespace vxap
