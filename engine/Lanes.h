#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#endif

// Floats and 32-bit integers side by side in one vector of the compiler's vector extension (GCC
// and Clang): four lanes in an SSE2 register on x86-64, eight in an AVX register inside the
// functions built for AVX, elsewhere whatever the processor has (plain scalar code at the least;
// the x86 instructions below each have a plain form). Each operation works lane by lane as the
// scalar arithmetic does and rounds the same, so what runs on lanes gives bit for bit what a loop
// over the values gives.
//
// Every helper is inlined where it is used, and eight lanes are only ever used inside a function
// built for AVX: no vector of eight is passed to or returned from a function that is really
// called, so the ABI the compilers warn of for such calls (-Wpsabi) never comes into play.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vorn::lanes
{
    using Floats4 = float __attribute__ ((vector_size (16)));
    using Ints4 = std::int32_t __attribute__ ((vector_size (16)));
    using Floats8 = float __attribute__ ((vector_size (32)));
    using Ints8 = std::int32_t __attribute__ ((vector_size (32)));

    template <typename T, int N>
    struct VectorOf;
    template <>
    struct VectorOf<float, 4>
    {
        using Type = Floats4;
    };
    template <>
    struct VectorOf<float, 8>
    {
        using Type = Floats8;
    };
    template <>
    struct VectorOf<std::int32_t, 4>
    {
        using Type = Ints4;
    };
    template <>
    struct VectorOf<std::int32_t, 8>
    {
        using Type = Ints8;
    };

    // N lanes of T (float or std::int32_t; N 4 or 8).
    template <typename T, int N>
    using Vector = typename VectorOf<std::remove_const_t<T>, N>::Type;

    // The number of lanes of a vector, and the integer lanes its comparisons give.
    template <typename V>
    inline constexpr int kWidth = static_cast<int> (sizeof (V) / sizeof (float));

    template <typename V>
    using MaskOf = decltype (V {} < V {});

    // N values from memory of any alignment, and back.
    template <int N = 4, typename T>
    [[gnu::always_inline]] inline Vector<T, N> load (const T* p) noexcept
    {
        Vector<T, N> v;
        std::memcpy (&v, p, sizeof (v));
        return v;
    }

    template <typename T, typename V>
    [[gnu::always_inline]] inline void store (T* p, V v) noexcept
    {
        static_assert (std::is_same_v<Vector<T, kWidth<V>>, V>);
        std::memcpy (p, &v, sizeof (v));
    }

    // The first Count (2 or 4) floats into four lanes (the rest zero), and back.
    template <int Count>
    [[gnu::always_inline]] inline Floats4 loadFirst (const float* p) noexcept
    {
        static_assert (Count == 2 || Count == 4);
#if defined(__x86_64__) || defined(__SSE2__)
        if constexpr (Count == 2)
            return (Floats4) _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p));
