// Applies a look to a form of 300 widgets: the Pastell look, and a rule file of 2 000 lines,
// against a bare walk over the form's children (what any look costs at least).
#include "bench/offscreenmain.h"
#include "tests/support/tempenv.h"
#include "uikit/look/lookapply.h"
#include "uikit/look/lookfiles.h"
#include "uikit/widgets/flatbutton.h"
#include "uikit/widgets/panel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QLabel>

namespace {

// MakeForm builds a third of this many panels, 100, each holding a button and a label, so the form
// has 300 widgets.
constexpr int widgetCount = 300;

// 100 panels, each holding a button and a label.
std::unique_ptr<QWidget> MakeForm()
{
    auto form = std::make_unique<QWidget>();
    for (int i = 0; i < widgetCount / 3; ++i) {
        auto* panel = new qn::TPanel(form.get());
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        new qn::TFlatButton(QStringLiteral("Knopf"), panel);
        new QLabel(QStringLiteral("Text"), panel);
    }
    return form;
}

// Writes the rule file under the look name Gross, which BM_ApplyLook then saves as the current
// look.
void WriteBigLook()
{
    QByteArray text;
    for (int i = 0; i < 2000; ++i) {
        // Odd numbers give class rules TClass1, TClass3 and so on; even ones name panels, and
        // Panel0 to Panel98 share names with the form's panels.
        if (i % 2)
            text += "TClass" + QByteArray::number(i) + "<>Color=clGold<>Font.Name=Tahoma<>Font.Size=10\r\n";
        else
            text += "QWidget.Panel" + QByteArray::number(i) + "<>Color=clWhite<>Font.Name=Verdana\r\n";
    }
    // The last two lines name the form's own classes.
    text += "TPanel<>Color=clwhite<>Font.Name=Tahoma\r\nTFlatButton<>Color=clGold<>Font.Name=Tahoma\r\n";
    QFile file(qn::LookFileName(QStringLiteral("Gross")));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
}

void BM_FindChildrenWalk(benchmark::State& state)
{
    const auto form = MakeForm();
    for (auto _ : state) {
        int count = 0;
        // findChildren searches recursively by default, so the buttons and labels inside the
        // panels are walked too.
        for (QObject* child : form->findChildren<QObject*>())
            count += child->objectName().size();
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_FindChildrenWalk)->Unit(benchmark::kMicrosecond);

void BM_ApplyLook(benchmark::State& state, const char* look)
{
    qn::test::TempEnv env;
    if (QByteArray(look) == "Gross")
        WriteBigLook();
    qn::GetCurrentLook();
    qn::SaveCurrentLook(QString::fromLatin1(look));
    const auto form = MakeForm();
    // The form is built and the look saved before the loop, so each round times only SetProperties
    // applied again to the same form.
    for (auto _ : state)
        qn::SetProperties(form.get());
}
BENCHMARK_CAPTURE(BM_ApplyLook, Pastell, "Pastell")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ApplyLook, RuleFile2000Lines, "Gross")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarksOffscreen(argc, argv);
}
