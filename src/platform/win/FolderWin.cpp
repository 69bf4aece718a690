// Folder on Windows: the folder's HANDLE, and every entry opened by name
// relative to it (NtCreateFile with the folder as RootDirectory) with
// FILE_OPEN_REPARSE_POINT, so that a symbolic link, junction or mounted
// volume at the name is the entry itself and is never followed. Removing
// and renaming then act on the entry's own handle.
//
// Wine opens what a Unix link leads to whatever the open asks, and removing
// or renaming through that handle acts on the target. So every opened entry
// is checked against the folder's listing of its name: a handle that is not
// the listed entry, or an entry the listing marks as a reparse point while
// the handle does not, is a link that is never gone into, written, renamed
// or removed.
#include "platform/Folder.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/FileError.h"
#include "platform/PathText.h"
#include "platform/win/ErrorWin.h"
#include "platform/win/NtFiles.h"
#include "platform/win/OpenStreamWin.h"
#include "platform/win/ScopedWin.h"
#include "platform/win/WideText.h"

namespace harvola::platform {

namespace {

// What NtCreateFile opens: null when it fails.
using OwnedHandle = win::ScopedHandle;

HANDLE SystemHandle(const UniqueSystemHandle& handle) { return reinterpret_cast<HANDLE>(handle.get()); }

// 100-nanosecond steps since 1601-01-01, as nanoseconds since 1970-01-01.
int64_t SinceUnixEpochNs(LARGE_INTEGER time) {
    constexpr int64_t kStepsTo1970 = 116444736000000000;
    return (time.QuadPart - kStepsTo1970) * 100;
}

// The entry's attributes, or the error.
Result<DWORD> AttributesOrError(HANDLE entry) {
    NTSTATUS status = 0;
    std::optional<DWORD> attributes = win::AttributesOf(entry, &status);
    if (!attributes) return Fail(win::ErrorFromStatus(status));
    return *attributes;
}

// What an opened entry is to its folder: the listed entry itself, a link
// itself (Windows opens a reparse point itself), or something else: what
// Wine found behind a Unix link, or what took the name since the listing.
enum class Seen { Entry, LinkItself, Elsewhere };

// How the handle entry, opened at name in folder and having attributes,
// stands to the folder's listing, or the error.
[[nodiscard]] Result<Seen> SeenFromListing(HANDLE folder, const std::string& name, HANDLE entry, DWORD attributes) {
    NTSTATUS status = 0;
    std::optional<win::ListedEntry> listed = win::ListingOf(folder, name, &status);
    if (!listed) return Fail(win::ErrorFromStatus(status));
    if (!win::IsListedEntry(folder, entry, attributes, *listed)) return Seen::Elsewhere;
    if (win::IsLink(attributes)) return Seen::LinkItself;
    return win::IsLink(listed->attributes) ? Seen::Elsewhere : Seen::Entry;
}

struct OpenedEntry {
    OwnedHandle handle;
    DWORD attributes = 0;  // the handle's own
    Seen seen = Seen::Elsewhere;
};

// The entry name itself, a link never followed, and how it stands to the
// listing, or the error.
[[nodiscard]] Result<OpenedEntry> OpenEntry(const UniqueSystemHandle& folder, const std::string& name,
                                            ACCESS_MASK access, ULONG options) {
    NTSTATUS status = 0;
    std::optional<HANDLE> opened = win::OpenRelative(
        SystemHandle(folder), name, {access | FILE_READ_ATTRIBUTES, FILE_OPEN, options | FILE_OPEN_REPARSE_POINT},
        &status);
    if (!opened) return Fail(win::ErrorFromStatus(status));
    OpenedEntry entry{OwnedHandle(*opened)};
    Result<DWORD> attributes = AttributesOrError(entry.handle.get());
    if (!attributes) return Fail(std::move(attributes.error()));
    entry.attributes = *attributes;
    Result<Seen> seen = SeenFromListing(SystemHandle(folder), name, entry.handle.get(), *attributes);
    if (!seen) return Fail(std::move(seen.error()));
    entry.seen = *seen;
    return entry;
}

Done RemoveOpenEntry(HANDLE entry) {
    const NTSTATUS status = win::MarkForRemoval(entry);
    if (NT_SUCCESS(status)) return {};
    return Fail(win::ErrorFromStatus(status));
}

// Takes the name away without going through it: a new empty file is renamed
// over it and then removed. Wine replaces a Unix link to a file itself, never
// its target, and refuses to replace a folder or what a link to one leads to.
// The stand-in's name is one the music folder's clean-up removes, should a
// stop leave it.
[[nodiscard]] bool RemoveByReplacing(HANDLE folder, const std::string& name) {
    NTSTATUS status = 0;
    std::optional<HANDLE> created = win::OpenRelative(
        folder, name + ".harvola-part", {DELETE | FILE_READ_ATTRIBUTES, FILE_CREATE, FILE_NON_DIRECTORY_FILE}, &status);
    if (!created) return false;
    const OwnedHandle standIn(*created);
    const bool replaced = NT_SUCCESS(win::RenameInto(standIn.get(), folder, name));
    return NT_SUCCESS(win::MarkForRemoval(standIn.get())) && replaced;
}

// NtCreateFile's disposition for the mode's CreateFileW one. A file to be
// emptied is opened as it is and emptied only once it is known to be no
// link: overwriting would act on the link itself.
ULONG RelativeDisposition(DWORD disposition) {
    switch (disposition) {
        case CREATE_NEW: return FILE_CREATE;
        case CREATE_ALWAYS:
        case OPEN_ALWAYS: return FILE_OPEN_IF;
        default: return FILE_OPEN;
    }
}

// Whether the file opened at name in folder may be used for the mode, or
// why not (and when it may, a file opened to be emptied is empty).
Done RefusalOf(HANDLE folder, const std::string& name, HANDLE file, File::Mode mode) {
    Result<DWORD> attributes = AttributesOrError(file);
    if (!attributes) return Fail(std::move(attributes.error()));
    if (win::IsLink(*attributes)) return Fail(LinkRefused());
    // A file made by this open is the entry; one opened as it was is checked.
    if (win::WayOf(mode).disposition != CREATE_NEW) {
        Result<Seen> seen = SeenFromListing(folder, name, file, *attributes);
        if (!seen) return Fail(std::move(seen.error()));
        if (*seen != Seen::Entry) return Fail(LinkRefused());
    }
    if (mode == File::Mode::Read && GetFileType(file) != FILE_TYPE_DISK) {
        return Fail(Error::Kind::NotARegularFile, "it is not a regular file");
    }
    if (win::WayOf(mode).disposition == CREATE_ALWAYS && !SetEndOfFile(file)) return Fail(win::ErrorFromLastError());
    return {};
}

void AppendEntries(const unsigned char* buffer, std::vector<FolderEntry>& entries) {
    for (;;) {
        const auto* item = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer);
        const std::wstring_view name(item->FileName, item->FileNameLength / sizeof(wchar_t));
        if (name != L"." && name != L"..") {
            const DWORD attributes = item->FileAttributes;
            entries.push_back({win::Narrow(name), win::IsRealFolder(attributes), win::IsLink(attributes),
                               static_cast<uint64_t>(item->EndOfFile.QuadPart), SinceUnixEpochNs(item->LastWriteTime)});
        }
        if (item->NextEntryOffset == 0) return;
        buffer += item->NextEntryOffset;
    }
}

}  // namespace

