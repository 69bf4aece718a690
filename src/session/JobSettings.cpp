/*
 * Turns the dialog's members into the engine's options; any nonzero int flag becomes true.
 */
#include "session/JobSettings.h"

namespace harvola {

BuildOptions ToBuildOptions(const JobSettings& settings, PlaylistType type, const std::string& codePage,
                            const std::string& logFileName) {
    // codePageReason and howToTakeVbr are not set here; PlaylistSession::Start fills them in
    // afterwards.
    BuildOptions options;
    options.gameFolder = settings.m_strGameFolder;
    options.type = type;
    options.maxSizeMb = settings.m_nMaxSizeMb;
    options.allowVbr = settings.m_bAllowVbr != 0;
    options.useFileNames = settings.m_bUseFileNames != 0;
    options.convert = settings.m_bConvert != 0;
    options.evenLoudness = settings.m_bEvenLoudness != 0;
    options.codePage = codePage;
    // JobSettings derives from LogSwitches, which holds the log flags.
    options.log = settings;
    options.logFileName = logFileName;
    return options;
}

}  // namespace harvola
