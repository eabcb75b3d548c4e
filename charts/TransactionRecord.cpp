#include "charts/TransactionRecord.h"

#include "charts/PackedRecord.h"

namespace vxap {

namespace {

// Every numeric field, in record order; the byte fields are copied as
// they are.
#define VXAP_TRANSACTION_NUMBERS(X)                                                                                    \
    X(time) X(price) X(change) X(bid) X(ask) X(volume) X(cumulative) X(entry) X(side) X(position)
#define VXAP_TRANSACTION_BYTES(X) X(pad4) X(texts) X(dateText)

#define FIELD_SIZE(f) sizeof(TransactionRecord::f),
constexpr std::size_t kFieldSizes[] = { VXAP_TRANSACTION_NUMBERS(FIELD_SIZE) VXAP_TRANSACTION_BYTES(FIELD_SIZE) };
#undef FIELD_SIZE
// Every byte of the record belongs to exactly one of the two lists.
static_assert(record::totalSize(kFieldSizes) == TransactionRecord::kRecordSize);

} // namespace

TransactionRecord TransactionRecord::fromBytes(const char* in)
{
    TransactionRecord r = zeroTransactionRecord();
#define READ_NUMBER(f) VXAP_RECORD_READ_NUMBER(TransactionRecord, r, in, f)
#define READ_BYTES(f) VXAP_RECORD_READ_BYTES(TransactionRecord, r, in, f)
    VXAP_TRANSACTION_NUMBERS(READ_NUMBER)
    VXAP_TRANSACTION_BYTES(READ_BYTES)
#undef READ_NUMBER
#undef READ_BYTES
    for (auto& text : r.texts)
        text[kTextSize - 1] = 0;
    r.dateText[kTextSize - 1] = 0;
    return r;
}

void TransactionRecord::toBytes(char* out) const
{
#define WRITE_NUMBER(f) VXAP_RECORD_WRITE_NUMBER(TransactionRecord, out, f)
#define WRITE_BYTES(f) VXAP_RECORD_WRITE_BYTES(TransactionRecord, out, f)
    VXAP_TRANSACTION_NUMBERS(WRITE_NUMBER)
    VXAP_TRANSACTION_BYTES(WRITE_BYTES)
#undef WRITE_NUMBER
#undef WRITE_BYTES
}

} // namespace vxap
