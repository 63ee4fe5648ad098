/*
 * Plugs TFtsRules into SQLite's FTS5 as a custom tokenizer named by TFtsTokenizer::kName. When
 * FTS5 creates or opens a table, CreateTokenizer turns the table's one tokenizer argument into a
 * TFtsWordCutter. Tokenize hands every text FTS5 passes in to that cutter, and DeleteTokenizer
 * frees it. Register looks up the connection's fts5_api and adds the three callbacks.
 */
#include "datagate/engine/ftstokenizer.h"

#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/ftsrules.h"
#include "datagate/engine/ftswordcutter.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

int CreateTokenizer(void*, const char** args, int argCount, Fts5Tokenizer** out)
{
    // Only one argument, the serialized rules, is accepted; any other count makes FTS5 refuse the
    // table.
    if (argCount != 1)
        return SQLITE_ERROR;
    auto* cutter = new TFtsWordCutter(TFtsRules::Deserialize(QString::fromLatin1(args[0])));
    *out = reinterpret_cast<Fts5Tokenizer*>(cutter);
    return SQLITE_OK;
}

void DeleteTokenizer(Fts5Tokenizer* tokenizer)
{
    delete reinterpret_cast<TFtsWordCutter*>(tokenizer);
}

int Tokenize(Fts5Tokenizer* tokenizer, void* context, int flags, const char* text, int length,
             int (*emit)(void*, int, const char*, int, int, int))
{
    const auto* cutter = reinterpret_cast<const TFtsWordCutter*>(tokenizer);
    // FTS5_TOKENIZE_DOCUMENT marks text being indexed; query text gets the mode that keeps short
    // and noise words.
    const bool forIndex = (flags & FTS5_TOKENIZE_DOCUMENT) != 0;
    return cutter->Cut(QByteArrayView(text, length), forIndex, [&](QByteArrayView word, int start, int end) {
        // Flags 0 means no colocated synonyms. A non-zero result from FTS5's callback stops Cut
        // and is passed back unchanged.
        return emit(context, 0, word.data(), int(word.size()), start, end);
    });
}

fts5_api* Fts5Api(sqlite3* db)
{
    fts5_api* api = nullptr;
    sqlite3_stmt* stmt = nullptr;
    // SQLite's documented way to reach the fts5_api: fts5() writes the pointer bound with type
    // "fts5_api_ptr", and api stays null without FTS5.
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &stmt, nullptr) != SQLITE_OK)
        return nullptr;
    sqlite3_bind_pointer(stmt, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return api;
}

} // namespace

void TFtsTokenizer::Register(sqlite3* db)
{
    fts5_api* api = Fts5Api(db);
    if (!api)
        throw EADSDatabaseError(u"Volltextsuche nicht verfügbar"_s);
    // One struct of callbacks serves every connection; per-table state lives only in each
    // TFtsWordCutter.
    static fts5_tokenizer tokenizer{CreateTokenizer, DeleteTokenizer, Tokenize};
    if (api->xCreateTokenizer(api, kName, nullptr, &tokenizer, nullptr) != SQLITE_OK)
        throw EADSDatabaseError(u"Volltext-Tokenizer nicht registriert"_s);
}

} // namespace qn
