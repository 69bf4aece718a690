// The codecs of a program that links them: Windows, and the tests.
#include "convert/Codecs.h"

namespace harvola {

const Codecs& ConversionCodecs() {
    static const Codecs codecs = LinkedCodecs();
    return codecs;
}

}  // namespace harvola
