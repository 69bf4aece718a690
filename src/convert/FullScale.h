#pragma once
// Samples as a player sends them to its output: nothing past full scale,
// and silence for what is no number. A float source may hold anything (a
// NaN, an infinity, 1e10), and LAME's psychoacoustic model asserts on it.
namespace harvola {

// Each of count samples made finite and within -1..1: NaN becomes 0,
// anything beyond full scale, an infinity included, full scale.
void ClipToFullScale(float* samples, int count);

}  // namespace harvola
