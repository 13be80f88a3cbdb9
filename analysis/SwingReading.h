#pragma once

#include <vector>

// Reading the swing of played notes: how late the off-beat sixteenths come, and where a
// swung time lies on the straight grid.

// The share of a step (0 .. 0.9) by which the notes' off-beat sixteenths (odd steps) sound
// late, read from the onsets (in steps): 0.5 when they fall half a step late, as a file
// exported with swing 50 % has them. Where fewer than four onsets fall off the beat, the
// notes' ends count too (a file swung by a machine delays them alike), and a single
// off-beat time tells. 0 when the notes
// play straight, when no time falls off the beat, or when they agree on no
// one delay.
double readSwing (const std::vector<double>& onsetsInSteps, const std::vector<double>& endsInSteps = {});

// The straight time of a swung one: each pair of steps is stretched back so that a swung
// off-beat (1 + swing) lands on step 1 again, the beats stay where they are, and times in
// between move in proportion.
double unswung (double positionInSteps, double swing) noexcept;
