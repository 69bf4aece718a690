// The conversion module's one export: its codecs' table.
#include "convert/Codecs.h"

extern "C" __attribute__((visibility("default"))) const harvola::Codecs* harvola_conversion_codecs() {
    static const harvola::Codecs codecs = harvola::LinkedCodecs();
    return &codecs;
}
