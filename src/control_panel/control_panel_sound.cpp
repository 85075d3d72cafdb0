// The alert sound in the control panel: the files offered, and the setting
// shown and stored.
#include "control_panel/control_panel.h"

#include "store/store.h"

namespace brivana {

const QStringList& SoundChoices() {
    static const QStringList files = {QStringLiteral("1.WAV"),      QStringLiteral("2.WAV"),
                                      QStringLiteral("3.WAV"),      QStringLiteral("4.WAV"),
                                      QStringLiteral("female.WAV"), QStringLiteral("male.WAV")};
    return files;
}

// Gives the index of the last entry equal to `file`, or 0 when none is, so an empty or unknown
// stored file selects the first choice: "female.WAV" gives 4, "5.WAV" gives 0.
int SoundChoiceIndex(const QStringList& choices, const QString& file) {
    int chosen = 0;
    for (int i = 0; i < choices.size(); ++i) {
        // The comparison is exact and case-sensitive, so "1.wav" does not match "1.WAV".
        if (choices[i] == file)
            chosen = i;
    }
    return chosen;
}

void ControlPanel::LoadSoundChoices() {
    const auto setting = store_.AlertSound();
    if (!setting.ok())
        Report(setting.error);
    view_.setSoundChoices(SoundChoices());
    view_.setSoundOn(setting.value.shownOn());
    view_.selectSound(SoundChoiceIndex(SoundChoices(), setting.value.file));
}

void ControlPanel::SaveSoundSetting() {
    // The switch is stored as the text "true" or "false", together with the file name shown in the
    // list.
    const QString soundSwitch = view_.soundOn() ? QStringLiteral("true") : QStringLiteral("false");
    const StoreStatus saved = store_.SaveSoundSetting(soundSwitch, view_.soundText());
    if (!saved.ok())
        Report(saved.error);
}

} // namespace brivana
