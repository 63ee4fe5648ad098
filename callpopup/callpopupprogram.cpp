/*
 * Wires the callpopup program together in its constructor. It loads the accounts, gives the window
 * a sound player and publishes the close marker. It then joins the hub and only after that
 * connects to the pipe host, with both clients passing their messages to the processor. The
 * destructor tears the connections and the marker down in a fixed order.
 */
#include "callpopup/callpopupprogram.h"

#include "callpopup/messagestructure.h"
#include "ipc/messageclient.h"
#include "platform/system/messagepump.h"
#include "platform/processes/programregistry.h"
#include "uikit/sound/soundoutput.h"
#include "uikit/sound/wavedata.h"

#include <QLoggingCategory>

namespace qn {

namespace {
Q_LOGGING_CATEGORY(lcCallpopup, "qn.callpopup")
}

TCallpopupProgram::TCallpopupProgram(TOptions options)
    : m_processor(m_window, m_accounts, [] { return LoadMessageTableStructure(); })
    , m_sound(options.sound ? options.sound : MachineSoundOutput())
{
    if (!m_accounts.Load())
        qCWarning(lcCallpopup) << "accounts not read:" << TBasisAccounts::FileName();
    // The player holds its own share of the sound output and one wave reused for every sound; a
    // file that fails to load plays nothing.
    m_window.SetSoundPlayer([sound = m_sound, wave = std::make_shared<TWave>()](const QString& fileName) {
        if (wave->WaveData().LoadFromFile(fileName))
            wave->Play(*sound);
    });

    // linehub asks the notifier window to close before it starts a new one.
    m_marker = std::make_unique<TProgramMarker>(NotifierWindowClass());
    QObject::connect(m_marker.get(), &TProgramMarker::closeRequested, m_marker.get(), [] { PostQuit(0); });
    m_marker->publish();

    m_hub = std::make_unique<TMessageClient>(options.hub);
    m_hub->SetOnMessage([this](const TStreamStorage& data, qint32) { m_processor.HandleHubMessage(data); });
    if (m_hub->Closing())
        return; // asked to close while joining the hub, or no hub: the program ends
    m_pipe = std::make_unique<TPipeClientConnect>(
        [this](const TTransportHeader& header, const TClientBackData*, const QString&, const QString&,
               QByteArrayView stream) { m_processor.HandlePipeMessage(header, stream); },
        TIdentity {}, options.pipe);
}

TCallpopupProgram::~TCallpopupProgram()
{
    // The pipe goes first, then the hub, then the marker. Both clients' callbacks capture this, so
    // they are gone before the members they call into.
    m_pipe.reset();
    m_hub.reset();
    m_marker.reset();
}

} // namespace qn
