// The leading run of ASCII bytes of a text, widened to UTF-16 units.
//
// Text in dumps is mostly ASCII: the decoders copy such a run 16 (then 8)
// bytes at a time and go through their own rules only at the first byte of
// 0x80 or above. Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace port {

// Writes dst[i] = src[i] for the bytes below 0x80 at the start of src[0, n)
// and returns how many there were. Units after the run, up to dst[n - 1],
// may be written too (with values the caller then writes over).
// REQUIRES: dst has room for n units.
inline std::size_t widen_ascii_run(const unsigned char* src, std::size_t n, char16_t* dst) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), _mm_unpackhi_epi8(bytes, zero));
    if (const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes)))
      return i + static_cast<std::size_t>(__builtin_ctz(high));
  }
  if (i + 8 <= n) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(bytes, zero));
    if (const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes)))
      return i + static_cast<std::size_t>(__builtin_ctz(high));
    i += 8;
  }
  // Fewer than 8 left after 8 or more: the last 8 bytes at once, units
  // already written written again with the same values.
  if (i < n && i >= 8) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + n - 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 8), _mm_unpacklo_epi8(bytes, zero));
    if (const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes)))
      return n - 8 + static_cast<std::size_t>(__builtin_ctz(high));
    return n;
  }
#else
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, src + i, sizeof word);
    if (word & 0x8080808080808080ull) break;
    for (std::size_t k = 0; k < 8; ++k) dst[i + k] = src[i + k];
  }
#endif
  for (; i < n && src[i] < 0x80; ++i) dst[i] = src[i];
  return i;
}

}  // namespace port
