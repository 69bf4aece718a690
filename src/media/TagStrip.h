#pragma once
// Removing a file's tags in place.
#include <string>

// Removes every tag (all ID3v2 tags in front, ID3v1, APE, Lyrics3 v1/v2)
// from the file at path, leaving exactly its audio bytes. False when the
// file could not be read or rewritten; a file without tags is not written.
// A failure part way leaves the file as it was.
bool StripTags(const std::string& path);
