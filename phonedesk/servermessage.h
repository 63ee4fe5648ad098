#pragma once

#include <QString>

namespace qn {

class TStreamStorage;

// What the server messages do to the telephony window; the window implements it and tests
// record it.
class ITapiView {
public:
    virtual ~ITapiView() = default;
    virtual void RefreshCallList() = 0;
    virtual void CloseAllSuitePrograms() = 0;
    // Puts the number into the number field, shows the window at the cursor and blinks it.
    virtual void ShowWithNumber(const QString& number) = 0;
    virtual bool PrivateFunction() const = 0;
    virtual void SetPrivateLabel(const QString& html) = 0;
    virtual void SetStatus(const QString& html) = 0;
    virtual void UpdateDialState(bool connected) = 0;
    // Stops and starts the keep-alive timer, so that the version text returns 15 s later.
    virtual void RestartCheckTimer() = 0;
};

// Index of a call origin text; anything unknown counts as 3 (UNKNOWN).
int TapiOriginIndex(const QString& origin);

// A call duration as "hh:nn:ss"; a call of a day or more shows its total hours.
QString FormatCallDuration(qint64 seconds);

// Acts on one message the hub delivered to the telephony window.
void DispatchServerMessage(const TStreamStorage& data, ITapiView& view);

} // namespace qn
