/*
 * Reads and writes the four alert switches as "1" or "0" under "Setup" through ReadSetting and
 * WriteSetting. load reads each switch at call time and store writes all four.
 */
#include "feed/core/SetupSwitches.h"

#include "foundation/C_REGISTER.h"

namespace vxap {

namespace {

const QString kSetupKey = QStringLiteral("Setup");

void storeSwitch(const char* valueName, bool on)
{
    WriteSetting(kSetupKey, QLatin1String(valueName), on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace

bool SetupSwitches::isOn(const char* valueName)
{
    // A missing value, or any value other than "1", reads as off.
    return ReadSetting(kSetupKey, QLatin1String(valueName)).value_or(QString()) == QLatin1String("1");
}

SetupSwitches SetupSwitches::load()
{
    SetupSwitches s;
    s.noWarningWindow = isOn("WarningShow");
    s.noSound = isOn("SoundShow");
    s.noSpeech = isOn("SpeechShow");
    s.noMinuteHint = isOn("HintMinK");
    return s;
}

void SetupSwitches::store() const
{
    storeSwitch("WarningShow", noWarningWindow);
    storeSwitch("SoundShow", noSound);
    storeSwitch("SpeechShow", noSpeech);
    storeSwitch("HintMinK", noMinuteHint);
}

} // namespace vxap
