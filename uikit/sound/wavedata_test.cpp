#include "uikit/sound/soundoutput.h"
#include "uikit/sound/wavedata.h"
#include "tests/support/tempenv.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qn;

namespace {

struct RecordingOutput : ISoundOutput {
    QList<QByteArray> played;
    void Play(QByteArray wav) override { played.append(wav); }
};

QString WriteFile(const test::TempEnv& env, const QString& name, const QByteArray& bytes)
{
    QFile file(env.path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

} // namespace

TEST(WaveData, LoadsRegularFilesWithinTheCapAndKeepsItsOwnCopyWhenPlayed)
{
    test::TempEnv env;
    RecordingOutput output;
    TWave wave;
    int onPlay = 0;
    wave.SetOnPlay([&] { ++onPlay; });

    // Empty: the hook runs, no sound.
    wave.Play(output);
    EXPECT_EQ(onPlay, 1);
    EXPECT_TRUE(output.played.isEmpty());

    ASSERT_TRUE(wave.WaveData().LoadFromFile(WriteFile(env, u"a.wav"_qs, "RIFF-a")));
    wave.Play(output);
    // Loading the next sound does not touch what is playing.
    ASSERT_TRUE(wave.WaveData().LoadFromFile(WriteFile(env, u"b.wav"_qs, "RIFF-b")));
    wave.Play(output);
    EXPECT_EQ(output.played, (QList<QByteArray> {"RIFF-a", "RIFF-b"}));

    // A folder, a missing file and an oversized file load nothing and clear the data.
    EXPECT_FALSE(wave.WaveData().LoadFromFile(env.root()));
    EXPECT_TRUE(wave.WaveData().IsEmpty());
    EXPECT_FALSE(wave.WaveData().LoadFromFile(env.path(u"none.wav"_qs)));
    QFile big(env.path(u"big.wav"_qs));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(TWaveData::kMaxFileBytes + 1));
    big.close();
    EXPECT_FALSE(wave.WaveData().LoadFromFile(big.fileName()));
    EXPECT_TRUE(wave.WaveData().IsEmpty());
}
