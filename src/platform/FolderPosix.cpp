// Folder on POSIX systems: an O_DIRECTORY descriptor and the *at calls, each
// told not to follow a link at the name it is given.
#include "platform/Folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/FileError.h"
#include "platform/OpenStreamPosix.h"
#include "platform/PathText.h"

namespace harvola::platform {

namespace {

// The result of a call that returns 0 on success and sets errno.
Done Checked(int result) {
    // errno is read here, so the system call has to be made directly in the argument, with nothing
    // after it that could change errno.
    if (result == 0) return {};
    return Fail(ErrorFromErrno(errno));
}

// A bind mount of a folder of the same file system keeps its device, so the
// kernel's mount-root flag is asked first; a differing device covers kernels
// that do not report the flag.
bool IsMountPoint(int folder, const std::string& name, const struct stat& info) {
#if defined(STATX_ATTR_MOUNT_ROOT)
    struct statx extended {};
    // The mask says whether the flag was reported at all. Without that test, an unset attribute
    // could mean "unknown" and be taken for "not a mount"; in that case the device comparison
    // below decides.
    if (::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &extended) == 0 &&
        (extended.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
        return (extended.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    }
#endif
    struct stat parent {};
    if (::fstat(folder, &parent) != 0) return false;
    return parent.st_dev != info.st_dev;
}

int Descriptor(const UniqueSystemHandle& handle) { return static_cast<int>(handle.get()); }

int64_t ModifiedNs(const struct stat& info) {
    // Widened to 64 bits before multiplying, so a narrower time type cannot overflow. 2 s and 5 ns
    // give 2000000005.
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

}  // namespace

Result<Folder> Folder::Open(const std::string& path) {
    // O_DIRECTORY makes the open fail when the path leads to anything but a folder, so a Folder
    // always holds a folder's descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail(ErrorFromErrno(errno));
    return Folder(fd, path);
}

Result<Folder> Folder::OpenChild(const std::string& name, Links links) const {
    const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
    const int fd = ::openat(Descriptor(handle_), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow);
    if (fd < 0) {
        const int error = errno;
        return Fail(error == ELOOP && noFollow != 0 ? LinkRefused() : ErrorFromErrno(error));
    }
    return Folder(fd, PathOf(name));
}

Done Folder::CreateChild(const std::string& name) const {
    // The process's umask narrows 0777. An existing name fails with EEXIST, which OpenMakingChild
    // reports only if its own open then fails too.
    return Checked(::mkdirat(Descriptor(handle_), name.c_str(), 0777));
}

Result<std::vector<FolderEntry>> Folder::List() const {
    // A listing reads through a descriptor of its own, so this folder's
    // position is never shared.
    const int fd = ::openat(Descriptor(handle_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success the listing owns fd, and closedir closes it. If fdopendir fails, fd is still ours
    // and is closed below, after errno has been saved.
    DIR* listing = fd < 0 ? nullptr : ::fdopendir(fd);
    if (listing == nullptr) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        return Fail(ErrorFromErrno(error));
    }
    std::vector<FolderEntry> entries;
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // cleared again after each entry, since the work on an entry may set it.
    errno = 0;
    while (const dirent* item = ::readdir(listing)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry entry{name, false, false};
        struct stat info {};
        // An entry that cannot be examined, say one removed since readdir gave its name, stays in
        // the list with both flags false and size and time 0.
        if (::fstatat(Descriptor(handle_), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.isLink = S_ISLNK(info.st_mode);
            entry.isFolder = S_ISDIR(info.st_mode);
            entry.size = static_cast<uint64_t>(info.st_size);
            entry.modifiedNs = ModifiedNs(info);
        }
        entries.push_back(std::move(entry));
        errno = 0;
    }
    // Taken before closedir, which may change errno. A failure partway discards the entries read
    // so far, so a caller never gets a partial list as a whole one.
    const int error = errno;
    ::closedir(listing);
    if (error != 0) return Fail(ErrorFromErrno(error));
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return LessIgnoreCase(a.name, b.name); });
    return entries;
}

Result<EntryFacts> Folder::Examine(const std::string& name) const {
    struct stat info {};
    if (::fstatat(Descriptor(handle_), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return Fail(ErrorFromErrno(errno));
    }
    // The kind starts as Other, and a FIFO, device or socket keeps it because none of the branches
    // below matches.
    EntryFacts facts;
    facts.size = static_cast<uint64_t>(info.st_size);
    facts.modifiedNs = ModifiedNs(info);
    if (S_ISLNK(info.st_mode)) {
        facts.kind = EntryFacts::Kind::Link;
    } else if (S_ISDIR(info.st_mode)) {
        facts.kind = EntryFacts::Kind::Folder;
        facts.mountPoint = IsMountPoint(Descriptor(handle_), name, info);
    } else if (S_ISREG(info.st_mode)) {
        facts.kind = EntryFacts::Kind::File;
    }
    return facts;
}

Result<File> Folder::OpenFile(const std::string& name, File::Mode mode, File::Buffering buffering) const {
    errno = 0;
    // O_NOFOLLOW is added for every mode, Read included, so a link at name fails with ELOOP.
    // File::Open passes no extra flags and follows links when reading.
    std::FILE* handle = posix::OpenStream(Descriptor(handle_), name, mode, O_NOFOLLOW);
    if (handle == nullptr) {
        const int error = errno;
        return Fail(error == ELOOP ? LinkRefused() : posix::OpenFailure(error));
    }
    // setvbuf has to come before any other operation on the stream, so it stands ahead of
    // GetStatus, which flushes.
    if (buffering == File::Buffering::Direct) std::setvbuf(handle, nullptr, _IONBF, 0);
    File file(handle, PathOf(name));
    // A folder can be opened for reading, and OpenStream lets it through, so it is turned away
    // here. The writing modes need no such check: opening a folder to write already fails.
    if (mode == File::Mode::Read && file.GetStatus().folder) return Fail(ErrorFromErrno(EISDIR));
    return file;
}

Done Folder::RemoveFile(const std::string& name) const {
    // Without AT_REMOVEDIR, unlinkat removes the entry itself, so a link goes and its target
    // stays.
    return Checked(::unlinkat(Descriptor(handle_), name.c_str(), 0));
}

Done Folder::RemoveEmptyChild(const std::string& name) const {
    // AT_REMOVEDIR refuses a link with ENOTDIR: only a real folder goes.
    return Checked(::unlinkat(Descriptor(handle_), name.c_str(), AT_REMOVEDIR));
}

Done Folder::Rename(const std::string& from, const std::string& to) const {
    // A reader of to finds either the old entry or the new one, never a gap. Surviving a power
    // loss takes a Sync of the folder afterwards.
    return Checked(::renameat(Descriptor(handle_), from.c_str(), Descriptor(handle_), to.c_str()));
}

// Covers the folder's entries, not the contents of the files they name; those need File::Sync or
// SyncFileSystem.
Done Folder::Sync() const { return Checked(::fsync(Descriptor(handle_))); }

Done Folder::SyncFileSystem() const {
#ifdef __linux__
    // Waits for what File::StartSync began, and for the files under 1 MiB that it only flushed to
    // the kernel.
    return Checked(::syncfs(Descriptor(handle_)));
#else
    ::sync();
    // sync returns no result, so there is no failure to report here.
    return {};
#endif
}

std::string Folder::ExistingCase(const std::string& name) const {
    // An exact match wins whatever its kind. Otherwise the first folder or link in List's order
    // that differs only by case is taken: "music" finds "Music", but a plain file "Music" is
    // passed over.
    if (Examine(name)) return name;
    if (Result<std::vector<FolderEntry>> entries = List()) {
        for (const FolderEntry& entry : *entries) {
            if ((entry.isFolder || entry.isLink) && EqualsIgnoreCase(entry.name, name)) return entry.name;
        }
    }
    // Also reached when the folder cannot be listed, so a caller gets no error here and meets it
    // when it uses the name.
    return name;
}

}  // namespace harvola::platform
