#pragma once

#include <cstdint>

// Swing delays every off-beat sixteenth (every odd step) by a share of a step: 0 % plays
// straight, 33 % is close to a triplet feel, 75 % is the most there is. The preview and the
// exported files both place events through swungStep, so they always agree.

inline constexpr std::int32_t minSwing = 0;
inline constexpr std::int32_t maxSwing = 75;

inline constexpr std::int32_t clampSwing (std::int32_t percent) noexcept
{
    return percent < minSwing ? minSwing : (percent > maxSwing ? maxSwing : percent);
}

// Where an event on the given step sounds, in steps: the step itself on the beat sixteenths,
// the step plus percent / 100 of a step on the off-beat ones.
inline constexpr double swungStep (std::int64_t step, std::int32_t percent) noexcept
{
    const bool offBeat = (step % 2) != 0;
    return offBeat ? (double) step + (double) clampSwing (percent) / 100.0 : (double) step;
}
