// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "VELMString.h"

// The input decoding the fuzz harnesses share.
namespace velm_fuzz {

// Reads the input front to back; an exhausted input reads as zeros.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Done() const { return m_at >= m_size; }
    std::uint8_t Next() { return m_at < m_size ? m_data[m_at++] : 0; }
    bool Flag() { return Next() & 1; }
    int Small(int bound) { return Next() % bound; }

    // Mostly small coordinates on a half-unit grid, a few special values.
    float Coordinate() {
        const std::uint8_t b = Next();
        return b == 0xF6 ? -0.0f : Decoded(b);
    }

    // As Coordinate, but 0xF6 takes the next four bytes as the float's bits, so that any NaN,
    // subnormal or huge value can turn up.
    float AnyCoordinate() {
        const std::uint8_t b = Next();
        return b == 0xF6 ? RawFloat() : Decoded(b);
    }

    void Floats(float* out, int count) {
        for (int i = 0; i < count; ++i) {
            out[i] = Coordinate();
        }
    }

    // Mostly offsets of the first points (multiples of 3), sometimes anything.
    int Index(int points = 8) {
        const std::uint8_t b = Next();
        if (b == 0xFE) {
            return INT_MAX;
        }
        if (b == 0xFF) {
            return INT_MIN;
        }
        if (b & 0x80) {
            return static_cast<std::int8_t>(b);
        }
        return (b % points) * 3;
    }

    // A count for a buffer of bound elements: mostly one that fits, sometimes a negative one.
    int Count(int bound) { return CountOf(Next(), bound); }

    // Up to N indices into out, their count read first as Count reads it: sometimes negative,
    // and then none are read.
    template <std::size_t N> int Indices(int (&out)[N]) {
        const int count = Count(static_cast<int>(N) + 1);
        for (int i = 0; i < count; ++i) {
            out[i] = Index();
        }
        return count;
    }

    // A count of points for a buffer of bound points: as Count, and sometimes one whose floats
    // no int can count, which must be refused before anything is read.
    int PointCount(int bound) {
        const std::uint8_t b = Next();
        switch (b) {
        case 0xFB:
            return INT_MAX / 3 + 1;
        case 0xFC:
            return INT_MAX;
        default:
            return CountOf(b, bound);
        }
    }

    // Strings of every shape a host may hand over: empty, the names the scene queries look
    // for, a few letters with the frame separator, long ones, lone and paired surrogates,
    // invalid UTF-8 and code points out of range.
    VELMString String() {
        const std::uint8_t kind = Next();
        switch (kind % 12) {
        case 0:
            return VELMString();
        case 1:
            return VELMString("Geometry");
        case 2:
            return VELMString("PMI");
        case 3:
            return VELMString("Root");
        case 4:
            return Long();
        case 5:
            return Surrogates();
        case 6:
            return InvalidUtf8();
        case 7: {
            static const int kCodes[] = {-1, 0, 0xD800, 0xDFFF, 0x10FFFF, 0x110000, INT_MAX};
            return VELMString(kCodes[Small(7)]);
        }
        default:
            break;
        }
        std::u16string units;
        const int length = Small(8);
        for (int i = 0; i < length; ++i) {
            const std::uint8_t b = Next();
            units.push_back(b % 5 == 0 ? char16_t(0x25C6) : static_cast<char16_t>(u'a' + b % 26));
        }
        return VELMString(units);
    }

private:
    static float Decoded(std::uint8_t b) {
        switch (b) {
        case 0xF0:
            return std::nanf("");
        case 0xF1:
            return HUGE_VALF;
        case 0xF2:
            return -HUGE_VALF;
        case 0xF3:
            return FLT_MAX;
        case 0xF4:
            return -FLT_MAX;
        case 0xF5:
            return FLT_MIN / 4.0f; // subnormal
        default:
            return static_cast<float>(static_cast<std::int8_t>(b)) * 0.5f;
        }
    }

    float RawFloat() {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            bits |= static_cast<std::uint32_t>(Next()) << (8 * i);
        }
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    static int CountOf(std::uint8_t b, int bound) {
        switch (b) {
        case 0xFD:
            return -1;
        case 0xFE:
            return INT_MIN;
        default:
            return b % bound;
        }
    }

    // Up to 4 Ki units: letters and separators in a pattern the input picks.
    VELMString Long() {
        const std::size_t length = std::size_t(Small(16)) * 256 + Next() + 1;
        const std::uint8_t every = Next() | 1;
        std::u16string units(length, u'x');
        for (std::size_t i = 0; i < length; i += every) {
            units[i] = char16_t(0x25C6);
        }
        return VELMString(units);
    }

    // High and low halves alone, in the wrong order, and a proper pair.
    VELMString Surrogates() {
        std::u16string units;
        const int length = Small(6) + 1;
        static const char16_t kUnits[] = {0xD800, 0xDBFF, 0xDC00, 0xDFFF,
                                          0xD83D, 0xDE00, 0x25C6, u'a'};
        for (int i = 0; i < length; ++i) {
            units.push_back(kUnits[Small(8)]);
        }
        return VELMString(units);
    }

    // Bytes as they come, overlong forms, truncated sequences and surrogates encoded included.
    VELMString InvalidUtf8() {
        std::string bytes;
        const int length = Small(8) + 1;
        for (int i = 0; i < length; ++i) {
            const std::uint8_t b = Next();
            bytes.push_back(static_cast<char>(b ? b : 0xC0));
        }
        return VELMString(bytes.c_str());
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

} // namespace velm_fuzz
