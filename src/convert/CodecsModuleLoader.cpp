// The codecs of a Linux program: the conversion module, loaded on first use
// from the library folder beside the program's bin folder.
#include <mutex>

#include "convert/Codecs.h"
#include "platform/SharedModule.h"

namespace harvola {

namespace {

constexpr const char* kModuleFile = "harvola-convert.so";
constexpr const char* kEntrySymbol = "harvola_conversion_codecs";

// Why no conversion can be made; set once, before any entry below is called.
std::string& LoadFailure() {
    static std::string failure;
    return failure;
}

std::string Unavailable() { return "the conversion module cannot be used: " + LoadFailure(); }

Codecs MissingCodecs() {
    Codecs codecs;
    codecs.version = kCodecsVersion;
    codecs.probeAudio = [](const std::string&) -> ProbeOutcome { return std::unexpected(ProbeFailure{Unavailable()}); };
    codecs.convertToMp3 = [](const std::string&, int, platform::File&, const std::function<bool()>&, uint64_t,
                             double) -> ConvertOutcome {
        return std::unexpected(ConvertFailure{ConvertFailure::Kind::Failed, Unavailable()});
    };
    codecs.versions = [] { return std::string(); };
    codecs.measureLoudness = [](const std::string&, LoudnessDecoder, const std::function<bool()>&,
                                PeakMetering) -> LoudnessResult {
        return LoudnessFailure{LoudnessFailure::Kind::Unreadable, Unavailable()};
    };
    codecs.meterVersions = [] { return std::string(); };
    return codecs;
}

Codecs LoadCodecs() {
    const std::string path = platform::ProgramModulePath(kModuleFile);
    const platform::Result<void*> entry = platform::LoadModuleSymbol(path, kEntrySymbol);
    if (!entry) {
        LoadFailure() = entry.error().text;
        return MissingCodecs();
    }
    const Codecs* codecs = reinterpret_cast<const Codecs* (*)()>(*entry)();
    if (codecs == nullptr || codecs->version != kCodecsVersion) {
        LoadFailure() = path + " belongs to another version of Harvola";
        return MissingCodecs();
    }
    return *codecs;
}

}  // namespace

const Codecs& ConversionCodecs() {
    static const Codecs codecs = LoadCodecs();
    return codecs;
}

}  // namespace harvola
