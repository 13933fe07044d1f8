// The codec pieces that the text-file code (TextFile.cpp) builds on: UTF-8
// encoding and decoding, decoding by encoding, the byte-order mark, and the
// scans for NULs and line breaks in encoded bytes. Implemented in
// TextCodec.cpp, beside the public conversions of Platform.h. Not for
// callers outside util/.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Platform.h"

namespace q418::platform::detail {

// With kBytes the UTF-8 routines treat file-system names as PathFromBytes
// and PathToBytes do: a byte escape U+DC80 to U+DCFF is its one byte, and
// each byte of an invalid sequence becomes its byte escape. Only the plain
// form (kBytes false) is there for other files.

// Exact length of the UTF-8 form (a lone surrogate becomes U+FFFD, three
// bytes; with kBytes, a byte escape U+DC80 to U+DCFF is its one byte).
template <bool kBytes = false>
std::size_t Utf8Length(std::u16string_view text);
// Writes the UTF-8 form of text at dst (Utf8Length<kBytes>(text) bytes);
// returns its end.
template <bool kBytes = false>
char* PutUtf8(char* dst, std::u16string_view text);
// Decodes UTF-8; every maximal invalid subsequence becomes one U+FFFD, or
// with kBytes each of its bytes becomes the byte escape 0xDC00 + byte.
template <bool kBytes = false>
void AppendUtf8(std::u16string& out, std::string_view bytes);

// Appends the decoding of bytes in encoding to out (no NUL, CR or LF
// handling).
void AppendDecoded(std::u16string& out, std::string_view bytes, TextEncoding encoding);

// Length of the longest prefix of bytes that is well-formed UTF-8.
std::size_t ValidUtf8Length(std::string_view bytes);

bool IsUtf16(TextEncoding e);

// The encoding by the byte-order mark, and the mark's length.
TextEncoding DetectEncoding(std::string_view bytes, std::size_t& markLength);

// Offset (from the text's start) of the first NUL character, or size.
std::size_t FindNul(std::string_view text, TextEncoding encoding);

// Byte offset of the next CR or LF at or after from, or size; breakLength
// receives the length of the break (CR LF counts as one break).
std::size_t FindBreak(std::string_view text, std::size_t from, TextEncoding encoding, std::size_t& breakLength);

// Where a piece of whole lines that starts at from ends: after the last
// line break that ends within maxBytes of from, else after the first one
// that ends later, else at the end of text when atEnd says no bytes follow
// it. npos when more bytes are needed to know: a CR counts only once the
// unit after it is held (or atEnd), since it may be the first half of CR LF.
std::size_t PieceEnd(std::string_view text, std::size_t from, std::size_t maxBytes, bool atEnd,
                     TextEncoding encoding);

// Whether the break FindBreak found at byte offset at (breakLength 0: none)
// may still change with bytes not held yet: there is none, or it is a CR in
// the last whole unit held, which may be the first half of CR LF.
bool BreakMayGrow(std::string_view text, std::size_t at, std::size_t breakLength, TextEncoding encoding);

}  // namespace q418::platform::detail
