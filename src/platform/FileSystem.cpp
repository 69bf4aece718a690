// What is done by path the same on every system, through the standard
// library's file system calls; FileSystemPosix.cpp and win/FileSystemWin.cpp
// give the path conversions and the rest.
#include "platform/FileSystem.h"

#include <system_error>

namespace fs = std::filesystem;

namespace harvola::platform {

namespace {

Error ErrorOf(const std::error_code& error) {
    // Only a missing entry gets a kind of its own, which callers can test for. Every other failure
    // keeps just the system's words. The comparison is with a portable condition, so it matches
    // whichever system code the library stored.
    return {error == std::errc::no_such_file_or_directory ? Error::Kind::NotFound : Error::Kind::Other, error.message()};
}

// The library's path for ours; text Windows cannot name a file by throws.
Result<fs::path> LibraryPath(const std::string& path) {
    try {
        // Caught here so that callers get an ordinary failed Result. The calls below that use
        // ToFsPath directly let the exception through.
        return ToFsPath(path);
    } catch (const fs::filesystem_error& failure) {
        return Fail(ErrorOf(failure.code()));
    }
}

}  // namespace

Result<ResolvedFile> ResolveFile(const std::string& path) {
    const Result<fs::path> source = LibraryPath(path);
    if (!source) return Fail(source.error());
    std::error_code error;
    const fs::path real = fs::canonical(*source, error);
    // Each step runs only while error is clear: a later call that succeeded would reset it and
    // hide the earlier failure. One check after the last step then covers all three.
    const uint64_t size = error ? 0 : fs::file_size(real, error);
    const fs::file_time_type modified = error ? fs::file_time_type() : fs::last_write_time(real, error);
    if (error) return Fail(ErrorOf(error));
    return ResolvedFile{FromFsPath(real), size,
                        std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count()};
}

Result<std::string> LinkTargetOrSelf(const std::string& path) {
    std::error_code error;
    fs::path target = ToFsPath(path);
    // Only a link at the last step causes a change. canonical then follows the whole chain and
    // also resolves links among the folders above, while a path that is no link comes back with
    // those folders as given.
    if (fs::is_symlink(target, error)) target = fs::canonical(target, error);
    if (error) return Fail(ErrorOf(error));
    return FromFsPath(target);
}

std::optional<UnreachablePath> WhyUnreachable(const std::string& path) {
    const fs::path native = ToFsPath(path);
    std::error_code error;
    const fs::file_status target = fs::status(native, error);
    if (!error && fs::exists(target)) return std::nullopt;
    if (error == std::errc::filename_too_long) return UnreachablePath{Unreachable::TooLong, {}};
    // Must come before the link test below: a link in a loop is itself a link and would otherwise
    // be reported as LinkLeadsNowhere.
    if (error == std::errc::too_many_symbolic_link_levels) return UnreachablePath{Unreachable::LinkLoops, {}};
    // The path does not lead anywhere: is the entry itself a link?
    std::error_code entryError;
    // symlink_status looks at the entry without following it, so a link "a" to a missing "b" is
    // found here although status failed. The separate entryError keeps the first error for the
    // cases below.
    if (fs::is_symlink(fs::symlink_status(native, entryError)) && !entryError) {
        return UnreachablePath{Unreachable::LinkLeadsNowhere, {}};
    }
    // A clear error here means that status reported nothing there without calling it a failure.
    // not_a_directory arises when a step on the way is a file, as in "file.txt/x".
    if (!error || error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
        return UnreachablePath{Unreachable::NothingThere, {}};
    }
    return UnreachablePath{Unreachable::Other, error.message()};
}

std::string ListingRefusal(const std::string& folder) {
    std::error_code error;
    fs::directory_iterator listing(ToFsPath(folder), error);
    return error ? error.message() : std::string();
}

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(ToFsPath(path), error);
    return error ? path : FromFsPath(absolute);
}

std::string NormalAbsolutePath(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(ToFsPath(path), error);
    if (error) return path;
    // Works on the text alone, without looking at the disk: "/a/link/../b" becomes "/a/b" even
    // when link leads to another folder.
    fs::path normal = absolute.lexically_normal();
    // The trailing separator leaves an empty file name, and parent_path drops it, giving "/a/b".
    // The root "/" has no relative part and stays as it is.
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();  // "/a/b/"
    return FromFsPath(normal.make_preferred());
}

std::string BesideLastStep(const std::string& path, const std::string& name) {
    const fs::path folder = ToFsPath(path);
    // For "/a/b/" the first parent_path only drops the separator, giving "/a/b", and the second
    // gives "/a". "/a/b" needs just one.
    return FromFsPath((folder.has_filename() ? folder.parent_path() : folder.parent_path().parent_path()) /
                      ToFsPath(name));
}

}  // namespace harvola::platform