Result<Folder> Folder::Open(const std::string& path) {
    win::ScopedFileHandle handle(CreateFileW(win::Widen(path).c_str(), win::kFolderAccess, win::kShareAll, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return Fail(win::ErrorFromLastError());
    // Backup semantics open files as well; only a folder is one.
    Result<DWORD> attributes = AttributesOrError(handle.get());
    if (!attributes || (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return Fail(attributes ? ErrorFromErrno(ENOTDIR) : std::move(attributes.error()));
    }
    return Folder(reinterpret_cast<intptr_t>(handle.Release()), path);
}

Result<Folder> Folder::OpenChild(const std::string& name, Links links) const {
    const bool refuse = links == Links::Refuse;
    const ULONG options = FILE_DIRECTORY_FILE | (refuse ? FILE_OPEN_REPARSE_POINT : 0);
    NTSTATUS status = 0;
    std::optional<HANDLE> child =
        win::OpenRelative(SystemHandle(handle_), name, {win::kFolderAccess, FILE_OPEN, options}, &status);
    if (!child) {
        // A link to a file is no folder either, but is refused for being a link.
        const Result<EntryFacts> facts = refuse ? Examine(name) : Fail(Error::Kind::Other, {});
        return Fail(facts && facts->kind == EntryFacts::Kind::Link ? LinkRefused() : win::ErrorFromStatus(status));
    }
    Folder folder(reinterpret_cast<intptr_t>(*child), PathOf(name));
    if (refuse) {
        Result<DWORD> attributes = AttributesOrError(*child);
        if (!attributes) return Fail(std::move(attributes.error()));
        Result<Seen> seen = win::IsLink(*attributes)
                                ? Result<Seen>(Seen::LinkItself)
                                : SeenFromListing(SystemHandle(handle_), name, *child, *attributes);
        if (!seen) return Fail(std::move(seen.error()));
        if (*seen != Seen::Entry) return Fail(LinkRefused());
    }
    return folder;
}

Done Folder::CreateChild(const std::string& name) const {
    NTSTATUS status = 0;
    std::optional<HANDLE> child = win::OpenRelative(SystemHandle(handle_), name,
                                                    {FILE_LIST_DIRECTORY, FILE_CREATE, FILE_DIRECTORY_FILE}, &status);
    if (!child) return Fail(win::ErrorFromStatus(status));
    const OwnedHandle made(*child);
    return {};
}

Result<std::vector<FolderEntry>> Folder::List() const {
    // A handle of its own: a listing's position is kept in the handle.
    NTSTATUS status = 0;
    std::optional<HANDLE> opened = win::OpenRelative(SystemHandle(handle_), "",
                                                     {FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE}, &status);
    if (!opened) return Fail(win::ErrorFromStatus(status));
    const OwnedHandle listing(*opened);
    std::vector<ULONGLONG> buffer(8192);  // 64 KiB, aligned for the entries' 64-bit fields
    const auto bytes = static_cast<DWORD>(buffer.size() * sizeof(ULONGLONG));
    std::vector<FolderEntry> entries;
    FILE_INFO_BY_HANDLE_CLASS request = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(listing.get(), request, buffer.data(), bytes)) {
        AppendEntries(reinterpret_cast<const unsigned char*>(buffer.data()), entries);
        request = FileIdBothDirectoryInfo;
    }
    if (GetLastError() != ERROR_NO_MORE_FILES) return Fail(win::ErrorFromLastError());
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return LessIgnoreCase(a.name, b.name); });
    return entries;
}

