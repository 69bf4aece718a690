#pragma once
// An ID3v2 tag rewritten into the plain layout TagLib 1.13 reads correctly.
// TagLib misreads several layouts the ID3v2.3 and 2.4 documents allow:
// - an ID3v2.3 extended header, whose size it reads as ID3v2.4's (synchsafe,
//   counting itself), so it starts on the wrong byte and finds no frames;
// - the ID3v2.4 footer flag, for which it cuts the last ten bytes off the
//   frames, losing a frame that starts there;
// - grouped frames, whose group id byte it takes for the text encoding;
// - a frame of size 0, at which it stops reading the tag;
// - an ID3v2.2 compression flag, which it ignores, reading frames that
//   writer meant no reader to use;
// and it turns a text encoding byte outside 0-3 into nonsense text.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace harvola {

// tag holds the header and as much of the tag as there is (a tag that claims
// more bytes than the file holds is read as far as it goes). The result has
// no extended header, footer, unsynchronisation, grouping or encrypted
// frames; compressed frames and data length indicators stay for TagLib.
// nullopt when the tag is to be ignored or is no ID3v2 tag.
// keep, when given, names the ID3v2.3 and 2.4 frames worth keeping by their
// four-letter id: a reader of a few text frames leaves cover art and the
// like behind uncopied. An ID3v2.2 tag is passed on whole.
using FrameFilter = std::function<bool(std::string_view id)>;
[[nodiscard]] std::optional<std::string> PlainId3v2(std::string_view tag, const FrameFilter& keep = {});

}  // namespace harvola
