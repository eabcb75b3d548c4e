#pragma once
// The LZO1X wrapper object: one compressor/decompressor pair chosen by a
// method number, with its work memory held for the object's lifetime.
//
// Safety: the "plain" decompressors (even method numbers) do no bounds
// checking at all and must only ever see data this process produced itself.
// Everything that arrives from the network goes through decompressSafe(),
// which always uses the bounds-checked LZO1X decompressor whatever the
// method; Decompress() in PayloadCodec.h does exactly that.

#include <memory>

namespace vxap {

struct LzoMethodSet;

class W_LZO1X_Compressor {
public:
    // Result codes besides those of liblzo2 (LZO_E_*), chosen to coincide
    // with the library's values for the same conditions.
    static constexpr int kResultOk = 0;
    static constexpr int kResultOutOfMemory = -2; // temporary buffer could not be allocated
    static constexpr int kResultNotShorter = -3; // in-place compression would not shrink the data
    static constexpr int kResultInputOverrun = -4; // empty or truncated input
    static constexpr int kResultOutputOverrun = -5; // destination too small
    static constexpr int kResultInvalidArgument = -10;
    static constexpr int kResultNotInitialised = -100;

    static constexpr int kMethodCount = 12; // method numbers 0..11
    static constexpr int kDefaultMethod = 1; // LZO1X-1 with the safe decompressor

    W_LZO1X_Compressor() = default;
    ~W_LZO1X_Compressor();
    W_LZO1X_Compressor(const W_LZO1X_Compressor&) = delete;
    W_LZO1X_Compressor& operator=(const W_LZO1X_Compressor&) = delete;

    // Chooses the method set and allocates its work memory:
    //   0-3   LZO1X-1        (0, 2 plain decompressor; 1, 3 safe)
    //   4, 5  LZO1X-1(11)    (4 plain; 5 safe)
    //   6, 7  LZO1X-1(12)    (6 plain; 7 safe)
    //   8, 9  LZO1X-1(15)    (8 plain; 9 safe)
    //   10,11 LZO1X-999      (10 plain; 11 safe)
    // Fails for any other number, when the library does not initialise or
    // when the work memory cannot be allocated; the object is then released.
    bool initialise(int method);
    // Frees the work memory and the decompression buffer; the object must be
    // initialised again before further use.
    void release();

    bool isInitialised() const { return m_set != nullptr; }
    int method() const { return m_method; }
    bool hasSafeDecompressor() const;

    // Compresses length bytes of source (source and destination must not
    // overlap).
    // With a destination, *destinationLength is its capacity on entry and
    // the compressed length on return.
    // Without a destination the data is compressed into a temporary buffer
    // and copied back over the source only when it is shorter; otherwise the
    // call fails with kResultNotShorter and the source is left unchanged.
    // *destinationLength then receives the compressed length.
    bool compress(char* source, int length, char* destination, int* destinationLength);

    // Decompresses with the method's decompressor. *destinationLength is the
    // capacity on entry and the produced length on return. Without a
    // destination the object's own buffer is used and the result copied back
    // over the source, which must then hold *destinationLength bytes.
    // With a plain method the capacity is NOT enforced: trusted data only.
    bool decompress(char* source, int length, char* destination, int* destinationLength);

    // Bounds-checked decompression regardless of the method; the one to use
    // on wire input. The source is never written.
    bool decompressSafe(const char* source, int length, char* destination, int* destinationLength);

    // The result code of the last call (0 on success, an LZO_E_* value or one
    // of the kResult codes above on failure).
    int lastResult() const { return m_lastResult; }

    // The largest output LZO1X can produce for length input bytes (the
    // library's documented worst case), or -1 for a negative length.
    static long long compressBound(int length);

private:
    bool fail(int code);
    bool ensureScratch(int size);
    bool compressToTemporary(
        const char* source, int length, std::unique_ptr<unsigned char[]>& temporary, int* produced);

    int m_method = -1;
    const LzoMethodSet* m_set = nullptr; // entry of the method table, null when released
    std::unique_ptr<unsigned char[]> m_workMemory;
    std::unique_ptr<unsigned char[]> m_scratch; // own buffer of the in-place decompression
    int m_scratchSize = 0;
    int m_lastResult = kResultNotInitialised;
};

} // namespace vxap
