// The road thread's share of filing a call note: composing the note from the built-in
// templates, taking its header for the row, and finding its place from its stamp.
#include "dataset/virtualdataset.h"
#include "foundation/text/datetime.h"
#include "linehub/accounts.h"
#include "linehub/calls/accountrecord.h"
#include "linehub/calls/calleremlfiler.h"
#include "linehub/calls/callnotecomposer.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qn;

TACC CallAccount()
{
    TACC account;
    account.SetText(accountcol::kLargeTemplate, TAccounts::BuiltInTemplate());
    account.SetText(accountcol::kSmallTemplate, TAccounts::BuiltInSmallTemplate());
    account.SetText(accountcol::kAccountName, QStringLiteral("Fritz!Box Zentrale"));
    return account;
}

TCallNoteStamp CallStamp()
{
    return {QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0"), EncodeDateTime(2026, 12, 14, 18, 40, 12, 0),
            QStringLiteral("buero-pc"), QStringLiteral("anna"), {}};
}

TEMLComposerResult ComposeOne(const TACC& account, const TCallNoteStamp& stamp)
{
    return ComposeCallNote({QStringLiteral("0711 99"), QStringLiteral("030123456"), {}, {}, {}},
                           QStringLiteral("Anruf"), 2, account, false, stamp);
}

void BM_ComposeCallNote(benchmark::State& state)
{
    const TACC account = CallAccount();
    const TCallNoteStamp stamp = CallStamp();
    for (auto _ : state)
        benchmark::DoNotOptimize(ComposeOne(account, stamp));
}
BENCHMARK(BM_ComposeCallNote);

using TReadNote = TSmartEmailheader (*)(TCallerEMLFiler&, const TEMLComposerResult&);

// The header for the row of a composed note.
void BM_ReadCallNote(benchmark::State& state, TReadNote read)
{
    const TEMLComposerResult note = ComposeOne(CallAccount(), CallStamp());
    TVirtualDataset table;
    TCallerEMLFiler filer(QStringLiteral("/nonexistent/"), table);
    for (auto _ : state)
        benchmark::DoNotOptimize(read(filer, note));
}
// From the note's bytes, as filing a note from elsewhere reads it.
BENCHMARK_CAPTURE(BM_ReadCallNote, Bytes,
                  [](TCallerEMLFiler& filer, const TEMLComposerResult& note) { return filer.ReadNote(note.eml); });
// From the note just composed, as the call's road takes it.
BENCHMARK_CAPTURE(BM_ReadCallNote, Composed,
                  [](TCallerEMLFiler& filer, const TEMLComposerResult& note) { return filer.ReadNote(note); });

void BM_PlaceOfCallNote(benchmark::State& state)
{
    TVirtualDataset table;
    TCallerEMLFiler filer(QStringLiteral("/nonexistent/"), table);
    const TCallNoteStamp stamp = CallStamp();
    TXData own;
    own.uid = stamp.uid;
    own.fileCreation = stamp.created;
    for (auto _ : state)
        benchmark::DoNotOptimize(filer.PlaceOfOwn(own));
}
BENCHMARK(BM_PlaceOfCallNote);

} // namespace

BENCHMARK_MAIN();
