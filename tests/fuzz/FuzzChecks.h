#pragma once
// What each fuzz target does with one input, as plain functions: the libFuzzer targets call them
// (and abort on a reported fault), and the normal test suite replays every kept input through them
// (tests/test_fuzz_corpus.cpp). Each returns an empty text when the input was handled soundly, or
// what went wrong.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qd::fuzz {

// Input: a key name, a NUL byte, then the bytes of a configuration file (without a NUL the whole
// input is the file and the key is "LogFilePath"). Checks ReadConfigValue against a step-by-step
// reading of the file, the file-reading path against the in-memory one, and LoadConfiguration's
// values for that file against each other.
std::string CheckConfigInput(const uint8_t* data, size_t size);

// Input: the bytes of a set-square picture. Checks that loading never misbehaves (as given, and
// with the header's key and checksum repaired so that the records are reached), that a loaded picture
// is consistent, and that playing it is repeatable.
std::string CheckMetafileInput(const uint8_t* data, size_t size);

// Input: the bytes of a practice log file. Checks that reading it back gives exactly its lines
// unscrambled, that the viewer's lines built from them are sound (one display line per record, each
// the record's display form, separators only between blocks), that the progress chart reads every
// line as a record or a damaged line and its table holds every record, that the class overview reads
// the file as a child's log just as the lines read one by one, and that appending a record to such a
// file keeps every byte that was there (or moves an old plain log aside whole).
std::string CheckLogInput(const uint8_t* data, size_t size);

} // namespace qd::fuzz
