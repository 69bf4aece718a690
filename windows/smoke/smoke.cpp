// Toolchain check for the Windows cross build. It links the static TagLib,
// libmpg123 and C++ runtime, starts a std::thread, prints UTF-8 text and
// reports failure through its exit code.
//
//   smoke            round-trips an ID3v2 tag through memory
//   smoke FILE.mp3   reads FILE's tag with TagLib and its format with libmpg123;
//                    exits with 2 when either cannot read it
#include <windows.h>
#include <shellapi.h>

#include <mpg123.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/taglib.h>
#include <taglib/tbytevectorstream.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kUnreadableFile = 2;
constexpr int kBrokenToolchain = 3;

std::string toUtf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

std::wstring toWide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// A console gets UTF-16 through WriteConsoleW: the C runtime would pass the
// bytes through the ANSI code page first. Pipes and files get the UTF-8 bytes.
void printLine(const std::string& utf8) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode)) {
    const std::wstring wide = toWide(utf8 + "\n");
    DWORD written = 0;
    WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    std::fputs((utf8 + "\n").c_str(), stdout);
  }
}

// main's argv is in the ANSI code page, which cannot hold every file name.
std::vector<std::wstring> wideArguments() {
  int count = 0;
  LPWSTR* raw = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> arguments(raw, raw + count);
  LocalFree(raw);
  return arguments;
}

using Mpg123Handle = std::unique_ptr<mpg123_handle, decltype(&mpg123_delete)>;

Mpg123Handle newDecoder() {
  int error = MPG123_OK;
  return Mpg123Handle(mpg123_new(nullptr, &error), &mpg123_delete);
}

int roundTripTag() {
  TagLib::ID3v2::Tag written;
  written.setTitle(TagLib::String("Grüße aus Wine ✓", TagLib::String::UTF8));
  TagLib::ByteVector bytes = written.render();
  bytes.append(TagLib::ByteVector(1024, '\0'));

  TagLib::ByteVectorStream stream(bytes);
  TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
  if (!file.isValid() || !file.hasID3v2Tag()) {
    printLine("TagLib could not read back its own ID3v2 tag");
    return kBrokenToolchain;
  }
  printLine("TagLib " + std::to_string(TAGLIB_MAJOR_VERSION) + "." +
            std::to_string(TAGLIB_MINOR_VERSION) + ": title \"" +
            file.ID3v2Tag()->title().to8Bit(true) + "\"");

  const Mpg123Handle decoder = newDecoder();
  if (!decoder) {
    printLine("mpg123_new failed");
    return kBrokenToolchain;
  }
  printLine(std::string("libmpg123 decoder: ") + mpg123_current_decoder(decoder.get()));
  return 0;
}

int readFile(const std::wstring& path) {
  TagLib::MPEG::File file(path.c_str());
  if (!file.isValid()) {
    printLine("TagLib cannot read " + toUtf8(path));
    return kUnreadableFile;
  }
  const TagLib::Tag* tag = file.tag();
  printLine("title \"" + (tag ? tag->title().to8Bit(true) : std::string()) + "\"");

  // libmpg123 built with Win32 Unicode support takes file names in UTF-8.
  const Mpg123Handle decoder = newDecoder();
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (!decoder || mpg123_open(decoder.get(), toUtf8(path).c_str()) != MPG123_OK ||
      mpg123_getformat(decoder.get(), &rate, &channels, &encoding) != MPG123_OK) {
    printLine("libmpg123 cannot read " + toUtf8(path));
    return kUnreadableFile;
  }
  printLine(std::to_string(rate) + " Hz, " + std::to_string(channels) + " channel(s)");
  return 0;
}

}  // namespace

int main() {
  if (mpg123_init() != MPG123_OK) {
    printLine("mpg123_init failed");
    return kBrokenToolchain;
  }

  int result = 0;
  std::thread worker([&result] {
    const std::vector<std::wstring> arguments = wideArguments();
    result = arguments.size() > 1 ? readFile(arguments[1]) : roundTripTag();
  });
  worker.join();

  mpg123_exit();
  return result;
}
