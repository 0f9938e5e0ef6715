#pragma once

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__SSE2__)
#include <emmintrin.h>
#endif

// Four float lanes as one value (GCC's vector extensions: SSE2 registers on x86-64, plain scalar
// code elsewhere). Each lane's arithmetic is the scalar arithmetic, rounded the same, so what runs
// on lanes gives bit for bit what a loop over the floats gives.
namespace vorn::tembra::lanes
{
    using Floats4 = float __attribute__ ((vector_size (16)));
    using Ints4 = std::int32_t __attribute__ ((vector_size (16)));

    inline Floats4 load4 (const float* p) noexcept
    {
        Floats4 v;
        std::memcpy (&v, p, sizeof (v));
        return v;
    }

    inline void store4 (float* p, Floats4 v) noexcept { std::memcpy (p, &v, sizeof (v)); }

    // All ones in the lanes whose flag (a bool, 0 or 1) is true.
    inline Ints4 flagMask4 (const bool* flags) noexcept
    {
        std::int32_t b;
        std::memcpy (&b, flags, sizeof (b));
#if defined(__x86_64__) || defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i bytes = _mm_unpacklo_epi8 (_mm_cvtsi32_si128 (b), zero);
        return reinterpret_cast<Ints4> (_mm_cmpgt_epi32 (_mm_unpacklo_epi16 (bytes, zero), zero));
#else
        return Ints4 { b & 0xff, (b >> 8) & 0xff, (b >> 16) & 0xff, (b >> 24) & 0xff } != 0;
#endif
    }

    inline Ints4 bits4 (Floats4 v) noexcept { return reinterpret_cast<Ints4> (v); }

    // a where the mask is set, else b.
    inline Floats4 select4 (Ints4 mask, Floats4 a, Floats4 b) noexcept
    {
        return reinterpret_cast<Floats4> ((bits4 (a) & mask) | (bits4 (b) & ~mask));
    }

    // Lane by lane b < a ? a : b, std::max (b, a) (b where either is not a number).
    inline Floats4 max4 (Floats4 a, Floats4 b) noexcept
    {
#if defined(__x86_64__) || defined(__SSE2__)
        return reinterpret_cast<Floats4> (_mm_max_ps (reinterpret_cast<__m128> (a), reinterpret_cast<__m128> (b)));
#else
        return select4 (b < a, a, b);
#endif
    }
}
