#pragma once

#include "pull_request_model/JsonDecoding.h"

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QtGlobal>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

// The strict RFC 8259 lexing shared by the JSON toolkit's two readers (the parsed document
// behind JsonReader and the single-pass JsonStreamReader); not for use outside the toolkit.

/// Where a text (a string value or a member name) is kept. Texts without escapes stay as
/// the document's own UTF-8 bytes; texts with escapes are decoded into a UTF-16 pool.
enum JsonTextFlag : quint8 {
    wideText = 1,  // in the UTF-16 pool
    asciiText = 2, // UTF-8 text of ASCII characters only
};

/// A number literal: an integer that fits in 64 bits, else its nearest double.
struct JsonNumber {
    bool isInteger = false;
    qint64 integer = 0;
    double number = 0;
};

class JsonScanner {
public:
    /// `input` must be followed by `padding` readable bytes, the first of them zero, so that
    /// text can be scanned eight bytes at a time up to its end. Decoded texts go to `pool`.
    JsonScanner(QByteArrayView input, std::u16string& pool)
        : m_begin(input.data())
        , m_at(input.data())
        , m_end(input.data() + input.size())
        , m_mayOverflow(input.size() > std::numeric_limits<qint32>::max())
        , m_pool(pool) {}

    static constexpr qsizetype padding = 8;
    static constexpr int maximumDepth = 512;

    [[noreturn]] void fail(const char* reason) const {
        using namespace Qt::StringLiterals;
        throw DecodingError(QString(),
                            u"not valid JSON: %1 at offset %2"_s.arg(QLatin1StringView(reason))
                                .arg(m_at - m_begin));
    }

