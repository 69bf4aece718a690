/*
 * Holds the shared generator in a function-local static, constructed on first use.
 */
#include "tracks/RandomGenerator.h"

namespace harvola {

RandomGenerator& RandomGenerator::Program() {
    static RandomGenerator generator;
    return generator;
}

}  // namespace harvola
