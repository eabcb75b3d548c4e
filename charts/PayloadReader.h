#pragma once
// Bounds-checked reading of the day chart payloads: binary numbers
// little-endian, texts up to a terminator (their numbers are read with
// foundation/WireNumber.h). Nothing here reads past the end it was given.

#include <QByteArrayView>
#include <QtEndian>

#include <optional>
#include <vector>

namespace vxap::daytext {

class PayloadReader {
public:
    PayloadReader(const char* data, int length)
        : m_data(data)
        , m_length(data && length > 0 ? length : 0)
    {
    }

    int position() const { return m_pos; }
    int remaining() const { return m_length - m_pos; }
    bool atEnd() const { return m_pos >= m_length; }

    // The text up to the terminator, which is consumed; nullopt (and nothing
    // consumed) when the terminator does not come before the end.
    std::optional<QByteArrayView> until(char terminator)
    {
        for (int i = m_pos; i < m_length; ++i) {
            if (m_data[i] == terminator) {
                QByteArrayView text(m_data + m_pos, i - m_pos);
                m_pos = i + 1;
                return text;
            }
        }
        return std::nullopt;
    }
    // The text up to the terminator or to the end.
    QByteArrayView untilOrEnd(char terminator)
    {
        if (auto text = until(terminator))
            return *text;
        QByteArrayView text(m_data + m_pos, m_length - m_pos);
        m_pos = m_length;
        return text;
    }

    template <typename T> std::optional<T> number()
    {
        if (remaining() < int(sizeof(T)))
            return std::nullopt;
        const T v = qFromLittleEndian<T>(m_data + m_pos);
        m_pos += int(sizeof(T));
        return v;
    }
    template <typename T> std::optional<T> peek() const
    {
        if (remaining() < int(sizeof(T)))
            return std::nullopt;
        return qFromLittleEndian<T>(m_data + m_pos);
    }
    std::optional<QByteArrayView> bytes(int n)
    {
        if (n < 0 || remaining() < n)
            return std::nullopt;
        QByteArrayView b(m_data + m_pos, n);
        m_pos += n;
        return b;
    }

private:
    const char* m_data;
    int m_length;
    int m_pos = 0;
};

// The text split at every separator (an empty text gives one empty field).
std::vector<QByteArrayView> split(QByteArrayView text, char separator);
// A value rounded to 15 significant digits, as if printed and read back.
double round15(double value);

} // namespace vxap::daytext
