#include "convert/FullScale.h"

namespace harvola {

void ClipToFullScale(float* samples, int count) {
    for (int i = 0; i < count; ++i) {
        const float value = samples[i];
        // Every comparison with a NaN is false: it falls through to 0.
        samples[i] = value >= 1.0f ? 1.0f : value <= -1.0f ? -1.0f : value == value ? value : 0.0f;
    }
}

}  // namespace harvola
