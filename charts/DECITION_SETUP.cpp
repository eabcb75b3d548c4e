/*
 * Converts the 72-byte decision setup and its two 27-byte stop records between raw bytes and the
 * packed structs, field by field at the offsets the header pins down. fromBytes starts from
 * defaults() and then overwrites every field. toBytes writes every byte of the record, so neither
 * direction leaves a byte unset.
 */
#include "charts/DECITION_SETUP.h"

#include "charts/PackedRecord.h"
#include "foundation/WireNumber.h"

#include <QByteArrayView>

namespace vxap {

namespace {

void readStop(const char* in, STOP_SETUP& s)
{
    record::readField(in, offsetof(STOP_SETUP, enabled), s.enabled);
    record::readField(in, offsetof(STOP_SETUP, cutdown), s.cutdown);
    record::readField(in, offsetof(STOP_SETUP, reverse), s.reverse);
    std::memcpy(s.value, in + offsetof(STOP_SETUP, value), sizeof s.value);
    // The text is forced to end inside its 16 bytes, so amount() and other readers stay within the
    // field even when the stored bytes have no terminator.
    s.value[STOP_SETUP::kValueSize - 1] = 0;
    // adjust sits at offset 19 of a packed struct and may be unaligned, so it goes through a local
    // double instead of a reference bound to the member.
    double adjust = 0;
    record::readField(in, offsetof(STOP_SETUP, adjust), adjust);
    s.adjust = adjust;
}

void writeStop(char* out, const STOP_SETUP& s)
{
    record::writeField(out, offsetof(STOP_SETUP, enabled), s.enabled);
    record::writeField(out, offsetof(STOP_SETUP, cutdown), s.cutdown);
    record::writeField(out, offsetof(STOP_SETUP, reverse), s.reverse);
    std::memcpy(out + offsetof(STOP_SETUP, value), s.value, sizeof s.value);
    const double adjust = s.adjust;
    record::writeField(out, offsetof(STOP_SETUP, adjust), adjust);
}

STOP_SETUP defaultStop()
{
    STOP_SETUP s;
    // Zeroes every byte, the value text included, so a default stop is disabled with an empty
    // amount; only adjust gets 0.1.
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    s.adjust = 0.1;
    return s;
}

} // namespace

double STOP_SETUP::amount() const
{
    // strnlen bounds the length to the field, so an unterminated value is read as 16 bytes at
    // most.
    return wireDecimal(QByteArrayView(value, qsizetype(strnlen(value, kValueSize))));
}

DECITION_SETUP DECITION_SETUP::defaults()
{
    DECITION_SETUP d;
    std::memset(static_cast<void*>(&d), 0, sizeof d);
    d.strategy = 20;
    d.swing_ratio = 0.1;
    d.stop_loss = defaultStop();
    d.stop_profit = defaultStop();
    return d;
}

DECITION_SETUP DECITION_SETUP::fromBytes(const char* in)
{
    DECITION_SETUP d = defaults();
    // The single-byte flags are copied straight out; the wider numbers go through readField.
    d.swing_on = quint8(in[offsetof(DECITION_SETUP, swing_on)]);
    d.cue_trade = quint8(in[offsetof(DECITION_SETUP, cue_trade)]);
    qint32 n = 0;
    record::readField(in, offsetof(DECITION_SETUP, strategy), n);
    d.strategy = n;
    record::readField(in, offsetof(DECITION_SETUP, sample_seconds), n);
    d.sample_seconds = n;
    double k = 0;
    record::readField(in, offsetof(DECITION_SETUP, swing_ratio), k);
    d.swing_ratio = k;
    readStop(in + offsetof(DECITION_SETUP, stop_loss), d.stop_loss);
    readStop(in + offsetof(DECITION_SETUP, stop_profit), d.stop_profit);
    return d;
}

void DECITION_SETUP::toBytes(char* out) const
{
    out[offsetof(DECITION_SETUP, swing_on)] = char(swing_on);
    out[offsetof(DECITION_SETUP, cue_trade)] = char(cue_trade);
    const qint32 n = strategy;
    record::writeField(out, offsetof(DECITION_SETUP, strategy), n);
    const qint32 s = sample_seconds;
    record::writeField(out, offsetof(DECITION_SETUP, sample_seconds), s);
    const double k = swing_ratio;
    record::writeField(out, offsetof(DECITION_SETUP, swing_ratio), k);
    writeStop(out + offsetof(DECITION_SETUP, stop_loss), stop_loss);
    writeStop(out + offsetof(DECITION_SETUP, stop_profit), stop_profit);
}

} // namespace vxap
