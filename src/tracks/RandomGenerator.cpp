#include "tracks/RandomGenerator.h"

RandomGenerator& RandomGenerator::Program() {
    static RandomGenerator generator;
    return generator;
}
