// Measures and draws notifier lines built from the accounts' default call template, once with
// the suite's renderer and once with Qt's rich-text document for comparison. The floor draws
// the same visible texts with plain QPainter::drawText: each text line of a notification in its
// font at a fixed place, with no markup to read and nothing to measure.
#include "uikit/imagelist.h"
#include "uikit/minihtml/minihtmlrenderer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocument>

namespace {

constexpr int lineCount = 10000;
constexpr int lineWidth = 300;
constexpr int lineHeight = 64;

// The built-in small template of the accounts file, filled as the line server fills it.
QStringList notificationLines()
{
    const QString smallTemplate = QStringLiteral(
        "<FONT  color=\"#000099FF\" size=\"14\" face=\"Tahoma\"><B>[NAME]</FONT><BR></B>"
        "<IMG src=\"idx:2\" align=\"middle\"><FONT  color=\"#000099FF\" size=\"10\" face=\"Tahoma\">"
        "<IND x=\"22\"><b>[CALLFROM]</b><BR><IND x=\"20\">Account:[CALLTO]");
    const QStringList names{QStringLiteral("M\u00fcller Sanit\u00e4r GmbH"), QStringLiteral("Dr. Anna Schr\u00f6der"),
        QStringLiteral("Unbekannt"), QStringLiteral("Stadtwerke K\u00f6ln &amp; Partner"),
        QStringLiteral("B\u00e4ckerei Wei\u00df")};
    QStringList lines;
    lines.reserve(lineCount);
    for (int i = 0; i < lineCount; ++i) {
        QString line = smallTemplate;
        line.replace(QLatin1StringView("[CALLTO]"), QStringLiteral("Zentrale %1").arg(i % 7));
        line.replace(QLatin1StringView("[CALLFROM]"), QStringLiteral("0221 %1").arg(4711000 + i));
        line.replace(QLatin1StringView("[NAME]"), names.at(i % names.size()));
        lines << line;
    }
    return lines;
}

const QStringList& lines()
{
    static const QStringList all = notificationLines();
    return all;
}

QFont listFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    return font;
}

// One text line of a notification as the template shows it: its text, font and place.
struct TPlainRun {
    QString text;
    int font = 0; // into plainFonts()
    QPoint origin;
};

// The fonts the template switches to: the name in 14 pt bold, the number in 10 pt bold, the
// account in 10 pt.
const std::array<QFont, 3>& plainFonts()
{
    static const std::array<QFont, 3> fonts = [] {
        std::array<QFont, 3> made{listFont(), listFont(), listFont()};
        made[0].setFamily(QStringLiteral("Tahoma"));
        made[0].setPointSize(14);
        made[0].setBold(true);
        made[1].setFamily(QStringLiteral("Tahoma"));
        made[1].setPointSize(10);
        made[1].setBold(true);
        made[2].setFamily(QStringLiteral("Tahoma"));
        made[2].setPointSize(10);
        return made;
    }();
    return fonts;
}

// The visible texts of every notification line, cut from the same filled templates.
const std::vector<std::array<TPlainRun, 3>>& plainLines()
{
    static const std::vector<std::array<TPlainRun, 3>> all = [] {
        const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        std::vector<std::array<TPlainRun, 3>> made;
        made.reserve(size_t(lineCount));
        for (const QString& line : lines()) {
            const QStringList texts = QString(line).replace(QLatin1StringView("<BR>"), QLatin1StringView("\n"))
                                          .remove(tag)
                                          .replace(QLatin1StringView("&amp;"), QLatin1StringView("&"))
                                          .split(QLatin1StringView("\n"));
            made.push_back({TPlainRun{texts.value(0), 0, QPoint(3, 20)}, TPlainRun{texts.value(1), 1, QPoint(40, 38)},
                TPlainRun{texts.value(2), 2, QPoint(22, 54)}});
        }
        return made;
    }();
    return all;
}

void MiniHtmlMeasureAndDraw(benchmark::State& state)
{
    qn::TImageList images(16, 16);
    QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkBlue);
    for (int i = 0; i < 3; ++i)
        images.add(picture);
    QImage canvas(lineWidth, lineHeight, QImage::Format_ARGB32_Premultiplied);
    qn::THtmlDrawOptions options;
    options.variant = qn::THtmlVariant::MessageList;
    options.images = &images;
    options.wordWrap = true;
    options.urlColor = qn::clBlue;
    const QRect bounds(2, 0, lineWidth - 4, lineHeight);
    for (auto _ : state) {
        QPainter painter(&canvas);
        painter.setFont(listFont());
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        for (const QString& line : lines()) {
            const qn::THtmlDrawResult measured = qn::MeasureHTMLText(listFont(), line, bounds, options, &canvas);
            painter.fillRect(canvas.rect(), Qt::white);
            const qn::THtmlDrawResult drawn = qn::DrawHTMLText(painter, line, bounds, options);
            benchmark::DoNotOptimize(measured.sizeY + drawn.sizeX);
        }
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
}
BENCHMARK(MiniHtmlMeasureAndDraw)->Unit(benchmark::kMillisecond);

void QtRichTextMeasureAndDraw(benchmark::State& state)
{
    QImage canvas(lineWidth, lineHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&canvas);
        for (const QString& line : lines()) {
            QTextDocument document;
            document.setDefaultFont(listFont());
            document.setTextWidth(lineWidth - 4);
            document.setHtml(line);
            const QSizeF size = document.size();
            painter.fillRect(canvas.rect(), Qt::white);
            document.drawContents(&painter, QRectF(0, 0, lineWidth - 4, lineHeight));
            benchmark::DoNotOptimize(size);
        }
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
}
BENCHMARK(QtRichTextMeasureAndDraw)->Unit(benchmark::kMillisecond);

void PlainDrawText(benchmark::State& state)
{
    QImage canvas(lineWidth, lineHeight, QImage::Format_ARGB32_Premultiplied);
    const std::array<QFont, 3>& fonts = plainFonts();
    for (auto _ : state) {
        QPainter painter(&canvas);
        painter.setPen(Qt::black);
        for (const std::array<TPlainRun, 3>& line : plainLines()) {
            painter.fillRect(canvas.rect(), Qt::white);
            for (const TPlainRun& run : line) {
                painter.setFont(fonts[size_t(run.font)]);
                painter.drawText(run.origin, run.text);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
}
BENCHMARK(PlainDrawText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    plainLines(); // built before timing starts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