Result<EntryFacts> Folder::Examine(const std::string& name) const {
    const Result<OpenedEntry> entry = OpenEntry(handle_, name, FILE_READ_ATTRIBUTES, 0);
    if (!entry) return Fail(entry.error());
    // A volume mounted on a folder is a reparse point too: a Link, removed
    // as one, so mountPoint stays false here.
    EntryFacts facts;
    if (entry->seen != Seen::Entry) {
        facts.kind = EntryFacts::Kind::Link;  // its own facts are not the entry's; what it leads to is not ours
        return facts;
    }
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (!GetFileInformationByHandleEx(entry->handle.get(), FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandleEx(entry->handle.get(), FileStandardInfo, &standard, sizeof standard)) {
        return Fail(win::ErrorFromLastError());
    }
    facts.size = static_cast<uint64_t>(standard.EndOfFile.QuadPart);
    facts.modifiedNs = SinceUnixEpochNs(basic.LastWriteTime);
    if ((entry->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        facts.kind = EntryFacts::Kind::Folder;
    } else if ((entry->attributes & FILE_ATTRIBUTE_DEVICE) == 0) {
        facts.kind = EntryFacts::Kind::File;
    }
    return facts;
}

Result<File> Folder::OpenFile(const std::string& name, File::Mode mode, File::Buffering buffering) const {
    const win::OpenWay way = win::WayOf(mode);
    // Files only, for reading too: a folder reads as empty on Windows
    // rather than failing, and would pass for a file without tags.
    NTSTATUS status = 0;
    std::optional<HANDLE> opened = win::OpenRelative(SystemHandle(handle_), name,
                                                     {way.access | FILE_READ_ATTRIBUTES,
                                                      RelativeDisposition(way.disposition),
                                                      FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT},
                                                     &status);
    if (!opened) return Fail(win::ErrorFromStatus(status));
    OwnedHandle file(*opened);
    if (Done usable = RefusalOf(SystemHandle(handle_), name, file.get(), mode); !usable) {
        return Fail(std::move(usable.error()));
    }
    Result<std::FILE*> stream = win::StreamOf(file.Release(), mode);
    if (!stream) return Fail(std::move(stream.error()));
    if (buffering == File::Buffering::Direct) std::setvbuf(*stream, nullptr, _IONBF, 0);
    return File(*stream, PathOf(name));
}

Done Folder::RemoveFile(const std::string& name) const {
    Result<OpenedEntry> entry = OpenEntry(handle_, name, DELETE, 0);
    if (!entry) return Fail(std::move(entry.error()));
    // A link is removed as the link where the handle is on it; through what
    // Wine opened behind one, the removal would take the target.
    if (entry->seen == Seen::Elsewhere) {
        const bool folderBehind = (entry->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry->handle.Reset();  // the handle is on the target, and Wine replaces no file open
        if (!folderBehind && RemoveByReplacing(SystemHandle(handle_), name)) return {};
        return Fail(LinkRefused());
    }
    // A real folder is not a file.
    if (entry->seen == Seen::Entry && win::IsRealFolder(entry->attributes)) return Fail(ErrorFromErrno(EISDIR));
    return RemoveOpenEntry(entry->handle.get());
}

Done Folder::RemoveEmptyChild(const std::string& name) const {
    const Result<OpenedEntry> entry = OpenEntry(handle_, name, DELETE, FILE_DIRECTORY_FILE);
    if (!entry) return Fail(entry.error());
    if (entry->seen != Seen::Entry) return Fail(ErrorFromErrno(ENOTDIR));  // only a real folder goes
    return RemoveOpenEntry(entry->handle.get());
}

Done Folder::Rename(const std::string& from, const std::string& to) const {
    const Result<OpenedEntry> entry = OpenEntry(handle_, from, DELETE, 0);
    if (!entry) return Fail(entry.error());
    // Renaming what Wine opened behind a link would move the target here.
    if (entry->seen == Seen::Elsewhere) return Fail(LinkRefused());
    const NTSTATUS status = win::RenameInto(entry->handle.get(), SystemHandle(handle_), to);
    if (NT_SUCCESS(status)) return {};
    return Fail(win::ErrorFromStatus(status));
}

// Windows has no flush for a folder's entries: NTFS journals every rename
// and removal itself.
Done Folder::Sync() const { return {}; }

// Each file waited for its data in File::StartSync, which on Windows is File::Sync.
Done Folder::SyncFileSystem() const { return {}; }

// Names differ by letter case alone on no Windows volume the game is on.
std::string Folder::ExistingCase(const std::string& name) const { return name; }

}  // namespace harvola::platform