    void skipSpace() {
        // The zero byte after the text ends the loop.
        while (static_cast<unsigned char>(*m_at) <= ' ' &&
               (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    bool consumeWord(const char* word, std::size_t length) {
        if (std::size_t(m_end - m_at) < length || std::memcmp(m_at, word, length) != 0)
            return false;
        m_at += length;
        return true;
    }

    /// Reads a string literal into the three fields given (written in place: a small struct
    /// returned by value is assembled on the stack and read back in one piece, which stalls).
    /// Plain text is left where it is; only a text with escapes is decoded, into the pool.
    void parseString(qint32& offset, qint32& length, quint8& textFlags) {
        ++m_at; // '"'
        const char* start = m_at;
        quint8 flags = asciiText;
        while (true) {
            while (true) {
                std::uint64_t word;
                std::memcpy(&word, m_at, sizeof word);
                const std::uint64_t special = specialBytes(word);
                if (special != 0) {
                    if constexpr (std::endian::native == std::endian::little)
                        m_at += std::countr_zero(special) / 8;
                    break;
                }
                m_at += 8;
            }
            if (m_at == m_end)
                fail("unterminated string");
            const auto byte = static_cast<unsigned char>(*m_at);
            if (byte == '"') {
                if (m_mayOverflow && m_at - m_begin > std::numeric_limits<qint32>::max())
                    fail("document too large");
                offset = qint32(start - m_begin);
                length = qint32(m_at - start);
                textFlags = flags;
                ++m_at;
                return;
            }
            if (byte < 0x20)
                fail("control character in string");
            if (byte == '\\') {
                parseEscapedString(start, offset, length);
                textFlags = wideText;
                return;
            }
            if (byte >= 0x80) {
                flags = 0;
                parseMultibyte(nullptr);
                continue;
            }
            ++m_at;
        }
    }

    /// Reads a number literal; the cursor must be on its first character.
    void parseNumber(JsonNumber& result) {
        const char* start = m_at;
        bool integral = true;
        if (m_at != m_end && *m_at == '-')
            ++m_at;
        if (m_at == m_end || !isDigit(*m_at))
            fail("invalid value");
        const char* digits = m_at;
        std::uint64_t magnitude = 0;
        if (*m_at == '0') {
            ++m_at;
            if (m_at != m_end && isDigit(*m_at))
                fail("leading zero in number");
        } else {
            while (m_at != m_end && isDigit(*m_at))
                magnitude = magnitude * 10 + std::uint64_t(*m_at++ - '0');
        }
        if (m_at != m_end && *m_at == '.') {
            integral = false;
            ++m_at;
            if (m_at == m_end || !isDigit(*m_at))
                fail("invalid number");
            while (m_at != m_end && isDigit(*m_at))
                ++m_at;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            integral = false;
            ++m_at;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            if (m_at == m_end || !isDigit(*m_at))
                fail("invalid number");
            while (m_at != m_end && isDigit(*m_at))
                ++m_at;
        }
        // Up to 18 digits cannot overflow; longer ones take the careful path.
        if (integral && m_at - digits <= 18) {
            result.isInteger = true;
            result.integer = *start == '-' ? -qint64(magnitude) : qint64(magnitude);
            return;
        }
        if (integral) {
            qint64 integer = 0;
            const auto parsed = std::from_chars(start, m_at, integer);
            if (parsed.ec == std::errc() && parsed.ptr == m_at) {
                result.isInteger = true;
                result.integer = integer;
                return;
            }
        }
        double number = 0;
        const auto parsed = std::from_chars(start, m_at, number);
        if (parsed.ec == std::errc::result_out_of_range)
            number = (*start == '-' ? -1 : 1) * std::numeric_limits<double>::infinity();
        result.isInteger = false;
        result.number = number;
    }

protected:
    friend class JsonStreamReader;

    // Eight bytes at a time: whether any of them ends a plain run of string text (a quote, a
    // backslash, a control character or a byte of a multi-byte sequence).
    static constexpr std::uint64_t ones = 0x0101010101010101ULL;
    static constexpr std::uint64_t highBits = 0x8080808080808080ULL;

    static std::uint64_t hasZeroByte(std::uint64_t word) {
        return (word - ones) & ~word & highBits;
    }

    /// The lowest set bit is that of the first such byte (little-endian order).
    static std::uint64_t specialBytes(std::uint64_t word) {
        const std::uint64_t quote = hasZeroByte(word ^ (ones * '"'));
        const std::uint64_t backslash = hasZeroByte(word ^ (ones * '\\'));
        const std::uint64_t control = (word - ones * 0x20) & ~word & highBits;
        return quote | backslash | control | (word & highBits);
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    /// The rest of a string literal from its first escape on, decoded into the pool after
    /// the plain text before it.
    void parseEscapedString(const char* start, qint32& textOffset, qint32& textLength) {
        std::u16string& pool = m_pool;
        const std::size_t offset = pool.size();
        const QString head = QString::fromUtf8(start, m_at - start);
        pool.append(reinterpret_cast<const char16_t*>(head.constData()), std::size_t(head.size()));
        while (true) {
            if (m_at == m_end)
                fail("unterminated string");
            const auto byte = static_cast<unsigned char>(*m_at);
            if (byte == '"') {
                ++m_at;
                break;
            }
            if (byte < 0x20)
                fail("control character in string");
            if (byte == '\\') {
                parseEscape();
                continue;
            }
            if (byte < 0x80) {
                // A run of plain ASCII goes in one append.
                const char* run = m_at;
                while (m_at != m_end) {
                    const auto c = static_cast<unsigned char>(*m_at);
                    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
                        break;
                    ++m_at;
                }
                pool.append(run, m_at);
                continue;
            }
            parseMultibyte(&pool);
        }
        if (pool.size() > std::size_t(std::numeric_limits<qint32>::max()))
            fail("document too large");
        textOffset = qint32(offset);
        textLength = qint32(pool.size() - offset);
    }

    void parseEscape() {
        ++m_at; // backslash
        if (m_at == m_end)
            fail("unterminated string");
        std::u16string& pool = m_pool;
        const char c = *m_at++;
        switch (c) {
        case '"':
            pool.push_back(u'"');
            return;
        case '\\':
            pool.push_back(u'\\');
            return;
        case '/':
            pool.push_back(u'/');
            return;
        case 'b':
            pool.push_back(u'\b');
            return;
        case 'f':
            pool.push_back(u'\f');
            return;
        case 'n':
            pool.push_back(u'\n');
            return;
        case 'r':
            pool.push_back(u'\r');
            return;
        case 't':
            pool.push_back(u'\t');
            return;
        case 'u': {
            if (m_end - m_at < 4)
                fail("invalid \\u escape");
            int unit = 0;
            for (int i = 0; i < 4; ++i) {
                const int digit = hexValue(m_at[i]);
                if (digit < 0)
                    fail("invalid \\u escape");
                unit = unit * 16 + digit;
            }
            m_at += 4;
            pool.push_back(char16_t(unit));
            return;
        }
        default:
            --m_at;
            fail("invalid escape");
        }
    }

    /// Checks one multi-byte UTF-8 sequence and steps over it; appends it to `pool` when
    /// given one.
    void parseMultibyte(std::u16string* pool) {
        const auto lead = static_cast<unsigned char>(*m_at);
        int length = 0;
        char32_t point = 0;
        char32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
            minimum = 0x10000;
        } else {
            fail("invalid UTF-8");
        }
        if (m_end - m_at < length)
            fail("invalid UTF-8");
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(m_at[i]);
            if ((next & 0xC0) != 0x80)
                fail("invalid UTF-8");
            point = (point << 6) | (next & 0x3F);
        }
        if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000))
            fail("invalid UTF-8");
        m_at += length;
        if (!pool)
            return;
        if (point < 0x10000) {
            pool->push_back(char16_t(point));
            return;
        }
        point -= 0x10000;
        pool->push_back(char16_t(0xD800 + (point >> 10)));
        pool->push_back(char16_t(0xDC00 + (point & 0x3FF)));
    }

    const char* m_begin;
    const char* m_at;
    const char* m_end;
    bool m_mayOverflow;
    std::u16string& m_pool;
};

/// The QString of a document's own UTF-8 text (no escapes); short texts that repeat share
/// one QString. `bytes` must be readable for eight bytes past the text's end.
QString jsonSourceText(const char* bytes, qint32 length, bool ascii);

/// The value of a number literal as a 64-bit integer: false when it has a fraction or lies
/// outside the range (1.5, 1e300), true for "3", "3.0" and "1e3".
inline bool jsonIntegerValue(const JsonNumber& number, qint64& integer) {
    if (number.isInteger) {
        integer = number.integer;
        return true;
    }
    constexpr double limit = 9223372036854775808.0; // 2^63
    const double value = number.number;
    if (!std::isfinite(value) || std::trunc(value) != value || value < -limit || value >= limit)
        return false;
    integer = static_cast<qint64>(value);
    return true;
}
