#include "web/MD5BAS.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace MD5BAS {

namespace {

using Words = std::array<std::uint32_t, 16>;

// A text of hex digits, kept as its value and its number of digits.
struct DigitText {
    std::uint32_t value = 0;
    int digits = 0;

    // x & h: the new digits go in front of those so far.
    void prepend(std::uint32_t code, int codeDigits)
    {
        value |= code << (4 * digits);
        digits += codeDigits;
    }
    // Up to four digits are a signed 16-bit number widened with its sign,
    // five to eight digits the word's pattern.
    std::uint32_t word() const
    {
        if (digits <= 4)
            return std::uint32_t(std::int32_t(std::int16_t(std::uint16_t(value))));
        return value;
    }
};

// Each character's code in upper-case hex without leading zeros (one digit
// below 16, two up to 255) goes in front of the digits so far; every fourth
// character closes a word; the last word is "80" in front of the rest.
Words PackBlock(const QString &text)
{
    Words words{};
    std::size_t k = 0;
    int n = 0;
    DigitText h;
    for (QChar c : text) {
        const std::uint32_t code = c.unicode();
        h.prepend(code, code < 16 ? 1 : 2);
        if (++n == 4) {
            words.at(k++) = h.word();
            n = 0;
            h = {};
        }
    }
    const DigitText last{(0x80u << (4 * h.digits)) | h.value, h.digits + 2};
    words.at(k) = last.word();
    words[14] = std::uint32_t(text.size()) * 8;
    return words;
}

std::uint32_t rotate(std::uint32_t x, int s)
{
    return (x << s) | (x >> (32 - s));
}

constexpr std::array<std::uint32_t, 64> SineTable{
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr std::array<int, 16> Shifts{7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

// A word as 8 hex digits, lowest byte first.
void WordToHex(std::uint32_t word, QChar *out)
{
    static constexpr char Digits[] = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t byte = (word >> (8 * i)) & 0xff;
        out[2 * i] = QLatin1Char(Digits[byte >> 4]);
        out[2 * i + 1] = QLatin1Char(Digits[byte & 0xf]);
    }
}

} // namespace

QString MD5Hex(const QString &text)
{
    if (text.size() > MaxLength)
        throw std::out_of_range("MD5Hex: the text does not fit one block");
    for (QChar c : text) {
        if (c.unicode() > 255)
            throw std::invalid_argument("MD5Hex: a character above code 255");
    }
    const Words x = PackBlock(text);
    std::uint32_t a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;
    const std::uint32_t a0 = a, b0 = b, c0 = c, d0 = d;
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        std::uint32_t f;
        int g;
        switch (round) {
        case 0: f = (b & c) | (~b & d); g = i; break;
        case 1: f = (b & d) | (c & ~d); g = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
        }
        const std::uint32_t next = b + rotate(a + f + x[std::size_t(g)] + SineTable[std::size_t(i)],
                                              Shifts[std::size_t(round * 4 + i % 4)]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    QString result(32, Qt::Uninitialized);
    const std::uint32_t sums[4] = {a + a0, b + b0, c + c0, d + d0};
    for (int i = 0; i < 4; ++i)
        WordToHex(sums[i], result.data() + 8 * i);
    return result;
}

} // namespace MD5BAS
