#include "cli/BuildCommand.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>

namespace {

std::string Bytes(const QString& text) { return QFile::encodeName(text).toStdString(); }

ParsedCommand Usage(const QCommandLineParser& parser, const QString& error) {
    return {std::nullopt, 2, (error + "\n\n" + parser.helpText()).toStdString()};
}

}  // namespace

ParsedCommand ParseBuildCommand(const QStringList& arguments, const QString& storedGameFolder) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Builds a ZAQ playlist from MP3 and Ogg files and folders, as the Harvola window does.");
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    const QCommandLineOption gameFolder("game-folder", "The ZAQ installation folder (default: the one the window remembers).", "DIR");
    const QCommandLineOption type("type", "Playlist type: gameplay or login (default: gameplay).", "TYPE", "gameplay");
    const QCommandLineOption maxSize("max-size-mb", "Leave out files larger than N MB, 1 to 512 (default: 10).", "N", "10");
    const QCommandLineOption allowVbr("allow-vbr", "Accept variable-bit-rate files.");
    const QCommandLineOption useFileNames("use-file-names", "Title playlist entries by file name instead of tags.");
    const QCommandLineOption shuffle("shuffle", "Put the tracks into random order first.");
    const QCommandLineOption saveLog("save-log", "Append the status lines to hvq.log in the current folder.");
    const QCommandLineOption debug("debug", "Show the debug lines too.");
    const QCommandLineOption codePage("code-page", "Code page of the playlist (default: WINDOWS-1252).", "NAME");
    const QCommandLineOption reset("reset", "Empty the music folder instead of building.");
    parser.addOptions({help, gameFolder, type, maxSize, allowVbr, useFileNames, shuffle, saveLog, debug, codePage, reset});
    parser.addPositionalArgument("PATH", "Files and folders to collect, in order.", "PATH...");

    if (!parser.parse(arguments)) return Usage(parser, parser.errorText());
    if (parser.isSet(help)) return {std::nullopt, 0, parser.helpText().toStdString()};

    BuildCommand command;
    command.reset = parser.isSet(reset);
    QString folder = parser.isSet(gameFolder) ? parser.value(gameFolder) : storedGameFolder;
    // The music folder is made outermost-first from an absolute path.
    if (!folder.isEmpty()) folder = QDir::toNativeSeparators(QDir(folder).absolutePath());
    command.options.gameFolder = Bytes(folder);

    const QString typeName = parser.value(type).toLower();
    if (typeName != "gameplay" && typeName != "login") return Usage(parser, "Unknown playlist type: " + typeName);
    command.options.type = typeName == "gameplay" ? PlaylistType::Gameplay : PlaylistType::LoginScreen;

    bool isNumber = false;
    const int size = parser.value(maxSize).toInt(&isNumber);
    if (!isNumber || MaxSizeError(size)) return Usage(parser, "--max-size-mb takes a whole number from 1 to 512.");
    command.options.maxSizeMb = size;

    command.options.allowVbr = parser.isSet(allowVbr);
    command.options.useFileNames = parser.isSet(useFileNames);
    command.shuffle = parser.isSet(shuffle);
    command.options.log.m_bSaveLog = parser.isSet(saveLog) ? 1 : 0;
    command.options.log.m_bDebug = parser.isSet(debug) ? 1 : 0;
    if (parser.isSet(codePage)) command.options.codePage = parser.value(codePage).toStdString();
    for (const QString& path : parser.positionalArguments()) command.paths.push_back(Bytes(path));
    if (command.reset && !command.paths.empty()) return Usage(parser, "--reset takes no PATH.");
    return {command, 0, {}};
}
