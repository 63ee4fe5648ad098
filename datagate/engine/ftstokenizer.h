#pragma once

struct sqlite3;

namespace qn {

// Registers the tokenizer "qn" with a connection's FTS5 module. Its one argument is a
// serialized TFtsRules, so each full-text table cuts words by the options it was made with.
class TFtsTokenizer {
public:
    static constexpr const char* kName = "qn";
    static void Register(sqlite3* db);
};

} // namespace qn
