#pragma once
// The alert switches of the settings dialog, stored under "Setup" as "1"
// when a box is checked (the feature is then switched off). The alert
// dialog and the session read them whenever they need them, so a change
// takes effect at once.

#include <QString>

namespace vxap {

struct SetupSwitches {
    bool noWarningWindow = false; // "WarningShow"
    bool noSound = false; // "SoundShow"
    bool noSpeech = false; // "SpeechShow"
    bool noMinuteHint = false; // "HintMinK"

    static SetupSwitches load();
    void store() const;

    // One switch, read now: true when stored as "1".
    static bool isOn(const char* valueName);
};

} // namespace vxap
