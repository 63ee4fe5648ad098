#include "datagate/engine/ftstokenizer.h"

#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/ftsrules.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

int CreateTokenizer(void*, const char** args, int argCount, Fts5Tokenizer** out)
{
    if (argCount != 1)
        return SQLITE_ERROR;
    auto* rules = new TFtsRules(TFtsRules::Deserialize(QString::fromLatin1(args[0])));
    *out = reinterpret_cast<Fts5Tokenizer*>(rules);
    return SQLITE_OK;
}

void DeleteTokenizer(Fts5Tokenizer* tokenizer)
{
    delete reinterpret_cast<TFtsRules*>(tokenizer);
}

int Tokenize(Fts5Tokenizer* tokenizer, void* context, int flags, const char* text, int length,
             int (*emit)(void*, int, const char*, int, int, int))
{
    const auto* rules = reinterpret_cast<const TFtsRules*>(tokenizer);
    const bool forIndex = (flags & FTS5_TOKENIZE_DOCUMENT) != 0;
    const QByteArray input = QByteArray::fromRawData(text, length);
    for (const TFtsRules::TToken& token : rules->Tokenize(input, forIndex)) {
        const int rc = emit(context, 0, token.word.constData(), int(token.word.size()), token.start,
                            token.end);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

fts5_api* Fts5Api(sqlite3* db)
{
    fts5_api* api = nullptr;
    sqlite3_stmt* stmt = nullptr;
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
    static fts5_tokenizer tokenizer{CreateTokenizer, DeleteTokenizer, Tokenize};
    if (api->xCreateTokenizer(api, kName, nullptr, &tokenizer, nullptr) != SQLITE_OK)
        throw EADSDatabaseError(u"Volltext-Tokenizer nicht registriert"_s);
}

} // namespace qn