#endif
        Floats4 v {};
        std::memcpy (&v, p, Count * sizeof (float));
        return v;
    }

    template <int Count>
    [[gnu::always_inline]] inline void storeFirst (float* p, Floats4 v) noexcept
    {
        static_assert (Count == 2 || Count == 4);
#if defined(__x86_64__) || defined(__SSE2__)
        if constexpr (Count == 2)
        {
            _mm_storel_pi (reinterpret_cast<__m64*> (p), (__m128) v);
            return;
        }
#endif
        std::memcpy (p, &v, Count * sizeof (float));
    }

    // The lanes' places 0, 1, 2 ... as integer lanes.
    template <typename I>
    inline constexpr I kPlaces {};
    template <>
    inline constexpr Ints4 kPlaces<Ints4> { 0, 1, 2, 3 };
    template <>
    inline constexpr Ints8 kPlaces<Ints8> { 0, 1, 2, 3, 4, 5, 6, 7 };

    // The same pattern of lanes (A, B, C, D of 0..3) taken inside each four.
    template <int A, int B, int C, int D, typename V>
    [[gnu::always_inline]] inline V shuffleFours (V v) noexcept
    {
        if constexpr (kWidth<V> == 4)
            return __builtin_shufflevector (v, v, A, B, C, D);
        else
            return __builtin_shufflevector (v, v, A, B, C, D, A + 4, B + 4, C + 4, D + 4);
    }

    // The four lanes of the low (0) or the high (1) half of eight, in both halves.
    template <int Half>
    [[gnu::always_inline]] inline Floats8 sameHalves (Floats8 v) noexcept
    {
        constexpr int o = 4 * Half;
        return __builtin_shufflevector (v, v, o, o + 1, o + 2, o + 3, o, o + 1, o + 2, o + 3);
    }

    // The low and the high four of eight.
    [[gnu::always_inline]] inline Floats4 lowHalf (Floats8 v) noexcept { return __builtin_shufflevector (v, v, 0, 1, 2, 3); }
    [[gnu::always_inline]] inline Floats4 highHalf (Floats8 v) noexcept { return __builtin_shufflevector (v, v, 4, 5, 6, 7); }

    // The bits of float lanes as integer lanes.
    template <typename V>
    [[gnu::always_inline]] inline MaskOf<V> bits (V v) noexcept
    {
        return reinterpret_cast<MaskOf<V>> (v);
    }

    // a where the mask is set (all ones), else b.
    template <typename V>
    [[gnu::always_inline]] inline V select (MaskOf<V> mask, V a, V b) noexcept
    {
        return reinterpret_cast<V> ((bits (a) & mask) | (bits (b) & ~mask));
    }

    // v with its sign flipped in the lanes where `signs` holds the sign bit (a + (-b) rounds as
    // a - b).
    template <typename V>
    [[gnu::always_inline]] inline V flipSigns (V v, MaskOf<V> signs) noexcept
    {
        return reinterpret_cast<V> (bits (v) ^ signs);
    }

    // Lane by lane as std::abs (the sign bit cleared), std::max (a, b) (b where a < b, else a)
    // and std::min (a, b) (b where b < a, else a).
    template <typename V>
    [[gnu::always_inline]] inline V abs (V v) noexcept
    {
        return reinterpret_cast<V> (bits (v) & 0x7fffffff);
    }

    // (Four lanes by the instructions of just that meaning: the compiler does not always find
    // them for the selects.)
    template <typename V>
    [[gnu::always_inline]] inline V max (V a, V b) noexcept
    {
#if defined(__x86_64__) || defined(__SSE2__)
        if constexpr (std::is_same_v<V, Floats4>)
            return (Floats4) _mm_max_ps ((__m128) b, (__m128) a);
#endif
        return a < b ? b : a;
    }

    template <typename V>
    [[gnu::always_inline]] inline V min (V a, V b) noexcept
    {
#if defined(__x86_64__) || defined(__SSE2__)
        if constexpr (std::is_same_v<V, Floats4>)
            return (Floats4) _mm_min_ps ((__m128) b, (__m128) a);
#endif
        return b < a ? b : a;
    }

    // The largest of the four lanes (of lanes that are numbers: where one is not, which one
    // comes out is not said).
    [[gnu::always_inline]] inline float largest (Floats4 v) noexcept
    {
        const Floats4 pairs = max (v, __builtin_shufflevector (v, v, 2, 3, 0, 1));
        return max (pairs, __builtin_shufflevector (pairs, pairs, 1, 0, 3, 2))[0];
    }

    // Bit i set where lane i of the mask is set.
    [[gnu::always_inline]] inline int laneBits (Ints4 mask) noexcept
    {
#if defined(__x86_64__) || defined(__SSE2__)
        return _mm_movemask_ps ((__m128) mask);
#else
        int b = 0;
        for (int i = 0; i < 4; ++i)
            b |= mask[i] != 0 ? 1 << i : 0;
        return b;
#endif
    }

    [[gnu::always_inline]] inline int laneBits (Ints8 mask) noexcept
    {
        return laneBits (Ints4 (__builtin_shufflevector (mask, mask, 0, 1, 2, 3))) | laneBits (Ints4 (__builtin_shufflevector (mask, mask, 4, 5, 6, 7))) << 4;
    }

    // All ones in the lanes whose flag (a bool, 0 or 1) is true.
    [[gnu::always_inline]] inline Ints4 flagMask4 (const bool* flags) noexcept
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
}

#pragma GCC diagnostic pop
