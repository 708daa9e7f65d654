// The values that the changers and the timed affectors set on a particle: colour, scale and size, each with
// its text forms, its blend and the particle field it is stored in.
#pragma once

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/hstring.h"
#include "base/planar/Vector2.h"
#include "particles/ActiveObject.h"
#include "particles/Particle.h"
#include "platform/Color.h"

namespace lumenparticle
{

// timer / life within [0, 1]; 1 for a particle without life. Inline: it runs per particle and step.
inline float relativeAge(const Particle* particle)
{
    return particle->life > 0.0f ? std::clamp(particle->timer / particle->life, 0.0f, 1.0f) : 1.0f;
}

namespace Affectors
{

// Each Traits type names its value's property types and the changer's property names, reads and writes the
// value's text, blends two values and stores the result in the particle.
struct ColorTraits
{
    static constexpr int type = PropertyType::TimedColor;
    static constexpr int plainType = PropertyType::Color;
    static constexpr const char* startName = "start_color";
    static constexpr const char* endName = "end_color";
    static lumen::Color read(const stratum::String& text);
    static stratum::String write(const lumen::Color& value);
    static lumen::Color blend(const lumen::Color& a, float r, const lumen::Color& b) { return mix(a, r, b, 1.0f - r); }
    // a * wa + b * wb with lumen::Color's truncating operators (each product truncated and clamped to 0..255,
    // NaN giving 0; the sum saturated at 255), the four channels at once: it runs per particle and step.
    static lumen::Color mix(const lumen::Color& a, float wa, const lumen::Color& b, float wb)
    {
#if defined(__SSE2__)
        const __m128i sum = _mm_add_epi32(scaled(a, wa), scaled(b, wb));
        // Both packs saturate: the sums (0..510) end as bytes of at most 255.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sum, sum), sum);
        const unsigned int packed = static_cast<unsigned int>(_mm_cvtsi128_si32(bytes));
        return lumen::Color(static_cast<unsigned char>(packed), static_cast<unsigned char>(packed >> 8),
                            static_cast<unsigned char>(packed >> 16), static_cast<unsigned char>(packed >> 24));
#else
        Int4 sum = scaled(a, wa) + scaled(b, wb);
        sum = sum < 255 ? sum : 255;
        return lumen::Color(static_cast<unsigned char>(sum[0]), static_cast<unsigned char>(sum[1]),
                            static_cast<unsigned char>(sum[2]), static_cast<unsigned char>(sum[3]));
#endif
    }
    static void store(Particle* particle, const lumen::Color& value)
    {
        particle->color = value;
    }

private:
#if defined(__SSE2__)
    static __m128i scaled(const lumen::Color& color, float factor)
    {
        const int packed =
            static_cast<int>(static_cast<unsigned int>(color.r) | static_cast<unsigned int>(color.g) << 8 |
                             static_cast<unsigned int>(color.b) << 16 | static_cast<unsigned int>(color.a) << 24);
        const __m128i zero = _mm_setzero_si128();
        const __m128i channels = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(packed), zero), zero);
        __m128 value = _mm_mul_ps(_mm_cvtepi32_ps(channels), _mm_set1_ps(factor));
        value = _mm_max_ps(value, _mm_setzero_ps()); // value > 0 ? value : 0, so NaN gives 0
        value = _mm_min_ps(value, _mm_set1_ps(255.0f));
        return _mm_cvttps_epi32(value);
    }
#else
    using Float4 = float __attribute__((vector_size(16)));
    using Int4 = int __attribute__((vector_size(16)));
    static Int4 scaled(const lumen::Color& color, float factor)
    {
        Float4 value = Float4{static_cast<float>(color.r), static_cast<float>(color.g), static_cast<float>(color.b),
                              static_cast<float>(color.a)} *
                       factor;
        value = value > 0.0f ? value : 0.0f;
        value = value < 255.0f ? value : 255.0f;
        return __builtin_convertvector(value, Int4);
    }
#endif
};

struct FloatTraits
{
    static constexpr int type = PropertyType::TimedFloat;
    static constexpr int plainType = PropertyType::Float;
    static constexpr const char* startName = "start_scale";
    static constexpr const char* endName = "end_scale";
    static float read(const stratum::String& text);
    static stratum::String write(float value);
    static float blend(float a, float r, float b) { return mix(a, r, b, 1.0f - r); }
    static float mix(float a, float wa, float b, float wb) { return a * wa + b * wb; }
    static void store(Particle* particle, float value) { particle->scale = value; }
};

struct Vector2Traits
{
    static constexpr int type = PropertyType::TimedVector2;
    static constexpr int plainType = PropertyType::Vector2;
    static constexpr const char* startName = "start_size";
    static constexpr const char* endName = "end_size";
    static planar::Vector2 read(const stratum::String& text);
    static stratum::String write(const planar::Vector2& value);
    static planar::Vector2 blend(const planar::Vector2& a, float r, const planar::Vector2& b)
    {
        return mix(a, r, b, 1.0f - r);
    }
    // a * wa + b * wb by components: the vector operators are calls into another library.
    static planar::Vector2 mix(const planar::Vector2& a, float wa, const planar::Vector2& b, float wb)
    {
        return planar::Vector2(a.x * wa + b.x * wb, a.y * wa + b.y * wb);
    }
    static void store(Particle* particle, const planar::Vector2& value) { particle->size = value; }
};

} // namespace Affectors
} // namespace lumenparticle
