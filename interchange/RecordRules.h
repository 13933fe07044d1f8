// The record rules of the reader (DazRead.cpp) applied to one line, from a
// line split on the spot or one split ahead on a worker thread; true when a
// rule took the line.
#pragma once

namespace q418 {

class TJGdata;
class FieldSplitter;
class ParsedLine;

bool ParseRecord(TJGdata& d, const FieldSplitter& fields);
bool ParseRecord(TJGdata& d, const ParsedLine& fields);

}  // namespace q418
