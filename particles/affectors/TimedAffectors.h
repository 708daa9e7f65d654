// ColorChangerTimed, ScalerTimed and ResizerTimed: set a particle's colour, scale or size from a piecewise-linear
// curve of "time:value" keys over its relative age.
#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/hcontainer.h"
#include "base/planar/Vector2.h"
#include "particles/Affector.h"
#include "particles/Particle.h"
#include "particles/affectors/Changers.h"
#include "platform/Color.h"

namespace lumenparticle
{
namespace Affectors
{

// The keys and their text forms; Value has a Traits type that reads, writes, blends and stores it.
template <typename Value, typename Traits> class TimedAffector : public Affector
{
public:
    explicit TimedAffector(const stratum::String& name, const Value& first, const Value& last);

    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    void update(Particle* particle, float timeDelta, planar::Vector3& movement) override;
    // update inline, for a space's step: the value at the particle's relative age on the curve.
    void apply(Particle* particle) const { applyAt(particle, relativeAge(particle)); }
    // apply with the particle's relative age t already worked out.
    void applyAt(Particle* particle, float t) const
    {
        if (times.empty())
        {
            return;
        }
        // Raw access: every index below lies inside both arrays.
        const float* time = times.data();
        const Value* value = values.data();
        if (t <= time[0])
        {
            Traits::store(particle, value[0]);
            return;
        }
        // The first i with time[i] < t <= time[i + 1], or last when t lies beyond the last key.
        int i = last;
        if (ascending && !std::isnan(t))
        {
            // Over ascending keys that is the number of keys after the first below t: counted without a branch
            // per key, as particles of every age come in no order a branch could guess.
            i = 0;
            for (int j = 1; j <= last; ++j)
            {
                i += time[j] < t ? 1 : 0;
            }
        }
        else
        {
            for (int j = 0; j < last; ++j)
            {
                if (time[j] < t && t <= time[j + 1])
                {
                    i = j;
                    break;
                }
            }
        }
        if (i < last)
        {
            const float r = (time[i + 1] - t) / (time[i + 1] - time[i]);
            Traits::store(particle, Traits::blend(value[i], r, value[i + 1]));
            return;
        }
        Traits::store(particle, value[last]);
    }
    // "timings" is written as items joined by spaces, the form it is read in.
    stratum::String getProperty(const stratum::String& name) override;
    // "timings": items "time:value" split at spaces; fewer than two keys empty the curve with a warning. A value
    // that does not parse throws and keeps the old keys.
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

    const harray<float>& getTimes() const { return times; }
    const harray<Value>& getValues() const { return values; }

protected:
    harray<float> times;
    harray<Value> values;
    int last = 1;
    bool ascending = true; // every time below the next one (a NaN time is not)
};

struct ColorTraits
{
    static constexpr int type = 14;
    static lumen::Color read(const stratum::String& text);
    static stratum::String write(const lumen::Color& value);
    // a * r + b * (1 - r) with lumen::Color's truncating operators (each product truncated and clamped to
    // 0..255, NaN giving 0; the sum saturated at 255), the four channels at once: it runs per particle and step.
    static lumen::Color blend(const lumen::Color& a, float r, const lumen::Color& b)
    {
#if defined(__SSE2__)
        const __m128i sum = _mm_add_epi32(scaled(a, r), scaled(b, 1.0f - r));
        // Both packs saturate: the sums (0..510) end as bytes of at most 255.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sum, sum), sum);
        const unsigned int packed = static_cast<unsigned int>(_mm_cvtsi128_si32(bytes));
        return lumen::Color(static_cast<unsigned char>(packed), static_cast<unsigned char>(packed >> 8),
                            static_cast<unsigned char>(packed >> 16), static_cast<unsigned char>(packed >> 24));
#else
        Int4 sum = scaled(a, r) + scaled(b, 1.0f - r);
        sum = sum < 255 ? sum : 255;
        return lumen::Color(static_cast<unsigned char>(sum[0]), static_cast<unsigned char>(sum[1]),
                            static_cast<unsigned char>(sum[2]), static_cast<unsigned char>(sum[3]));
#endif
    }
    static void store(Particle* particle, const lumen::Color& value) { particle->color = value; }

private:
#if defined(__SSE2__)
    static __m128i scaled(const lumen::Color& color, float factor)
    {
        const int packed = static_cast<int>(static_cast<unsigned int>(color.r) | static_cast<unsigned int>(color.g) << 8 |
                                            static_cast<unsigned int>(color.b) << 16 |
                                            static_cast<unsigned int>(color.a) << 24);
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
        Float4 value = Float4{static_cast<float>(color.r), static_cast<float>(color.g),
                              static_cast<float>(color.b), static_cast<float>(color.a)} *
                       factor;
        value = value > 0.0f ? value : 0.0f;
        value = value < 255.0f ? value : 255.0f;
        return __builtin_convertvector(value, Int4);
    }
#endif
};

struct FloatTraits
{
    static constexpr int type = 15;
    static float read(const stratum::String& text);
    static stratum::String write(float value);
    static float blend(float a, float r, float b) { return a * r + b * (1.0f - r); }
    static void store(Particle* particle, float value) { particle->scale = value; }
};

struct Vector2Traits
{
    static constexpr int type = 16;
    static planar::Vector2 read(const stratum::String& text);
    static stratum::String write(const planar::Vector2& value);
    // a * r + b * (1 - r) by components: the vector operators are calls into another library.
    static planar::Vector2 blend(const planar::Vector2& a, float r, const planar::Vector2& b)
    {
        const float s = 1.0f - r;
        return planar::Vector2(a.x * r + b.x * s, a.y * r + b.y * s);
    }
    static void store(Particle* particle, const planar::Vector2& value) { particle->size = value; }
};

class ColorChangerTimed : public TimedAffector<lumen::Color, ColorTraits>
{
public:
    explicit ColorChangerTimed(const stratum::String& name = "");
    static Affector* createInstance(const stratum::String& name);
};

class ScalerTimed : public TimedAffector<float, FloatTraits>
{
public:
    explicit ScalerTimed(const stratum::String& name = "");
    static Affector* createInstance(const stratum::String& name);
};

class ResizerTimed : public TimedAffector<planar::Vector2, Vector2Traits>
{
public:
    explicit ResizerTimed(const stratum::String& name = "");
    static Affector* createInstance(const stratum::String& name);
};

} // namespace Affectors
} // namespace lumenparticle
