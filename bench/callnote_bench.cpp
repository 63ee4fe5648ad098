// The main thread's share of filing a call note: composing the note from the built-in
// templates, reading it back for its row, and finding its place from its stamp.
#include "dataset/virtualdataset.h"
#include "foundation/text/datetime.h"
#include "linehub/accounts.h"
#include "linehub/calls/accountrecord.h"
#include "linehub/calls/calleremlfiler.h"
#include "linehub/calls/callnotecomposer.h"
#include "linehub/calls/incomingcallhandler.h"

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

QByteArray ComposeOne(const TACC& account, const TCallNoteStamp& stamp)
{
    return ComposeCallNote({QStringLiteral("0711 99"), QStringLiteral("030123456"), {}, {}, {}},
                           QStringLiteral("Anruf"), 2, account, false, stamp)
        .eml;
}

void BM_ComposeCallNote(benchmark::State& state)
{
    const TACC account = CallAccount();
    const TCallNoteStamp stamp = CallStamp();
    for (auto _ : state)
        benchmark::DoNotOptimize(ComposeOne(account, stamp));
}
BENCHMARK(BM_ComposeCallNote);

void BM_ReadCallNote(benchmark::State& state)
{
    const QByteArray eml = ComposeOne(CallAccount(), CallStamp());
    TVirtualDataset table;
    table.SetFieldDefs(TIncomingCallHandler::MessageFieldDefs());
    table.Open();
    TCallerEMLFiler filer(QStringLiteral("/nonexistent/"), table);
    for (auto _ : state)
        benchmark::DoNotOptimize(filer.ReadNote(eml));
}
BENCHMARK(BM_ReadCallNote);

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
