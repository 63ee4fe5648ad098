/*
 * Loads a capped sound file into memory and hands its bytes to an output; TWave runs its hook
 * before every play, whether data is loaded or not.
 */
#include "uikit/sound/wavedata.h"

#include "uikit/sound/soundoutput.h"

#include <QFile>
#include <QFileInfo>

namespace qn {

bool TWaveData::LoadFromFile(const QString& fileName)
{
    m_data.clear();
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() > kMaxFileBytes)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reading one byte past the cap catches a file that grew after the size check.
    QByteArray data = file.read(kMaxFileBytes + 1);
    if (data.size() > kMaxFileBytes)
        return false;
    m_data = std::move(data);
    return !m_data.isEmpty();
}

void TWaveData::Play(ISoundOutput& output) const
{
    if (!m_data.isEmpty())
        output.Play(m_data);
}

void TWave::Play(ISoundOutput& output) const
{
    if (m_onPlay)
        m_onPlay();
    m_data.Play(output);
}

} // namespace qn
